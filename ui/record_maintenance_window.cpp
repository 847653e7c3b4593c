#include "ui/record_maintenance_window.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "core/record_maintenance.h"
#include "ui/default_button.h"
#include "ui/form_builder.h"
#include "ui/form_controls.h"
#include "ui/window_slot.h"

namespace pokopen {

namespace {

constexpr Rgb kOlive{64, 64, 0};
constexpr Rgb kWhite{255, 255, 255};

const FormDesign kForm{"DataMnt", "データメンテナンス", 255, 2175, 11490, 5340, kOlive};

ControlDesign Button(const char* name, const char* caption, int left, int top, int width) {
  return {.kind = ControlKind::Button,
          .name = name,
          .caption = caption,
          .left = left,
          .top = top,
          .width = width,
          .height = 615,
          .systemColours = true};
}

ControlDesign TextBox(const char* name, int top, const char* accessibleName) {
  return {.kind = ControlKind::TextBox,
          .name = name,
          .left = 2400,
          .top = top,
          .width = 6375,
          .height = 420,
          .accessibleName = accessibleName};
}

// clang-format off
const std::array kControls{
    ControlDesign{ControlKind::Label, "Label1", "タイトル一覧", 360, 480, 1575, 375},
    ControlDesign{.kind = ControlKind::ComboBox, .name = "LstTitol", .left = 2400, .top = 360,
                  .width = 4575, .height = 405, .foreground = kWhite, .background = kOlive,
                  .accessibleName = "タイトル一覧"},
    ControlDesign{ControlKind::Label, "Label3", "タイトル名", 360, 1080, 1575, 375},
    ControlDesign{.kind = ControlKind::Label, .name = "DataTatol", .left = 2400, .top = 960,
                  .width = 4575, .height = 375, .alignment = Qt::AlignCenter},
    // Sized to their text once built.
    ControlDesign{ControlKind::Label, "Eitango", "用語名", 360, 1680},
    TextBox("txtEigo", 1560, "用語名"),
    ControlDesign{ControlKind::Label, "Japan", "内容", 360, 2280},
    TextBox("txtJapan", 2160, "内容"),
    Button("cmdAppend", "データ追加", 9480, 1320, 1695),
    Button("cmdReplace", "データ更新", 9480, 2160, 1695),
    Button("cmdRefBw", "前データ", 360, 3240, 1455),
    Button("cmdRefFw", "次データ", 2400, 3240, 1455),
    // Beside the design's buttons, in the free place between 次データ and 戻る.
    Button("cmdDelete", "データ削除", 4560, 3240, 1695),
    Button("cmdEnd", "戻る", 9000, 3240, 2175),
    ControlDesign{ControlKind::Line, "Line1", "", 360, 4200, 9720, 0},
    ControlDesign{ControlKind::Label, "KakiKomi", "全体のレコード数／", 360, 4560, 2535, 375},
    ControlDesign{ControlKind::Label, "txtWrite", "", 2880, 4560, 1215, 375},
    ControlDesign{ControlKind::Label, "Label2", "現在のレコード番号／", 4560, 4560, 2655, 375},
    ControlDesign{ControlKind::Label, "txtSansyo", "", 7320, 4560, 1215, 375},
};
// clang-format on

}  // namespace

RecordMaintenanceWindow::Controls RecordMaintenanceWindow::BuildControls(QWidget& window) {
  BuildForm(window, kForm, kControls);
  return {Child<QLineEdit>(window, "txtEigo")};
}

RecordMaintenanceWindow::RecordMaintenanceWindow(const WindowContext& context, QWidget& parent)
    : QWidget(&parent, Qt::Window),
      context_(context),
      screen_(*this, context.messenger),
      controls_(BuildControls(*this)) {
  for (const char* label : {"Eitango", "Japan"}) Child<QLabel>(*this, label).adjustSize();

  connect(&Child<PickOnlyComboBox>(*this, "LstTitol"), &PickOnlyComboBox::picked, this,
          &RecordMaintenanceWindow::PickTitle);
  const std::array<std::pair<const char*, void (RecordMaintenanceWindow::*)()>, 6> buttons{{
      {"cmdRefBw", &RecordMaintenanceWindow::Previous},
      {"cmdRefFw", &RecordMaintenanceWindow::Next},
      {"cmdReplace", &RecordMaintenanceWindow::Replace},
      {"cmdAppend", &RecordMaintenanceWindow::Append},
      {"cmdDelete", &RecordMaintenanceWindow::Delete},
      {"cmdEnd", &RecordMaintenanceWindow::Back},
  }};
  for (const auto& [name, handler] : buttons) {
    connect(&Child<QPushButton>(*this, name), &QPushButton::clicked, this, handler);
  }
}

bool RecordMaintenanceWindow::RunOpeningSteps() {
  if (!Run(OpenFirstTitle)) return false;
  WindowSlot<RecordMaintenanceWindow>::BringToFront(*this);
  FocusTermBox();
  Run(LoadMaintenanceTitles);
  return true;
}

void RecordMaintenanceWindow::PickTitle() {
  const std::string picked = screen_.Caption(maintenance_controls::LstTitol);
  if (!Run([&](Context& window) { PickMaintenanceTitle(window, picked); })) return;
  WindowSlot<RecordMaintenanceWindow>::BringToFront(*this);
  FocusTermBox();
}

void RecordMaintenanceWindow::Previous() { Run(ShowPreviousRecord); }

void RecordMaintenanceWindow::Next() { Run(ShowNextRecord); }

bool RecordMaintenanceWindow::RunWrite(bool (*step)(Context&, const RecordBoxes&)) {
  const RecordBoxes boxes{screen_.Caption(maintenance_controls::LstTitol),
                          screen_.Caption(maintenance_controls::txtEigo),
                          screen_.Caption(maintenance_controls::txtJapan)};
  std::string refusedBox;
  const bool written = Run([&](Context& context) {
    try {
      return step(context, boxes);
    } catch (const BoxRefusal& refusal) {
      refusedBox = refusal.box();
      throw;
    }
  });
  // A refused box is there to be corrected at once.
  if (!refusedBox.empty()) Child<QWidget>(*this, refusedBox.c_str()).setFocus();
  return written;
}

void RecordMaintenanceWindow::Replace() {
  if (RunWrite(ReplaceRecord)) FocusTermBox();
}

void RecordMaintenanceWindow::Append() {
  if (RunWrite(AppendRecord)) FocusTermBox();
}

void RecordMaintenanceWindow::Delete() { RunWrite(DeleteRecordOnShow); }

void RecordMaintenanceWindow::Back() {
  close();
  ShowRecordCountOnMainWindow(context_.state, context_.mainScreen);
  context_.showMainInFront();
}

void RecordMaintenanceWindow::ShowRecord(const std::string& title, std::int32_t position) {
  Run([&](Context& window) { ShowTitleRecord(window, title, position); });
  WindowSlot<RecordMaintenanceWindow>::BringToFront(*this);
  FocusTermBox();
}

bool RecordMaintenanceWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) Run(ShowMovedRecords);
  return QWidget::event(event);
}

void RecordMaintenanceWindow::keyPressEvent(QKeyEvent* event) {
  if (!PressFocusedButtonOnEnter(*this, *event)) QWidget::keyPressEvent(event);
}

void RecordMaintenanceWindow::FocusTermBox() { controls_.term.setFocus(); }

}  // namespace pokopen
