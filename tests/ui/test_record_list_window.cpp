#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>

#include "core/files/catalogue.h"
#include "support/dialog_checks.h"
#include "support/ui_fixture.h"
#include "ui/form_builder.h"
#include "ui/main_window.h"

namespace pokopen {

namespace {

// For tests that expect the window to open and become active. Where it must stay closed, the tests
// call OpenFromMenu and expect null.
QWidget* OpenList(MainWindow& main) { return OpenActiveFromMenu(main, "mnuItiran", "frmItiran"); }

QTableView& Table(QWidget& window) { return Child<QTableView>(window, "grdItiran"); }
QLineEdit& Search(QWidget& window) { return Child<QLineEdit>(window, "txtKensaku"); }

// Each row the table shows as "number term content".
QStringList Rows(QWidget& window) { return RowsOf(Table(window)); }

// Picks the entry in the row of a pick-only box by the arrow keys.
void PickByKeys(QComboBox& box, int row) {
  box.setFocus();
  // Home makes the start independent of the current entry, so row counts from 0: row 1 is Home and
  // one Down.
  QTest::keyClick(&box, Qt::Key_Home);
  for (int i = 0; i < row; ++i) QTest::keyClick(&box, Qt::Key_Down);
}

// Text committed by an input method, as a Japanese keyboard types it.
void TypeCommitted(QWidget& box, const QString& text) {
  // The whole string arrives as one edit, so the rows are narrowed once, not once per character.
  // sendEvent returns after delivery, so the rows can be checked straight away.
  QInputMethodEvent commit;
  commit.setCommitString(text);
  QApplication::sendEvent(&box, &commit);
}

}  // namespace

class RecordListWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void showsEveryRecordOfTheTitleInUseInFileOrder() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("一", 2), UiFixture::NumberedTitle("二", 3)});
    auto main = fixture.OpenMainWindow();
    // Set before the window opens, because the list takes its title from the file in use at that
    // moment. The second title differs from the first in its record count, so showing the wrong
    // one would fail.
    fixture.state.TermFileName = "tango02.txt";
    QWidget* window = OpenList(*main);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), "一覧");
    auto& titles = Child<QComboBox>(*window, "LstTitol");
    QCOMPARE(titles.currentText(), "二");
    QCOMPARE(titles.count(), 2);
    QCOMPARE(titles.isEditable(), false);
    const QAbstractItemModel& model = *Table(*window).model();
    QStringList headings;
    for (int column = 0; column < model.columnCount(); ++column) {
      headings << model.headerData(column, Qt::Horizontal).toString();
    }
    QCOMPARE(headings, (QStringList{"番号", "用語名", "内容"}));
    QCOMPARE(Rows(*window), (QStringList{"1 term1 content1", "2 term2 content2", "3 term3 content3"}));
    QCOMPARE(Child<QLabel>(*window, "lblKensu").text(), "3 件中 3 件");
    QCOMPARE(QApplication::focusWidget(), &Search(*window));
    SaveScreenshot(*window, "frmItiran");
  }

  void anotherTitlePickedByKeysShowsItsRecords() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("一", 2), UiFixture::NumberedTitle("二", 1)});
    auto main = fixture.OpenMainWindow();
    QWidget* window = OpenList(*main);
    QVERIFY(window);
    // Two rows for the first title, so the single row after the pick can only come from the
    // second.
    QCOMPARE(Rows(*window).size(), 2);
    PickByKeys(Child<QComboBox>(*window, "LstTitol"), 1);
    QCOMPARE(Rows(*window), (QStringList{"1 term1 content1"}));
  }

  // Typed in either width and either case, the search narrows the rows at
  // each keystroke, by term or by content.
  void theSearchNarrowsTheRowsAsItIsTyped() {
    UiFixture fixture;
    // The misspelt "Libary" separates the steps: "LI" matches records 1 and 2, "LIBA" only record
    // 2, since "library" continues with "libr". The last term is in half-width katakana, where the
    // voiced mark is a character of its own, so matching "ガッコウ" needs the pair ｶﾞ joined into one
    // letter.
    fixture.WriteTitles(
        {{"英単語",
          {{"library", "図書館"}, {"Libary", "としょかん"}, {"ＢＯＯＫ", "本"}, {"ｶﾞｯｺｳ", "school"}}}});
    auto main = fixture.OpenMainWindow();
    QWidget* window = OpenList(*main);
    QVERIFY(window);
    QLineEdit& search = Search(*window);
    QTest::keyClicks(&search, "LI");
    QCOMPARE(Rows(*window), (QStringList{"1 library 図書館", "2 Libary としょかん"}));
    QTest::keyClicks(&search, "BA");
    // Typing goes on from "LI", so the search is now "LIBA". The row keeps its record number 2
    // although it is the first one shown.
    QCOMPARE(Rows(*window), (QStringList{"2 Libary としょかん"}));
    QCOMPARE(Child<QLabel>(*window, "lblKensu").text(), "4 件中 1 件");
    search.clear();
    TypeCommitted(search, "ｂｏｏｋ");
    QCOMPARE(Rows(*window), (QStringList{"3 ＢＯＯＫ 本"}));
    search.clear();
    TypeCommitted(search, "ガッコウ");
    QCOMPARE(Rows(*window), (QStringList{"4 ｶﾞｯｺｳ school"}));
    search.clear();
    TypeCommitted(search, "図書");
    QCOMPARE(Rows(*window), (QStringList{"1 library 図書館"}));
    // Two presses remove the two characters of "図書", and an empty search shows all 4 records
    // again.
    QTest::keyClick(&search, Qt::Key_Backspace);
    QTest::keyClick(&search, Qt::Key_Backspace);
    QCOMPARE(Rows(*window).size(), 4);
  }

  // Back from another window, the table holds what the file holds now.
  void readsTheFileAgainWhenItBecomesActive() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("一", 2)});
    auto main = fixture.OpenMainWindow();
    QWidget* window = OpenList(*main);
    QVERIFY(window);
    // This search stays in force over the second read. Record 1 is renamed below and no longer
    // contains "term", so it must drop out while the new record 3 appears.
    QTest::keyClicks(&Search(*window), "term");
    main->activateWindow();
    QVERIFY(BecomesActive(*main));
    // Written straight to the file while the main window is active, so the list can learn of it
    // only by reading again. Record 3 is one past the 2 existing records and extends the file.
    WriteTerm("tango01.txt", 3, {"term3", std::string(kReservedWidth, ' '), "content3"});
    WriteTerm("tango01.txt", 1, {"renamed", std::string(kReservedWidth, ' '), "content1"});
    window->activateWindow();
    QVERIFY(BecomesActive(*window));
    QCOMPARE(Rows(*window), (QStringList{"2 term2 content2", "3 term3 content3"}));
  }

  // Enter and a double click open the row's record in the record window,
  // on the list's title, which becomes the one in use.
  // Enter in the search box goes on to the first row shown, where Enter
  // opens it as Tab and Enter or a double click do.
  void aRowOpensInTheRecordWindow_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Tab, Enter") << "Tab";
    QTest::newRow("Enter in the search, Enter") << "Enter";
    QTest::newRow("double click") << "click";
  }
  void aRowOpensInTheRecordWindow() {
    QFETCH(QString, how);
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("一", 2), UiFixture::NumberedTitle("二", 5)});
    auto main = fixture.OpenMainWindow();
    QWidget* window = OpenList(*main);
    QVERIFY(window);
    PickByKeys(Child<QComboBox>(*window, "LstTitol"), 1);
    Search(*window).setFocus();
    QTest::keyClicks(&Search(*window), "4");
    QTableView& table = Table(*window);
    QCOMPARE(Rows(*window), (QStringList{"4 term4 content4"}));
    const QModelIndex row = table.model()->index(0, 1);
    if (how == "Tab") {
      QTest::keyClick(&Search(*window), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), &table);
      table.setCurrentIndex(row);
      QTest::keyClick(&table, Qt::Key_Return);
    } else if (how == "Enter") {
      QTest::keyClick(&Search(*window), Qt::Key_Return);
      QCOMPARE(QApplication::focusWidget(), &table);
      QCOMPARE(table.currentIndex().row(), 0);
      QTest::keyClick(&table, Qt::Key_Return);
    } else {
      const QPoint centre = table.visualRect(row).center();
      QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, centre);
      QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, centre);
    }
    QWidget* records = nullptr;
    QVERIFY(QTest::qWaitFor([&] {
      records = qobject_cast<QWidget*>(QApplication::activeWindow());
      return records != nullptr && records->objectName() == "DataMnt";
    }));
    QCOMPARE(CaptionOf(Child<QWidget>(*records, "DataTatol")).trimmed(), "二");
    QCOMPARE(CaptionOf(Child<QWidget>(*records, "txtEigo")), "term4");
    QCOMPARE(CaptionOf(Child<QWidget>(*records, "txtJapan")), "content4");
    QCOMPARE(CaptionOf(Child<QWidget>(*records, "txtSansyo")), " 4");
    QCOMPARE(fixture.state.TermFileName, "tango02.txt");
  }

  // Rows selected by keys go at 削除 or the Delete key after one question;
  // いいえ keeps them. The file is written once, and the table and the
  // counts follow.
  void selectedRowsAreDeletedAfterOneQuestion_data() {
    QTest::addColumn<bool>("byDeleteKey");
    QTest::addColumn<bool>("answer");
    QTest::newRow("Delete key, はい") << true << true;
    QTest::newRow("削除, はい") << false << true;
    QTest::newRow("削除, いいえ") << false << false;
  }
  void selectedRowsAreDeletedAfterOneQuestion() {
    QFETCH(bool, byDeleteKey);
    QFETCH(bool, answer);
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("一", 5)});
    auto main = fixture.OpenMainWindow();
    QWidget* window = OpenList(*main);
    QVERIFY(window);
    const QByteArray before = fixture.ReadFile("tango01.txt");
    QTableView& table = Table(*window);
    table.setFocus();
    table.setCurrentIndex(table.model()->index(1, 0));
    QTest::keyClick(&table, Qt::Key_Down, Qt::ShiftModifier);  // rows 2 and 3
    QCOMPARE(table.selectionModel()->selectedRows().size(), 2);
    fixture.messenger.answers = {answer};
    if (byDeleteKey) {
      QTest::keyClick(&table, Qt::Key_Delete);
    } else {
      QTest::mouseClick(&Child<QPushButton>(*window, "cmdSakujo"), Qt::LeftButton);
    }
    QCOMPARE(fixture.messenger.questions.size(), std::size_t{1});
    QCOMPARE(fixture.messenger.questions[0].title, "確認");
    QCOMPARE(fixture.messenger.questions[0].text, "タイトル [一] の選んだレコード 2 件を削除しますか");
    QCOMPARE(fixture.messenger.defaultAnswers, std::vector<Answer>{Answer::kNo});  // Enter keeps them
    if (!answer) {
      QCOMPARE(fixture.ReadFile("tango01.txt"), before);
      QCOMPARE(Rows(*window).size(), 5);
      QCOMPARE(table.selectionModel()->selectedRows().size(), 2);  // the selection stays
      return;
    }
    QCOMPARE(fixture.ReadFile("tango01.txt"), before.left(112) + before.mid(3 * 112));
    QCOMPARE(Rows(*window), (QStringList{"1 term1 content1", "2 term4 content4", "3 term5 content5"}));
    // The row now at the first deleted one's place is selected, for the next Delete.
    const QModelIndexList selected = table.selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected[0].row(), 1);
    QCOMPARE(table.currentIndex().row(), 1);
    QCOMPARE(Child<QLabel>(*window, "lblKensu").text(), "3 件中 3 件");
    QCOMPARE(fixture.state.RecordCount, 3);
    QCOMPARE(QDir(fixture.Path(".")).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"tango01.txt", "tatol.txt"}));  // nothing staged left behind
  }

  void saysSoWhenNoTitleIsListed() {
    UiFixture fixture;
    auto main = fixture.OpenMainWindow();
    main->activateWindow();
    QVERIFY(BecomesActive(*main));
    fixture.messenger.messages.clear();
    QCOMPARE(OpenFromMenu(*main, "mnuItiran", "frmItiran"), nullptr);
    QCOMPARE(MessagesShown(fixture.messenger),
             (QStringList{"メッセージ: タイトルがありません。データメンテでタイトルを作成して下さい"}));
  }

  // キャンセル while the list is read leaves the window closed, as it was
  // before; opened again, it reads to the end once, not again when it
  // becomes the active window after its own progress dialog.
  void cancelWhileReadingLeavesTheWindowClosed() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("英単語", 0)});
    // Replaces the title's empty file with 20000 records, enough for the reading to bring up its
    // progress dialog.
    WriteRecords(fixture.Path("tango01.txt"), 20000);
    auto main = fixture.OpenMainWindow();
    fixture.messenger.messages.clear();
    {
      // The inner block ends this watch before the next one starts, so no later dialog is
      // cancelled and each watch counts its own.
      ProgressWatch watch(ProgressWatch::Press::CancelButton);
      QCOMPARE(OpenFromMenu(*main, "mnuItiran", "frmItiran"), nullptr);
      QCOMPARE(watch.shown, 1);
      // Only the first line of the label is compared; what follows the line break is left open.
      QVERIFY2(watch.label.startsWith("一覧を読み込んでいます\n"), qPrintable(watch.label));
    }
    QCOMPARE(MessagesShown(fixture.messenger), QStringList{"メッセージ: 一覧の読み込みを取り消しました"});
    QCOMPARE(VisibleWindows(*main, "frmItiran"), 0);

    ProgressWatch watch(ProgressWatch::Press::Nothing);
    QWidget* window = OpenList(*main);
    QVERIFY(window);
    // Lets the event loop run, so that a second read set off by the window becoming active would
    // show up in the count below.
    QTest::qWait(200);
    QCOMPARE(watch.shown, 1);
    QCOMPARE(Child<QLabel>(*window, "lblKensu").text(), "20000 件中 20000 件");
  }

  // Numbers are written without digit groups, as every count the program
  // shows, also where the locale would group them (Japanese: "1,234").
  void numbersWithoutDigitGroups() {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("英単語", 1234)});
    auto main = fixture.OpenMainWindow();
    QWidget* window = OpenList(*main);
    QLocale::setDefault(before);
    QVERIFY(window);
    QTableView& table = Table(*window);
    const QModelIndex last = table.model()->index(1233, 0);
    const auto* delegate = qobject_cast<QStyledItemDelegate*>(table.itemDelegate());
    QVERIFY(delegate);
    QCOMPARE(delegate->displayText(last.data(), table.locale()), "1234");
    QCOMPARE(Child<QLabel>(*window, "lblKensu").text(), "1234 件中 1234 件");
  }
};

}  // namespace pokopen

QTEST_MAIN(pokopen::RecordListWindowTest)
#include "test_record_list_window.moc"
