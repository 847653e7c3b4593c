// The program's start-up as app/main.cpp does it, ending after the main
// window's first paint.
#include <QApplication>

#include "bench/first_show.h"
#include "core/random_lists.h"
#include "core/shared_state.h"
#include "ui/fonts.h"
#include "ui/main_window.h"
#include "ui/messenger.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QGuiApplication::setDesktopFileName(QStringLiteral("pokopen-quiz"));
  pokopen::InstallFontSubstitutions();

  pokopen::SharedState state;
  pokopen::RandomSource random = pokopen::RandomSource::FromClock();
  pokopen::QtMessenger messenger;
  pokopen::MainWindow mainWindow(state, random, messenger);
  return pokopen::bench::RunUntilFirstPaint(application, mainWindow);
}
