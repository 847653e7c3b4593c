// The program's start-up exactly as the program runs it, ending after the
// main window's first paint.
#include "bench/first_show.h"
#include "ui/main_window.h"
#include "ui/program.h"

int main(int argc, char* argv[]) {
  return pokopen::RunProgram(argc, argv, [](QApplication& application, pokopen::MainWindow& mainWindow) {
    return pokopen::bench::RunUntilFirstPaint(application, mainWindow);
  });
}
