#pragma once

#include <string>
#include <vector>

namespace pokopen {

// Puts right what a run killed in the middle of a title creation or an
// import left in the working directory, and gives what the user must be
// told. A term file staged for a title the catalogue lists, whose term file
// is missing, is put in place (the run got past registering the title); any
// other staged file, and a scratch file staged for "work.tmp", is removed (the
// run stopped before registering, or after installing). A file set aside by
// an import goes back when its name is free and no title lists it; when it is
// only a second name of the file there it goes; otherwise it stays and the
// user is told where it is. Failures are reported the same way; none stops the start.
std::vector<std::string> FinishInterruptedWrites();

}  // namespace pokopen
