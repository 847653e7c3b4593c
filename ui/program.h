#pragma once

#include <functional>

class QApplication;

namespace pokopen {

class MainWindow;
class Messenger;

// The program's start-up: the application, its fonts, the hold
// on the working directory, the one state record, the clock-seeded random
// source, the history of this run's changes, the learning (the history of the
// answers, the order of questions), the real message boxes and the
// main window (its start-up run), with the day's backup kept after its
// first paint. Qt's library paths are hidden while the window is built and
// given back after its first paint.
// Then run takes over and gives the exit code; the program shows the window
// and runs the event loop.
int RunProgram(int& argc, char* argv[], const std::function<int(QApplication&, MainWindow&)>& run);

// Runs program, which builds the main window and everything it works on,
// only while this process holds the working directory. When another program
// holds it, or the directory cannot be held, the messenger says so and the
// exit code is 1: nothing is read or written.
int RunHoldingWorkingDirectory(Messenger& messenger, const std::function<int()>& program);

}  // namespace pokopen
