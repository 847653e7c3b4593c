#include "ui/program.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QMetaObject>
#include <QStringList>
#include <QTranslator>

#include <optional>

#include "core/errors.h"
#include "core/files/backup.h"
#include "core/files/directory_lock.h"
#include "core/history/learning.h"
#include "core/quiz/random_lists.h"
#include "core/quiz/shared_state.h"
#include "ui/daily_backup.h"
#include "ui/fonts.h"
#include "ui/main_window.h"
#include "ui/messenger.h"

namespace pokopen {

namespace {

// The menu bar's style reads a PNG of its own while the main window is built,
// and Qt's first image read loads every image plugin found on the library
// paths, though Qt reads PNG itself. The paths are hidden while the window is
// built and given back once its first paint has ended, before the window's
// icon (an ICO, read by a plugin) is read.
class PluginPathsUntilFirstPaint final : public QObject {
 public:
  PluginPathsUntilFirstPaint() : paths_(QCoreApplication::libraryPaths()) {
    QCoreApplication::setLibraryPaths({});
  }

  void GiveBackAfterFirstPaintOf(QWidget& window) { window.installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !givenBack_) {
      givenBack_ = true;
      QMetaObject::invokeMethod(
          this, [this] { QCoreApplication::setLibraryPaths(paths_); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QStringList paths_;
  bool givenBack_ = false;
};

}  // namespace

int RunHoldingWorkingDirectory(Messenger& messenger, const std::function<int()>& program) {
  std::optional<DirectoryLock> hold;
  try {
    // Only taking the lock is inside the try: a UserError thrown later by program passes through
    // to the caller. The optional sits outside it, so the lock lasts until program has returned.
    hold.emplace();
  } catch (const UserError& error) {
    messenger.ShowMessage(error.what(), kMessageTitle);
    return 1;
  }
  return program();
}

int RunProgram(int& argc, char* argv[], const std::function<int(QApplication&, MainWindow&)>& run) {
  QApplication application(argc, argv);
  QGuiApplication::setDesktopFileName(QStringLiteral("pokopen-quiz"));
  InstallFonts();
  // Qt's own texts (the save dialog's columns and questions) in Japanese,
  // when Qt's translations are installed; otherwise they stay in English.
  QTranslator qtTexts;
  if (qtTexts.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtTexts);

  QtMessenger messenger;
  return RunHoldingWorkingDirectory(messenger, [&] {
    SharedState state;
    TestReview review;
    RandomSource random = RandomSource::FromClock();
    ChangeHistory changes;
    // The history of the answers; its database opens at the first test or
    // the first look at the results, never at the start.
    Learning learning;
    PluginPathsUntilFirstPaint pluginPaths;
    MainWindow mainWindow(state, review, random, messenger, changes, learning);
    pluginPaths.GiveBackAfterFirstPaintOf(mainWindow);
    KeepDailyBackupAfterFirstPaint(mainWindow, messenger, learning.history);
    return run(application, mainWindow);
  });
}

}  // namespace pokopen
