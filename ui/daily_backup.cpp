#include "ui/daily_backup.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <string>
#include <utility>

#include "core/errors.h"
#include "core/files/backup.h"
#include "core/screen.h"
#include "ui/messenger.h"

namespace pokopen {

namespace {

// Waits for the window's first paint and keeps the backup right after it,
// then goes.
class AfterFirstPaint final : public QObject {
 public:
  AfterFirstPaint(QWidget& window, Messenger& messenger, std::function<std::time_t()> clock)
      : QObject(&window), messenger_(messenger), clock_(std::move(clock)) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !started_) {
      started_ = true;
      watched->removeEventFilter(this);
      // The paint runs first; the backup waits for the next turn of the event loop.
      QTimer::singleShot(0, this, [this] {
        Keep();
        deleteLater();
      });
    }
    return false;
  }

 private:
  void Keep() {
    try {
      KeepDailyBackup(clock_());
    } catch (const UserError& error) {
      messenger_.ShowMessage("毎日のバックアップを作れませんでした。\n" + std::string(error.what()),
                             kMessageTitle);
    }
  }

  Messenger& messenger_;
  std::function<std::time_t()> clock_;
  bool started_ = false;
};

}  // namespace

void KeepDailyBackupAfterFirstPaint(QWidget& window, Messenger& messenger,
                                    std::function<std::time_t()> clock) {
  new AfterFirstPaint(window, messenger, std::move(clock));
}

}  // namespace pokopen
