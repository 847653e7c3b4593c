// The start-up baseline: a bare Qt Widgets window of a given size, ending
// after its first paint. Usage: bench_bare_window_start WIDTHxHEIGHT
#include <QApplication>
#include <QWidget>
#include <cstdio>

#include "bench/first_show.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  int width = 0;
  int height = 0;
  if (argc != 2 || std::sscanf(argv[1], "%dx%d", &width, &height) != 2) {
    std::fprintf(stderr, "usage: %s WIDTHxHEIGHT\n", argv[0]);
    return 2;
  }
  QWidget window;
  window.setFixedSize(width, height);
  return pokopen::bench::RunUntilFirstPaint(application, window);
}
