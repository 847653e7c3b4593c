/*
 * Shows a fixed information box built from a table of labels and one button. The constructor
 * builds the form and connects the button; RunOpeningSteps then shows it. The version and date are
 * plain captions in kControls, not computed anywhere here, so a new release has to change them by
 * hand.
 */
#include "ui/version_dialog.h"

#include <QPushButton>
#include <array>

#include "ui/form_builder.h"

namespace pokopen {

namespace {

// The font here is the form's, at 9 points; lblName is the one control in the table with a font of
// its own, at 14.25.
constexpr FormDesign kForm{.name = "frmVer",
                           .caption = "バージョン情報",
                           .left = 570,
                           .top = 4230,
                           .width = 3135,
                           .height = 3885,
                           .background = colour::kDarkPurple,
                           .font = {kPGothic, 9}};

// clang-format off
constexpr std::array kControls{
    ControlDesign{.kind = ControlKind::Label, .name = "lblName", .caption = "ぽこぺんくいず", .left = 240,
                  .top = 360, .width = 2655, .height = 375, .font = {kPGothic, 14.25},
                  .alignment = Qt::AlignCenter},
    ControlDesign{.kind = ControlKind::Label, .name = "lblContact", .caption = "連絡先", .left = 600,
                  .top = 1200, .width = 1095, .height = 375},
    ControlDesign{.kind = ControlKind::Label, .name = "lblContactValue", .caption = "ぽこぺん制作室",
                  .left = 1800, .top = 1200, .width = 1215, .height = 375},
    ControlDesign{.kind = ControlKind::Label, .name = "lblVer", .caption = "Ver.", .left = 600, .top = 1800,
                  .width = 1095, .height = 375},
    ControlDesign{.kind = ControlKind::Label, .name = "lblVerValue", .caption = "1.11", .left = 1800,
                  .top = 1800, .width = 1095, .height = 375},
    ControlDesign{.kind = ControlKind::Label, .name = "lblDate", .caption = "作成日", .left = 600,
                  .top = 2400, .width = 1095, .height = 375},
    ControlDesign{.kind = ControlKind::Label, .name = "lblDateValue", .caption = "97.02.16", .left = 1800,
                  .top = 2400, .width = 1095, .height = 375},
    ControlDesign{.kind = ControlKind::Button, .name = "cmdOK", .caption = "戻る", .left = 960, .top = 3000,
                  .width = 1095, .height = 495, .systemColours = true},
};
// clang-format on

}  // namespace

VersionDialog::VersionDialog(const WindowContext& /*context*/, QWidget& parent) : QDialog(&parent) {
  BuildForm(*this, kForm, kControls);
  auto& back = Child<QPushButton>(*this, "cmdOK");
  // As a QDialog, this window handles Enter for its default button itself, so setDefault is enough
  // here.
  back.setDefault(true);
  connect(&back, &QPushButton::clicked, this, &QDialog::close);
}

bool VersionDialog::RunOpeningSteps() {
  // show() returns at once, unlike exec(), so the caller goes on while the dialog is open and gets
  // true without waiting for it to close.
  show();
  return true;
}

}  // namespace pokopen
