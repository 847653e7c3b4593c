// The program's start as RunProgram runs it: Qt's plugins stay out of the
// way while the main window is built and first painted, and are back right
// after, so the window's icon (an ICO, read by a plugin) is read and later
// windows read every image format Qt has.
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImageReader>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "ui/main_window.h"
#include "ui/program.h"

int main(int argc, char* argv[]) {
  QTemporaryDir folder;
  if (!folder.isValid() || !QDir::setCurrent(folder.path())) return 1;
  return pokopen::RunProgram(argc, argv, [](QApplication&, pokopen::MainWindow& mainWindow) {
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
    mainWindow.show();
    const QDeadlineTimer deadline(5000);
    while (mainWindow.windowIcon().availableSizes().isEmpty() && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    int failures = 0;
    const auto check = [&](bool passed, const char* what) {
      std::printf("%s: %s\n", passed ? "PASS" : "FAIL", what);
      failures += passed ? 0 : 1;
    };
    check(!mainWindow.windowIcon().availableSizes().isEmpty(),
          "the window's icon is read after the first paint");
    check(QCoreApplication::libraryPaths().contains(plugins),
          "Qt's plugin folder is on the library paths again");
    check(QImageReader::supportedImageFormats().contains("ico"), "the ICO plugin is found again");
    return failures == 0 ? 0 : 1;
  });
}
