#include "ui/daily_backup.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <string>
#include <utility>

#include "core/errors.h"
#include "core/files/backup.h"
#include "core/history/answer_history.h"
#include "core/screen.h"
#include "ui/messenger.h"

namespace pokopen {

namespace {

// Waits for the window's first paint and keeps the backup right after it,
// then goes.
class AfterFirstPaint final : public QObject {
 public:
  AfterFirstPaint(QWidget& window, Messenger& messenger, AnswerHistory& history,
                  std::function<std::time_t()> clock)
      : QObject(&window), messenger_(messenger), history_(history), clock_(std::move(clock)) {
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
      // The live database is copied by SQLite itself, consistent with its log.
      KeepDailyBackup(clock_(), {{std::string(kHistoryFileName),
                                  [this](const std::string& path) { return history_.CopyTo(path); }}});
    } catch (const UserError& error) {
      messenger_.ShowMessage("毎日のバックアップを作れませんでした。\n" + std::string(error.what()),
                             kMessageTitle);
    }
  }

  Messenger& messenger_;
  AnswerHistory& history_;
  std::function<std::time_t()> clock_;
  bool started_ = false;
};

}  // namespace

void KeepDailyBackupAfterFirstPaint(QWidget& window, Messenger& messenger, AnswerHistory& history,
                                    std::function<std::time_t()> clock) {
  new AfterFirstPaint(window, messenger, history, std::move(clock));
}

}  // namespace pokopen
