#pragma once

#include "ui/window_opener.h"

namespace pokopen {

// An opener of the results window with a slot of its own, for the module's
// entry and for a process that links the window.
WindowOpener MakeResultsWindowOpener();

}  // namespace pokopen
