/*
 * Lets the user edit the question count held in the shared state and hands it back only once it is
 * accepted. The opening steps copy the stored count into the text box. Each edit after that only
 * runs a check that can warn, while the button reads the box again and tries to apply its value. A
 * refusal leaves the window open for another try; acceptance closes it and brings the main window
 * forward.
 */
#include "ui/question_count_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "core/quiz/quiz_settings.h"
#include "core/quiz/shared_state.h"
#include "core/text/numbers.h"
#include "ui/default_button.h"
#include "ui/form_builder.h"
#include "ui/qt_text.h"

namespace pokopen {

namespace {

constexpr FormDesign kForm{.name = "frmSetei",
                           .caption = "設定画面",
                           .left = 1110,
                           .top = 3045,
                           .width = 3990,
                           .height = 2865,
                           .background = colour::kNavy};

// clang-format off
constexpr std::array kControls{
    ControlDesign{.kind = ControlKind::Label, .name = "Label1", .caption = "設定して下さい", .left = 600,
                  .top = 360, .width = 1935, .height = 375},
    ControlDesign{.kind = ControlKind::Label, .name = "Label2", .caption = "問題数", .left = 600, .top = 960,
                  .width = 975, .height = 375},
    ControlDesign{.kind = ControlKind::TextBox, .name = "txtMonSu", .left = 2040, .top = 960, .width = 1575,
                  .height = 420, .accessibleName = "問題数"},
    ControlDesign{.kind = ControlKind::Button, .name = "cmdSeteiCan", .caption = "戻る", .left = 1200,
                  .top = 1800, .width = 1455, .height = 615, .systemColours = true},
};
// clang-format on

double ValueOf(const QLineEdit& box) { return TextValue(ToUtf8(box.text())); }

}  // namespace

QuestionCountDialog::Controls QuestionCountDialog::BuildControls(QWidget& window) {
  BuildForm(window, kForm, kControls);
  return {Child<QLineEdit>(window, "txtMonSu")};
}

// The form is built in the initialiser list because the body looks up the button by name and
// connects the bound text box.
QuestionCountDialog::QuestionCountDialog(const WindowContext& context, QWidget& parent)
    : QWidget(&parent, Qt::Window), context_(context), controls_(BuildControls(*this)) {
  auto& back = Child<QPushButton>(*this, "cmdSeteiCan");
  SetDefaultButton(*this, back);
  connect(&back, &QPushButton::clicked, this, &QuestionCountDialog::Back);
  connect(&controls_.count, &QLineEdit::textChanged, this, &QuestionCountDialog::CountEdited);
}

bool QuestionCountDialog::RunOpeningSteps() {
  auto& count = controls_.count;
  // Already connected, so filling the box with a different text runs CountEdited before the window
  // shows.
  count.setText(ToQString(PlainNumber(context_.state.QuestionCount)));
  show();
  // Selected, so that typing replaces the count.
  count.selectAll();
  count.setFocus();
  return true;
}

// Runs per change, not per finished number: typing 120 over the selection checks "1", "12" and
// "120".
void QuestionCountDialog::CountEdited() {
  context_.Perform(
      [&](Context& context) { WarnIfTooManyQuestions(context.screen, ValueOf(controls_.count)); });
}

void QuestionCountDialog::Back() {
  auto& count = controls_.count;
  context_.Perform([&](Context& context) {
    if (!ApplyQuestionCount(context, ValueOf(count))) {
      // Refused: the count is ready to be typed over.
      count.setFocus();
      count.selectAll();
      return;
    }
    // Even a widget set to delete on close is deleted later from the event loop, so context_ is
    // still usable below.
    close();
    context_.showMainInFront();
    ReportQuestionCount(context);
  });
}

}  // namespace pokopen
