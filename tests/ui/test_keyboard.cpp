// The program without a mouse: every window is opened from the menu by
// keys, Tab walks its controls in reading order and reaches every one, its
// back button closes it; the arrow keys reach every choice, and a whole test
// is taken with the keyboard alone.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <cstdlib>

#include "core/main_controls.h"
#include "core/quiz/shared_state.h"
#include "support/dialog_checks.h"
#include "support/menu_windows.h"
#include "support/ui_fixture.h"
#include "ui/form_builder.h"
#include "ui/main_window.h"

namespace pokopen {

namespace {

// Where a window is opened from: the menu's position in the menu bar and
// the item's position in the menu, counted from 0.
struct MenuPlace {
  int menu = -1;  // -1: the main window itself, no menu
  int item = 0;
};

// The widget that gets a key: an open menu or the list of an open combo
// box, else the focused control.
QWidget* KeyTarget() {
  if (QWidget* popup = QApplication::activePopupWidget())
    return popup->focusWidget() != nullptr ? popup->focusWidget() : popup;
  return QApplication::focusWidget();
}

void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* target = KeyTarget();
  if (target == nullptr) qFatal("no widget has the keyboard focus");
  QTest::keyClick(target, key, modifiers);
}

void PressTimes(Qt::Key key, int times) {
  for (int i = 0; i < times; ++i) Press(key);
}

// Alt opens the menu bar; arrows and Enter choose the item.
void ChooseFromMenu(MenuPlace place) {
  Press(Qt::Key_Alt, Qt::AltModifier);
  PressTimes(Qt::Key_Right, place.menu);
  Press(Qt::Key_Return);
  PressTimes(Qt::Key_Down, place.item);
  Press(Qt::Key_Return);
}

// The window that the last keys made active in place of the one given.
QWidget* WindowActiveAfter(const QWidget& previous) {
  QWidget* window = nullptr;
  if (!QTest::qWaitFor([&] {
        window = QApplication::activeWindow();
        return window != nullptr && window != &previous;
      }))
    qWarning("no other window became active");
  return window;
}

void TabTo(const QString& name);

// Where the menu item of that objectName stands in the main window's menu bar.
MenuPlace PlaceOf(const MainWindow& main, const char* item) {
  const QList<QAction*> menus = main.menuBar()->actions();
  for (int menu = 0; menu < menus.size(); ++menu) {
    const QList<QAction*> items = menus[menu]->menu()->actions();
    for (int at = 0; at < items.size(); ++at) {
      if (items[at]->objectName() == item) return {menu, at};
    }
  }
  qFatal("no menu item %s", item);
}

// Opens the window of that objectName from its menu item by keys; with an
// opener, that button of the window the item opens opens it in turn.
QWidget* OpenByKeys(const MainWindow& main, const QString& windowName, const QString& opener = {}) {
  ChooseFromMenu(PlaceOf(main, MenuItemOpening(windowName.toStdString())));
  QWidget* window = WindowActiveAfter(main);
  if (window == nullptr || opener.isEmpty()) return window;
  TabTo(opener);
  Press(Qt::Key_Return);
  return WindowActiveAfter(*window);
}

std::unique_ptr<MainWindow> OpenActive(UiFixture& fixture) {
  auto window = fixture.OpenMainWindow();
  window->activateWindow();
  if (!BecomesActive(*window)) qFatal("the main window never became active");
  return window;
}

// A tab stop's name; the options of one frame are one stop, as Tab enters
// a group of options at one of them and the arrows move inside it.
QString StopName(const QWidget& widget) {
  if (auto* option = qobject_cast<const QRadioButton*>(&widget); option && option->autoExclusive())
    return "options of " + widget.parentWidget()->objectName();
  return widget.objectName();
}

// Every control of the window that Tab can reach: visible, enabled, taking
// Tab focus itself (not the parts inside a list or a combo box).
QSet<QString> TabStopsOf(const QWidget& window) {
  QSet<QString> stops;
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    if (widget->window() != &window || !widget->isVisibleTo(&window) || !widget->isEnabled()) continue;
    if (!(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy() != nullptr) continue;
    QWidget* parent = widget->parentWidget();
    if (qobject_cast<QAbstractScrollArea*>(parent) || qobject_cast<QComboBox*>(parent)) continue;
    if (qobject_cast<QAbstractScrollArea*>(parent ? parent->parentWidget() : nullptr)) continue;
    stops.insert(StopName(*widget));
  }
  return stops;
}

// The stops that Tab (or Shift+Tab) visits from the focused control until
// it comes back to it, the focused one first.
QStringList TabCycle(Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* const start = QApplication::focusWidget();
  QStringList cycle{StopName(*start)};
  for (int step = 0; step < 50; ++step) {
    Press(Qt::Key_Tab, modifiers);
    if (QApplication::focusWidget() == start) return cycle;
    cycle << StopName(*QApplication::focusWidget());
  }
  cycle << "(never came back)";
  return cycle;
}

void TabTo(const QString& name) {
  for (int step = 0; step < 50 && QApplication::focusWidget()->objectName() != name; ++step)
    Press(Qt::Key_Tab);
}

QRadioButton& Choice(const MainWindow& window, int n) {
  return Child<QRadioButton>(*window.centralWidget(), controls::ChoiceButton(n).c_str());
}

QString FocusedName() {
  QWidget* focused = QApplication::focusWidget();
  return focused ? focused->objectName() : QString();
}

// Moves from the focused choice to choice n by the arrow keys, across the
// columns first, then up or down; each arrow selects the choice it reaches.
// Space selects the focused choice itself.
void ArrowTo(const MainWindow& window, int n) {
  const int from = QApplication::focusWidget()->objectName().mid(3).toInt();
  if ((from > 10) != (n > 10)) Press(n > 10 ? Qt::Key_Right : Qt::Key_Left);
  const int row = (from - 1) % 10;
  const int target = (n - 1) % 10;
  PressTimes(target > row ? Qt::Key_Down : Qt::Key_Up, std::abs(target - row));
  if (!Choice(window, n).isChecked()) Press(Qt::Key_Space);
}

// Counts the mouse events and the Tab keys the application receives.
class InputCounter final : public QObject {
 public:
  InputCounter() { qApp->installEventFilter(this); }
  ~InputCounter() override { qApp->removeEventFilter(this); }
  int mouse = 0;
  int tabs = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        ++mouse;
        break;
      case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) ++tabs;
        break;
      }
      default:
        break;
    }
    return false;
  }
};

constexpr MenuPlace kStartTest{0, 2};

}  // namespace

class KeyboardTest : public QObject {
  Q_OBJECT

 private slots:
  // Each window, opened by keys; Tab and Shift+Tab go round its controls in
  // reading order, top to bottom and left to right, buttons beside or below
  // the boxes they act on after them. Its back button then closes it by Enter.
  void everyWindowByKeys_data() {
    QTest::addColumn<QString>("opener");  // a button of that window that opens this one
    QTest::addColumn<QString>("windowName");
    QTest::addColumn<QStringList>("cycle");  // from the control focused at opening
    QTest::addColumn<QString>("back");

    const QString options = "options of ";
    QTest::newRow("main window") << ""
                                 << "frmEI"
                                 << QStringList{"LstTitol", options + "Frame1", options + "frmTakuDsp",
                                                "cmdCheck", "cmdNext"}
                                 << "";
    QTest::newRow("question count") << ""
                                    << "frmSetei" << QStringList{"txtMonSu", "cmdSeteiCan"} << "cmdSeteiCan";
    QTest::newRow("choice count") << ""
                                  << "frmTaku" << QStringList{"TakuSu", "PS_cancel"} << "PS_cancel";
    QTest::newRow("title creation") << ""
                                    << "frmTatol"
                                    << QStringList{"txtTatol", "cmdTatolSetei", "cmdTatolModoru"}
                                    << "cmdTatolModoru";
    QTest::newRow("title management")
        << ""
        << "frmTitleKanri" << QStringList{"grdTitle", "txtTatol", "cmdHenkou", "cmdSakujo", "cmdModoru"}
        << "cmdModoru";
    QTest::newRow("import") << ""
                            << "frmNew" << QStringList{"txtTatol",  "cmdSansyou", "cmdTouroku",
                                                       "cmdReturn", "chkMidashi", "grdMihon"}
                            << "cmdReturn";
    QTest::newRow("review") << ""
                            << "frmFukusyu" << QStringList{"cmdModoru"} << "cmdModoru";
    QTest::newRow("csv export") << ""
                                << "frmCsvKakidasi" << QStringList{"LstTitol", "cmdKakidasi", "cmdModoru"}
                                << "cmdModoru";
    QTest::newRow("record maintenance")
        << ""
        << "DataMnt" << QStringList{"txtEigo",  "txtJapan",  "cmdAppend", "cmdReplace", "cmdRefBw",
                                    "cmdRefFw", "cmdDelete", "cmdEnd",    "LstTitol"}
        << "cmdEnd";
    QTest::newRow("record list") << ""
                                 << "frmItiran"
                                 << QStringList{"txtKensaku", "grdItiran", "cmdSakujo", "cmdModoru",
                                                "LstTitol"}
                                 << "cmdModoru";
    QTest::newRow("answer display") << ""
                                    << "frmHint"
                                    << QStringList{options + "Frame1", "cmdHintSetei", "cmdHintModoru"}
                                    << "cmdHintModoru";
    QTest::newRow("version") << ""
                             << "frmVer" << QStringList{"cmdOK"} << "cmdOK";
    QTest::newRow("file chooser") << "cmdSansyou"
                                  << "frmFILELIST"
                                  << QStringList{"CmFileList", "CmDirList",     "CmSyruiList", "CmDriveList",
                                                 "CmBotuonOk", "CmButunCancel", "CmCurrent"}
                                  << "CmButunCancel";
  }

  void everyWindowByKeys() {
    QFETCH(QString, opener);
    QFETCH(QString, windowName);
    QFETCH(QStringList, cycle);
    QFETCH(QString, back);

    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("英単語", 30)});
    auto main = OpenActive(fixture);
    QPointer<QWidget> window = main.get();
    if (windowName != "frmEI") window = OpenByKeys(*main, windowName, opener);
    QVERIFY(window);
    QCOMPARE(window->objectName(), windowName);
    QVERIFY(QApplication::focusWidget() != nullptr);
    QCOMPARE(QApplication::focusWidget()->window(), window.data());

    QCOMPARE(TabCycle(), cycle);
    QStringList backwards{cycle.front()};
    for (auto stop = cycle.crbegin(); stop != cycle.crend() - 1; ++stop) backwards << *stop;
    QCOMPARE(TabCycle(Qt::ShiftModifier), backwards);
    const QSet<QString> everyStop = TabStopsOf(*window);
    QCOMPARE(QSet<QString>(cycle.begin(), cycle.end()), everyStop);

    if (back.isEmpty()) return;
    TabTo(back);
    Press(Qt::Key_Return);
    QTRY_VERIFY(window.isNull() || !window->isVisible());
    QVERIFY(fixture.messenger.messages.empty());
  }

  // The control that Tab reaches has a yellow ring around it, on every
  // background of the windows, for choices and buttons alike; the
  // screenshots show each one.
  void theFocusShowsOnEveryBackground_data() {
    QTest::addColumn<QString>("windowName");
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("control");
    QTest::newRow("dark green, a choice") << "frmEI"
                                          << ""
                                          << "ASW1";
    QTest::newRow("dark green, 次へ") << "frmEI"
                                      << ""
                                      << "cmdNext";
    QTest::newRow("navy, 戻る") << "frmSetei"
                                << ""
                                << "cmdSeteiCan";
    QTest::newRow("navy, the count box") << "frmTaku"
                                         << ""
                                         << "TakuSu";
    QTest::newRow("olive, 戻る") << "DataMnt"
                                 << ""
                                 << "cmdEnd";
    QTest::newRow("olive, the title list") << "frmCsvKakidasi"
                                           << ""
                                           << "LstTitol";
    QTest::newRow("dark green, the review's 戻る") << "frmFukusyu"
                                                   << ""
                                                   << "cmdModoru";
    QTest::newRow("olive, a text box") << "frmTatol"
                                       << ""
                                       << "txtTatol";
    QTest::newRow("purple, an option") << "frmHint"
                                       << ""
                                       << "HintNasi";
    QTest::newRow("purple, the version's 戻る") << "frmVer"
                                                << ""
                                                << "cmdOK";
    QTest::newRow("bright blue, the file list") << "frmFILELIST"
                                                << "cmdSansyou"
                                                << "CmFileList";
    QTest::newRow("bright blue, ＯＫ") << "frmFILELIST"
                                       << "cmdSansyou"
                                       << "CmBotuonOk";
  }

  void theFocusShowsOnEveryBackground() {
    QFETCH(QString, windowName);
    QFETCH(QString, opener);
    QFETCH(QString, control);

    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("英単語", 30)});
    auto main = OpenActive(fixture);
    const bool onMain = windowName == "frmEI";
    if (onMain) ChooseFromMenu(kStartTest);  // choices with their texts
    QWidget* window = onMain ? main.get() : OpenByKeys(*main, windowName, opener);
    QVERIFY(window);
    TabTo(control);
    QWidget* focused = QApplication::focusWidget();
    if (qobject_cast<QComboBox*>(focused->parentWidget())) focused = focused->parentWidget();
    QCOMPARE(focused->objectName(), control);

    const QImage picture = window->grab().toImage();
    SaveScreenshot(*window, "focus_" + window->objectName() + "_" + control);
    const QRect place(focused->mapTo(window, QPoint(0, 0)), focused->size());
    const QColor yellow(255, 255, 0);
    for (QPoint outside : {place.topLeft() - QPoint(2, 2), place.bottomRight() + QPoint(2, 2),
                           QPoint(place.center().x(), place.top() - 2)}) {
      QCOMPARE(picture.pixelColor(outside), yellow);
    }
    // Tab on: the ring goes with the focus (a window of one control keeps it).
    Press(Qt::Key_Tab);
    if (QApplication::focusWidget() != focused)
      QVERIFY(window->grab().toImage().pixelColor(place.topLeft() - QPoint(2, 2)) != yellow);
  }

  // During a test, with a choice picked, Tab still goes round the main
  // window in reading order, the twenty choices one stop.
  void tabOrderDuringATest() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("英単語", 30)});
    auto main = OpenActive(fixture);
    ChooseFromMenu(kStartTest);
    Press(Qt::Key_Down);
    QCOMPARE(fixture.state.SelectedChoice, 2);
    const QString options = "options of ";
    QCOMPARE(TabCycle(),
             (QStringList{options + "frmTakuDsp", "cmdCheck", "cmdNext", "LstTitol", options + "Frame1"}));
  }

  // Escape closes every window opened from the menu as its frame's close
  // button does: what was typed or chosen in it is not applied.
  void escapeClosesEveryWindowApplyingNothing_data() {
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("windowName");
    QTest::addColumn<QString>("typed");  // into the control focused at opening; "↓": the arrow down

    QTest::newRow("question count") << ""
                                    << "frmSetei"
                                    << "7";
    QTest::newRow("choice count") << ""
                                  << "frmTaku"
                                  << "5";
    QTest::newRow("title creation") << ""
                                    << "frmTatol"
                                    << "abc";
    QTest::newRow("title management") << ""
                                      << "frmTitleKanri"
                                      << "↓";
    QTest::newRow("import") << ""
                            << "frmNew"
                            << "abc";
    QTest::newRow("record maintenance") << ""
                                        << "DataMnt"
                                        << "abc";
    QTest::newRow("review") << ""
                            << "frmFukusyu"
                            << "";
    QTest::newRow("csv export") << ""
                                << "frmCsvKakidasi"
                                << "↓";
    QTest::newRow("answer display") << ""
                                    << "frmHint"
                                    << "↓";
    QTest::newRow("version") << ""
                             << "frmVer"
                             << "";
    QTest::newRow("file chooser") << "cmdSansyou"
                                  << "frmFILELIST"
                                  << "↓";
  }

  void escapeClosesEveryWindowApplyingNothing() {
    QFETCH(QString, opener);
    QFETCH(QString, windowName);
    QFETCH(QString, typed);

    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("英単語", 30)});
    auto main = OpenActive(fixture);
    QPointer<QWidget> window = OpenByKeys(*main, windowName, opener);
    QVERIFY(window);
    QCOMPARE(window->objectName(), windowName);
    const SharedState before = fixture.state;
    const QByteArray catalogue = fixture.ReadFile("tatol.txt");

    if (typed == "↓") {
      Press(Qt::Key_Down);
    } else if (!typed.isEmpty()) {
      QTest::keyClicks(QApplication::focusWidget(), typed);
    }
    Press(Qt::Key_Escape);
    QTRY_VERIFY(window.isNull() || !window->isVisible());
    QVERIFY(fixture.messenger.messages.empty());
    QCOMPARE(fixture.state.QuestionCount, before.QuestionCount);
    QCOMPARE(fixture.state.ChoiceCount, before.ChoiceCount);
    QCOMPARE(fixture.state.HintMode, before.HintMode);
    QCOMPARE(fixture.state.TermFileName, before.TermFileName);
    QCOMPARE(fixture.ReadFile("tatol.txt"), catalogue);
  }

  // Started from the menu by keys, a test puts the focus on the choices; the
  // arrows then reach all twenty, and each one they reach is picked.
  void arrowsReachEveryChoice() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("英単語", 30)});
    auto main = OpenActive(fixture);
    ChooseFromMenu(kStartTest);
    QCOMPARE(fixture.state.TestState, test_state::kRunning);
    QCOMPARE(FocusedName(), QStringLiteral("ASW1"));
    QCOMPARE(fixture.state.SelectedChoice, 0);  // focused, not yet picked

    Press(Qt::Key_1);
    QSet<int> picked{fixture.state.SelectedChoice};
    const auto walk = [&](Qt::Key key, int times) {
      for (int i = 0; i < times; ++i) {
        Press(key);
        const int n = fixture.state.SelectedChoice;
        QVERIFY(Choice(*main, n).isChecked());
        QCOMPARE(FocusedName(), QString::fromStdString(controls::ChoiceButton(n)));
        picked.insert(n);
      }
    };
    walk(Qt::Key_Down, 9);
    QCOMPARE(fixture.state.SelectedChoice, 10);
    walk(Qt::Key_Right, 1);
    QCOMPARE(fixture.state.SelectedChoice, 20);
    walk(Qt::Key_Up, 9);
    QCOMPARE(fixture.state.SelectedChoice, 11);
    walk(Qt::Key_Left, 1);
    QCOMPARE(fixture.state.SelectedChoice, 1);
    QCOMPARE(picked.size(), 20);
  }

  // A whole test of 20 questions of 20 choices by keys alone, without Tab:
  // the arrows pick, Enter checks, Ctrl+Enter goes on; every fourth answer
  // is wrong on purpose, and its right choice is marked. The last Ctrl+Enter
  // gives the success rate.
  void wholeTestByKeys() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("英単語", 30)});
    auto main = OpenActive(fixture);
    const InputCounter input;

    ChooseFromMenu(kStartTest);
    QCOMPARE(fixture.state.QuestionCount, 20);
    QCOMPARE(fixture.state.ChoiceCount, 20);
    const QLabel& result = Child<QLabel>(*main->centralWidget(), "lblMsgOut");
    for (int question = 1; question <= 20; ++question) {
      QCOMPARE(fixture.state.QuestionNumber, question);
      const int right = fixture.state.CorrectChoice;
      const bool wrongOnPurpose = question % 4 == 0;
      ArrowTo(*main, wrongOnPurpose ? right % 20 + 1 : right);
      Press(Qt::Key_Return);
      QCOMPARE(result.text(), wrongOnPurpose ? QStringLiteral("間違い") : QStringLiteral("正解"));
      QCOMPARE(Choice(*main, right).font().bold(), wrongOnPurpose);
      Press(Qt::Key_Return, Qt::ControlModifier);
    }
    QCOMPARE(Child<QLabel>(*main->centralWidget(), "txtSeikaiSu").text(), QStringLiteral("15"));
    QCOMPARE(MessagesShown(fixture.messenger),
             QStringList{"成績: 正解率  75 %\n最初のチェックで正解 15 問 (75 %)"});
    QCOMPARE(input.mouse, 0);
    QCOMPARE(input.tabs, 0);
  }
};

}  // namespace pokopen

QTEST_MAIN(pokopen::KeyboardTest)
#include "test_keyboard.moc"
