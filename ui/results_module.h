#pragma once

#include "ui/window_opener.h"

namespace pokopen {

// The results window (成績) is built in a module of its own, with the chart's
// libraries, so that the program loads them when 成績 is first opened and not
// at every start. The opener loads the module at its first call; when it
// cannot, it says which file and why, and opens nothing.
WindowOpener ResultsWindowOpener(const RecordWindowSlot& recordWindow);

// Makes a process that links the results window itself (the tests) open it
// through the maker given, in place of the module.
void LinkResultsWindow(WindowOpener (*maker)());

// The module's file name, and the name of the function in it that gives the
// opener: extern "C" void F(WindowOpener& opener).
inline constexpr const char* kResultsModuleFile = "pokopen-results.so";
inline constexpr const char* kResultsOpenerSymbol = "pokopen_results_window_opener";

}  // namespace pokopen
