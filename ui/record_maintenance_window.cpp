/*
 * Fills a data maintenance form and turns its buttons, title picks, change notices and Ctrl+Z into
 * steps on one record at a time. A step goes through Run, which joins the context to editing_, the
 * title, file and record this window stands on, so all of them act on the same record. The steps
 * that write go through RunWrite instead, which first reads the boxes and afterwards settles the
 * focus and the boxes' typing history. RunOpeningSteps has to come first, as it gives editing_ its
 * title before the window is raised.
 */
#include "ui/record_maintenance_window.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "core/maintenance/record_maintenance.h"
#include "ui/default_button.h"
#include "ui/form_builder.h"
#include "ui/form_controls.h"
#include "ui/window_slot.h"
#include "ui/window_undo.h"

namespace pokopen {

namespace {

constexpr FormDesign kForm{.name = "DataMnt",
                           .caption = "データメンテナンス",
                           .left = 255,
                           .top = 2175,
                           .width = 11490,
                           .height = 5340,
                           .background = colour::kOlive};

// Every button shares one height and the system's colours; only the place, width and caption
// differ. The name is the key by which the constructor finds the button again.
constexpr ControlDesign Button(const char* name, const char* caption, int left, int top, int width) {
  return {.kind = ControlKind::Button,
          .name = name,
          .caption = caption,
          .left = left,
          .top = top,
          .width = width,
          .height = 615,
          .systemColours = true};
}

// A text box has no caption of its own, so the text of the label beside it is given as its
// accessible name.
constexpr ControlDesign TextBox(const char* name, int top, const char* accessibleName) {
  return {.kind = ControlKind::TextBox,
          .name = name,
          .left = 2400,
          .top = top,
          .width = 6375,
          .height = 420,
          .accessibleName = accessibleName};
}

// clang-format off
constexpr std::array kControls{
    ControlDesign{.kind = ControlKind::Label, .name = "Label1", .caption = "タイトル一覧", .left = 360,
                  .top = 480, .width = 1575, .height = 375},
    ControlDesign{.kind = ControlKind::ComboBox, .name = "LstTitol", .left = 2400, .top = 360, .width = 4575,
                  .height = 405, .foreground = colour::kWhite, .background = colour::kOlive,
                  .accessibleName = "タイトル一覧"},
    ControlDesign{.kind = ControlKind::Label, .name = "Label3", .caption = "タイトル名", .left = 360,
                  .top = 1080, .width = 1575, .height = 375},
    ControlDesign{.kind = ControlKind::Label, .name = "DataTatol", .left = 2400, .top = 960, .width = 4575,
                  .height = 375, .alignment = Qt::AlignCenter},
    // Sized to their text once built.
    ControlDesign{.kind = ControlKind::Label, .name = "Eitango", .caption = "用語名", .left = 360,
                  .top = 1680},
    TextBox("txtEigo", 1560, "用語名"),
    ControlDesign{.kind = ControlKind::Label, .name = "Japan", .caption = "内容", .left = 360, .top = 2280},
    TextBox("txtJapan", 2160, "内容"),
    Button("cmdAppend", "データ追加", 9480, 1320, 1695),
    Button("cmdReplace", "データ更新", 9480, 2160, 1695),
    Button("cmdRefBw", "前データ", 360, 3240, 1455),
    Button("cmdRefFw", "次データ", 2400, 3240, 1455),
    // Beside the design's buttons, in the free place between 次データ and 戻る.
    Button("cmdDelete", "データ削除", 4560, 3240, 1695),
    Button("cmdEnd", "戻る", 9000, 3240, 2175),
    ControlDesign{.kind = ControlKind::Line, .name = "Line1", .left = 360, .top = 4200, .width = 9720},
    ControlDesign{.kind = ControlKind::Label, .name = "KakiKomi", .caption = "全体のレコード数／",
                  .left = 360, .top = 4560, .width = 2535, .height = 375},
    ControlDesign{.kind = ControlKind::Label, .name = "txtWrite", .left = 2880, .top = 4560, .width = 1215,
                  .height = 375},
    ControlDesign{.kind = ControlKind::Label, .name = "Label2", .caption = "現在のレコード番号／",
                  .left = 4560, .top = 4560, .width = 2655, .height = 375},
    ControlDesign{.kind = ControlKind::Label, .name = "txtSansyo", .left = 7320, .top = 4560, .width = 1215,
                  .height = 375},
};
// clang-format on

}  // namespace

// BuildForm must come first, as it makes the controls that Child then looks up by name. This is
// static and takes a plain QWidget because it runs in the constructor's initializer list, before
// editing_ exists.
RecordMaintenanceWindow::Controls RecordMaintenanceWindow::BuildControls(QWidget& window) {
  BuildForm(window, kForm, kControls);
  return {Child<QLineEdit>(window, "txtEigo")};
}

RecordMaintenanceWindow::RecordMaintenanceWindow(const WindowContext& context, QWidget& parent)
    : QWidget(&parent, Qt::Window),
      context_(context),
      screen_(*this, context.messenger, context.notices),
      controls_(BuildControls(*this)) {
  for (const char* label : {"Eitango", "Japan"}) Child<QLabel>(*this, label).adjustSize();

  connect(&Child<PickOnlyComboBox>(*this, "LstTitol"), &PickOnlyComboBox::picked, this,
          &RecordMaintenanceWindow::PickTitle);
  // The names must match those in kControls. The size is written out: a seventh row needs the 6
  // raised, and a 6 raised without a row would leave a null name to look up. clicked carries a
  // bool, which Qt drops because the handlers take no argument.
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
  // Goes through Run like the buttons, so a change made elsewhere is followed on the same editing_
  // they work on.
  context_.notices.Subscribe(*this, [this](const DataChange& change) {
    Run([&](RecordWindow& window) { FollowDataChange(window, change); });
  });
  // Ctrl+Z: 元に戻す, the last change of this run taken back; the window,
  // being in front, shows at once what its record holds now.
  AddUndoShortcut(*this, context_, [this] { Run(ShowRecordPutBack); });
}

// The title is opened before the window is raised, because becoming active runs ShowMovedRecords
// on editing_. The title list is loaded last and its result is not looked at: once the first title
// is open, the window stays open and true is returned.
bool RecordMaintenanceWindow::RunOpeningSteps() {
  if (!Run(OpenFirstTitle)) return false;
  WindowSlot<RecordMaintenanceWindow>::BringToFront(*this);
  FocusTermBox();
  Run(LoadMaintenanceTitles);
  return true;
}

// The picked text is taken before the step starts, so the step works from the pick even if it
// rewrites the box. When the step does not go through, the window is not raised and the focus
// stays where it was.
void RecordMaintenanceWindow::PickTitle() {
  const std::string picked = screen_.Caption(maintenance_controls::LstTitol);
  if (!Run([&](RecordWindow& window) { PickMaintenanceTitle(window, picked); })) return;
  WindowSlot<RecordMaintenanceWindow>::BringToFront(*this);
  FocusTermBox();
}

// Unlike the writes, the two browsing handlers do not move the focus themselves.
void RecordMaintenanceWindow::Previous() { Run(ShowPreviousRecord); }

void RecordMaintenanceWindow::Next() { Run(ShowNextRecord); }

bool RecordMaintenanceWindow::RunWrite(bool (*step)(RecordWindow&, const RecordBoxes&)) {
  // Read once before the step, so it works on what was typed even if it changes the boxes on its
  // way.
  const RecordBoxes boxes{screen_.Caption(maintenance_controls::LstTitol),
                          screen_.Caption(maintenance_controls::txtEigo),
                          screen_.Caption(maintenance_controls::txtJapan)};
  // Stays empty unless a box was refused; it lives outside the step because the exception is gone
  // by the time the focus is set.
  std::string refusedBox;
  const bool written = Run([&](RecordWindow& window) {
    try {
      return step(window, boxes);
    } catch (const BoxRefusal& refusal) {
      refusedBox = refusal.box();
      // Thrown on, so that Perform still sees the refusal as it would any other failure of a step.
      throw;
    }
  });
  // A refused box is there to be corrected at once.
  if (!refusedBox.empty()) Child<QWidget>(*this, refusedBox.c_str()).setFocus();
  // What was written is no longer typing to undo: Ctrl+Z now takes back the write.
  if (written) {
    // setText with the same text looks idle, but it is what empties a QLineEdit's undo history.
    for (const char* box : {"txtEigo", "txtJapan"}) {
      auto& edit = Child<QLineEdit>(*this, box);
      // setText also moves the cursor to the end: at position 3 of a 10-character term it would
      // jump to 10 without this.
      const int cursor = edit.cursorPosition();
      edit.setText(edit.text());
      edit.setCursorPosition(cursor);
    }
  }
  return written;
}

// The focus moves only after a write that went through; otherwise it would be taken from the box
// that RunWrite has just given it to.
void RecordMaintenanceWindow::Replace() {
  if (RunWrite(ReplaceRecord)) FocusTermBox();
}

void RecordMaintenanceWindow::Append() {
  if (RunWrite(AppendRecord)) FocusTermBox();
}

// Uses RunWrite too, so that after a delete Ctrl+Z does not bring back old typing in the boxes.
void RecordMaintenanceWindow::Delete() {
  if (RunWrite(DeleteRecordOnShow)) FocusTermBox();
}

// context_ is still used after close(), which does not destroy the window at once: even with
// WA_DeleteOnClose, Qt leaves the deletion to the event loop.
void RecordMaintenanceWindow::Back() {
  close();
  ShowRecordCountOnMainWindow(context_.state, context_.mainScreen);
  context_.showMainInFront();
}

// Comes to the front and takes the focus whether or not the step went through, unlike PickTitle.
void RecordMaintenanceWindow::ShowRecord(const std::string& title, std::int32_t position) {
  Run([&](RecordWindow& window) { ShowTitleRecord(window, title, position); });
  WindowSlot<RecordMaintenanceWindow>::BringToFront(*this);
  FocusTermBox();
}

// The event is passed on to QWidget in every case; the step is an addition to its handling, not a
// replacement.
bool RecordMaintenanceWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) {
    Run(ShowMovedRecords);
  }
  return QWidget::event(event);
}

// Keys that the helper does not use go on to QWidget.
void RecordMaintenanceWindow::keyPressEvent(QKeyEvent* event) {
  if (!PressFocusedButtonOnEnter(*this, *event)) QWidget::keyPressEvent(event);
}

void RecordMaintenanceWindow::FocusTermBox() { controls_.term.setFocus(); }

}  // namespace pokopen
