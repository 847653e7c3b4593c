/*
 * Starts the program, shows its main window and gives back the event loop's exit code.
 */
#include <QApplication>

#include "ui/main_window.h"
#include "ui/program.h"

int main(int argc, char* argv[]) {
  return pokopen::RunProgram(argc, argv, [](QApplication& application, pokopen::MainWindow& mainWindow) {
    mainWindow.show();
    return application.exec();
  });
}
