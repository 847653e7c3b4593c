/*
 * Checks that changes to records can be taken back from the record window, from the list and from
 * the main window's menu. A test keeps the bytes of tango01.txt from before a change, makes the
 * change through the window, undoes it and expects the same bytes again. Undoing a write asks a
 * question, so its answer must be queued in the fixture's messenger beforehand. Ctrl+Z goes to
 * whichever widget has the focus, so the step before it decides which window receives it.
 */
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "support/dialog_checks.h"
#include "support/ui_fixture.h"
#include "ui/form_builder.h"
#include "ui/main_window.h"

namespace pokopen {
namespace {

// Some widget of the application must have the focus when this is called.
void CtrlZ() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier); }

QString Caption(QWidget& window, const char* control) { return CaptionOf(Child<QWidget>(window, control)); }

// Typing goes through an input method: its committed text replaces the box's.
void Type(QWidget& window, const char* box, const char* text) {
  // With the old text selected, the first key replaces it and the following ones add to it. The
  // focus stays in this box, so a CtrlZ right after reaches it.
  auto& edit = Child<QLineEdit>(window, box);
  edit.setFocus();
  edit.selectAll();
  QTest::keyClicks(&edit, text);
}

QTableView& ListTable(QWidget& list) { return Child<QTableView>(list, "grdItiran"); }

// Deletes the record of the list's first row by the Delete key, answering はい.
void DeleteFirstRow(UiFixture& fixture, QWidget& list) {
  // The list needs at least one row. The focus stays in the table afterwards, which is what lets a
  // following CtrlZ act on the list.
  QTableView& table = ListTable(list);
  table.setFocus();
  table.setCurrentIndex(table.model()->index(0, 0));
  table.selectionModel()->select(table.model()->index(0, 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // Set before the key, because the question is answered while keyClick runs.
  fixture.messenger.answers = {true};
  QTest::keyClick(&table, Qt::Key_Delete);
}

}  // namespace

class UndoTest : public QObject {
  Q_OBJECT

 private slots:
  // Ctrl+Z in the term box first undoes what was typed there; after データ更新
  // it takes the write back, and the window shows the record as it was.
  void ctrlZInTheRecordWindowTakesBackAnUpdate() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("animals", 3)});
    auto main = fixture.OpenMainWindow();
    QWidget* window = OpenActiveFromMenu(*main, "mnuDataMnt", "DataMnt");
    QVERIFY(window);
    const QByteArray before = fixture.ReadFile("tango01.txt");
    QTest::mouseClick(&Child<QPushButton>(*window, "cmdRefBw"), Qt::LeftButton);  // record 3
    Type(*window, "txtJapan", "changed");
    Type(*window, "txtEigo", "changed");
    CtrlZ();
    QCOMPARE(Caption(*window, "txtEigo").trimmed(), "term3");
    // No question means that only the typing was undone and no write was taken back.
    QVERIFY(fixture.messenger.questions.empty());
    // Typed again, because the undo has just put term3 back and the update needs a changed term.
    Type(*window, "txtEigo", "changed");
    QTest::mouseClick(&Child<QPushButton>(*window, "cmdReplace"), Qt::LeftButton);
    QVERIFY(fixture.ReadFile("tango01.txt") != before);

    fixture.messenger.answers = {true};
    CtrlZ();
    QCOMPARE(fixture.messenger.questions.size(), std::size_t{1});
    QVERIFY(fixture.messenger.questions[0].text.starts_with("「データ更新」「01 animals」を元に戻しますか"));
    // The preset answer is no, so confirming without reading leaves the written data alone.
    QCOMPARE(fixture.messenger.defaultAnswers, std::vector<Answer>{Answer::kNo});
    QCOMPARE(fixture.ReadFile("tango01.txt"), before);
    QCOMPARE(Caption(*window, "txtEigo").trimmed(), "term3");
    QCOMPARE(Caption(*window, "txtJapan").trimmed(), "content3");

    // Nothing is left to take back.
    fixture.messenger.messages.clear();
    CtrlZ();
    // The list of questions was not cleared, so the count of 1 is still the earlier one: the
    // second Ctrl+Z asked nothing.
    QCOMPARE(fixture.messenger.questions.size(), std::size_t{1});
    QCOMPARE(MessagesShown(fixture.messenger), QStringList{"メッセージ: 元に戻せる変更はありません"});
  }

  // Each Ctrl+Z in 一覧 takes back one deletion, the last first; いいえ keeps it.
  void ctrlZInTheListBringsTheRowsBackOneDeletionAtATime() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("一", 4)});
    auto main = fixture.OpenMainWindow();
    QWidget* list = OpenActiveFromMenu(*main, "mnuItiran", "frmItiran");
    QVERIFY(list);
    const QStringList rows = RowsOf(ListTable(*list));
    const QByteArray before = fixture.ReadFile("tango01.txt");
    DeleteFirstRow(fixture, *list);
    // The state between the two deletions is kept, because the first undo must stop exactly here:
    // 4 rows become 3, then 2, and come back as 3, then 4.
    const QByteArray afterFirst = fixture.ReadFile("tango01.txt");
    const QStringList rowsAfterFirst = RowsOf(ListTable(*list));
    DeleteFirstRow(fixture, *list);
    QVERIFY2(fixture.messenger.messages.empty(), qPrintable(MessagesShown(fixture.messenger).join("\n")));
    QCOMPARE(RowsOf(ListTable(*list)).size(), 2);

    fixture.messenger.answers = {false};
    CtrlZ();
    // Declining leaves both deletions in place and does not use up the undo: the next Ctrl+Z still
    // takes back the second deletion.
    QCOMPARE(RowsOf(ListTable(*list)).size(), 2);
    fixture.messenger.answers = {true};
    CtrlZ();
    QCOMPARE(fixture.ReadFile("tango01.txt"), afterFirst);
    QCOMPARE(RowsOf(ListTable(*list)), rowsAfterFirst);
    fixture.messenger.answers = {true};
    CtrlZ();
    QCOMPARE(fixture.ReadFile("tango01.txt"), before);
    QCOMPARE(RowsOf(ListTable(*list)), rows);
  }

  // The menu's 元に戻す takes back the last change of any window.
  void theMenuItemTakesBackTheLastChange() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("一", 3)});
    auto main = fixture.OpenMainWindow();
    QWidget* list = OpenActiveFromMenu(*main, "mnuItiran", "frmItiran");
    QVERIFY(list);
    const QByteArray before = fixture.ReadFile("tango01.txt");
    DeleteFirstRow(fixture, *list);
    // The main window's total follows the deletion made in another window, from 3 to 2, and
    // returns to 3 after the undo.
    QCOMPARE(CaptionOf(Child<QWidget>(*main->centralWidget(), "TotalSu")), "2");
    fixture.messenger.answers = {true};
    main->MenuItem("mnuUndo").trigger();
    QCOMPARE(fixture.ReadFile("tango01.txt"), before);
    QCOMPARE(CaptionOf(Child<QWidget>(*main->centralWidget(), "TotalSu")), "3");
  }
};

}  // namespace pokopen

QTEST_MAIN(pokopen::UndoTest)
#include "test_undo.moc"
