// The program's start as RunProgram runs it: Qt's plugins stay out of the
// way while the main window is built and first painted, and are back right
// after, so the window's icon (an ICO, read by a plugin) is read and later
// windows read every image format Qt has. The results window's module, with
// Qt Charts, is loaded only when 成績 is first chosen; started from a folder
// without the module ("--module-missing"), 成績 says which file is missing.
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "core/quiz/shared_state.h"
#include "ui/main_window.h"
#include "ui/program.h"

namespace {

bool ChartsLoaded() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Charts");
}

// Chooses 成績 and gives the text of the message box it shows (closing it),
// or an empty text when none shows within a few seconds.
QString ChooseResultsAndReadMessage(pokopen::MainWindow& mainWindow) {
  QString text;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      text = box->text();
      box->accept();
    }
  });
  poll.start(20);
  QTimer::singleShot(5000, [&] {
    if (QApplication::activeModalWidget() != nullptr) QApplication::activeModalWidget()->close();
  });
  mainWindow.MenuItem("mnuSeiseki").trigger();
  return text;
}

}  // namespace

int main(int argc, char* argv[]) {
  const bool moduleMissing = argc > 1 && std::strcmp(argv[1], "--module-missing") == 0;
  QTemporaryDir folder;
  if (!folder.isValid() || !QDir::setCurrent(folder.path())) return 1;
  return pokopen::RunProgram(argc, argv, [&](QApplication&, pokopen::MainWindow& mainWindow) {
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
    check(!ChartsLoaded(), "Qt Charts is not loaded at the start");

    const QString message = ChooseResultsAndReadMessage(mainWindow);
    std::printf("成績 said: %s\n", qPrintable(message));
    const QString modulePath = QCoreApplication::applicationDirPath() + QStringLiteral("/pokopen-results.so");
    if (moduleMissing) {
      check(message.startsWith(QStringLiteral("成績の画面を開けません。")), "成績 says it cannot open");
      check(message.contains(QStringLiteral("pokopen-results.so")) &&
                message.contains(QStringLiteral("ファイルまたはフォルダーがありません")),
            "the message names the module's file and the reason");
      check(!ChartsLoaded(), "Qt Charts is still not loaded");
    } else {
      // The folder holds no titles, so the window itself says so and does
      // not stay open: its words show that its code ran from the module.
      check(QFile::exists(modulePath), "the module lies beside the program");
      check(ChartsLoaded(), "Qt Charts is loaded with the module at the first 成績");
      check(message == QString::fromUtf8(pokopen::kNoTitlesMessage.data(),
                                         static_cast<qsizetype>(pokopen::kNoTitlesMessage.size())),
            "the results window's own message shows");
    }
    return failures == 0 ? 0 : 1;
  });
}
