#include "ui/program.h"

#include <QApplication>

#include "core/random_lists.h"
#include "core/shared_state.h"
#include "ui/fonts.h"
#include "ui/main_window.h"
#include "ui/messenger.h"

namespace pokopen {

int RunProgram(int& argc, char* argv[], const std::function<int(QApplication&, MainWindow&)>& run) {
  QApplication application(argc, argv);
  QGuiApplication::setDesktopFileName(QStringLiteral("pokopen-quiz"));
  InstallFontSubstitutions();

  SharedState state;
  RandomSource random = RandomSource::FromClock();
  QtMessenger messenger;
  MainWindow mainWindow(state, random, messenger);
  return run(application, mainWindow);
}

}  // namespace pokopen
