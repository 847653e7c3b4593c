// Grabs the main window at start, right after its first paint, as the
// program starts it in the working folder, and saves the picture as PNG.
// Given a reference picture, it compares the two and exits with 1 when they
// differ in size or in any pixel, naming how many pixels differ. Kept free of
// the bench's other files, so that it builds against another checkout too
// (bench/compare_grabs.sh builds it on main's code for the reference).
// Usage: bench_grab_main_window OUT.png [REFERENCE.png]
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QMetaObject>
#include <QObject>
#include <QPixmap>
#include <cstdio>

#include "ui/main_window.h"
#include "ui/program.h"

namespace {

class QuitAfterFirstPaint final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !painted_) {
      painted_ = true;
      QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool painted_ = false;
};

// The count of pixels that differ; -1 when the sizes differ.
long long DifferingPixels(const QImage& picture, const QImage& reference) {
  if (picture.size() != reference.size()) return -1;
  long long differing = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) differing += picture.pixel(x, y) != reference.pixel(x, y);
  return differing;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s OUT.png [REFERENCE.png]\n", argv[0]);
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  const QString reference = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString();
  return pokopen::RunProgram(argc, argv, [&](QApplication& application, pokopen::MainWindow& mainWindow) {
    QuitAfterFirstPaint quitter;
    mainWindow.installEventFilter(&quitter);
    mainWindow.show();
    application.exec();
    mainWindow.removeEventFilter(&quitter);
    const QImage picture = mainWindow.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    if (!picture.save(out, "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", argv[1]);
      return 2;
    }
    if (reference.isEmpty()) return 0;
    const QImage expected(reference);
    if (expected.isNull()) {
      std::fprintf(stderr, "cannot read %s\n", argv[2]);
      return 2;
    }
    const long long differing = DifferingPixels(picture, expected.convertToFormat(QImage::Format_ARGB32));
    if (differing == 0) {
      std::printf("identical: %dx%d\n", picture.width(), picture.height());
      return 0;
    }
    if (differing < 0) {
      std::printf("sizes differ: %dx%d against %dx%d\n", picture.width(), picture.height(), expected.width(),
                  expected.height());
    } else {
      std::printf("%lld pixels differ\n", differing);
    }
    return 1;
  });
}
