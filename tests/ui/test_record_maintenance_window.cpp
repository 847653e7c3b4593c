/*
 * Drives the record maintenance window through the main window's menu and checks the captions
 * shown, the messages recorded and the exact bytes of the term files. A test that opens a window
 * declares its own fixture first and the main window after it, so the window is destroyed while
 * the fixture's state still exists. Most steps go through clicks, key presses or committed input
 * text, and the outcome is then read back from the controls, from the fixture's shared state or
 * from the file. The position counter runs from 0, before the first record, to the record count
 * plus one, the free position where new text goes.
 */
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "core/maintenance/record_maintenance.h"
#include "core/maintenance/term_import.h"
#include "core/quiz/shared_state.h"
#include "support/dialog_checks.h"
#include "support/ui_fixture.h"
#include "tests/core/record_bytes.h"
#include "ui/form_builder.h"
#include "ui/main_window.h"
#include "ui/qt_text.h"
#include "ui/record_maintenance_window.h"

namespace pokopen {
namespace {

// Both arguments are the bytes the file stores, not UTF-8: expected Japanese text is passed as
// Shift_JIS escapes, such as "\x8c\xa2" for 犬. A UTF-8 literal here would give an expectation that
// never matches the file.
QByteArray TermLine(const QByteArray& term, const QByteArray& content) {
  return QByteArray::fromStdString(pokopen::TermBytes(term.toStdString(), content.toStdString()));
}

// Both ends are included, so (3, 3) gives one record, and a start beyond the end gives no bytes.
// The number is part of the text, so after a deletion the expectation shows which records
// survived: (1, 3) followed by (5, 5) is a file that lost record 4.
QByteArray NumberedRecords(int from, int to) {
  QByteArray bytes;
  for (int n = from; n <= to; ++n)
    bytes += TermLine("term" + QByteArray::number(n), "content" + QByteArray::number(n));
  return bytes;
}

// Pads with blanks on the right and counts characters, not bytes, so it matches a stored field
// only for half-width text. "animals" at width 30 becomes 7 letters and 23 blanks; text already
// longer than the width comes back uncut.
QString Field(const QString& text, int width = 50) { return text.leftJustified(width); }

// "animals" with three records, "birds" with five.
std::unique_ptr<MainWindow> StartWithTwoTitles(UiFixture& fixture) {
  // The order fixes the file names the tests read: "animals" is in tango01.txt and "birds" in
  // tango02.txt.
  fixture.WriteTitles({UiFixture::NumberedTitle("animals", 3), UiFixture::NumberedTitle("birds", 5)});
  return fixture.OpenMainWindow();
}

// Gives nullptr when the window does not appear, as with no title to show, so callers check the
// result before using it.
QWidget* OpenMaintenance(MainWindow& main) { return OpenFromMenu(main, "mnuDataMnt", "DataMnt"); }

// The click is delivered before this returns, so the checks that follow can read the outcome
// without waiting.
void Click(QWidget& window, const char* button) {
  QTest::mouseClick(&Child<QPushButton>(window, button), Qt::LeftButton);
}

// Reads labels, text boxes and title boxes alike. Counter captions keep their leading blank, which
// is why the expected values are written " 3" and not "3".
QString Caption(QWidget& window, const char* control) { return CaptionOf(Child<QWidget>(window, control)); }

// Typing Japanese goes through an input method: its committed text replaces the box's.
void Type(QWidget& window, const char* box, const QString& text) {
  auto& edit = Child<QLineEdit>(window, box);
  // A commit string is inserted at the caret, so without this the new text would join the old:
  // "内容二" typed over record 2 would mix with "content2".
  edit.clear();
  QInputMethodEvent commit;
  commit.setCommitString(text);
  // Sent straight to the box, so it needs no focus and moves none; tests can fill the boxes and
  // still check where a button press puts the focus.
  QApplication::sendEvent(&edit, &commit);
}

// An empty string leaves its box empty, since each box is cleared before its text is committed.
void TypeRecord(QWidget& window, const QString& term, const QString& content) {
  Type(window, "txtEigo", term);
  Type(window, "txtJapan", content);
}

// Picks the entry after the current one in the window's title box, by keyboard.
void PickNextTitle(QWidget& window, const char* box, int current) {
  // The caller says which row is current; the box is not asked. With two titles, 0 picks row 1,
  // "birds".
  PickFromList(Child<QComboBox>(window, box), current + 1);
}

// Returned as a plain QWidget* so that QCOMPARE sees the same type as focusWidget() gives.
QWidget* TermBox(QWidget& window) { return &Child<QLineEdit>(window, "txtEigo"); }

}  // namespace

// Qt Test runs each private slot as a test, and a slot named like another with "_data" added
// supplies the rows for it. Shared helpers therefore stay outside the class, where they are not
// run as tests.
class RecordMaintenanceWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void design_data() {
    // The last one is default-constructed and so is not a valid colour: rows that use it name no
    // colour of their own.
    const QColor white(255, 255, 255), olive(64, 64, 0), platform;
    const char* p = kPGothic;
    // Static, because the rows below are given a bare pointer into these bytes, which stays valid
    // after this function has returned.
    static const QByteArray firstTitle = Field("animals", 30).toUtf8();
    AddDesignColumns();
    AddDesignRow("DataMnt", "データメンテナンス", {255, 2175, 11490, 5340}, white, olive, p, 14.25);
    AddDesignRow("Label1", "タイトル一覧", {360, 480, 1575, 375}, white, olive, p, 14.25);
    AddDesignRow("LstTitol", firstTitle.constData(), {2400, 360, 4575, 405}, white, olive, p, 14.25);
    AddDesignRow("Label3", "タイトル名", {360, 1080, 1575, 375}, white, olive, p, 14.25);
    AddDesignRow("DataTatol", firstTitle.constData(), {2400, 960, 4575, 375}, white, olive, p, 14.25);
    AddDesignRow("txtEigo", "", {2400, 1560, 6375, 420}, platform, platform, p, 14.25);
    AddDesignRow("txtJapan", "", {2400, 2160, 6375, 420}, platform, platform, p, 14.25);
    AddDesignRow("cmdAppend", "データ追加", {9480, 1320, 1695, 615}, platform, platform, p, 14.25);
    AddDesignRow("cmdReplace", "データ更新", {9480, 2160, 1695, 615}, platform, platform, p, 14.25);
    AddDesignRow("cmdRefBw", "前データ", {360, 3240, 1455, 615}, platform, platform, p, 14.25);
    AddDesignRow("cmdRefFw", "次データ", {2400, 3240, 1455, 615}, platform, platform, p, 14.25);
    AddDesignRow("cmdDelete", "データ削除", {4560, 3240, 1695, 615}, platform, platform, p, 14.25);
    AddDesignRow("cmdEnd", "戻る", {9000, 3240, 2175, 615}, platform, platform, p, 14.25);
    AddDesignRow("Line1", "", {360, 4200, 9720, 15}, white, white, p, 14.25);
    AddDesignRow("KakiKomi", "全体のレコード数／", {360, 4560, 2535, 375}, white, olive, p, 14.25);
    // The two counters show the state right after opening on "animals": three records, and the
    // free position 3 + 1 = 4. Changing the records in StartWithTwoTitles changes both captions.
    AddDesignRow("txtWrite", " 3", {2880, 4560, 1215, 375}, white, olive, p, 14.25);
    AddDesignRow("Label2", "現在のレコード番号／", {4560, 4560, 2655, 375}, white, olive, p, 14.25);
    AddDesignRow("txtSansyo", " 4", {7320, 4560, 1215, 375}, white, olive, p, 14.25);
  }

  // Runs once for each row of design_data, each time with a new fixture and window, so no row sees
  // what another left behind.
  void design() {
    UiFixture fixture;
    auto main = StartWithTwoTitles(fixture);
    QWidget* window = OpenMaintenance(*main);
    QVERIFY(window);
    CheckDesignRow(*window);
  }

  // The core addresses controls by name, so each name it lists must be the object name of some
  // child of the window. A failure prints the name that was not found.
  void everyNameOfTheCoreResolves() {
    UiFixture fixture;
    auto main = StartWithTwoTitles(fixture);
    QWidget* window = OpenMaintenance(*main);
    QVERIFY(window);
    // The message copies the view into a std::string first, because a string_view need not end in
    // a null byte.
    for (std::string_view name : maintenance_controls::kNamed)
      QVERIFY2(window->findChild<QWidget*>(ToQString(name)) != nullptr, std::string(name).c_str());
  }

  // These two labels have no fixed size to list, only a place, so they are checked apart from the
  // design rows.
  void labelsSizedToTheirText_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QPoint>("place");
    QTest::newRow("Eitango") << "Eitango"
                             << "用語名" << QPoint(24, 112);
    QTest::newRow("Japan") << "Japan"
                           << "内容" << QPoint(24, 152);
  }

  void labelsSizedToTheirText() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QPoint, place);
    UiFixture fixture;
    auto main = StartWithTwoTitles(fixture);
    QWidget* window = OpenMaintenance(*main);
    QVERIFY(window);
    auto* label = window->findChild<QLabel*>(name);
    QVERIFY(label);
    QCOMPARE(label->text(), caption);
    QCOMPARE(label->pos(), place);
    // The width of the text depends on the font at hand, so the size is compared with the label's
    // own hint instead of fixed numbers.
    QCOMPARE(label->size(), label->sizeHint());
    // A hint of zero width would satisfy the comparison above as well; this rules that out.
    QVERIFY(label->width() > 0);
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(255, 255, 255));
  }

  // Opening selects the first title whatever the main window had picked. The term file in use goes
  // from tango02.txt back to tango01.txt, and the window stands at the free position 4 with the
  // term box focused.
  void opensOnTheFirstTitle() {
    UiFixture fixture;
    auto main = StartWithTwoTitles(fixture);
    PickNextTitle(*main, "LstTitol", 0);  // the quiz takes "birds"
    QCOMPARE(fixture.state.TermFileName, std::string("tango02.txt"));

    QWidget* window = OpenMaintenance(*main);
    QVERIFY(window);
    QCOMPARE(fixture.state.TermFileName, std::string("tango01.txt"));
    QCOMPARE(fixture.state.RecordCount, 3);
    QCOMPARE(Caption(*window, "txtSansyo"), " 4");
    QCOMPARE(window->focusWidget(), TermBox(*window));
    auto& titles = Child<QComboBox>(*window, "LstTitol");
    QCOMPARE(titles.count(), 2);
    // Entries keep the blanks that fill the title to 30 characters, so comparing with plain
    // "birds" would fail.
    QCOMPARE(titles.itemText(1), Field("birds", 30));
    for (const char* box : {"LstTitol", "txtEigo", "txtJapan"})
      QVERIFY2(!Child<QWidget>(*window, box).accessibleName().isEmpty(), box);
    SaveScreenshot(*window, "DataMnt");

    // Choosing the item again brings the same window forward, its steps not run again.
    Click(*window, "cmdRefBw");
    // The step back to 3 is what makes a second run of the opening steps visible, as those would
    // put the counter at 4 again.
    QCOMPARE(OpenMaintenance(*main), window);
    QCOMPARE(Caption(*window, "txtSansyo"), " 3");
  }

  // Walks the counter over its whole range: 4, 3, 2, 1, 0 and then up to 4 again. Only the two
  // steps that reach no record, to 0 and to 4, beep.
  void browsesBackToTheBeepAtZeroAndForwardAgain() {
    UiFixture fixture;
    auto main = StartWithTwoTitles(fixture);
    QWidget* window = OpenMaintenance(*main);
    QVERIFY(window);

    // The boxes show the fields without their filling blanks.
    for (int expected : {3, 2, 1}) {
      Click(*window, "cmdRefBw");
      QCOMPARE(Caption(*window, "txtSansyo"), " " + QString::number(expected));
      QCOMPARE(Caption(*window, "txtEigo"), "term" + QString::number(expected));
      QCOMPARE(Caption(*window, "txtJapan"), "content" + QString::number(expected));
      QCOMPARE(Caption(*window, "DataTatol"), Field("animals", 30));
    }
    // Before the first record: a beep, and the counter shows position 0.
    QCOMPARE(fixture.messenger.beeps, 0);
    Click(*window, "cmdRefBw");
    QCOMPARE(fixture.messenger.beeps, 1);
    QCOMPARE(Caption(*window, "txtSansyo"), " 0");
    // The counter has moved to 0 but the boxes still hold record 1, so the text on show does not
    // tell the position here.
    QCOMPARE(Caption(*window, "txtEigo"), "term1");

    // The first step forward from 0 shows record 1, not record 2, though record 1's text was
    // already in the boxes.
    for (int expected : {1, 2, 3}) {
      Click(*window, "cmdRefFw");
      QCOMPARE(Caption(*window, "txtEigo"), "term" + QString::number(expected));
      QCOMPARE(Caption(*window, "txtSansyo"), " " + QString::number(expected));
    }
    // Past the last record: a beep, and the counter shows the free position,
    // where "データ更新" now writes; the boxes keep their text.
    Click(*window, "cmdRefFw");
    QCOMPARE(fixture.messenger.beeps, 2);
    QCOMPARE(Caption(*window, "txtSansyo"), " 4");
    QCOMPARE(Caption(*window, "txtEigo"), "term3");
    Click(*window, "cmdReplace");
    // Writing at position 4 of a file of three records lengthens it: the kept text of record 3
    // becomes record 4 and the count goes from 3 to 4.
    QCOMPARE(fixture.ReadFile("tango01.txt"), NumberedRecords(1, 3) + TermLine("term3", "content3"));
    QCOMPARE(Caption(*window, "txtWrite"), " 4");
    QVERIFY(fixture.messenger.messages.empty());
  }

  // End puts the caret after the text shown, not after the field's blanks,
  // so what is typed there is written.
  void textTypedAfterEndIsWritten() {
    UiFixture fixture;
    auto main = StartWithTwoTitles(fixture);
    QWidget* window = OpenMaintenance(*main);
    QVERIFY(window);
    Click(*window, "cmdRefBw");
    for (const char* name : {"txtEigo", "txtJapan"}) {
      auto& box = Child<QLineEdit>(*window, name);
      box.setFocus();
      // Home first, so that End really has to move the caret.
      QTest::keyClick(&box, Qt::Key_Home);
      QTest::keyClick(&box, Qt::Key_End);
      // Were the filling blanks in the box, the letter would land behind them as character 51, one
      // more than the field holds, and the write would be refused.
      QTest::keyClicks(&box, "s");
    }
    QCOMPARE(Caption(*window, "txtEigo"), "term3s");
    Click(*window, "cmdReplace");
    QCOMPARE(fixture.ReadFile("tango01.txt"), NumberedRecords(1, 2) + TermLine("term3s", "content3s"));
    QVERIFY(fixture.messenger.messages.empty());
  }

  // Text longer than its 50-byte field is refused, naming the field and its
  // limit, and nothing is written; the box keeps it.
  void textTooLongForItsFieldIsRefused_data() {
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("box");
    // U+72AC takes two bytes in the file, so 26 of them need 52 bytes, while the content fits. The
    // focus must therefore return to the term box.
    QTest::newRow("26 full-width characters, appended") << QString(26, QChar(0x72AC)) << "dog"
                                                        << "用語名"
                                                        << "cmdAppend"
                                                        << "txtEigo";
    // Here the term fits and the content needs 51 bytes, one too many, so the other box is named
    // and focused.
    QTest::newRow("51 half-width characters, replaced") << "dog" << QString(51, 'x') << "内容"
                                                        << "cmdReplace"
                                                        << "txtJapan";
  }
  void textTooLongForItsFieldIsRefused() {
    QFETCH(QString, term);
    QFETCH(QString, content);
    QFETCH(QString, field);
    QFETCH(QString, button);
    QFETCH(QString, box);
    UiFixture fixture;
    auto main = StartWithTwoTitles(fixture);
    QWidget* window = OpenMaintenance(*main);
    QVERIFY(window);
    // Puts record 3 on show, so that the "データ更新" row aims at an existing record and not at the
    // free position.
    Click(*window, "cmdRefBw");
    TypeRecord(*window, term, content);
    Click(*window, button.toUtf8().constData());
    // The refused box has the focus again, so the correction can be typed at once.
    QCOMPARE(window->focusWidget()->objectName(), box);
    QCOMPARE(MessagesShown(fixture.messenger),
             QStringList{"メッセージ: " + field + "が長すぎるため、書き込みませんでした。\n" + field +
                         "は半角50文字、全角25文字までです"});
    QCOMPARE(fixture.ReadFile("tango01.txt"), NumberedRecords(1, 3));
    QCOMPARE(Caption(*window, "txtEigo"), term);
    QCOMPARE(Caption(*window, "txtJapan"), content);
    QCOMPARE(Caption(*window, "txtWrite"), " 3");

    // Exactly 50 bytes fit.
    TypeRecord(*window, QString(25, QChar(0x72AC)), QString(50, 'x'));
    Click(*window, button.toUtf8().constData());
    // Still only the message of the refused press: 25 full-width characters at two bytes and 50
    // half-width ones at one byte both come to exactly 50.
    QCOMPARE(MessagesShown(fixture.messenger).size(), 1);
  }

  void keyboardAlone() {
    UiFixture fixture;
    auto main = StartWithTwoTitles(fixture);
    // QApplication::focusWidget() is null while none of the program's windows is active, so the
    // test waits here and again for the maintenance window before it sends keys to the focused
    // widget.
    QVERIFY(QTest::qWaitForWindowActive(main.get()));
    QWidget* window = OpenMaintenance(*main);
    QVERIFY(window);
    QTRY_COMPARE(QApplication::activeWindow(), window);

    // From the term box: the content box, then "データ追加"; Enter presses it.
    QTest::keyClicks(TermBox(*window), "dog");
    // The next keys go to whatever has the focus after this Tab, so a changed tab order puts "inu"
    // in the wrong place and the file check fails.
    QTest::keyClick(TermBox(*window), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "inu");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &Child<QPushButton>(*window, "cmdAppend"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(fixture.ReadFile("tango01.txt"), NumberedRecords(1, 3) + TermLine("dog", "inu"));
    QCOMPARE(QApplication::focusWidget(), TermBox(*window));

    // Space presses a button too.
    auto& previous = Child<QPushButton>(*window, "cmdRefBw");
    previous.setFocus();
    QTest::keyClick(&previous, Qt::Key_Space);
    // The append left four records and the counter at 5, so one step back shows the record just
    // written, number 4.
    QCOMPARE(Caption(*window, "txtEigo"), "dog");
    QCOMPARE(Caption(*window, "txtSansyo"), " 4");
  }

  // An append goes after the last record in the file. "dog" is written at position 4 by "データ更新";
  // had the append reused that position, "cat" would have overwritten it.
  void replaceAtTheFreePositionIsKeptByTheNextAppend() {
    UiFixture fixture;
    auto main = StartWithTwoTitles(fixture);
    QWidget* window = OpenMaintenance(*main);
    QVERIFY(window);

    TypeRecord(*window, "dog", "犬");
    Click(*window, "cmdReplace");
    QCOMPARE(Caption(*window, "txtWrite"), " 4");
    QCOMPARE(window->focusWidget(), TermBox(*window));
    TypeRecord(*window, "cat", "猫");
    Click(*window, "cmdAppend");

    QCOMPARE(fixture.ReadFile("tango01.txt"),
             NumberedRecords(1, 3) + TermLine("dog", "\x8c\xa2") + TermLine("cat", "\x94\x4c"));
    QCOMPARE(Caption(*window, "txtWrite"), " 5");
    // An append moves on to the next free position, 5 + 1 = 6, and empties the boxes for the next
    // record.
    QCOMPARE(Caption(*window, "txtSansyo"), " 6");
    QCOMPARE(Caption(*window, "txtEigo"), QString());
    QCOMPARE(Caption(*window, "txtJapan"), QString());
    QCOMPARE(window->focusWidget(), TermBox(*window));
  }

  // Two steps back from 4 show record 2. Only the content is retyped, and the write takes the term
  // from its box as well, so "term2" is stored again unchanged. Unlike an append, an update keeps
  // its position and the text on show.
  void replaceCorrectsTheRecordOnShow() {
    UiFixture fixture;
    auto main = StartWithTwoTitles(fixture);
    QWidget* window = OpenMaintenance(*main);
    QVERIFY(window);
    Click(*window, "cmdRefBw");
    Click(*window, "cmdRefBw");
    Type(*window, "txtJapan", "内容二");
    Click(*window, "cmdReplace");

    QCOMPARE(fixture.ReadFile("tango01.txt"),
             NumberedRecords(1, 1) + TermLine("term2", "\x93\xe0\x97\x65\x93\xf1") + NumberedRecords(3, 3));
    QCOMPARE(Caption(*window, "txtSansyo"), " 2");
    QCOMPARE(Caption(*window, "txtWrite"), " 3");
    SaveScreenshot(*window, "DataMnt_record");
  }

  // 一覧 deletes a record before the one the window stands on: back in the
  // window, the counter has followed its record, データ更新 writes nothing,
  // says so and shows the record there; the next データ更新 writes it.
  void anUpdateAfterADeletionInTheListWritesOnlyOnceTheRecordIsShown() {
    UiFixture fixture;
    auto main = StartWithTwoTitles(fixture);
    QWidget* window = OpenMaintenance(*main);
    QVERIFY(window);
    Click(*window, "cmdRefBw");
    Click(*window, "cmdRefBw");
    QCOMPARE(Caption(*window, "txtEigo"), "term2");
    // Typed before the deletion and not yet written, so the later checks can tell when this text
    // is kept and when it is replaced.
    Type(*window, "txtJapan", "内容二");

    QWidget* list = OpenActiveFromMenu(*main, "mnuItiran", "frmItiran");
    QVERIFY(list);
    auto& table = Child<QTableView>(*list, "grdItiran");
    // A click on the first row selects record 1, the one before the record on show.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {},
                      table.visualRect(table.model()->index(0, 1)).center());
    // Queues はい for the question the deletion asks.
    fixture.messenger.answers = {true};
    Click(*list, "cmdSakujo");
    QCOMPARE(fixture.ReadFile("tango01.txt"), NumberedRecords(2, 3));

    // The list has shortened the file; the counters are checked once this window is active again.
    // Record 2 is now record 1, so the position goes from 2 to 1 and the count from 3 to 2.
    window->activateWindow();
    QVERIFY(BecomesActive(*window));
    QCOMPARE(Caption(*window, "txtWrite"), " 2");
    QCOMPARE(Caption(*window, "txtSansyo"), " 1");
    QCOMPARE(Caption(*window, "txtJapan"), "内容二");  // what was typed stays until a write
    fixture.messenger.messages.clear();
    Click(*window, "cmdReplace");
    QCOMPARE(MessagesShown(fixture.messenger),
             QStringList{"メッセージ: この画面に表示したあと、ほかの画面でレコードが削除され、"
                         "レコード番号が変わったため、書き込みませんでした。\n"
                         "今、タイトル [animals] のレコード番号 1 を表示しています。"
                         "この内容で書き込むときは、もう一度「データ更新」を押して下さい"});
    QCOMPARE(fixture.ReadFile("tango01.txt"), NumberedRecords(2, 3));
    QCOMPARE(Caption(*window, "txtSansyo"), " 1");
    QCOMPARE(Caption(*window, "txtEigo"), "term2");
    // The refused press has loaded the stored record, which replaces the unsaved "内容二". That is
    // why it is typed again before the second press.
    QCOMPARE(Caption(*window, "txtJapan"), "content2");

    Type(*window, "txtJapan", "内容二");
    Click(*window, "cmdReplace");
    QCOMPARE(fixture.ReadFile("tango01.txt"),
             TermLine("term2", "\x93\xe0\x97\x65\x93\xf1") + NumberedRecords(3, 3));
    // No second message: once the record has been shown at its new number, the write goes through.
    QCOMPARE(fixture.messenger.messages.size(), std::size_t{1});
    QCOMPARE(Caption(*window, "txtWrite"), " 2");
  }

  void replaceAtPositionZeroSaysThereIsNoRecordThere() {
    UiFixture fixture;
    auto main = StartWithTwoTitles(fixture);
    QWidget* window = OpenMaintenance(*main);
    QVERIFY(window);
    // From the free position 4 this goes to 3, 2, 1 and 0, and only the last step beeps.
    for (int step = 0; step < 4; ++step) Click(*window, "cmdRefBw");
    QCOMPARE(fixture.messenger.beeps, 1);
    Type(*window, "txtEigo", "ghost");
    Click(*window, "cmdReplace");
    // The refused write explains itself in a message and adds no beep. The typed text stays in the
    // box, so it can be written once a record is on show.
    QCOMPARE(fixture.messenger.beeps, 1);
    QCOMPARE(fixture.ReadFile("tango01.txt"), NumberedRecords(1, 3));
    QCOMPARE(MessagesShown(fixture.messenger),
             QStringList{"メッセージ: レコード番号 0 にはレコードがありません。"
                         "「前データ」か「次データ」で書き込むレコードを表示して下さい"});
    QCOMPARE(Caption(*window, "txtEigo"), "ghost");
  }

  // With "animals" record 2 on show, a test started on "birds" switches the
  // term file in use, and a pick of "animals" again in the main window
  // resets the quiz: the window still shows "animals" record 2 and writes
  // there at the first press, with no word; the test goes on.
  void writesLandInTheTitleOnShowWhateverOtherWindowsSwitch() {
    UiFixture fixture;
    auto main = StartWithTwoTitles(fixture);
    QWidget* window = OpenMaintenance(*main);
    QVERIFY(window);
    Click(*window, "cmdRefBw");
    Click(*window, "cmdRefBw");
    QCOMPARE(Caption(*window, "txtSansyo"), " 2");

    // Setting the index in code does not emit activated(), so this is no pick by the user; the
    // check after the start command shows that the term file has switched.
    Child<QComboBox>(*main, "LstTitol").setCurrentIndex(1);
    main->MenuItem("mnuStart").trigger();
    QCOMPARE(fixture.state.TermFileName, std::string("tango02.txt"));
    QCOMPARE(fixture.state.TestState, test_state::kRunning);
    fixture.messenger.messages.clear();

    // QCOMPARE returns only from this lambda when it fails. The failure is recorded, but the rest
    // of the test still runs.
    const auto expectAnimalsAt = [&](const char* position, const char* count) {
      QCOMPARE(Caption(*window, "DataTatol"), Field("animals", 30));
      QCOMPARE(Caption(*window, "LstTitol"), Field("animals", 30));
      QCOMPARE(Caption(*window, "txtWrite"), QString(count));
      QCOMPARE(Caption(*window, "txtSansyo"), QString(position));
    };
    expectAnimalsAt(" 2", " 3");
    Type(*window, "txtJapan", "内容二");
    Click(*window, "cmdReplace");
    QVERIFY(fixture.messenger.messages.empty());
    QCOMPARE(fixture.ReadFile("tango01.txt"),
             NumberedRecords(1, 1) + TermLine("term2", "\x93\xe0\x97\x65\x93\xf1") + NumberedRecords(3, 3));
    // The file in use by the running test must stay as it was, because the write belongs to the
    // title on show.
    QCOMPARE(fixture.ReadFile("tango02.txt"), NumberedRecords(1, 5));
    QCOMPARE(fixture.state.TestState, test_state::kRunning);
    expectAnimalsAt(" 2", " 3");

    // The same title picked again in the main window moves nothing here.
    PickFromList(Child<QComboBox>(*main, "LstTitol"), 0);
    fixture.messenger.messages.clear();
    Click(*window, "cmdRefFw");
    QCOMPARE(Caption(*window, "txtEigo"), "term3");
    // The step went from 2 to 3, so the pick in the main window did not reset the position here.
    expectAnimalsAt(" 3", " 3");
    TypeRecord(*window, "term4", "content4");
    Click(*window, "cmdAppend");
    QVERIFY(fixture.messenger.messages.empty());
    QCOMPARE(fixture.ReadFile("tango01.txt"),
             NumberedRecords(1, 1) + TermLine("term2", "\x93\xe0\x97\x65\x93\xf1") + NumberedRecords(3, 4));
    // The append was made while record 3 was on show and still went to the end: four records, next
    // free position 5.
    expectAnimalsAt(" 5", " 4");
    // The term file in use is this title's again, so the quiz counts the new record.
    Click(*window, "cmdEnd");
    QCOMPARE(main->screen().Caption("TotalSu"), std::string("4"));
  }

  // The same for an append after a title was created elsewhere.
  void anAppendLandsInTheTitleOnShowAfterATitleIsCreated() {
    UiFixture fixture;
    auto main = StartWithTwoTitles(fixture);
    QWidget* window = OpenMaintenance(*main);
    QVERIFY(window);
    QWidget* creation = OpenFromMenu(*main, "mnuTitleMake", "frmTatol");
    QVERIFY(creation);
    Type(*creation, "txtTatol", "魚");
    Click(*creation, "cmdTatolSetei");
    fixture.messenger.messages.clear();

    TypeRecord(*window, "carp", "鯉");
    Click(*window, "cmdAppend");
    QVERIFY(fixture.messenger.messages.empty());
    QCOMPARE(fixture.ReadFile("tango01.txt"), NumberedRecords(1, 3) + TermLine("carp", "\x8c\xef"));
    // The new title's file exists but stays empty; the append did not follow the title created
    // last.
    QCOMPARE(fixture.ReadFile("tango03.txt"), QByteArray());
    QCOMPARE(Caption(*window, "DataTatol"), Field("animals", 30));
    QCOMPARE(Caption(*window, "txtWrite"), " 4");
    QCOMPARE(Caption(*window, "txtSansyo"), " 5");
  }

  // A title typed in the title box, not picked: a write names what was
  // typed and the title it would have gone to, writes nothing, puts that
  // title back in the box and gives the box the focus.
  void aWriteWithATitleTypedButNotPickedIsRefused() {
    UiFixture fixture;
    auto main = StartWithTwoTitles(fixture);
    QWidget* window = OpenMaintenance(*main);
    QVERIFY(window);
    // The keys below need this window active, since the title box can hold the keyboard focus only
    // then.
    QVERIFY(BecomesActive(*window));
    auto& titles = Child<QComboBox>(*window, "LstTitol");
    titles.setFocus();
    // Selects the padded title so that the typed text replaces it instead of being added to it.
    QTest::keyClick(&titles, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&titles, "birds");
    TypeRecord(*window, "owl", "fukurou");
    Click(*window, "cmdAppend");

    QCOMPARE(MessagesShown(fixture.messenger),
             QStringList{
                 "メッセージ: タイトル一覧の「birds」は一覧から選ばれていないため、書き込みませんでした。\n"
                 "書き込み先は タイトル [animals] のままです。"
                 "ほかのタイトルに書き込むときは、タイトル一覧から選んで下さい"});
    QCOMPARE(fixture.ReadFile("tango01.txt"), NumberedRecords(1, 3));
    QCOMPARE(fixture.ReadFile("tango02.txt"), NumberedRecords(1, 5));
    QCOMPARE(titles.currentText(), Field("animals", 30));
    // The record was sent to its boxes without moving the focus, and the refusal sets it on the
    // title box, where the mistake is, not on the term box as a completed write does.
    QCOMPARE(window->focusWidget(), &titles);
    QCOMPARE(Caption(*window, "txtEigo"), "owl");

    // The title is back: the next press writes to it.
    Click(*window, "cmdAppend");
    // The refusal kept "owl" and "fukurou" in their boxes, so the second press writes them without
    // retyping.
    QCOMPARE(fixture.ReadFile("tango01.txt"), NumberedRecords(1, 3) + TermLine("owl", "fukurou"));
  }

  // "データ更新" with an empty box (blanks only count as empty) writes
  // nothing, names the box and the way to remove a record, and focuses it.
  void replaceWithAnEmptyBoxIsRefused_data() {
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("box");
    // With both boxes empty the message names both, and the focus goes to the first of them.
    QTest::newRow("both cleared") << ""
                                  << ""
                                  << "用語名と内容"
                                  << "txtEigo";
    QTest::newRow("term of blanks") << "  "
                                    << "content2"
                                    << "用語名"
                                    << "txtEigo";
    // U+3000, the full-width blank, counts as empty just as half-width blanks do.
    QTest::newRow("content of a full-width blank") << "term2" << QString(QChar(0x3000)) << "内容"
                                                   << "txtJapan";
  }
  void replaceWithAnEmptyBoxIsRefused() {
    QFETCH(QString, term);
    QFETCH(QString, content);
    QFETCH(QString, named);
    QFETCH(QString, box);
    UiFixture fixture;
    auto main = StartWithTwoTitles(fixture);
    QWidget* window = OpenMaintenance(*main);
    QVERIFY(window);
    Click(*window, "cmdRefBw");
    Click(*window, "cmdRefBw");
    TypeRecord(*window, term, content);
    Click(*window, "cmdReplace");
    QCOMPARE(MessagesShown(fixture.messenger),
             QStringList{"メッセージ: " + named +
                         "が空のため、書き込みませんでした。\n"
                         "レコードを削除するときは「データ削除」を押して下さい"});
    QCOMPARE(fixture.ReadFile("tango01.txt"), NumberedRecords(1, 3));
    QCOMPARE(window->focusWidget()->objectName(), box);
    // The refusal leaves the window on record 2, reached by two steps back from 4.
    QCOMPARE(Caption(*window, "txtSansyo"), " 2");
  }

  // "データ削除" asks first, naming the record; いいえ changes nothing, はい
  // removes it and shows the record that moved up to its position. A test
  // running on the title stops.
  void deleteRemovesTheRecordOnShowAfterAsking() {
    UiFixture fixture;
    auto main = StartWithTwoTitles(fixture);
    QWidget* window = OpenMaintenance(*main);
    QVERIFY(window);
    // The window and the main window are both set to "birds", so that the test running is one on
    // the title whose record is deleted.
    PickNextTitle(*window, "LstTitol", 0);  // "birds", five records
    Child<QComboBox>(*main, "LstTitol").setCurrentIndex(1);
    main->MenuItem("mnuStart").trigger();
    QCOMPARE(fixture.state.TestState, test_state::kRunning);
    Click(*window, "cmdRefBw");
    // "birds" opens at its free position 6, so two steps back reach record 4.
    Click(*window, "cmdRefBw");
    fixture.messenger.messages.clear();

    fixture.messenger.answers = {false};
    Click(*window, "cmdDelete");
    QCOMPARE(fixture.messenger.questions.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(fixture.messenger.questions[0].title), "確認");
    QCOMPARE(QString::fromStdString(fixture.messenger.questions[0].text),
             "タイトル [birds] のレコード番号 4 を削除しますか\n用語名: term4\n内容: content4");
    QCOMPARE(fixture.ReadFile("tango02.txt"), NumberedRecords(1, 5));
    // A declined deletion must leave the running test alone as well as the file.
    QCOMPARE(fixture.state.TestState, test_state::kRunning);

    fixture.messenger.answers = {true};
    Click(*window, "cmdDelete");
    QCOMPARE(fixture.ReadFile("tango02.txt"), NumberedRecords(1, 3) + NumberedRecords(5, 5));
    QCOMPARE(Caption(*window, "txtSansyo"), " 4");
    // Record 5 has moved up to number 4, so the counter stays at 4 while the text changes.
    QCOMPARE(Caption(*window, "txtEigo"), "term5");
    QCOMPARE(Caption(*window, "txtWrite"), " 4");
    QCOMPARE(fixture.state.TestState, test_state::kMustStart);
    QVERIFY(fixture.messenger.messages.empty());
    QCOMPARE(window->focusWidget(), TermBox(*window));  // as after データ更新 and データ追加

    // The last record: the window stands at the free position, boxes empty.
    fixture.messenger.answers = {true};
    Click(*window, "cmdDelete");
    // This removed "term5", by then the last record. Position 4 is now the free one after three
    // records, so the counter again stays while the boxes become empty.
    QCOMPARE(fixture.ReadFile("tango02.txt"), NumberedRecords(1, 3));
    QCOMPARE(Caption(*window, "txtSansyo"), " 4");
    QCOMPARE(Caption(*window, "txtEigo"), QString());
    QCOMPARE(Caption(*window, "txtWrite"), " 3");

    // Nothing to delete there.
    Click(*window, "cmdDelete");
    // Three questions for four presses: one declined, two accepted, and none at the free position,
    // where a message is shown instead.
    QCOMPARE(fixture.messenger.questions.size(), std::size_t{3});
    QCOMPARE(MessagesShown(fixture.messenger),
             QStringList{"メッセージ: レコード番号 4 には削除するレコードがありません。"
                         "「前データ」か「次データ」で削除するレコードを表示して下さい"});
    QCOMPARE(fixture.ReadFile("tango02.txt"), NumberedRecords(1, 3));

    Click(*window, "cmdEnd");
    QCOMPARE(main->screen().Caption("TotalSu"), std::string("3"));
  }

  // The emoji has no code in Shift_JIS. Both write buttons must refuse it, one message each, and
  // keep the text in the box so that it can be corrected.
  void refusesTextTheFileCannotHold() {
    UiFixture fixture;
    auto main = StartWithTwoTitles(fixture);
    QWidget* window = OpenMaintenance(*main);
    QVERIFY(window);
    TypeRecord(*window, "smile", "笑顔😀");
    Click(*window, "cmdAppend");
    Click(*window, "cmdReplace");

    const QStringList shown = MessagesShown(fixture.messenger);
    QCOMPARE(shown.size(), 2);
    QVERIFY2(shown.front().startsWith("メッセージ: ") && shown.front().contains("😀"),
             qPrintable(shown.front()));
    QCOMPARE(fixture.ReadFile("tango01.txt"), NumberedRecords(1, 3));
    QCOMPARE(Caption(*window, "txtWrite"), " 3");
    QCOMPARE(Caption(*window, "txtJapan"), "笑顔😀");
  }

  // After a failed write the count stays 0, the position stays 1 and "dog" stays in its box, so
  // the window does not claim a record the file lacks.
  void aWriteFailureIsShownAndStopsTheAppend() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("animals", 0)});
    // A term file on a full disk.
    QVERIFY(QFile::remove(fixture.Path("tango01.txt")));
    // On Linux each write to /dev/full fails for lack of space. The real file has to be removed
    // first, because a link cannot be made over an existing name.
    QVERIFY(QFile::link("/dev/full", fixture.Path("tango01.txt")));
    auto main = fixture.OpenMainWindow();
    QWidget* window = OpenMaintenance(*main);
    QVERIFY(window);

    TypeRecord(*window, "dog", "犬");
    Click(*window, "cmdAppend");
    const QStringList shown = MessagesShown(fixture.messenger);
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.front().contains("tango01.txt"), qPrintable(shown.front()));
    QVERIFY(window->isVisible());
    QCOMPARE(Caption(*window, "txtWrite"), " 0");
    QCOMPARE(Caption(*window, "txtSansyo"), " 1");
    QCOMPARE(Caption(*window, "txtEigo"), "dog");
  }

  // A title typed into the title box, whole or in part, is no pick: clicking
  // a text box after it leaves the term file in use as it was.
  void typingATitleSwitchesNothing_data() {
    // The second row guards against completion: "b" begins "birds", yet it must neither become
    // that title nor switch to it.
    QTest::addColumn<QString>("typed");
    QTest::newRow("a whole title") << "birds";
    QTest::newRow("the start of one") << "b";
  }
  void typingATitleSwitchesNothing() {
    QFETCH(QString, typed);
    UiFixture fixture;
    auto main = StartWithTwoTitles(fixture);
    QWidget* window = OpenMaintenance(*main);
    QVERIFY(window);
    QVERIFY(BecomesActive(*window));
    auto& titles = Child<QComboBox>(*window, "LstTitol");
    titles.setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), typed);
    // The click takes the focus out of the title box, the moment at which typed text could be
    // mistaken for a pick.
    QTest::mouseClick(TermBox(*window), Qt::LeftButton);
    QVERIFY(TermBox(*window)->hasFocus());
    QCOMPARE(titles.currentText(), typed);
    QCOMPARE(fixture.state.TermFileName, std::string("tango01.txt"));
    QCOMPARE(Caption(*window, "txtWrite"), " 3");
  }

  void pickingATitleAndBackShowItsCountOnTheMainWindow() {
    UiFixture fixture;
    auto main = StartWithTwoTitles(fixture);
    QWidget* window = OpenMaintenance(*main);
    QVERIFY(window);
    // Puts record 3 in the boxes, so that the check for empty boxes after the pick means
    // something.
    Click(*window, "cmdRefBw");
    PickNextTitle(*window, "LstTitol", 0);

    QCOMPARE(fixture.state.TermFileName, std::string("tango02.txt"));
    QCOMPARE(Caption(*window, "txtWrite"), " 5");
    // Picking a title works like opening on it: five records, free position 6, empty boxes and the
    // focus in the term box.
    QCOMPARE(Caption(*window, "txtSansyo"), " 6");
    QCOMPARE(Caption(*window, "txtEigo"), QString());
    QCOMPARE(Caption(*window, "DataTatol"), Field("birds", 30));
    QCOMPARE(window->focusWidget(), TermBox(*window));
    QVERIFY(fixture.messenger.messages.empty());

    Click(*window, "cmdEnd");
    QVERIFY(!window->isVisible());
    QCOMPARE(main->screen().Caption("TotalSu"), std::string("5"));
    // The main window shows the count of the title picked in the maintenance window, while its own
    // title box still names "animals".
    QCOMPARE(Child<QComboBox>(*main, "LstTitol").currentText(), Field("animals", 30));
    QVERIFY(main->isVisible());
  }

  // Follows one title from creation to a running test within a single program run, so each window
  // has to pick up what the one before it wrote.
  void aNewTitleIsFilledCorrectedAndTestedWithoutARestart() {
    UiFixture fixture;
    auto main = fixture.OpenMainWindow();

    // No title yet: the window does not appear, and is not kept loaded.
    QCOMPARE(OpenMaintenance(*main), nullptr);
    // A window kept hidden would still be found as a child of the main window; none may remain, so
    // that the next opening starts afresh.
    QVERIFY(main->findChildren<RecordMaintenanceWindow*>().isEmpty());
    QVERIFY(fixture.messenger.messages.empty());

    QWidget* creation = OpenFromMenu(*main, "mnuTitleMake", "frmTatol");
    QVERIFY(creation);
    Type(*creation, "txtTatol", "動物");
    Click(*creation, "cmdTatolSetei");
    Click(*creation, "cmdTatolModoru");

    QWidget* window = OpenMaintenance(*main);
    QVERIFY(window);
    // The field is 30 bytes wide: two full-width characters take 4, which leaves 26 blanks.
    // Field() would add 28, as it counts characters.
    QCOMPARE(Caption(*window, "LstTitol"), "動物" + QString(26, ' '));
    QCOMPARE(Caption(*window, "txtWrite"), " 0");
    QCOMPARE(Caption(*window, "txtSansyo"), " 1");
    const QStringList terms{"dog", "cat", "bird", "fish", "frog"};
    for (const QString& term : terms) {
      TypeRecord(*window, term, term.toUpper());
      Click(*window, "cmdAppend");
    }
    QCOMPARE(Caption(*window, "txtWrite"), " 5");
    // From the free position 6 this shows record 5, "frog", whose content is then corrected.
    Click(*window, "cmdRefBw");
    Type(*window, "txtJapan", "蛙");
    Click(*window, "cmdReplace");
    QCOMPARE(fixture.ReadFile("tango01.txt"), TermLine("dog", "DOG") + TermLine("cat", "CAT") +
                                                  TermLine("bird", "BIRD") + TermLine("fish", "FISH") +
                                                  TermLine("frog", "\x8a\x5e"));
    // Picked for an import, the file is copied as the term file it is.
    QVERIFY(IsFixedFormat(fixture.Path("tango01.txt").toStdString()));

    Click(*window, "cmdEnd");
    QCOMPARE(main->screen().Caption("TotalSu"), std::string("5"));
    // Picking the title in the main window sets the test up from its records.
    auto& titles = Child<QComboBox>(*main, "LstTitol");
    QCOMPARE(titles.count(), 1);
    // The only entry is already the current one. activated() stands for choosing an entry even
    // when the index does not change, so it is emitted directly.
    emit titles.activated(0);
    QCOMPARE(fixture.state.QuestionCount, 5);
    main->MenuItem("mnuStart").trigger();
    QCOMPARE(fixture.state.TestState, test_state::kRunning);
    // Which record is asked first is left open, so any of the five terms is accepted, without the
    // blanks around it.
    QVERIFY(terms.contains(Child<QLabel>(*main, "MONDAI").text().trimmed()));
  }
};

}  // namespace pokopen

// Supplies main() with a QApplication. The include after it is needed because a class with
// Q_OBJECT defined in a source file has its generated code compiled in here.
QTEST_MAIN(pokopen::RecordMaintenanceWindowTest)
#include "test_record_maintenance_window.moc"
