#include "bench/first_show.h"

#include <valgrind/callgrind.h>

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>
#include <cstdio>
#include <ctime>

#include "bench/own_peak.h"

namespace pokopen::bench {
namespace {

long long MonotonicNanoseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Ends the count at the end of the window's first paint: the window's paint
// event comes first and its children are painted in the same pass, so the
// queued call runs once the whole pass (and its flush to the screen) is done.
class FirstPaintEnd final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !painted_) {
      painted_ = true;
      QMetaObject::invokeMethod(
          qApp,
          [this] {
            CALLGRIND_TOGGLE_COLLECT;
            endNs = MonotonicNanoseconds();
            peakKb = OwnPeakResidentKb();
            QCoreApplication::quit();
          },
          Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
  }

  long long endNs = 0;
  long peakKb = 0;

 private:
  bool painted_ = false;
};

}  // namespace

int RunUntilFirstPaint(QApplication& application, QWidget& window) {
  FirstPaintEnd firstPaint;
  window.installEventFilter(&firstPaint);
  window.show();
  const int exitCode = application.exec();
  window.removeEventFilter(&firstPaint);
  std::printf("%dx%d %lld %ld\n", window.width(), window.height(), firstPaint.endNs, firstPaint.peakKb);
  std::fflush(stdout);
  return exitCode;
}

}  // namespace pokopen::bench
