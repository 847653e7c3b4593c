#include "ui/progress_dialog.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <algorithm>
#include <utility>

#include "core/text/numbers.h"
#include "ui/qt_text.h"

namespace pokopen {

namespace {

int showAfter = ProgressDialog::kShowAfter;

// Between two rounds of events; the work's own calls come more often.
constexpr qint64 kEventsEvery = 50;  // milliseconds

// The bar's range: the total of any unit (up to many gigabytes) is shown
// in these steps, which an int holds.
constexpr int kSteps = 1000;

}  // namespace

ProgressDialog::ProgressDialog(QWidget& parent, QString doing, ProgressUnit unit)
    : parent_(parent), doing_(std::move(doing)), unit_(unit) {}

ProgressDialog::~ProgressDialog() = default;

void ProgressDialog::SetShowAfter(int milliseconds) { showAfter = milliseconds; }

void ProgressDialog::Start(std::int64_t total) {
  total_ = total;
  done_ = 0;
  ranBefore_ = 0;
  held_ = false;
  cancelled_ = false;
  MakeDialog(showAfter);
  running_.start();
}

void ProgressDialog::MakeDialog(int after) {
  // Made when the work starts or goes on rather than with the object: Qt's
  // dialog shows itself once its minimum duration has passed since it was
  // made, whatever else is on the screen by then.
  dialog_ = std::make_unique<QProgressDialog>(&parent_);
  dialog_->setObjectName(QStringLiteral("dlgSinkou"));
  dialog_->setWindowTitle(QString::fromUtf8("処理中"));
  dialog_->setWindowModality(Qt::WindowModal);
  dialog_->setCancelButtonText(QString::fromUtf8("キャンセル"));
  // The dialog closes when the work ends, not when the bar is full, so that a
  // press of キャンセル at the very end is still seen.
  dialog_->setAutoReset(false);
  dialog_->setAutoClose(false);
  dialog_->setMinimumDuration(after);
  dialog_->setRange(0, kSteps);
  dialog_->setLabelText(doing_ + "\n" + CountText(done_));
  // Escape and the frame's close button stop the work as キャンセル does.
  QObject::connect(dialog_.get(), &QDialog::rejected, dialog_.get(), &QProgressDialog::cancel);
  // The first value starts the dialog's clock.
  dialog_->setValue(0);
  sinceEvents_.invalidate();
}

bool ProgressDialog::Advance(std::int64_t done) {
  if (!dialog_) return !cancelled_;
  done_ = done;
  const bool end = done >= total_;
  if (!end && sinceEvents_.isValid() && sinceEvents_.elapsed() < kEventsEvery) return !cancelled_;
  dialog_->setLabelText(doing_ + "\n" + CountText(done));
  // Shows the dialog once the work looks long enough; while it is up it
  // also lets Qt handle events.
  dialog_->setValue(total_ > 0 ? static_cast<int>(done * kSteps / total_) : kSteps);
  // Until the dialog is up nothing blocks the windows, so clicks and keys
  // wait; painting and timers go on.
  QCoreApplication::processEvents(dialog_->isVisible() ? QEventLoop::AllEvents
                                                       : QEventLoop::ExcludeUserInputEvents);
  sinceEvents_.start();
  const bool goOn = !cancelled_ && !dialog_->wasCanceled();
  if (end || !goOn) {
    const bool wasUp = dialog_->isVisible();
    dialog_.reset();
    if (wasUp) parent_.activateWindow();  // the keys go back where they were
  }
  return goOn;
}

void ProgressDialog::Hold() {
  if (!dialog_ || held_) return;
  held_ = true;
  ranBefore_ += running_.elapsed();
  upBeforeWait_ = dialog_->isVisible();
  cancelled_ = cancelled_ || dialog_->wasCanceled();
  // Gone rather than hidden: a hidden dialog's clock would still run and
  // show it over the question.
  dialog_.reset();
  if (upBeforeWait_) parent_.activateWindow();
}

void ProgressDialog::Resume() {
  if (!held_) return;
  held_ = false;
  const qint64 left = upBeforeWait_ ? 0 : std::max<qint64>(0, showAfter - ranBefore_);
  MakeDialog(static_cast<int>(left));
  running_.start();
}

QString ProgressDialog::CountText(std::int64_t done) const {
  if (unit_ == ProgressUnit::Bytes)
    return ToQString(MegabyteNumber(done) + " / " + MegabyteNumber(total_) + " MB");
  return ToQString(PlainNumber(done) + " / " + PlainNumber(total_) + " 件");
}

}  // namespace pokopen
