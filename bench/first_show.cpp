#include "bench/first_show.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>
#include <cstdio>

namespace pokopen::bench {
namespace {

// Quits once the window's first paint has finished: the quit is queued, so
// the children painted in the same pass are painted before it runs.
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

}  // namespace

int RunUntilFirstPaint(QApplication& application, QWidget& window) {
  QuitAfterFirstPaint quitter;
  window.installEventFilter(&quitter);
  window.show();
  const int exitCode = application.exec();
  std::printf("%dx%d\n", window.width(), window.height());
  return exitCode;
}

}  // namespace pokopen::bench
