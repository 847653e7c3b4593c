// The start-up baseline: a bare Qt Widgets window of a given size, ending
// after its first paint; given a text, the window shows it in one label in
// the main window's own font (the installed face of "ＭＳ Ｐゴシック" at 14.25
// points), the floor of any window that shows Japanese.
// Usage: bench_bare_window_start WIDTHxHEIGHT [TEXT]
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>
#include <cstdio>

#include "bench/first_show.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  int width = 0;
  int height = 0;
  if (argc < 2 || argc > 3 || std::sscanf(argv[1], "%dx%d", &width, &height) != 2) {
    std::fprintf(stderr, "usage: %s WIDTHxHEIGHT [TEXT]\n", argv[0]);
    return 2;
  }
  QWidget window;
  window.setFixedSize(width, height);
  if (argc == 3) {
    auto* label = new QLabel(QString::fromUtf8(argv[2]), &window);
    QFont font = label->font();
    font.setFamily(QStringLiteral("IPAPGothic"));
    font.setPointSizeF(14.25);
    label->setFont(font);
  }
  return pokopen::bench::RunUntilFirstPaint(application, window);
}
