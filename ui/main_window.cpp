/*
 * Builds the quiz window from tables of design values and turns its signals into operations on the
 * shared quiz state. The constructor fixes the order: menus, surface, bound control pointers,
 * connections, and then the start-up run, which relies on what came before. After that, a click,
 * key or menu item ends in a handler that mostly goes through windowContext_.Perform, which hands
 * the operation a Context. Starting a test takes one path, StartTestBy, whether the menu or
 * another window asks for it, so the choice buttons and the focus follow the new state each time.
 */
#include "ui/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/main_controls.h"
#include "core/quiz/quiz_run.h"
#include "core/quiz/shared_state.h"
#include "ui/form_builder.h"
#include "ui/form_controls.h"
#include "ui/main_menu.h"
#include "ui/record_maintenance_window.h"
#include "ui/screen_fit.h"
#include "ui/window_slot.h"

namespace pokopen {

namespace {

// The window's place and size, used twice: PlaceWindow positions the window by it and BuildSurface
// lays the controls out in it. The tables below use the same units, so a control has to end inside
// it: the bottom buttons reach 8280 + 495 = 8775 of the 9000 height.
constexpr FormDesign kForm{.name = "frmEI",
                           .caption = "ぽこぺんくいず",
                           .left = 180,
                           .top = 1815,
                           .width = 14985,
                           .height = 9000,
                           .background = colour::kDarkGreen};

constexpr Qt::Alignment kCentred = Qt::AlignCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// The controls before and after the twenty choice buttons, in design order.
// clang-format off
constexpr std::array kControlsAbove{
    ControlDesign{.kind = ControlKind::ComboBox, .name = "LstTitol", .left = 2280, .top = 240, .width = 5295,
                  .height = 405, .font = {kGothic, 14.25}, .foreground = colour::kWhite,
                  .background = colour::kDarkGreen, .accessibleName = "タイトル一覧"},
    // Built at the window's size; the window's load sets it to 20 points, the
    // size the row holds.
    ControlDesign{.kind = ControlKind::Label, .name = "LblTakusu", .left = 240, .top = 240, .width = 2055,
                  .height = 615, .font = {nullptr, 20}, .alignment = kCentred},
    ControlDesign{.kind = ControlKind::Picture, .name = "imgOpr", .left = 8400, .top = 240, .width = 975,
                  .height = 855, .accessibleName = "結果の絵"},
    ControlDesign{.kind = ControlKind::Label, .name = "lblMsgOut", .left = 8280, .top = 1440, .width = 1215,
                  .height = 615, .font = {nullptr, 18}},
    ControlDesign{.kind = ControlKind::Frame, .name = "Frame1", .caption = "問題", .left = 9720, .top = 240,
                  .width = 1575, .height = 1455},
    ControlDesign{.kind = ControlKind::Option, .name = "cmdOP1", .caption = "用語名", .left = 120, .top = 240,
                  .width = 1215, .height = 495, .parent = "Frame1"},
    ControlDesign{.kind = ControlKind::Option, .name = "cmdOP2", .caption = "内容", .left = 120, .top = 840,
                  .width = 1215, .height = 495, .parent = "Frame1"},
    ControlDesign{.kind = ControlKind::Frame, .name = "Frame2", .caption = "問題", .left = 240, .top = 1080,
                  .width = 7335, .height = 975},
    ControlDesign{.kind = ControlKind::Label, .name = "MONDAI", .left = 360, .top = 360, .width = 6615,
                  .height = 375, .parent = "Frame2"},
    ControlDesign{.kind = ControlKind::Frame, .name = "frmTakuDsp", .left = 240, .top = 2280, .width = 14535,
                  .height = 5535},
};
// clang-format on

// clang-format off
constexpr std::array kControlsBelow{
    ControlDesign{.kind = ControlKind::Button, .name = "cmdCheck", .caption = "チェック", .left = 240,
                  .top = 8280, .width = 1455, .height = 495, .systemColours = true},
    ControlDesign{.kind = ControlKind::Button, .name = "cmdNext", .caption = "次へ", .left = 2040,
                  .top = 8280, .width = 1455, .height = 495},
    ControlDesign{.kind = ControlKind::Label, .name = "HINTNAME", .left = 4200, .top = 8400, .width = 975,
                  .height = 375},
    ControlDesign{.kind = ControlKind::Label, .name = "HINT", .left = 5160, .top = 8400, .width = 6615,
                  .height = 375},
    ControlDesign{.kind = ControlKind::Label, .name = "Label6", .caption = "全部で", .left = 11760,
                  .top = 240, .width = 855, .height = 375, .alignment = kCentred},
    ControlDesign{.kind = ControlKind::Label, .name = "txtMondaiSu", .left = 12840, .top = 240, .width = 735,
                  .height = 405, .alignment = kCentred},
    ControlDesign{.kind = ControlKind::Label, .name = "Label2", .caption = "問", .left = 13680, .top = 240,
                  .width = 375, .height = 375},
    ControlDesign{.kind = ControlKind::Label, .name = "Label4", .caption = "現在", .left = 12000, .top = 720,
                  .width = 615, .height = 375, .alignment = kCentred},
    ControlDesign{.kind = ControlKind::Label, .name = "txtCuiMonSu", .left = 12840, .top = 720, .width = 735,
                  .height = 405, .alignment = kCentred},
    ControlDesign{.kind = ControlKind::Label, .name = "Label5", .caption = "問目です", .left = 13680,
                  .top = 720, .width = 1215, .height = 375},
    ControlDesign{.kind = ControlKind::Label, .name = "Label7", .caption = "正解は", .left = 11760,
                  .top = 1200, .width = 975, .height = 375, .alignment = kCentred},
    ControlDesign{.kind = ControlKind::Label, .name = "txtSeikaiSu", .left = 12840, .top = 1200, .width = 735,
                  .height = 405, .alignment = kCentred},
    ControlDesign{.kind = ControlKind::Label, .name = "Label3", .caption = "問です", .left = 13680,
                  .top = 1200, .width = 1215, .height = 375},
    ControlDesign{.kind = ControlKind::Label, .name = "Label1", .caption = "現在の登録数は", .left = 10560,
                  .top = 1800, .width = 2055, .height = 375, .alignment = kRight},
    ControlDesign{.kind = ControlKind::Label, .name = "TotalSu", .left = 12840, .top = 1800, .width = 735,
                  .height = 375, .alignment = kCentred},
    ControlDesign{.kind = ControlKind::Label, .name = "Label9", .caption = "個", .left = 13680, .top = 1800,
                  .width = 375, .height = 375},
    ControlDesign{.kind = ControlKind::Line, .name = "Line2", .left = 11640, .top = 600, .width = 3000},
    ControlDesign{.kind = ControlKind::Line, .name = "Line3", .left = 11640, .top = 1080, .width = 3000},
    ControlDesign{.kind = ControlKind::Line, .name = "Line1", .left = 240, .top = 8040, .width = 12840},
};
// clang-format on

// "ASW1" to "ASW20": two columns of ten in frmTakuDsp.
const std::array<std::string, controls::kChoiceButtons>& ChoiceNames() {
  // Built on the first call and kept until the program ends, because MainControls puts c_str()
  // pointers into these strings in its table. With an array local to the caller those names would
  // dangle.
  static const auto names = [] {
    std::array<std::string, controls::kChoiceButtons> result;
    // Names count from 1 and the array from 0: ASW1 is at index 0, ASW20 at index 19. choices_ is
    // filled with the same shift.
    for (int n = 1; n <= controls::kChoiceButtons; ++n) result[n - 1] = controls::ChoiceButton(n);
    return result;
  }();
  return names;
}

// Joins the fixed tables around the computed choice buttons, so that the design order is kept and
// frmTakuDsp stands in the table before the buttons that name it as their parent.
std::vector<ControlDesign> MainControls() {
  std::vector<ControlDesign> table(kControlsAbove.begin(), kControlsAbove.end());
  for (int n = 1; n <= controls::kChoiceButtons; ++n) {
    // The row within a column, 0 to 9. Button 13 gives (13 - 1) % 10 = 2, so it goes in the right
    // column at top 360 + 480 * 2 = 1320. The last row starts at 4680 and ends at 5175, inside the
    // frame's height of 5535; a larger row step has to keep that true.
    const int row = (n - 1) % 10;
    table.push_back({.kind = ControlKind::Option,
                     .name = ChoiceNames()[n - 1].c_str(),
                     .left = n <= 10 ? 240 : 7440,
                     .top = 360 + 480 * row,
                     .width = 6855,
                     .height = 495,
                     .parent = "frmTakuDsp",
                     // Built at the window's size; the window's load sets them to 14
                     // points, the size the row holds.
                     .font = {nullptr, 14}});
  }
  table.insert(table.end(), kControlsBelow.begin(), kControlsBelow.end());
  return table;
}

constexpr std::string_view kSpreadsheetMessage =
    "申し訳ありません。エクセルは スタートメニュー から起動して下さい";

// A choice button that offers nothing is disabled, so that it can be neither
// clicked nor reached by keys; it keeps the look of the others.
void LookTheSameWhenDisabled(QWidget& widget) {
  // A copy of the widget's palette: the changes below take effect only through setPalette at the
  // end.
  QPalette palette = widget.palette();
  for (int role = 0; role < QPalette::NColorRoles; ++role) {
    const auto colourRole = static_cast<QPalette::ColorRole>(role);
    // Only the Disabled group is overwritten, with the Active colour of the same role. The colours
    // are copied once, so a later change of the active palette would need this to run again.
    palette.setColor(QPalette::Disabled, colourRole, palette.color(QPalette::Active, colourRole));
  }
  widget.setPalette(palette);
}

}  // namespace

// Connects the items that MainMenus() describes by a function: each choice to its operation, each
// opener to its item. It looks the actions up by name, so BuildMenus has to run first.
void MainWindow::ConnectWindowMenu() {
  for (const MenuDesign& menu : MainMenus()) {
    for (const MenuItemDesign& item : menu.items) {
      for (const MenuChoiceDesign& choice : item.choices) {
        // The function pointer is copied into the handler, which then needs nothing from the
        // loop's variables. Picking the choice that already holds emits triggered as well, so its
        // operation runs again.
        connect(&MenuItem(choice.name), &QAction::triggered, this,
                [this, chosen = choice.chosen] { windowContext_.Perform(chosen); });
      }
      // Items without an opener are either menus of choices, connected just above, or items that
      // ConnectMenu handles by name.
      if (item.opener == nullptr) continue;
      // The opener is made once, here, and kept in the handler, so whatever it holds lasts from
      // one click to the next. Each maker is handed recordWindow_, the same slot that ShowRecord
      // opens.
      connect(&MenuItem(item.name), &QAction::triggered, this, [this, open = item.opener(recordWindow_)] {
        windowContext_.Perform([&](Context&) { open(windowContext_, *this); });
      });
    }
  }
}

// Members are initialised in the order the header declares them: surface_ and notices_ exist
// before screen_ takes them, and screen_ before windowContext_ does. The functions given to
// windowContext_ capture this while recordWindow_ is still unset, so they must not be called
// before the constructor's body runs.
MainWindow::MainWindow(SharedState& state, TestReview& review, RandomSource& random, Messenger& messenger,
                       ChangeHistory& changes, Learning& learning)
    : state_(state),
      surface_(new QWidget(this)),
      screen_(*surface_, messenger, notices_),
      windowContext_{state,
                     review,
                     random,
                     messenger,
                     notices_,
                     screen_,
                     [this] { ShowInFront(); },
                     [this] { return TitleBox(); },
                     [this](void (*start)(Context&)) { return StartTestBy(start); },
                     [this](const std::string& title, std::int32_t position) { ShowRecord(title, position); },
                     &changes,
                     &learning},
      recordWindow_(std::make_shared<WindowSlot<RecordMaintenanceWindow>>()) {
  PlaceWindow(*this, kForm);
  // The menu bar first: a screen too small for the window leaves the
  // surface the room below it.
  BuildMenus();
  setCentralWidget(surface_);
  BuildSurface(*surface_, kForm, MainControls());
  // From here on choices_, check_ and next_ are set; ConnectControls and Load use them without a
  // null check.
  BindControls();
  layout()->setSizeConstraint(QLayout::SetFixedSize);  // the surface's size, menu bar added
  // Checked before ConnectControls, so this first setting does not reach AskModeChosen.
  Child<QRadioButton>(*surface_, "cmdOP1").setChecked(true);
  ConnectControls();
  ConnectMenu();
  ConnectWindowMenu();
  // A reported change is handled like a click, through Perform, so ShowDataChanged gets the same
  // Context as the other operations.
  notices_.Subscribe(*this, [this](const DataChange& change) {
    windowContext_.Perform([&](Context& context) { ShowDataChanged(context, change); });
  });
  // Runs after the connections are made, so control changes made during the start-up reach the
  // handlers as a user's would.
  Load();
  FitToScreen(*this);
}

MainWindow::~MainWindow() = default;

// The search goes down through the submenus and matches QAction objects only. A name that is not
// there ends the program through qFatal, so an item renamed in MainMenus() but not in ConnectMenu
// shows at the first start rather than as a dead menu item.
QAction& MainWindow::MenuItem(const char* name) const {
  auto* item = findChild<QAction*>(QString::fromUtf8(name));
  if (item == nullptr) qFatal("no menu item named %s", name);
  return *item;
}

// When the slot's Open gives null there is no window to fill, and the request ends without effect.
void MainWindow::ShowRecord(const std::string& title, std::int32_t position) {
  if (RecordMaintenanceWindow* window = recordWindow_->Open(windowContext_, *this)) {
    window->ShowRecord(title, position);
  }
}

void MainWindow::ShowInFront() { WindowSlot<MainWindow>::BringToFront(*this); }

void MainWindow::paintEvent(QPaintEvent* event) {
  QMainWindow::paintEvent(event);
  // Reading the icon file loads Qt's image plugins: the first frame does not
  // wait for it, the icon follows right after.
  if (!iconRequested_) {
    // Set before the call is queued, so later repaints queue nothing more, even when no icon is
    // found.
    iconRequested_ = true;
    // Queued calls run in the order they were posted. RunProgram's event filter sees the first
    // paint before this method does and posts the return of the library paths first, so the plugin
    // that reads the icon can be found by the time LoadIcon runs.
    QMetaObject::invokeMethod(this, &MainWindow::LoadIcon, Qt::QueuedConnection);
  }
}

// Without the resource the window keeps the icon it has.
void MainWindow::LoadIcon() {
  if (const QString icon = QStringLiteral(":/pokopen.ico"); QFile::exists(icon)) setWindowIcon(QIcon(icon));
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Closing the main window ends the program, as the menu's exit does.
  event->accept();
  QCoreApplication::quit();
}

// Creates the actions and gives them their names, and connects nothing: ConnectMenu and
// ConnectWindowMenu find them afterwards by those names.
void MainWindow::BuildMenus() {
  for (const MenuDesign& design : MainMenus()) {
    QMenu* menu = menuBar()->addMenu(QString::fromUtf8(design.caption));
    menu->setObjectName(QString::fromUtf8(design.name));
    for (const MenuItemDesign& itemDesign : design.items) {
      if (itemDesign.choices.empty()) {
        QAction* item = menu->addAction(QString::fromUtf8(itemDesign.caption));
        item->setObjectName(QString::fromUtf8(itemDesign.name));
        continue;
      }
      QMenu* choices = menu->addMenu(QString::fromUtf8(itemDesign.caption));
      // The name goes on the submenu's action rather than on the QMenu, because MenuItem looks for
      // a QAction.
      choices->menuAction()->setObjectName(QString::fromUtf8(itemDesign.name));
      auto* group = new QActionGroup(choices);  // exclusive: one choice holds at a time
      for (const MenuChoiceDesign& choiceDesign : itemDesign.choices) {
        QAction* choice = choices->addAction(QString::fromUtf8(choiceDesign.caption));
        choice->setObjectName(QString::fromUtf8(choiceDesign.name));
        choice->setCheckable(true);
        // Asked before this choice joins the group: the group is empty for the first choice only,
        // so that one starts checked. After addAction it would never be empty and no choice would
        // be checked. setChecked does not emit triggered, so the choice's operation is not run
        // here.
        choice->setChecked(group->actions().isEmpty());
        group->addAction(choice);
      }
    }
  }
}

// Child needs the controls to exist, so this comes after BuildSurface. The surface owns the
// buttons; the pointers kept here only refer to them.
void MainWindow::BindControls() {
  for (int n = 1; n <= controls::kChoiceButtons; ++n)
    choices_[n - 1] = &Child<QRadioButton>(*surface_, ChoiceNames()[n - 1].c_str());
  check_ = &Child<QPushButton>(*surface_, "cmdCheck");
  next_ = &Child<QPushButton>(*surface_, "cmdNext");
}

void MainWindow::ConnectControls() {
  // The title is read from the box when the operation runs, not taken from the signal.
  connect(&Child<PickOnlyComboBox>(*surface_, "LstTitol"), &PickOnlyComboBox::picked, this,
          [this] { windowContext_.Perform([this](Context& context) { SelectTitle(context, TitleBox()); }); });
  for (int n = 1; n <= controls::kChoiceButtons; ++n) {
    connect(choices_[n - 1], &QRadioButton::toggled, this, [this, n](bool on) {
      // Moving from ASW2 to ASW5 emits toggled twice, off for 2 and on for 5; only the second
      // counts, so ChoiceClicked runs once, with 5. Clicking the button already chosen emits no
      // toggled and does nothing.
      if (on) windowContext_.Perform([n](Context& context) { ChoiceClicked(context, n); });
    });
  }
  const std::array<std::pair<const char*, ask_mode::Code>, 2> askModes{
      {{"cmdOP1", ask_mode::kTerm}, {"cmdOP2", ask_mode::kContent}}};
  for (auto [name, askMode] : askModes) {
    connect(&Child<QRadioButton>(*surface_, name), &QRadioButton::toggled, this, [this, askMode](bool on) {
      // As with the choices, the button being switched off is ignored, so one change of mode gives
      // one AskModeChosen.
      if (on) windowContext_.Perform([askMode](Context& context) { AskModeChosen(context, askMode); });
    });
  }
  // keyPressEvent calls click() on these buttons, so the keyboard takes this same path, and a
  // disabled button ignores both mouse and key.
  connect(check_, &QPushButton::clicked, this, [this] { windowContext_.Perform(CheckAnswer); });
  connect(next_, &QPushButton::clicked, this, [this] { windowContext_.Perform(NextQuestion); });
}

void MainWindow::OfferChoices() {
  // With a ChoiceCount of 4, ASW1 to ASW4 are enabled and ASW5 to ASW20 disabled; a count of 0
  // disables them all. The checked state is left alone.
  for (int n = 1; n <= controls::kChoiceButtons; ++n) choices_[n - 1]->setEnabled(n <= state_.ChoiceCount);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // Keys that no control used come here. A main window has no default
  // button: Enter presses the button that has the focus, and otherwise
  // cmdCheck; Ctrl+Enter presses cmdNext wherever the focus is. The keys 1
  // to 9 and 0 pick choices 1 to 10 (the title box takes them as text
  // before they get here).
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  // The keypad flag was masked out above, so the keypad's Enter and digits count as plain keys.
  // With Shift, Alt or Ctrl held a digit is not a choice and goes on to the base class.
  const bool plain = modifiers == Qt::NoModifier;
  const int key = event->key();
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (enter && modifiers == Qt::ControlModifier) {
    next_->click();
  } else if (plain && enter) {
    auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
    // A focused widget that is not a push button gives null from the cast. The ancestor test also
    // turns away a button that does not lie on this window's surface.
    if (focused == nullptr || !surface_->isAncestorOf(focused)) focused = check_;
    focused->click();
  } else if (plain && key >= Qt::Key_0 && key <= Qt::Key_9) {
    // Key 3 gives n = 3, index 2; key 0 gives n = 10, index 9. Choices 11 to 20 have no digit of
    // their own.
    const int n = key == Qt::Key_0 ? 10 : key - Qt::Key_0;
    choices_[n - 1]->setFocus(Qt::ShortcutFocusReason);
    // Qt ignores both the focus and the click on a disabled button, so a digit beyond the choice
    // count does nothing, and no range check is needed here.
    choices_[n - 1]->click();
  } else {
    QMainWindow::keyPressEvent(event);
  }
}

std::string MainWindow::TitleBox() const { return screen_.Caption(controls::LstTitol); }

// The one way to start a test, used by mnuStart and, through windowContext_, by the windows this
// one opens. A bare Perform would leave the choice buttons as the previous test had them.
bool MainWindow::StartTestBy(const std::function<void(Context&)>& start) {
  const bool started = windowContext_.Perform(start);
  // Has to come before the focus is set: a disabled button cannot take it. It runs after a refused
  // start too, and then simply applies the count in force. The focus below likewise depends on the
  // state and not on started.
  OfferChoices();
  // The choices take the focus, so the keys 1 to 0 and the arrows pick at
  // once, even when the test was started while typing in the title box.
  if (state_.TestState == test_state::kRunning) choices_[0]->setFocus(Qt::OtherFocusReason);
  return started;
}

// Connects the items that the main window handles itself. Their names have to be in MainMenus(),
// or MenuItem ends the program.
void MainWindow::ConnectMenu() {
  connect(&MenuItem("mnuStart"), &QAction::triggered, this,
          [this] { StartTestBy([this](Context& context) { StartTest(context, TitleBox()); }); });
  // This item only shows a message. It changes no quiz state and does not go through Perform.
  connect(&MenuItem("mnuExcel"), &QAction::triggered, this,
          [this] { screen_.ShowMessage(kSpreadsheetMessage, kMessageTitle); });
  connect(&MenuItem("mnuExit"), &QAction::triggered, this, [] { QCoreApplication::quit(); });
}

// The disabled look is prepared before StartUp runs, so a choice button looks the same from the
// first time it is disabled.
void MainWindow::Load() {
  for (QRadioButton* choice : choices_) LookTheSameWhenDisabled(*choice);
  windowContext_.Perform(StartUp);
}

}  // namespace pokopen
