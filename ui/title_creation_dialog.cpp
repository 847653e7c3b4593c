/*
 * Shows a small window in which a title's name is typed and hands that name to CreateTitle. The
 * constructor lays the form out from the tables below, binds the text box and connects the two
 * buttons; the default button leads to Register. Register runs the creation through
 * WindowContext::Perform, so a UserError ends in a message box, and the window stays open whether
 * the title was accepted or refused.
 */
#include "ui/title_creation_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "core/guard.h"
#include "core/maintenance/title_creation.h"
#include "ui/default_button.h"
#include "ui/form_builder.h"
#include "ui/qt_text.h"

namespace pokopen {

namespace {

constexpr FormDesign kForm{.name = "frmTatol",
                           .caption = "タイトル設定",
                           .left = 1455,
                           .top = 3870,
                           .width = 5985,
                           .height = 3120,
                           .background = colour::kOlive};

// clang-format off
constexpr std::array kControls{
    ControlDesign{.kind = ControlKind::Label, .name = "Label1", .caption = "タイトルを設定して下さい",
                  .left = 720, .top = 480, .width = 3135, .height = 375},
    ControlDesign{.kind = ControlKind::TextBox, .name = "txtTatol", .left = 720, .top = 1200, .width = 4335,
                  .height = 420, .accessibleName = "タイトル名"},
    ControlDesign{.kind = ControlKind::Button, .name = "cmdTatolSetei", .caption = "設定", .left = 720,
                  .top = 2280, .width = 1455, .height = 495, .systemColours = true},
    ControlDesign{.kind = ControlKind::Button, .name = "cmdTatolModoru", .caption = "戻る", .left = 3000,
                  .top = 2280, .width = 1455, .height = 495, .systemColours = true},
};
// clang-format on

}  // namespace

TitleCreationDialog::Controls TitleCreationDialog::BuildControls(QWidget& window) {
  BuildForm(window, kForm, kControls);
  // The lookup goes by design name, so BuildForm has to run first and the name must match the
  // entry in kControls.
  return {Child<QLineEdit>(window, "txtTatol")};
}

TitleCreationDialog::TitleCreationDialog(const WindowContext& context, QWidget& parent)
    : QWidget(&parent, Qt::Window), context_(context), controls_(BuildControls(*this)) {
  auto& registerTitle = Child<QPushButton>(*this, "cmdTatolSetei");
  SetDefaultButton(*this, registerTitle);
  connect(&registerTitle, &QPushButton::clicked, this, &TitleCreationDialog::Register);
  connect(&Child<QPushButton>(*this, "cmdTatolModoru"), &QPushButton::clicked, this, &QWidget::close);
}

bool TitleCreationDialog::RunOpeningSteps() {
  show();
  controls_.title.setFocus();
  return true;
}

void TitleCreationDialog::Register() {
  auto& title = controls_.title;
  // The lambda gives nothing, so Perform reports true when it runs to its end and false when a
  // UserError stops it. The main window's title box text is read at that moment, not when the
  // window opens.
  const bool registered = context_.Perform(
      [&](Context& context) { CreateTitle(context, ToUtf8(title.text()), context_.mainTitleBox()); });
  // A refused title is there to be corrected at once.
  if (!registered) title.setFocus();
}

}  // namespace pokopen
