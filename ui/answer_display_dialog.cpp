/*
 * Builds a small window with two radio buttons and passes what the user does there to operations
 * on the quiz state. The constructor wires the option buttons that BuildControls hands back.
 * Toggling an option runs HintOptionSelected, while ApplyHintChoice waits for its own button.
 * RunOpeningSteps relies on that wiring, because the option it checks reports through the same
 * toggle handler.
 */
#include "ui/answer_display_dialog.h"

#include <QPushButton>
#include <QRadioButton>
#include <array>

#include "core/quiz/quiz_settings.h"
#include "core/quiz/shared_state.h"
#include "ui/default_button.h"
#include "ui/form_builder.h"

namespace pokopen {

namespace {

constexpr FormDesign kForm{.name = "frmHint",
                           .caption = "ヒント設定",
                           .left = 2130,
                           .top = 2205,
                           .width = 3945,
                           .height = 4020,
                           .background = colour::kPurple};

// clang-format off
constexpr std::array kControls{
    ControlDesign{.kind = ControlKind::Frame, .name = "Frame1", .caption = "答え表示", .left = 480,
                  .top = 480, .width = 2295, .height = 1815},
    ControlDesign{.kind = ControlKind::Option, .name = "HintNasi", .caption = "なし", .left = 360, .top = 480,
                  .width = 1215, .height = 375, .parent = "Frame1"},
    ControlDesign{.kind = ControlKind::Option, .name = "HintAri", .caption = "あり", .left = 360, .top = 1080,
                  .width = 1215, .height = 405, .parent = "Frame1"},
    ControlDesign{.kind = ControlKind::Button, .name = "cmdHintSetei", .caption = "設定", .left = 480,
                  .top = 2880, .width = 1215, .height = 495, .systemColours = true},
    ControlDesign{.kind = ControlKind::Button, .name = "cmdHintModoru", .caption = "戻る", .left = 2280,
                  .top = 2880, .width = 1215, .height = 495, .systemColours = true},
};
// clang-format on

}  // namespace

AnswerDisplayDialog::Controls AnswerDisplayDialog::BuildControls(QWidget& window) {
  // The form must be built first: Child looks the widgets up by the names given in kControls.
  BuildForm(window, kForm, kControls);
  return {Child<QRadioButton>(window, "HintNasi"), Child<QRadioButton>(window, "HintAri")};
}

AnswerDisplayDialog::AnswerDisplayDialog(const WindowContext& context, QWidget& parent)
    : QWidget(&parent, Qt::Window), context_(context), controls_(BuildControls(*this)) {
  ConnectOption(controls_.off, hint_mode::kOff);
  ConnectOption(controls_.on, hint_mode::kOn);

  auto& apply = Child<QPushButton>(*this, "cmdHintSetei");
  SetDefaultButton(*this, apply);
  connect(&apply, &QPushButton::clicked, this, [this] { context_.Perform(ApplyHintChoice); });
  connect(&Child<QPushButton>(*this, "cmdHintModoru"), &QPushButton::clicked, this, &QWidget::close);
}

// Selecting an option, by a click or by the program, makes it the pending choice.
void AnswerDisplayDialog::ConnectOption(QRadioButton& option, hint_mode::Code hintMode) {
  // The mode is captured by value because the handler outlives this call.
  connect(&option, &QRadioButton::toggled, this, [this, hintMode](bool selected) {
    // Moving from なし to あり emits toggled twice, false from one button and true from the other;
    // only the true one may set the choice.
    if (selected) {
      context_.Perform([hintMode](Context& context) { HintOptionSelected(context, hintMode); });
    }
  });
}

bool AnswerDisplayDialog::RunOpeningSteps() {
  show();
  // Any mode other than kOff selects あり. When setChecked changes the button, its toggled signal
  // hands the mode shown to HintOptionSelected, just as a click would.
  const bool off = context_.state.HintMode == hint_mode::kOff;
  (off ? controls_.off : controls_.on).setChecked(true);
  return true;
}

}  // namespace pokopen
