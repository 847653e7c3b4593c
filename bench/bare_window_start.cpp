// The start-up baseline: a bare Qt Widgets window of a given size, ending
// after its first paint; given a text, the window shows it in one label, so
// the cost of loading fonts can be told apart.
// Usage: bench_bare_window_start WIDTHxHEIGHT [TEXT]
#include <QApplication>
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
  if (argc == 3) new QLabel(QString::fromUtf8(argv[2]), &window);
  return pokopen::bench::RunUntilFirstPaint(application, window);
}
