/*
 * Drives the title management window through its menu item, keys and button clicks, then checks
 * the outcome in the table, the main window's title box, the recorded messages and the bytes of
 * the files. A test builds its own UiFixture, writes its titles if it needs some, and only then
 * opens the main window. The fixture's messenger stands in for dialogs: it records messages and
 * questions, and an answer has to be queued before the key or click that asks. Slots with a
 * matching _data slot run once per row of that table.
 */
#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "core/files/intent_journal.h"
#include "support/dialog_checks.h"
#include "support/ui_fixture.h"
#include "ui/form_builder.h"
#include "ui/main_window.h"

namespace pokopen {

namespace {

// Goes through the menu item, so the tests cover the real way in. Callers check the pointer with
// QVERIFY before they dereference it.
QWidget* OpenManagement(MainWindow& main) {
  return OpenActiveFromMenu(main, "mnuTitleKanri", "frmTitleKanri");
}

QTableView& Table(QWidget& window) { return Child<QTableView>(window, "grdTitle"); }
QLineEdit& NameBox(QWidget& window) { return Child<QLineEdit>(window, "txtTatol"); }

// Each row the table shows as "number title records".
QStringList Rows(QWidget& window) { return RowsOf(Table(window)); }

// The main window's title box: its entries, without their filling blanks, and its text.
QStringList TitleBoxEntries(MainWindow& main) {
  // The search starts at the main window's central widget, because the record window and the list
  // window have a box named LstTitol too.
  auto& box = Child<QComboBox>(*main.centralWidget(), "LstTitol");
  QStringList entries;
  for (int i = 0; i < box.count(); ++i) entries << box.itemText(i).trimmed();
  return entries;
}
QString TitleBoxText(MainWindow& main) {
  return Child<QComboBox>(*main.centralWidget(), "LstTitol").currentText().trimmed();
}

// Selects the row by the arrow keys, from the first.
void SelectRowByKeys(QWidget& window, int row) {
  // The row is reached in steps of Down: row 2 sends it twice and row 0 not at all. Keys are used
  // instead of setting the index, so the window reacts as it does to a user.
  QTableView& table = Table(window);
  table.setFocus();
  QTest::keyClick(&table, Qt::Key_Home);
  for (int i = 0; i < row; ++i) QTest::keyClick(&table, Qt::Key_Down);
}

// Replaces the text box's text as a Japanese keyboard types it.
void TypeName(QWidget& window, const QString& text) {
  // Selecting all and pressing Delete empties the box first, so the committed text stands alone.
  // The commit string arrives whole in one input method event, as it does for characters that have
  // no key of their own. sendEvent delivers before it returns, which is why the event may live on
  // the stack.
  QLineEdit& box = NameBox(window);
  box.setFocus();
  box.selectAll();
  QTest::keyClick(&box, Qt::Key_Delete);
  QInputMethodEvent commit;
  commit.setCommitString(text);
  QApplication::sendEvent(&box, &commit);
}

// The record counts 2, 3 and 1 all differ, so a row that ends up with another title's count shows
// in the comparison.
const std::vector<TitleFixture> kThreeTitles{
    UiFixture::NumberedTitle("一", 2), UiFixture::NumberedTitle("二", 3), UiFixture::NumberedTitle("三", 1)};

}  // namespace

class TitleManagementWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void listsEveryTitleWithItsNumberAndRecordCount() {
    UiFixture fixture;
    fixture.WriteTitles(kThreeTitles);
    auto main = fixture.OpenMainWindow();
    QWidget* window = OpenManagement(*main);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), "タイトル管理");
    // Headings are read from the model, which also catches a column added or moved.
    const QAbstractItemModel& model = *Table(*window).model();
    QStringList headings;
    for (int column = 0; column < model.columnCount(); ++column) {
      headings << model.headerData(column, Qt::Horizontal).toString();
    }
    QCOMPARE(headings, (QStringList{"番号", "タイトル名", "レコード数"}));
    QCOMPARE(Rows(*window), (QStringList{"01 一 2", "02 二 3", "03 三 1"}));
    // The first title is selected, its name in the box, and the keys work in the table.
    QCOMPARE(QApplication::focusWidget(), &Table(*window));
    // Nothing has been pressed yet, so this is the state the window opens in.
    QCOMPARE(NameBox(*window).text(), "一");
    QCOMPARE(Table(*window).accessibleName(), "タイトル一覧");
    // The buddy ties the label to the box, so the label's shortcut and assistive tools lead to the
    // name box.
    QCOMPARE(Child<QLabel>(*window, "Label2").buddy(), &NameBox(*window));
  }

  void saysSoWhenTheCatalogueHoldsNoTitle() {
    UiFixture fixture;
    // No titles are written, so the catalogue is empty. The menu item is triggered directly here
    // instead of through OpenManagement, because no window is expected to open.
    auto main = fixture.OpenMainWindow();
    main->activateWindow();
    QVERIFY(BecomesActive(*main));
    main->MenuItem("mnuTitleKanri").trigger();
    QCOMPARE(VisibleWindows(*main, "frmTitleKanri"), 0);
    QCOMPARE(MessagesShown(fixture.messenger),
             QStringList{"メッセージ: タイトルがありません。データメンテでタイトルを作成して下さい"});
  }

  // Enter on the table goes on to the name box and renames nothing.
  void enterOnTheTableGoesToTheNameBox() {
    UiFixture fixture;
    fixture.WriteTitles(kThreeTitles);
    auto main = fixture.OpenMainWindow();
    QWidget* window = OpenManagement(*main);
    QVERIFY(window);
    // The bytes are kept from before the key press, so even a rewrite that changes only blanks or
    // line ends would be noticed.
    const QByteArray before = fixture.ReadFile("tatol.txt");
    SelectRowByKeys(*window, 1);
    QTest::keyClick(&Table(*window), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), &NameBox(*window));
    // The name is expected to be selected as a whole, so that typing replaces it straight away.
    QCOMPARE(NameBox(*window).selectedText(), "二");
    QVERIFY(fixture.messenger.messages.empty());
    QCOMPARE(fixture.ReadFile("tatol.txt"), before);
  }

  void renamesByKeysAndTheMainWindowFollows() {
    UiFixture fixture;
    fixture.WriteTitles(kThreeTitles);
    auto main = fixture.OpenMainWindow();
    // The title in use is the second, picked in the main window.
    PickFromList(Child<QComboBox>(*main->centralWidget(), "LstTitol"), 1);
    // Messages from opening and picking are dropped, because the comparison below expects the
    // rename's message alone.
    fixture.messenger.messages.clear();
    QWidget* window = OpenManagement(*main);
    QVERIFY(window);
    SelectRowByKeys(*window, 1);
    QCOMPARE(NameBox(*window).text(), "二");
    TypeName(*window, "鳥");
    // Return in the name box carries out the rename, whereas Return in the table only moves the
    // focus.
    QTest::keyClick(&NameBox(*window), Qt::Key_Return);
    QCOMPARE(MessagesShown(fixture.messenger),
             QStringList{"メッセージ: タイトル [二] の名前を [鳥] に変更しました"});
    QCOMPARE(Rows(*window), (QStringList{"01 一 2", "02 鳥 3", "03 三 1"}));
    QCOMPARE(TitleBoxEntries(*main), (QStringList{"一", "鳥", "三"}));
    QCOMPARE(TitleBoxText(*main), "鳥");
    // A catalogue record takes 34 bytes: 2 for the number, 30 for the name and 2 for CR LF. The
    // second record therefore starts at offset 34. The new name is 2 bytes in CP932, which leaves
    // 28 blanks to fill its field.
    QCOMPARE(fixture.ReadFile("tatol.txt").mid(34, 34),
             QByteArray("02\x92\xb9") + QByteArray(28, ' ') + "\r\n");
  }

  // A refused name stays in the box after the message, with the focus back
  // in it, to be corrected at once.
  void aRefusedNameStaysToBeCorrected_data() {
    // The row edited is the third, 三. That makes 一 a name held by another title and 三 the title's
    // own name, while the two blanks stand for a name with nothing in it. The column told holds
    // only a part of the message to look for.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("told");
    QTest::newRow("in use") << "一"
                            << "区別できません";
    QTest::newRow("unchanged") << "三"
                               << "タイトル名が変わっていません";
    QTest::newRow("blank") << "  "
                           << "タイトル";
  }
  void aRefusedNameStaysToBeCorrected() {
    QFETCH(QString, typed);
    QFETCH(QString, told);
    UiFixture fixture;
    fixture.WriteTitles(kThreeTitles);
    auto main = fixture.OpenMainWindow();
    QWidget* window = OpenManagement(*main);
    QVERIFY(window);
    const QByteArray before = fixture.ReadFile("tatol.txt");
    SelectRowByKeys(*window, 2);
    TypeName(*window, typed);
    QTest::mouseClick(&Child<QPushButton>(*window, "cmdHenkou"), Qt::LeftButton);
    // The count is checked first, because a failed QCOMPARE leaves the test before messages[0] is
    // read.
    QCOMPARE(fixture.messenger.messages.size(), std::size_t{1});
    QVERIFY(QString::fromStdString(fixture.messenger.messages[0].text).contains(told));
    QCOMPARE(fixture.ReadFile("tatol.txt"), before);
    // The text is compared as typed, blanks included, so the window must neither restore the old
    // name nor trim the refused one.
    QCOMPARE(NameBox(*window).text(), typed);
    QCOMPARE(QApplication::focusWidget(), &NameBox(*window));
  }

  void deletesAfterOneQuestion_data() {
    QTest::addColumn<bool>("byDeleteKey");
    QTest::addColumn<bool>("answer");
    // Both ways of asking are run with a yes. The refusal needs one row only, since it is the
    // answer that differs there and not the way of asking.
    QTest::newRow("button, はい") << false << true;
    QTest::newRow("Delete key, はい") << true << true;
    QTest::newRow("いいえ") << false << false;
  }
  void deletesAfterOneQuestion() {
    QFETCH(bool, byDeleteKey);
    QFETCH(bool, answer);
    UiFixture fixture;
    fixture.WriteTitles(kThreeTitles);
    auto main = fixture.OpenMainWindow();
    QWidget* window = OpenManagement(*main);
    QVERIFY(window);
    // Deleting title 02 moves title 03 down to its number, so these bytes should turn up in
    // tango02.txt afterwards.
    const QByteArray third = fixture.ReadFile("tango03.txt");
    SelectRowByKeys(*window, 1);
    // The answer is queued before the key or click, because the question is put while that event
    // is being handled.
    fixture.messenger.answers = {answer};
    if (byDeleteKey) {
      QTest::keyClick(&Table(*window), Qt::Key_Delete);
    } else {
      QTest::mouseClick(&Child<QPushButton>(*window, "cmdSakujo"), Qt::LeftButton);
    }
    QCOMPARE(fixture.messenger.questions.size(), std::size_t{1});
    QCOMPARE(fixture.messenger.questions[0].title, "確認");
    QCOMPARE(fixture.messenger.questions[0].text,
             "タイトル [二] (番号 02、レコード 3 件) を削除しますか\n"
             "用語ファイル tango02.txt も削除し、後ろのタイトルの番号を一つずつ詰めます");
    // After a no, the rows stay as they were and no message follows the question.
    if (!answer) {
      QCOMPARE(Rows(*window), (QStringList{"01 一 2", "02 二 3", "03 三 1"}));
      QVERIFY(fixture.messenger.messages.empty());
      return;
    }
    QCOMPARE(Rows(*window), (QStringList{"01 一 2", "02 三 1"}));
    QCOMPARE(TitleBoxEntries(*main), (QStringList{"一", "三"}));
    // The title in use was the first, which the deletion does not touch, so the main window keeps
    // it.
    QCOMPARE(TitleBoxText(*main), "一");
    QCOMPARE(fixture.ReadFile("tango02.txt"), third);
    // Hidden files are listed as well, so a journal or a file set aside during the deletion would
    // show up as an extra name.
    QCOMPARE(QDir(fixture.Path(".")).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"tango01.txt", "tango02.txt", "tatol.txt"}));
    QCOMPARE(NameBox(*window).text(), "三");  // the row now at the place selected
  }

  // A deletion left unfinished that no start can finish or take back, since
  // its recorded files are not there as recorded: every write is refused,
  // saying what is pending, and so is a title it renames, while a test on a
  // title it does not touch runs.
  void refusesWritesWhileADeletionIsPending() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("一", 6), UiFixture::NumberedTitle("二", 3),
                         UiFixture::NumberedTitle("三", 6)});
    QFile journal(fixture.Path("pokopen.journal"));
    // The journal is written by hand before the main window opens, so the program finds it at its
    // start. It records title 02 being dropped, its file set aside and tango03.txt moving to
    // tango02.txt. The set-aside file it names is never created.
    QVERIFY(journal.open(QIODevice::WriteOnly));
    for (const char* line : {"pokopen-journal 2", "drop 02", "drop-aside tango02.txt.aB3dE9.old 1 2",
                             "move tango03.txt tango02.txt 1 3", "ready"}) {
      journal.write(QByteArray::fromStdString(JournalLine(line)));
    }
    journal.close();
    // This listing is taken after the journal is written, so the comparison further down also
    // requires the journal to be still there.
    const QStringList files = QDir(fixture.Path(".")).entryList(QDir::Files);
    const QByteArray catalogue = fixture.ReadFile("tatol.txt");
    auto main = fixture.OpenMainWindow();
    QVERIFY(MessagesShown(fixture.messenger).join("\n").contains("仕上げることも取り消すこともできません"));
    QCOMPARE(TitleBoxText(*main), "一");
    fixture.messenger.messages.clear();

    QWidget* window = OpenManagement(*main);
    QVERIFY(window);
    // The row chosen is title 01, which the pending deletion does not involve. Its deletion has to
    // be refused all the same, and before any question is asked.
    SelectRowByKeys(*window, 0);
    QTest::mouseClick(&Child<QPushButton>(*window, "cmdSakujo"), Qt::LeftButton);
    QVERIFY(fixture.messenger.questions.empty());
    QCOMPARE(fixture.messenger.messages.size(), std::size_t{1});
    QVERIFY(MessagesShown(fixture.messenger)[0].endsWith(
        "タイトルの削除 (番号 02)が、まだ終わっていないため、作業フォルダーには書き込みません。\n"
        "次に起動したときに、もう一度試します"));
    QCOMPARE(Rows(*window), (QStringList{"01 一 6", "02 二 3", "03 三 6"}));
    QCOMPARE(QDir(fixture.Path(".")).entryList(QDir::Files), files);
    QCOMPARE(fixture.ReadFile("tatol.txt"), catalogue);
    fixture.messenger.messages.clear();

    main->activateWindow();
    QVERIFY(BecomesActive(*main));
    // Index 2 is title 03, whose file the pending deletion would move, so picking it brings a
    // message instead of a usable title.
    PickFromList(Child<QComboBox>(*main->centralWidget(), "LstTitol"), 2);
    QCOMPARE(fixture.messenger.messages.size(), std::size_t{1});
    QVERIFY(MessagesShown(fixture.messenger)[0].contains("用語ファイル tango03.txt のタイトルは使えません"));
    fixture.messenger.messages.clear();
    // Back to title 01, whose file the journal does not name. It has 6 records, hence the message
    // about 6 choices when the test starts.
    Child<QComboBox>(*main->centralWidget(), "LstTitol").setEditText("一");
    main->MenuItem("mnuStart").trigger();
    QCOMPARE(MessagesShown(fixture.messenger),
             QStringList{"メッセージ: 登録レコードが 6件のため、択数も 6件になります"});
    QCOMPARE(fixture.state.TestState, test_state::kRunning);
    QCOMPARE(Child<QLabel>(*main->centralWidget(), "txtCuiMonSu").text(), "1");
  }

  void deletingTheTitleInUseTakesTheFirstEverywhere() {
    UiFixture fixture;
    fixture.WriteTitles(kThreeTitles);
    auto main = fixture.OpenMainWindow();
    // The record window and the list are opened before the deletion, so they hold the old title
    // and have to catch up with the change.
    QWidget* records = OpenActiveFromMenu(*main, "mnuDataMnt", "DataMnt");
    QVERIFY(records);
    QWidget* list = OpenActiveFromMenu(*main, "mnuItiran", "frmItiran");
    QVERIFY(list);
    QWidget* window = OpenManagement(*main);
    QVERIFY(window);
    SelectRowByKeys(*window, 0);
    fixture.messenger.answers = {true};
    QTest::mouseClick(&Child<QPushButton>(*window, "cmdSakujo"), Qt::LeftButton);
    // value(0) gives an empty string when no message was shown, so the comparison fails cleanly
    // instead of reading past the end.
    QCOMPARE(MessagesShown(fixture.messenger).value(0),
             "メッセージ: タイトル [一] を削除しました\n使うタイトルは タイトル [二] になりました");
    QCOMPARE(TitleBoxText(*main), "二");
    // The title now in use is 二, which was written with 3 records.
    QCOMPARE(Child<QLabel>(*main->centralWidget(), "TotalSu").text(), "3");

    // The record window shows and writes the title now first, at its free position.
    records->activateWindow();
    QVERIFY(BecomesActive(*records));
    QCOMPARE(CaptionOf(Child<QWidget>(*records, "DataTatol")).trimmed(), "二");
    QCOMPARE(Child<QComboBox>(*records, "LstTitol").count(), 2);
    // Three records are taken, so the first free position is 4, shown padded to two places.
    QCOMPARE(CaptionOf(Child<QWidget>(*records, "txtSansyo")), " 4");
    // 一覧 lists the titles as they are now, and the records of the one in use.
    list->activateWindow();
    QVERIFY(BecomesActive(*list));
    auto& titles = Child<QComboBox>(*list, "LstTitol");
    QCOMPARE(titles.count(), 2);
    QCOMPARE(titles.currentText(), "二");
    QCOMPARE(Child<QTableView>(*list, "grdItiran").model()->rowCount(), 3);
  }
};

}  // namespace pokopen

QTEST_MAIN(pokopen::TitleManagementWindowTest)
#include "test_title_management_window.moc"
