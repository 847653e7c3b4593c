#pragma once

#include <functional>

class QApplication;

namespace pokopen {

class MainWindow;

// The program's start-up: the application, the font substitutions, the one
// state record, the clock-seeded random source, the real message boxes and
// the main window (its start-up run). Then run takes over and gives the exit
// code; the program shows the window and runs the event loop.
int RunProgram(int& argc, char* argv[], const std::function<int(QApplication&, MainWindow&)>& run);

}  // namespace pokopen
