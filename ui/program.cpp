#include "ui/program.h"

#include <QApplication>
#include <QLibraryInfo>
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

int RunHoldingWorkingDirectory(Messenger& messenger, const std::function<int()>& program) {
  std::optional<DirectoryLock> hold;
  try {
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
    MainWindow mainWindow(state, review, random, messenger, changes, learning);
    KeepDailyBackupAfterFirstPaint(mainWindow, messenger);
    return run(application, mainWindow);
  });
}

}  // namespace pokopen
