// The design floor: what any program showing the main window's design must
// pay at start. A main window with the program's four menus and their items
// and, as plain labels, the texts the main window shows at start, each in its
// face and size and at its place, with the application font the program
// sets; ending after its first paint. The texts come from a file that
// "bench_main_window_start --texts FILE" writes.
// Usage: bench_design_window_start TEXTS_FILE
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <QWidget>
#include <cstdio>

#include "bench/first_show.h"
#include "ui/fonts.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  pokopen::InstallFonts();
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s TEXTS_FILE\n", argv[0]);
    return 2;
  }
  QFile texts(QString::fromLocal8Bit(argv[1]));
  if (!texts.open(QIODevice::ReadOnly | QIODevice::Text)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  QMainWindow window;
  auto* surface = new QWidget(&window);
  window.setCentralWidget(surface);
  QMenu* menu = nullptr;
  while (!texts.atEnd()) {
    const QStringList fields = QString::fromUtf8(texts.readLine()).chopped(1).split(QLatin1Char('\t'));
    const QString& kind = fields.first();
    if (kind == QLatin1String("surface") && fields.size() == 3) {
      surface->setFixedSize(fields[1].toInt(), fields[2].toInt());
    } else if (kind == QLatin1String("menu") && fields.size() == 2) {
      menu = window.menuBar()->addMenu(fields[1]);
    } else if (kind == QLatin1String("item") && fields.size() == 2 && menu != nullptr) {
      menu->addAction(fields[1]);
    } else if (kind == QLatin1String("text") && fields.size() == 8) {
      auto* label = new QLabel(fields[7], surface);
      label->setGeometry(fields[1].toInt(), fields[2].toInt(), fields[3].toInt(), fields[4].toInt());
      QFont font = label->font();
      font.setFamily(fields[5]);
      font.setPointSizeF(fields[6].toDouble());
      label->setFont(font);
    } else {
      std::fprintf(stderr, "%s: unknown line: %s\n", argv[1], qPrintable(fields.join(QLatin1Char(' '))));
      return 2;
    }
  }
  return pokopen::bench::RunUntilFirstPaint(application, window);
}
