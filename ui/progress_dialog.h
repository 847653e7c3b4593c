#pragma once

#include <QElapsedTimer>
#include <QString>
#include <cstdint>
#include <memory>

#include "core/progress.h"

class QProgressDialog;
class QWidget;

namespace pokopen {

// What long work counts, as the dialog shows it: records (件) or the bytes
// of a file read (MB).
enum class ProgressUnit { Records, Bytes };

// The progress of long work run in the window's thread. Once the work
// looks like lasting longer than about half a second, a dialog shows what
// is done, the count so far and キャンセル; it is modal to the windows of
// the program, so no other action runs meanwhile. Every 50 ms or so of
// work the windows get to paint (user input waits until the dialog is up).
// While the work waits for the user, the dialog is gone and its half
// second stands still; it comes back with the work, at once if it was up.
class ProgressDialog final : public Progress {
 public:
  ProgressDialog(QWidget& parent, QString doing, ProgressUnit unit);
  ~ProgressDialog() override;
  ProgressDialog(const ProgressDialog&) = delete;
  ProgressDialog& operator=(const ProgressDialog&) = delete;

  void Start(std::int64_t total) override;
  bool Advance(std::int64_t done) override;
  void Hold() override;
  void Resume() override;

  // How long work runs before the dialog shows: kShowAfter unless a test
  // sets another time.
  static constexpr int kShowAfter = 500;  // milliseconds
  static void SetShowAfter(int milliseconds);

 private:
  // The dialog, hidden until the work has run for showAfter milliseconds
  // more or looks like lasting that long.
  void MakeDialog(int showAfter);
  QString CountText(std::int64_t done) const;

  QWidget& parent_;
  QString doing_;
  ProgressUnit unit_;
  std::int64_t total_ = 0;
  std::int64_t done_ = 0;
  // From Start until the work ends, but for the waits for the user.
  std::unique_ptr<QProgressDialog> dialog_;
  QElapsedTimer sinceEvents_;
  QElapsedTimer running_;  // since Start or the last Resume
  qint64 ranBefore_ = 0;   // milliseconds of work before the last wait
  bool held_ = false;
  bool upBeforeWait_ = false;
  bool cancelled_ = false;  // キャンセル pressed on a dialog since gone
};

}  // namespace pokopen
