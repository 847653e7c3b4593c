#pragma once

#include <string>
#include <vector>

namespace pokopen {

// Puts right what a run killed in the middle of a title creation or an
// import left in the working directory, and gives what the user must be told:
// - a term file staged for a title the catalogue lists, whose term file is
//   missing, is put in place when it is a regular file (the run got past
//   registering the title);
// - any other staged file, a scratch one for "work.tmp" included, is removed
//   (the run stopped before registering, or after installing);
// - a file an import set aside goes back when it is a regular file, its name
//   is free and no title lists it; it goes when it is only a second name of
//   the file there; otherwise it stays and the user is told where it is.
// Failures are reported the same way; none stops the start.
std::vector<std::string> FinishInterruptedWrites();

}  // namespace pokopen
