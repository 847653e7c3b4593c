/*
 * Drives the real main window with simulated mouse, keyboard, wheel and menu input and compares
 * what it shows with the expected design, captions and quiz state. A test builds its own
 * UiFixture, writes catalogue files into its folder, then opens the window; the order matters,
 * because the window reads those files while it loads. Input goes through the widgets, and the
 * outcome is read back from captions, from fixture.state and from the messages and beeps that
 * fixture.messenger records. Functions ending in _data supply the rows for the test of the same
 * name. Tests that depend on keyboard focus first make the window active.
 */
#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <utility>

#include "core/main_controls.h"
#include "core/quiz/shared_state.h"
#include "support/dialog_checks.h"
#include "support/menu_windows.h"
#include "support/ui_fixture.h"
#include "ui/form_builder.h"
#include "ui/main_window.h"
#include "ui/qt_screen.h"

namespace pokopen {

namespace {

// Text colour of most design rows, and the colour a marked choice returns to when the next
// question comes.
const QColor kWhite(255, 255, 255);
const QColor kDarkGreen(0, 64, 0);
// The message a pick in the title box brings up, in the form MessagesShown gives: message title,
// colon, text. Its absence is how other tests tell that no title was picked.
const QString kStartFromMenu = "メッセージ: プルダウンメニューのテスト開始から始めて下さい";

// Qt gives keyboard focus only to widgets of the active window, so tests that call hasFocus() or
// send keys to QApplication::focusWidget() start here. A failure ends the whole program with
// qFatal, since QVERIFY contains a bare return and cannot be used in a function that returns a
// value.
std::unique_ptr<MainWindow> OpenActive(UiFixture& fixture) {
  auto window = fixture.OpenMainWindow();
  window->activateWindow();
  if (!BecomesActive(*window)) qFatal("the main window never became active");
  return window;
}

// Searches below the central widget, not the whole window: the dialogs and the menu bar are
// children of the window itself, so a control of the same name in an open dialog cannot be found
// by mistake. T may be a base class, as in Control<QWidget>, when the test doesn't care about the
// exact type.
template <typename T>
T& Control(const MainWindow& window, const char* name) {
  return Child<T>(*window.centralWidget(), name);
}

// The choices count from 1 to controls::kChoiceButtons, not from 0. The name passed by c_str() has
// to last only until Control returns.
QRadioButton& Choice(const MainWindow& window, int n) {
  return Control<QRadioButton>(window, controls::ChoiceButton(n).c_str());
}

// Asks the window's screen for the caption by control name, instead of reading the widget, so a
// test also covers the lookup by name. The text comes back as UTF-8.
QString CaptionOf(MainWindow& window, std::string_view name) {
  return QString::fromStdString(window.screen().Caption(name));
}

// Runs the event loop until the program is told to end; 1 when it never is.
int RunUntilTheProgramEnds(const std::function<void()>& action) {
  // Turns a program that would run forever into a failed comparison: after 5000 ms the loop ends
  // with 1, where a normal end gives 0. The timer is local, so it is gone on return and cannot end
  // the loop of a later call.
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  watchdog.start(5000);
  // The action has to run inside the event loop, because a call to quit or exit before exec() has
  // no effect. A zero timer fires as soon as exec() starts handling events.
  QTimer::singleShot(0, action);
  return QCoreApplication::exec();
}

}  // namespace

// Qt Test runs the private slots in the order they are declared. Where a slot has a partner ending
// in _data, the partner runs first and the test then runs once per row; the names and types in
// QFETCH must match the columns added there. The class has no fields, so no test depends on what
// another left behind.
class TestMainWindow : public QObject {
  Q_OBJECT

 private slots:
  void window() {
    UiFixture fixture;
    auto window = fixture.OpenMainWindow();
    QCOMPARE(window->objectName(), QStringLiteral("frmEI"));
    QCOMPARE(window->windowTitle(), QStringLiteral("ぽこぺんくいず"));
    QCOMPARE(window->pos(), QPoint(12, 121));
    QCOMPARE(window->centralWidget()->size(), QSize(999, 600));
    // Equal minimum and maximum sizes mean the user cannot resize the window, so the fixed control
    // positions in the design rows hold.
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QCOMPARE(window->centralWidget()->palette().color(QPalette::Window), kDarkGreen);
    QTRY_VERIFY(!window->windowIcon().isNull());  // loaded once the window is painted
  }

  // A row gives name, caption, rectangle, text colour, background, font and point size. Rectangles
  // are in twips, 15 to the pixel: ASW1 at 240, 360 with size 6855 x 495 lies at pixel 16, 24 and
  // measures 457 x 33. The captions are those at load with the title that design() writes, so they
  // change together with that title.
  void design_data() {
    // A default QColor is invalid, so it names no colour of its own. It is used for cmdCheck,
    // which unlike cmdNext is not white on dark green.
    const QColor platform;
    AddDesignColumns();
    // Shorthand for the commonest look, white on dark green in 14.25 point kPGothic. Controls that
    // differ in font, size or colour call AddDesignRow in full.
    const auto row = [&](const char* name, const char* caption, QRect twips) {
      AddDesignRow(name, caption, twips, kWhite, kDarkGreen, kPGothic, 14.25);
    };
    // The title box shows the catalogue's whole field: 12 bytes of text, 18 blanks.
    AddDesignRow("LstTitol", "基本の英単語                  ", {2280, 240, 5295, 405}, kWhite, kDarkGreen,
                 kGothic, 14.25);
    AddDesignRow("LblTakusu", " 20択問題", {240, 240, 2055, 615}, kWhite, kDarkGreen, kPGothic, 20);
    row("imgOpr", "", {8400, 240, 975, 855});
    AddDesignRow("lblMsgOut", "", {8280, 1440, 1215, 615}, kWhite, kDarkGreen, kPGothic, 18);
    row("Frame1", "問題", {9720, 240, 1575, 1455});
    // Controls inside a frame are placed relative to that frame, not to the window. The same holds
    // for cmdOP2, MONDAI and the ASW choices, whose small offsets would otherwise overlap the
    // title box and its neighbours.
    row("cmdOP1", "用語名", {120, 240, 1215, 495});
    row("cmdOP2", "内容", {120, 840, 1215, 495});
    row("Frame2", "問題", {240, 1080, 7335, 975});
    row("MONDAI", "", {360, 360, 6615, 375});
    row("frmTakuDsp", "", {240, 2280, 14535, 5535});
    // Two columns of ten choices, sampled at their ends. Rows are 480 twips apart, so ASW10 lies
    // at 360 + 9 * 480 = 4680, and ASW11 starts the right column at the top again. A height of 495
    // makes neighbours overlap by 15 twips, one pixel.
    AddDesignRow("ASW1", "", {240, 360, 6855, 495}, kWhite, kDarkGreen, kPGothic, 14);
    AddDesignRow("ASW2", "", {240, 840, 6855, 495}, kWhite, kDarkGreen, kPGothic, 14);
    AddDesignRow("ASW10", "", {240, 4680, 6855, 495}, kWhite, kDarkGreen, kPGothic, 14);
    AddDesignRow("ASW11", "", {7440, 360, 6855, 495}, kWhite, kDarkGreen, kPGothic, 14);
    AddDesignRow("ASW20", "", {7440, 4680, 6855, 495}, kWhite, kDarkGreen, kPGothic, 14);
    AddDesignRow("cmdCheck", "チェック", {240, 8280, 1455, 495}, platform, platform, kPGothic, 14.25);
    row("cmdNext", "次へ", {2040, 8280, 1455, 495});
    row("HINTNAME", "", {4200, 8400, 975, 375});
    row("HINT", "", {5160, 8400, 6615, 375});
    row("Label6", "全部で", {11760, 240, 855, 375});
    row("txtMondaiSu", "", {12840, 240, 735, 405});
    row("Label2", "問", {13680, 240, 375, 375});
    row("Label4", "現在", {12000, 720, 615, 375});
    row("txtCuiMonSu", "", {12840, 720, 735, 405});
    row("Label5", "問目です", {13680, 720, 1215, 375});
    row("Label7", "正解は", {11760, 1200, 975, 375});
    row("txtSeikaiSu", "", {12840, 1200, 735, 405});
    row("Label3", "問です", {13680, 1200, 1215, 375});
    row("Label1", "現在の登録数は", {10560, 1800, 2055, 375});
    // Seven is the number of records in UiFixture::JapaneseTitle(), the title design() writes.
    row("TotalSu", "7", {12840, 1800, 735, 375});
    row("Label9", "個", {13680, 1800, 375, 375});
    // The lines are 15 twips high, which is one pixel, and have white for both colours so that the
    // whole strip is white.
    AddDesignRow("Line2", "", {11640, 600, 3000, 15}, kWhite, kWhite, kPGothic, 14.25);
    AddDesignRow("Line3", "", {11640, 1080, 3000, 15}, kWhite, kWhite, kPGothic, 14.25);
    AddDesignRow("Line1", "", {240, 8040, 12840, 15}, kWhite, kWhite, kPGothic, 14.25);
  }
  void design() {
    UiFixture fixture;
    // Must come before the window opens: the title box and TotalSu rows expect this title's name
    // and its seven records at load.
    fixture.WriteTitles({UiFixture::JapaneseTitle()});
    auto window = fixture.OpenMainWindow();
    CheckDesignRow(*window->centralWidget());
  }

  // Alignments are passed as plain int, with flags such as AlignRight | AlignVCenter combined
  // first, and the test converts the label's own value the same way before comparing.
  void alignment_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("alignment");
    QTest::newRow("choice count") << "LblTakusu" << int(Qt::AlignCenter);
    QTest::newRow("question total heading") << "Label6" << int(Qt::AlignCenter);
    QTest::newRow("question total") << "txtMondaiSu" << int(Qt::AlignCenter);
    QTest::newRow("question number") << "txtCuiMonSu" << int(Qt::AlignCenter);
    QTest::newRow("right answers") << "txtSeikaiSu" << int(Qt::AlignCenter);
    QTest::newRow("record count heading") << "Label1" << int(Qt::AlignRight | Qt::AlignVCenter);
    QTest::newRow("record count") << "TotalSu" << int(Qt::AlignCenter);
    QTest::newRow("unit") << "Label9" << int(Qt::AlignLeft | Qt::AlignVCenter);
  }
  void alignment() {
    QFETCH(QString, name);
    QFETCH(int, alignment);
    UiFixture fixture;
    auto window = fixture.OpenMainWindow();
    // The byte array made by toUtf8() is a temporary that lives until the end of the full
    // expression, so the pointer stays valid during the call but must not be kept in a variable.
    QCOMPARE(int(Control<QLabel>(*window, name.toUtf8().constData()).alignment()), alignment);
  }

  // The Japanese fonts the windows name are found, and every text the window
  // shows at load has its glyphs in them.
  void japaneseGlyphs() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::JapaneseTitle()});
    auto window = fixture.OpenMainWindow();
    for (QWidget* control : window->centralWidget()->findChildren<QWidget*>()) {
      const QString caption = CaptionOf(*control);
      // Frames, empty labels and padded blank fields have no glyphs worth checking.
      if (caption.trimmed().isEmpty()) continue;
      // QFontInfo reports the font really used after matching. QFont::family() would return the
      // requested name even when that font is not installed, and a missing font would go
      // unnoticed.
      const QString family = QFontInfo(control->font()).family();
      QVERIFY2(family == "IPAPGothic" || family == "IPAGothic", qPrintable(family));
      const QFontMetrics metrics(control->font());
      // Works on whole code points, so a character outside the basic plane counts as one and not
      // as two surrogate halves that no font contains.
      for (char32_t character : caption.toUcs4())
        QVERIFY2(metrics.inFontUcs4(character), qPrintable(caption));
    }
  }

  // The items column alternates object name and shown text in menu order, the same flat list
  // menus() builds from the actions. A separator is an action too and would add two empty strings,
  // so inserting one changes the expected list.
  void menus_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("menuText");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("settings") << "mnuWin"
                              << "設定" << QStringList{"mnuSentaku", "選択問題",   "mnuTAKU",    "択数設定",
                                                       "mnuStart",   "テスト開始", "mnuFukusyu", "復習"};
    QTest::newRow("data") << "mnuData"
                          << "データメンテ"
                          << QStringList{
                                 "mnuTitleMake", "タイトル作成",         "mnuTitleKanri",  "タイトル管理",
                                 "mnuNewFile",   "ファイル読込",         "mnuCsvKakidasi", "CSV書き出し",
                                 "mnuDataMnt",   "データメンテナンス",   "mnuItiran",      "一覧",
                                 "mnuBackup",    "バックアップから戻す", "mnuUndo",        "元に戻す",
                                 "mnuExcel",     "エクセル起動"};
    QTest::newRow("options") << "mnuOption"
                             << "オプション"
                             << QStringList{"mnuHint",   "答え表示", "mnuSeiseki", "成績",
                                            "mnuJunban", "出題順",   "mnuVer",     "バージョン情報"};
    QTest::newRow("exit") << "mnuFiller"
                          << "終了" << QStringList{"mnuExit", "終了"};
  }
  void menus() {
    QFETCH(QString, menu);
    QFETCH(QString, menuText);
    QFETCH(QStringList, items);
    UiFixture fixture;
    auto window = fixture.OpenMainWindow();
    auto* shown = window->menuBar()->findChild<QMenu*>(menu);
    QVERIFY(shown != nullptr);
    QCOMPARE(shown->title(), menuText);
    QStringList actual;
    for (QAction* item : shown->actions()) actual << item->objectName() << item->text();
    QCOMPARE(actual, items);
  }

  // Each item the menu table gives a window opens exactly that window, and
  // choosing it again opens no second one.
  void menuItemsOpenTheirWindows_data() {
    // The rows come from MainMenus() itself, so an item added there with a window is tested
    // without a change here. Items whose window is null are skipped, such as those that act
    // directly.
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("windowName");
    for (const MenuDesign& menu : MainMenus()) {
      for (const MenuItemDesign& item : menu.items) {
        if (item.window != nullptr) QTest::newRow(item.name) << item.name << item.window;
      }
    }
  }
  void menuItemsOpenTheirWindows() {
    QFETCH(QString, item);
    QFETCH(QString, windowName);
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("英単語", 3)});
    auto window = fixture.OpenMainWindow();
    // Held in a variable because the pointer to its bytes is needed in more than one statement; a
    // temporary would be gone after the first.
    const QByteArray name = windowName.toUtf8();
    QVERIFY(OpenFromMenu(*window, item.toUtf8().constData(), name.constData()));
    // The second choice happens while the first window is still open. The count must stay at 1,
    // which shows that the open window is used again.
    window->MenuItem(item.toUtf8().constData()).trigger();
    QCOMPARE(VisibleWindows(*window, name.constData()), 1);
  }

  // A screen reader names each control: the title box and the picture by
  // their names, the rest by what they show.
  void accessibleNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("title box") << "LstTitol"
                               << "タイトル一覧";
    QTest::newRow("result picture") << "imgOpr"
                                    << "結果の絵";
    // Spoken with its leading blank: the label's text is passed on as it is, unlike the padded
    // title entries and choices, which are read without their blanks.
    QTest::newRow("choice count") << "LblTakusu"
                                  << " 20択問題";
    QTest::newRow("question side") << "cmdOP1"
                                   << "用語名";
    QTest::newRow("check button") << "cmdCheck"
                                  << "チェック";
  }
  void accessibleNames() {
    QFETCH(QString, name);
    QFETCH(QString, spoken);
    UiFixture fixture;
    auto window = fixture.OpenMainWindow();
    // The query returns null for an object without accessibility support, hence the check before
    // use. Qt owns the interface, so it is not deleted here.
    QAccessibleInterface* reader =
        QAccessible::queryAccessibleInterface(&Control<QWidget>(*window, name.toUtf8().constData()));
    QVERIFY(reader != nullptr);
    QCOMPARE(reader->text(QAccessible::Name), spoken);
  }

  // The title box's entries and the choices are padded with blanks to their
  // fields (30 and 50 characters): they show so, and are read without them.
  void paddedTextsAreReadWithoutTheirBlanks() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("七件", 7), UiFixture::NumberedTitle("英単語", 30)});
    auto window = OpenActive(fixture);
    auto& titles = Control<QComboBox>(*window, "LstTitol");
    // The interface of the drop-down list, not of the box: its children are the entries, in row
    // order.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(titles.view());
    QVERIFY(list != nullptr);
    const QStringList spoken{"七件", "英単語"};
    QCOMPARE(list->childCount(), int(spoken.size()));
    for (int row = 0; row < spoken.size(); ++row) {
      // Proves that the shown entry really is longer than the spoken name. Without padding the
      // next comparison would pass and say nothing about removing blanks.
      QVERIFY2(titles.itemText(row).size() > spoken[row].size(), qPrintable(titles.itemText(row)));
      QCOMPARE(list->child(row)->text(QAccessible::Name), spoken[row]);
    }

    // Picks the second title, which has 30 records. A title with seven would cut the choices to
    // seven at the start, and the loop below needs text on all 20 buttons.
    PickFromList(titles, 1);
    window->MenuItem("mnuStart").trigger();
    for (int n = 1; n <= controls::kChoiceButtons; ++n) {
      const QString shown = Choice(*window, n).text();
      QVERIFY2(shown.endsWith(' '), qPrintable(shown));
      QCOMPARE(QAccessible::queryAccessibleInterface(&Choice(*window, n))->text(QAccessible::Name),
               shown.trimmed());
    }
  }

  void everyNameOfTheCoreResolves() {
    UiFixture fixture;
    auto window = fixture.OpenMainWindow();
    // The cast to a reference throws std::bad_cast if the screen is of another type, so a wrong
    // type fails the test instead of giving a null pointer. Find is called on the concrete class
    // to look at the widget behind a name.
    auto& screen = dynamic_cast<QtScreen&>(window->screen());
    // kNamed is checked by list and the choices by number, since their names are built by
    // ChoiceButton. The message copies the name into a std::string because a string_view need not
    // end in a null character.
    for (std::string_view name : controls::kNamed)
      QVERIFY2(screen.Find(name) != nullptr, std::string(name).c_str());
    for (int n = 1; n <= controls::kChoiceButtons; ++n)
      QVERIFY2(screen.Find(controls::ChoiceButton(n)) != nullptr, controls::ChoiceButton(n).c_str());
  }

  void countersAtLoad_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("total");
    QTest::newRow("seven records") << 7 << "七件"
                                   << "7";
    QTest::newRow("thirty-five records") << 35 << "三十五件"
                                         << "35";
    // A count of -1 means that no title is written at all, which differs from a title with 0
    // records.
    QTest::newRow("empty catalogue") << -1 << ""
                                     << "0";
  }
  void countersAtLoad() {
    QFETCH(int, records);
    QFETCH(QString, title);
    QFETCH(QString, total);
    UiFixture fixture;
    if (records >= 0) fixture.WriteTitles({UiFixture::NumberedTitle(title.toStdString(), records)});
    auto window = fixture.OpenMainWindow();
    QCOMPARE(CaptionOf(*window, "LstTitol").trimmed(), title);
    QCOMPARE(CaptionOf(*window, "TotalSu"), total);
    // Still 20 with only seven records: the number of choices is cut down when a test starts, not
    // when the title is loaded.
    QCOMPARE(CaptionOf(*window, "LblTakusu"), QStringLiteral(" 20択問題"));
    // These three stay blank until a title is picked or a test starts; a "0" here would be wrong.
    // Compare pickingATitle(), where the pick sets them to 20, 0 and 0.
    for (const char* counter : {"txtMondaiSu", "txtCuiMonSu", "txtSeikaiSu"})
      QCOMPARE(CaptionOf(*window, counter), QString());
    QVERIFY(Control<QRadioButton>(*window, "cmdOP1").isChecked());
    QVERIFY(fixture.messenger.messages.empty());
  }

  // A catalogue or first term file that cannot be read is reported, and the
  // window still opens with the counters of no records.
  void unreadableFilesAtLoad_data() {
    QTest::addColumn<bool>("titled");
    QTest::addColumn<QString>("folder");
    QTest::newRow("catalogue") << false << "tatol.txt";
    QTest::newRow("first term file") << true << "tango01.txt";
  }
  void unreadableFilesAtLoad() {
    QFETCH(bool, titled);
    QFETCH(QString, folder);
    UiFixture fixture;
    if (titled) {
      // The catalogue must be valid and list the title, so that the load gets as far as the term
      // file. That file is then removed, because mkdir fails when the name is already taken.
      fixture.WriteTitles({UiFixture::NumberedTitle("動物", 7)});
      QVERIFY(QFile::remove(fixture.Path(folder)));
    }
    // A folder under the file's name cannot be read as a file by any user. Taking away read
    // permission would not stop a test run as root.
    QVERIFY(QDir(fixture.Path(".")).mkdir(folder));
    auto window = fixture.OpenMainWindow();
    QVERIFY(window->isVisible());
    // Exactly one message: the failure is reported once, and the steps of the load that follow add
    // none of their own. The text must contain the name of the file concerned.
    QCOMPARE(fixture.messenger.messages.size(), 1u);
    QCOMPARE(fixture.messenger.messages[0].title, std::string("メッセージ"));
    QVERIFY2(QString::fromStdString(fixture.messenger.messages[0].text).contains(folder),
             fixture.messenger.messages[0].text.c_str());
    QCOMPARE(fixture.state.RecordCount, 0);
    QCOMPARE(CaptionOf(*window, "TotalSu"), QString("0"));
    QCOMPARE(CaptionOf(*window, "LblTakusu"), QString(" 20択問題"));
    // Checked for the unreadable catalogue alone, where there is no title to show. In the other
    // case the catalogue itself was read.
    if (!titled) QCOMPARE(CaptionOf(*window, "LstTitol"), QString());
  }

  void pickingATitle() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("七件", 7), UiFixture::NumberedTitle("三十五件", 35)});
    auto window = OpenActive(fixture);
    auto& titles = Control<QComboBox>(*window, "LstTitol");
    QCOMPARE(titles.count(), 2);
    // Rows count from 0, so row 1 is the second title, whose terms are in tango02.txt. The first
    // title was loaded with the window, so the file name in the state shows that the pick really
    // changed it.
    PickFromList(titles, 1);
    QCOMPARE(CaptionOf(*window, "LstTitol").trimmed(), QStringLiteral("三十五件"));
    QCOMPARE(MessagesShown(fixture.messenger), QStringList{kStartFromMenu});
    QCOMPARE(CaptionOf(*window, "txtMondaiSu"), QStringLiteral("20"));
    QCOMPARE(CaptionOf(*window, "txtCuiMonSu"), QStringLiteral("0"));
    QCOMPARE(CaptionOf(*window, "txtSeikaiSu"), QStringLiteral("0"));
    QCOMPARE(CaptionOf(*window, "TotalSu"), QStringLiteral("35"));
    QCOMPARE(fixture.state.TermFileName, std::string("tango02.txt"));
  }

  // Text typed into the title box stays as typed and picks no title, whatever
  // follows: Enter checks the answer, leaving the box for a choice picks
  // nothing, and a test started on the typed title keeps running when the
  // focus moves on to the choices.
  void typingInTheTitleBoxPicksNothing_data() {
    // "typed" goes into the box; "then" selects the branch: "Enter", "click" or, for any other
    // value, a start from the menu. The title "b" is the beginning of "beta", so automatic
    // completion would show up as a changed text.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("then");
    QTest::newRow("the start, then Enter") << "b"
                                           << "Enter";
    QTest::newRow("a whole title, then Enter") << "beta"
                                               << "Enter";
    QTest::newRow("a whole title, then a click on a choice") << "beta"
                                                             << "click";
    QTest::newRow("a whole title, then テスト開始") << "beta"
                                                    << "start";
  }
  void typingInTheTitleBoxPicksNothing() {
    QFETCH(QString, typed);
    QFETCH(QString, then);
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("alpha", 7), UiFixture::NumberedTitle("beta", 35)});
    auto window = OpenActive(fixture);
    auto& titles = Control<QComboBox>(*window, "LstTitol");
    QSignalSpy checks(&Control<QPushButton>(*window, "cmdCheck"), &QPushButton::clicked);
    titles.setFocus();
    // Ctrl+A selects the old text so that typing replaces it. Keys go to the widget that has the
    // focus, as they would from a real keyboard.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), typed);
    QCOMPARE(titles.currentText(), typed);

    if (then == "Enter") {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      QCOMPARE(checks.count(), 1);
    } else if (then == "click") {
      QTest::mouseClick(&Choice(*window, 3), Qt::LeftButton);
      QVERIFY(Choice(*window, 3).hasFocus());
    } else {
      // The start uses the typed title although nothing was picked: alpha with 7 records was
      // loaded, and afterwards the state has beta's 35. As 35 is more than the 20 choices, no
      // message about a reduced count appears, so the check for no messages below holds here too.
      window->MenuItem("mnuStart").trigger();
      QCOMPARE(fixture.state.TestState, test_state::kRunning);
      QVERIFY(Choice(*window, 1).hasFocus());
      QCOMPARE(fixture.state.RecordCount, 35);
    }
    // Read after the focus has left the box in the click and start cases, which is the moment a
    // combo box could take the typed text for a pick.
    QCOMPARE(titles.currentText(), typed);
    QVERIFY(fixture.messenger.messages.empty());
    QCOMPARE(CaptionOf(*window, "TotalSu"), then == "start" ? QStringLiteral("35") : QStringLiteral("7"));
    if (then == "start") QCOMPARE(fixture.state.TestState, test_state::kRunning);
  }

  // A pick from the open list by the mouse selects the title.
  void pickingATitleByMouse() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("alpha", 7), UiFixture::NumberedTitle("beta", 35)});
    auto window = OpenActive(fixture);
    auto& titles = Control<QComboBox>(*window, "LstTitol");
    // Clicks five pixels from the right edge, on the arrow. The box is editable, so a click in its
    // text part would place the cursor and not open the list.
    QTest::mouseClick(&titles, Qt::LeftButton, {}, QPoint(titles.width() - 5, titles.height() / 2));
    QAbstractItemView& list = *titles.view();
    QTRY_VERIFY(list.isVisible());
    // visualRect gives coordinates of the list's viewport, so both mouse events below are sent to
    // the viewport and not to the list.
    const QPoint onBeta = list.visualRect(titles.model()->index(1, 0)).center();
    QTest::mouseMove(list.viewport(), onBeta);  // a release at once would end the opening click
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, onBeta);
    QCOMPARE(titles.currentText().trimmed(), QStringLiteral("beta"));
    QCOMPARE(MessagesShown(fixture.messenger), QStringList{kStartFromMenu});
    QCOMPARE(fixture.state.TermFileName, std::string("tango02.txt"));
  }

  // With 5 choices, the buttons 6 to 20 offer nothing: neither a click, nor
  // a digit key, nor an arrow picks them, and they look as before.
  void choicesAboveTheCountOfferNothing() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("英単語", 30)});
    auto window = OpenActive(fixture);
    // Taken before the start, while the button has no text, as the picture to compare with once a
    // test with five choices runs.
    const QImage offered = Choice(*window, 8).grab().toImage();
    // Set directly in the state instead of through the dialog. It has to happen before the start,
    // which fills the choices by this count.
    fixture.state.ChoiceCount = 5;
    window->MenuItem("mnuStart").trigger();
    QCOMPARE(fixture.state.TestState, test_state::kRunning);
    QCOMPARE(Choice(*window, 8).grab().toImage(), offered);
    // Button 8 is the eighth row of the left column: 24 + 32 * 7 = 248 pixels from the top of its
    // frame. It keeps its place even though it offers nothing.
    QCOMPARE(Choice(*window, 8).geometry(), QRect(16, 24 + 32 * 7, 457, 33));

    QTest::mouseClick(&Choice(*window, 8), Qt::LeftButton);
    QTest::keyClick(window.get(), Qt::Key_7);
    // 0 means that no choice is picked. Neither the click on button 8 nor the digit 7 changed it.
    QCOMPARE(fixture.state.SelectedChoice, 0);
    QTest::keyClick(window.get(), Qt::Key_Return);
    QCOMPARE(fixture.messenger.beeps, 1);  // nothing picked to check
    QCOMPARE(CaptionOf(*window, "lblMsgOut"), QString());

    // Starts from 5, the last choice on offer. With all 20 buttons Down would lead from 5 to 6,
    // and Right from 5 to 15; here the selection must stay within 1 to 5 after each key.
    QTest::keyClick(window.get(), Qt::Key_5);
    for (Qt::Key away : {Qt::Key_Down, Qt::Key_Right}) {
      QTest::keyClick(QApplication::focusWidget(), away);
      QVERIFY2(fixture.state.SelectedChoice >= 1 && fixture.state.SelectedChoice <= 5,
               qPrintable(QString::number(fixture.state.SelectedChoice)));
    }
    for (int n = 6; n <= controls::kChoiceButtons; ++n) QVERIFY(!Choice(*window, n).isChecked());
  }

  // The right choice marked after a wrong check is red and bold, and says so
  // to a screen reader; the next question takes the mark away.
  void theRightChoiceMarkedStandsOut() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("英単語", 30)});
    auto window = OpenActive(fixture);
    window->MenuItem("mnuStart").trigger();
    const int right = fixture.state.CorrectChoice;
    // Gives another choice within 1 to 20 for whatever is right: 7 becomes 8, and 20 becomes 20 %
    // 20 + 1 = 1. It needs all 20 choices on offer, which the 30 records ensure.
    const int wrong = right % 20 + 1;
    QTest::mouseClick(&Choice(*window, wrong), Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(CaptionOf(*window, "lblMsgOut"), QStringLiteral("間違い"));
    // Goes through all the buttons, so a mark on the wrong pick or on any other choice fails as
    // well as a missing one.
    for (int n = 1; n <= controls::kChoiceButtons; ++n) {
      QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&Choice(*window, n));
      QCOMPARE(Choice(*window, n).font().bold(), n == right);
      QCOMPARE(reader->text(QAccessible::Description),
               n == right ? QStringLiteral("正解の選択肢") : QString());
    }
    QCOMPARE(Choice(*window, right).palette().color(QPalette::WindowText), QColor(192, 0, 0));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(fixture.state.QuestionNumber, 2);
    // Looks at the button that was right before. Even if the next question's right answer happens
    // to fall on the same button, it must be unmarked until it is checked.
    QVERIFY(!Choice(*window, right).font().bold());
    QCOMPARE(Choice(*window, right).accessibleDescription(), QString());
  }

  // Every window opened from the menu stays in front of the main window
  // (the file chooser in front of the import dialog that opens it) and
  // leaves it usable.
  void dialogsStayInFront_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("windowName");
    for (const char* name : {"frmSetei", "frmTaku", "frmHint", "frmVer", "frmTatol", "frmTitleKanri",
                             "DataMnt", "frmNew", "frmFILELIST"})
      QTest::newRow(name) << MenuItemOpening(name) << name;
  }
  void dialogsStayInFront() {
    QFETCH(QString, item);
    QFETCH(QString, windowName);
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("英単語", 30)});
    auto window = OpenActive(fixture);
    // mnuNewFile opens frmNew in both rows that use it, so the window to wait for is fixed here
    // and the file chooser is reached in a second step.
    QWidget* opened = OpenFromMenu(*window, item.toUtf8().constData(),
                                   item == "mnuNewFile" ? "frmNew" : windowName.toUtf8().constData());
    QVERIFY(opened);
    QWidget* owner = window.get();
    if (windowName == "frmFILELIST") {
      QTest::mouseClick(&Child<QPushButton>(*opened, "cmdSansyou"), Qt::LeftButton);
      // The chooser belongs to the import dialog, so the owner moves one level down before the
      // dialog variable is replaced by the chooser.
      owner = opened;
      opened = opened->findChild<QWidget*>("frmFILELIST");
      QVERIFY(opened);
    }
    // The native window handles compared below exist once the windows are shown. The transient
    // parent is what tells the window system to keep one window in front of another.
    QVERIFY(QTest::qWaitForWindowExposed(opened));
    QCOMPARE(opened->windowType(), Qt::Dialog);
    QCOMPARE(opened->windowHandle()->transientParent(), owner->windowHandle());
    QCOMPARE(opened->windowModality(), Qt::NonModal);
    // A click in the main window while the dialog is open has to take effect, shown by the changed
    // AskMode, and must not close the dialog.
    QTest::mouseClick(&Control<QRadioButton>(*window, "cmdOP2"), Qt::LeftButton);
    QCOMPARE(fixture.state.AskMode, ask_mode::kContent);
    QVERIFY(opened->isVisible());
  }

  void wheelOverTheTitleBoxPicksNothing() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("七件", 7), UiFixture::NumberedTitle("三十五件", 35)});
    auto window = OpenActive(fixture);
    auto& titles = Control<QComboBox>(*window, "LstTitol");
    const QPoint centre = titles.rect().center();
    // An angle of -120 is one notch of a common wheel, turned towards the user. An ordinary combo
    // box would answer by moving from the first title to the second.
    QWheelEvent wheel(centre, titles.mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&titles, &wheel);
    QCOMPARE(CaptionOf(*window, "LstTitol").trimmed(), QStringLiteral("七件"));
    QVERIFY(fixture.messenger.messages.empty());
    QCOMPARE(fixture.state.TermFileName, std::string("tango01.txt"));
  }

  void choicesFormOneGroup() {
    UiFixture fixture;
    auto window = fixture.OpenMainWindow();
    QTest::mouseClick(&Choice(*window, 3), Qt::LeftButton);
    // 3 and 15 are in different columns, so this shows that both columns exclude each other.
    // cmdOP1 must stay checked, as the ask mode is a separate group.
    QTest::mouseClick(&Choice(*window, 15), Qt::LeftButton);
    for (int n = 1; n <= controls::kChoiceButtons; ++n) QCOMPARE(Choice(*window, n).isChecked(), n == 15);
    QCOMPARE(fixture.state.SelectedChoice, 15);
    QVERIFY(Control<QRadioButton>(*window, "cmdOP1").isChecked());
  }

  void askModeOptions() {
    UiFixture fixture;
    auto window = fixture.OpenMainWindow();
    // cmdOP1 is checked at load, so cmdOP2 goes first; a click on cmdOP1 right away would change
    // nothing and prove nothing.
    QTest::mouseClick(&Control<QRadioButton>(*window, "cmdOP2"), Qt::LeftButton);
    QCOMPARE(fixture.state.AskMode, ask_mode::kContent);
    QTest::mouseClick(&Control<QRadioButton>(*window, "cmdOP1"), Qt::LeftButton);
    QCOMPARE(fixture.state.AskMode, ask_mode::kTerm);
  }

  // Enter presses the button that has the focus, and cmdCheck otherwise.
  void enterKey_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("pressed");
    QTest::newRow("on a choice") << "ASW4" << int(Qt::Key_Return) << 0 << "cmdCheck";
    QTest::newRow("in the title box") << "LstTitol" << int(Qt::Key_Return) << 0 << "cmdCheck";
    // A real keypad key arrives with KeypadModifier set, so the window must accept Enter with that
    // flag, and Ctrl together with it in the last row.
    QTest::newRow("keypad Enter") << "ASW4" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "cmdCheck";
    QTest::newRow("on cmdCheck") << "cmdCheck" << int(Qt::Key_Return) << 0 << "cmdCheck";
    QTest::newRow("on cmdNext") << "cmdNext" << int(Qt::Key_Return) << 0 << "cmdNext";
    const int ctrl = int(Qt::ControlModifier);
    QTest::newRow("Ctrl+Enter on a choice") << "ASW4" << int(Qt::Key_Return) << ctrl << "cmdNext";
    QTest::newRow("Ctrl+Enter in the title box") << "LstTitol" << int(Qt::Key_Return) << ctrl << "cmdNext";
    // Ctrl takes precedence over the focus: the focused cmdCheck is not pressed, cmdNext is.
    QTest::newRow("Ctrl+keypad Enter on cmdCheck")
        << "cmdCheck" << int(Qt::Key_Enter) << (ctrl | int(Qt::KeypadModifier)) << "cmdNext";
  }
  void enterKey() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, pressed);
    UiFixture fixture;
    auto window = OpenActive(fixture);
    // Both buttons are watched, so a key that presses the right button and the other one too is
    // caught.
    QSignalSpy checks(&Control<QPushButton>(*window, "cmdCheck"), &QPushButton::clicked);
    QSignalSpy nexts(&Control<QPushButton>(*window, "cmdNext"), &QPushButton::clicked);
    QWidget& focused = Control<QWidget>(*window, focus.toUtf8().constData());
    focused.setFocus();
    QTRY_VERIFY(focused.hasFocus());
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key),
                    static_cast<Qt::KeyboardModifiers>(modifiers));
    QCOMPARE(checks.count(), pressed == "cmdCheck" ? 1 : 0);
    QCOMPARE(nexts.count(), pressed == "cmdNext" ? 1 : 0);
  }

  void digitKeysPickChoices_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("choice");
    QTest::newRow("1") << int(Qt::Key_1) << 1;
    QTest::newRow("9") << int(Qt::Key_9) << 9;
    QTest::newRow("0 is the tenth") << int(Qt::Key_0) << 10;
  }
  void digitKeysPickChoices() {
    QFETCH(int, key);
    QFETCH(int, choice);
    UiFixture fixture;
    auto window = OpenActive(fixture);
    // Puts the focus outside the choices, to show that a digit is taken there as well and moves
    // the focus to the choice it picks.
    Control<QPushButton>(*window, "cmdNext").setFocus();
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
    QVERIFY(Choice(*window, choice).isChecked());
    QVERIFY(Choice(*window, choice).hasFocus());
    QCOMPARE(fixture.state.SelectedChoice, choice);
  }

  void digitKeysTypeInTheTitleBox() {
    UiFixture fixture;
    auto window = OpenActive(fixture);
    auto& titles = Control<QComboBox>(*window, "LstTitol");
    titles.setFocus();
    QTRY_VERIFY(titles.lineEdit()->hasFocus());
    QTest::keyClick(titles.lineEdit(), Qt::Key_3);
    // Exactly "3", because the fixture has no titles and the box starts empty. The digit is text
    // here and must not pick choice 3 as it would elsewhere.
    QCOMPARE(titles.currentText(), QStringLiteral("3"));
    QCOMPARE(fixture.state.SelectedChoice, 0);
  }

  void arrowKeysMoveAmongChoices() {
    UiFixture fixture;
    auto window = OpenActive(fixture);
    QTest::mouseClick(&Choice(*window, 1), Qt::LeftButton);
    QTest::keyClick(&Choice(*window, 1), Qt::Key_Down);
    QVERIFY(Choice(*window, 2).isChecked());
    // Right moves to the same row of the other column, ten further on: 2 becomes 12. Down moves by
    // one. Both keys pick the choice they reach, so the state ends at 12.
    QTest::keyClick(&Choice(*window, 2), Qt::Key_Right);
    QVERIFY(Choice(*window, 12).isChecked());
    QCOMPARE(fixture.state.SelectedChoice, 12);
  }

  // The test run's events reach the core: a right pick anywhere on its
  // button, then a wrong one, each checked with Enter.
  void aTestRunsThroughTheWindow() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::JapaneseTitle()});
    // The result picture is loaded from the working folder; the check that imgOpr has a pixmap
    // depends on these files.
    fixture.CopyPictures();
    auto window = OpenActive(fixture);
    window->MenuItem("mnuStart").trigger();
    // Seven records cannot fill 20 choices, so the start lowers the count to 7 and says so. The
    // right choice therefore lies within 1 to 7.
    QCOMPARE(MessagesShown(fixture.messenger),
             QStringList({"メッセージ: 登録レコードが 7件のため、択数も 7件になります"}));
    QCOMPARE(CaptionOf(*window, "txtCuiMonSu"), QStringLiteral("1"));
    QVERIFY(!CaptionOf(*window, "MONDAI").trimmed().isEmpty());

    const int right = fixture.state.CorrectChoice;
    QVERIFY(right >= 1 && right <= 7);
    QRadioButton& rightButton = Choice(*window, right);
    // Three pixels from the right edge, beyond a short caption, to show that the button takes
    // clicks over its full width.
    QTest::mouseClick(&rightButton, Qt::LeftButton, {},
                      QPoint(rightButton.width() - 3, rightButton.height() / 2));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(CaptionOf(*window, "lblMsgOut"), QStringLiteral("正解"));
    QCOMPARE(CaptionOf(*window, "txtSeikaiSu"), QStringLiteral("1"));
    QVERIFY(!Control<QLabel>(*window, "imgOpr").pixmap().isNull());

    // Picks 1 or 2, which are both among the seven on offer. The formula right % 20 + 1 used
    // elsewhere could give 8 here, a button that offers nothing.
    const int wrong = right == 1 ? 2 : 1;
    // The same question can be checked again after a right answer; the second check gives its own
    // verdict and marks the right choice.
    QTest::mouseClick(&Choice(*window, wrong), Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(CaptionOf(*window, "lblMsgOut"), QStringLiteral("間違い"));
    QCOMPARE(rightButton.palette().color(QPalette::WindowText), QColor(192, 0, 0));
    QCOMPARE(CaptionOf(*window, "HINTNAME"), QStringLiteral("答え"));
    SaveScreenshot(*window, "main_window");

    QTest::mouseClick(&Control<QPushButton>(*window, "cmdNext"), Qt::LeftButton);
    QCOMPARE(CaptionOf(*window, "txtCuiMonSu"), QStringLiteral("2"));
    QCOMPARE(rightButton.palette().color(QPalette::WindowText), kWhite);
  }

  void versionDialog() {
    UiFixture fixture;
    auto window = fixture.OpenMainWindow();
    QWidget* dialog = OpenFromMenu(*window, "mnuVer", "frmVer");
    QVERIFY(dialog != nullptr);
    // Chosen again while open. The visible count alone would miss a second dialog that exists but
    // is hidden, so the children of the window are counted too.
    window->MenuItem("mnuVer").trigger();
    QCOMPARE(VisibleWindows(*window, "frmVer"), 1);
    QCOMPARE(window->findChildren<QDialog*>("frmVer").size(), 1);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("バージョン情報"));
    QCOMPARE(QRect(dialog->pos(), dialog->size()), QRect(38, 282, 209, 259));
    QCOMPARE(dialog->palette().color(QPalette::Window), QColor(64, 0, 64));
    QStringList texts;
    for (const char* name : {"lblName", "lblVer", "lblVerValue", "lblDate", "lblDateValue"})
      texts << Child<QLabel>(*dialog, name).text();
    QCOMPARE(texts, QStringList({"ぽこぺんくいず", "Ver.", "1.11", "作成日", "97.02.16"}));
    QCOMPARE(Child<QLabel>(*dialog, "lblName").alignment(), Qt::AlignCenter);
    SaveScreenshot(*dialog, "version_dialog");

    // The key reaches the default button only if the dialog is the active window.
    QVERIFY(BecomesActive(*dialog));
    QTest::keyClick(dialog, Qt::Key_Return);  // "戻る" is the default button
    QTRY_COMPARE(VisibleWindows(*window, "frmVer"), 0);
    // Opening once more after closing shows that the window does not hold on to the closed dialog.
    QVERIFY(OpenFromMenu(*window, "mnuVer", "frmVer") != nullptr);
  }

  // The menu bar takes Enter for itself: Alt, then Enter opens the first menu.
  void enterOnTheMenuBar() {
    UiFixture fixture;
    auto window = OpenActive(fixture);
    QSignalSpy checks(&Control<QPushButton>(*window, "cmdCheck"), &QPushButton::clicked);
    // Pressing and releasing Alt alone moves the focus to the menu bar. From there Enter must open
    // the menu and not be taken as the shortcut for cmdCheck, which the spy confirms with a count
    // of 0.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Alt, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), window->menuBar());
    QTest::keyClick(window->menuBar(), Qt::Key_Return);
    QTRY_VERIFY(window->menuBar()->findChild<QMenu*>("mnuWin")->isVisible());
    QCOMPARE(checks.count(), 0);
  }

  void spreadsheetItem() {
    UiFixture fixture;
    auto window = fixture.OpenMainWindow();
    // The item starts no program; it shows a message that sends the user to the start menu.
    window->MenuItem("mnuExcel").trigger();
    QCOMPARE(MessagesShown(fixture.messenger),
             QStringList{"メッセージ: 申し訳ありません。エクセルは スタートメニュー から起動して下さい"});
  }

  // The menu's exit and closing by the frame both end the program, open
  // dialogs or not.
  void endingTheProgram_data() {
    QTest::addColumn<bool>("byMenu");
    QTest::newRow("menu exit") << true;
    QTest::newRow("closed by its frame") << false;
  }
  void endingTheProgram() {
    QFETCH(bool, byMenu);
    UiFixture fixture;
    auto window = fixture.OpenMainWindow();
    // A dialog is left open on purpose: Qt ends the program by itself when the last window closes,
    // so a dialog that stayed behind would keep it running until the watchdog ends it with 1.
    QVERIFY(OpenFromMenu(*window, "mnuVer", "frmVer") != nullptr);
    // The lambda gets a plain pointer because std::function needs something it can copy, which a
    // unique_ptr is not. The window stays owned here and outlives the event loop.
    MainWindow* shown = window.get();
    QCOMPARE(RunUntilTheProgramEnds([shown, byMenu] {
               if (byMenu)
                 shown->MenuItem("mnuExit").trigger();
               else
                 shown->close();
             }),
             0);
  }
};

}  // namespace pokopen

// Creates the QApplication that widgets need and runs the slots. The include after it brings in
// the code moc generates for Q_OBJECT, which is needed because the class is defined in a source
// file and not in a header.
QTEST_MAIN(pokopen::TestMainWindow)
#include "test_main_window.moc"
