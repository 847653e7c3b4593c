#include "ui/review_window.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <array>
#include <optional>

#include "core/quiz/quiz_review.h"
#include "core/quiz/quiz_run.h"
#include "core/text/numbers.h"
#include "ui/default_button.h"
#include "ui/form_builder.h"
#include "ui/qt_text.h"

namespace pokopen {

namespace {

constexpr FormDesign kForm{.name = "frmFukusyu",
                           .caption = "復習",
                           .left = 600,
                           .top = 1200,
                           .width = 9000,
                           .height = 7080,
                           .background = colour::kDarkGreen};

// clang-format off
constexpr std::array kControls{
    ControlDesign{.kind = ControlKind::Label, .name = "Label1", .caption = "タイトル名", .left = 240,
                  .top = 240, .width = 1455, .height = 375},
    ControlDesign{.kind = ControlKind::Label, .name = "lblTitol", .left = 1800, .top = 240, .width = 6960,
                  .height = 375},
    ControlDesign{.kind = ControlKind::Label, .name = "lblKekka", .left = 240, .top = 720, .width = 8520,
                  .height = 375},
    // Shown only when questions were left out for their deleted records; the
    // list and lblNasi then stand one line lower.
    ControlDesign{.kind = ControlKind::Label, .name = "lblSakujo", .left = 240, .top = 1200, .width = 8520,
                  .height = 375},
    ControlDesign{.kind = ControlKind::EntryList, .name = "LstMachigai", .left = 240, .top = 1200,
                  .width = 8520, .height = 4920, .accessibleName = "間違えた問題"},
    ControlDesign{.kind = ControlKind::Label, .name = "lblNasi", .left = 240, .top = 1200, .width = 8520,
                  .height = 1215},
    ControlDesign{.kind = ControlKind::Button, .name = "cmdMissTest", .caption = "間違えた問題でテスト",
                  .left = 240, .top = 6360, .width = 3495, .height = 495, .systemColours = true},
    ControlDesign{.kind = ControlKind::Button, .name = "cmdModoru", .caption = "戻る", .left = 7305,
                  .top = 6360, .width = 1455, .height = 495, .systemColours = true},
};
// clang-format on

constexpr const char* kNoTest =
    "まだテストをしていません。設定メニューの「テスト開始」でテストを始めて下さい";
constexpr const char* kNoneMissed = "最初のチェックで全問正解でした。間違えた問題はありません";
constexpr const char* kNoneMissedYet = "このテストで間違えた問題は、まだありません";
constexpr const char* kNoneLeft = "復習できる間違えた問題は残っていません";
// How far the list moves down for the line on deleted records.
constexpr int kDeletedLineTwips = 480;

// What stands in place of an empty list: no test yet, a test over and right
// at every first check, a test not over yet that missed nothing so far, or
// one whose misses (or whose question on show) had their records deleted since.
QString NoListText(const std::optional<ReviewSummary>& review) {
  if (!review) return QString::fromUtf8(kNoTest);
  if (review->deleted > 0 && review->rightAtFirstCheck < review->asked) return QString::fromUtf8(kNoneLeft);
  return QString::fromUtf8(review->finished ? kNoneMissed : kNoneMissedYet);
}

// "3問目  apple" with the right answer and the wrong choices on lines below.
QString EntryText(const MissedEntry& entry) {
  QString text =
      ToQString(PlainNumber(entry.number) + "問目  " + entry.question + "\n　正解: " + entry.answer);
  // A question passed without a check has no choices to list, so the entry ends here. Otherwise
  // the choices are joined on one line: "cat" and "dog" give "cat、dog".
  if (!entry.checked) return text + QString::fromUtf8("\n　チェックせずに次へ進みました");
  QStringList wrong;
  for (const std::string& choice : entry.wrongChoices) wrong << ToQString(choice);
  return text + QString::fromUtf8("\n　選んだ答え: ") + wrong.join(QString::fromUtf8("、"));
}

}  // namespace

ReviewWindow::Controls ReviewWindow::BuildControls(QWidget& window) {
  BuildForm(window, kForm, kControls);
  return {Child<QListWidget>(window, "LstMachigai"), Child<QLabel>(window, "lblNasi"),
          Child<QLabel>(window, "lblTitol"),         Child<QLabel>(window, "lblKekka"),
          Child<QLabel>(window, "lblSakujo"),        Child<QPushButton>(window, "cmdMissTest"),
          Child<QPushButton>(window, "cmdModoru")};
}

ReviewWindow::ReviewWindow(const WindowContext& context, QWidget& parent)
    : QWidget(&parent, Qt::Window),
      context_(context),
      controls_(BuildControls(*this)),
      listPlace_(controls_.missed.geometry()),
      nonePlace_(controls_.none.geometry()) {
  controls_.none.setWordWrap(true);
  controls_.deleted.hide();
  SetDefaultButton(*this, controls_.missedTest);
  connect(&controls_.missedTest, &QPushButton::clicked, this, &ReviewWindow::StartMissedTest);
  connect(&controls_.back, &QPushButton::clicked, this, &QWidget::close);
  context_.notices.Subscribe(*this, [this](const DataChange&) { Refresh(); });
}

bool ReviewWindow::RunOpeningSteps() {
  // Fills the window and chooses between list and label before anything is on screen.
  Refresh();
  show();
  // isVisible() is true only once the window itself is shown, so this choice has to come after
  // show(). Before it, the focus would go to the back button even with entries listed.
  QListWidget& list = controls_.missed;
  (list.isVisible() ? static_cast<QWidget&>(list) : controls_.back).setFocus();
  return true;
}

void ReviewWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Qt sends this event both when the window gains and when it loses activation; the check keeps
  // only the gain.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) Refresh();
}

void ReviewWindow::Refresh() {
  const ReviewRead read = ReadReview(context_.review);
  const std::optional<ReviewSummary>& review = read.review;
  const QString failure = ToQString(read.failure);
  if (!failure.isEmpty() && failure != lastError_)
    context_.mainScreen.ShowMessage(read.failure, kMessageTitle);
  lastError_ = failure;

  QListWidget& list = controls_.missed;
  QLabel& none = controls_.none;
  list.clear();
  controls_.title.setText(review ? ToQString(review->title) : QString());
  controls_.result.setText(review ? ToQString(CountsLine(*review)) : QString());
  const QString deleted = review ? ToQString(DeletedLine(*review)) : QString();
  controls_.deleted.setText(deleted);
  controls_.deleted.setVisible(!deleted.isEmpty());
  const int below = deleted.isEmpty() ? 0 : TwipsToPixels(kDeletedLineTwips);
  list.setGeometry(listPlace_.adjusted(0, below, 0, 0));
  none.setGeometry(nonePlace_.translated(0, below));
  if (review) {
    for (const MissedEntry& entry : review->missed) list.addItem(EntryText(entry));
  }
  const bool listed = list.count() > 0;
  none.setText(!lastError_.isEmpty() ? lastError_ : NoListText(review));
  none.setVisible(!listed);
  list.setVisible(listed);
  if (listed && list.currentRow() < 0) list.setCurrentRow(0);
  controls_.missedTest.setEnabled(listed);
}

void ReviewWindow::StartMissedTest() {
  // When the test does not start, the window stays open and reads the review again.
  if (!context_.startTestBy(StartRetest)) {
    Refresh();
    return;
  }
  // The review is of the test just started now: the window makes way for its
  // first question and shows that test when it is opened again.
  close();
  context_.showMainInFront();
}

}  // namespace pokopen
