#include "ui/choice_count_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "core/guard.h"
#include "core/quiz/quiz_settings.h"
#include "core/quiz/shared_state.h"
#include "core/text/numbers.h"
#include "ui/default_button.h"
#include "ui/form_builder.h"
#include "ui/qt_text.h"

namespace pokopen {

namespace {

constexpr FormDesign kForm{.name = "frmTaku",
                           .caption = "択数設定画面",
                           .left = 525,
                           .top = 3465,
                           .width = 3375,
                           .height = 3030,
                           .background = colour::kNavy};

// clang-format off
constexpr std::array kControls{
    ControlDesign{.kind = ControlKind::Label, .name = "Label1", .caption = "択数を設定して下さい",
                  .left = 360, .top = 360, .width = 2775, .height = 375},
    ControlDesign{.kind = ControlKind::ComboBox, .name = "TakuSu", .left = 1200, .top = 1080, .width = 975,
                  .height = 480, .font = {kPGothic, 18}, .accessibleName = "択数"},
    ControlDesign{.kind = ControlKind::Button, .name = "PS_cancel", .caption = "戻る", .left = 960,
                  .top = 2040, .width = 1455, .height = 615, .systemColours = true},
};
// clang-format on

}  // namespace

ChoiceCountDialog::Controls ChoiceCountDialog::BuildControls(QWidget& window) {
  BuildForm(window, kForm, kControls);
  return {Child<QComboBox>(window, "TakuSu")};
}

ChoiceCountDialog::ChoiceCountDialog(const WindowContext& context, QWidget& parent)
    : QWidget(&parent, Qt::Window), context_(context), controls_(BuildControls(*this)) {
  auto& back = Child<QPushButton>(*this, "PS_cancel");
  SetDefaultButton(*this, back);
  connect(&back, &QPushButton::clicked, this, &ChoiceCountDialog::Back);
}

bool ChoiceCountDialog::RunOpeningSteps() {
  show();
  auto& count = controls_.count;
  for (const char* entry : {"5", "10", "15", "20"}) count.addItem(QString::fromUtf8(entry));
  // The list opens on the count in use; picking an entry, that one too, puts
  // it in the text. A count that is no entry (lowered to the records) leaves
  // none current.
  count.setCurrentIndex(count.findText(QString::number(context_.state.ChoiceCount)));
  count.setEditText(ToQString(BlankLedNumber(context_.state.ChoiceCount)));
  // The count shown is selected, so a typed number replaces it.
  count.setFocus();
  count.lineEdit()->selectAll();
  return true;
}

void ChoiceCountDialog::Back() {
  auto& count = controls_.count;
  // The switch runs inside Perform, so close() is reached only once the count has been accepted.
  // Ignored returns before it and leaves the dialog open; Changed brings the main window forward
  // first; Unchanged just closes.
  const bool applied = context_.Perform([&](Context& context) {
    switch (ApplyChoiceCount(context, ToUtf8(count.currentText()))) {
      case ChoiceCountOutcome::Ignored:
        return;
      case ChoiceCountOutcome::Changed:
        context_.showMainInFront();
        break;
      case ChoiceCountOutcome::Unchanged:
        break;
    }
    close();
  });
  // A count refused with a message is ready to be typed over.
  if (!applied) {
    count.setFocus();
    count.lineEdit()->selectAll();
  }
}

}  // namespace pokopen
