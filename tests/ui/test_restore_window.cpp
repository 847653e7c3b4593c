/*
 * Drives the window that lists backups and puts them back, by key presses and by reading its
 * table, label and button. A test typically writes small titles to a fixture, opens the main
 * window, deletes a record through the list window so that a backup comes into being, then opens
 * the restore window from the menu. The data files are compared byte for byte before and after,
 * and the fixture's messenger supplies the answers to questions and records what was asked.
 * Answers must therefore be set before the key that raises the question.
 */
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "core/files/backup.h"
#include "support/dialog_checks.h"
#include "support/ui_fixture.h"
#include "ui/form_builder.h"
#include "ui/main_window.h"

namespace pokopen {
namespace {

QTableView& Backups(QWidget& window) { return Child<QTableView>(window, "grdBackup"); }

// Reads the model's display text, not the painted cell. The columns as the tests use them: 0 the
// time, 1 the change that caused the backup, 2 the title, 3 the reason it can't be restored, empty
// when it can.
QString Cell(QWidget& window, int row, int column) {
  const QAbstractItemModel& model = *Backups(window).model();
  return model.data(model.index(row, column)).toString();
}

int RowCount(QWidget& window) { return Backups(window).model()->rowCount(); }

// The result may be null, so each test checks it with QVERIFY before using it.
QWidget* OpenRestore(MainWindow& main) { return OpenActiveFromMenu(main, "mnuBackup", "frmBackup"); }

QWidget* OpenList(MainWindow& main) { return OpenActiveFromMenu(main, "mnuItiran", "frmItiran"); }

// Deletes the record of the list's first row by the Delete key, answering はい.
void DeleteFirstRow(UiFixture& fixture, QWidget& list) {
  QTableView& table = Child<QTableView>(list, "grdItiran");
  table.setFocus();
  table.setCurrentIndex(table.model()->index(0, 0));
  // Qt keeps the current cell and the selection apart; selecting the whole row and clearing the
  // rest leaves the first record as the only one selected when Delete arrives.
  table.selectionModel()->select(table.model()->index(0, 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // Set before the key press, since the question is asked while keyClick is still running.
  fixture.messenger.answers = {true};
  QTest::keyClick(&table, Qt::Key_Delete);
}

// Enter on the restore window's table, answering as given.
void RestoreByEnter(UiFixture& fixture, QWidget& window, int row, bool answer) {
  QTableView& table = Backups(window);
  table.setFocus();
  table.setCurrentIndex(table.model()->index(row, 0));
  fixture.messenger.answers = {answer};
  QTest::keyClick(&table, Qt::Key_Return);
}

// Looks the control up as a plain QWidget, so callers need not name its class.
QString Caption(QWidget& window, const char* control) { return CaptionOf(Child<QWidget>(window, control)); }

}  // namespace

class RestoreWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void listsTheBackupsOfRealChangesNewestFirst() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("一", 3), UiFixture::NumberedTitle("二", 3)});
    auto main = fixture.OpenMainWindow();
    QWidget* list = OpenList(*main);
    QVERIFY(list);
    DeleteFirstRow(fixture, *list);
    auto& titles = Child<QComboBox>(*list, "LstTitol");
    titles.setFocus();
    // Moves the list to the second title, so the next delete makes a backup for "02 二" and not
    // another one for "01 一".
    QTest::keyClick(&titles, Qt::Key_Down);
    QCOMPARE(titles.currentIndex(), 1);
    DeleteFirstRow(fixture, *list);
    list->close();
    // An older one copied by hand without its manifest.
    QVERIFY(QDir().mkpath(fixture.Path("backup/20270101-120000-1")));

    QWidget* window = OpenRestore(*main);
    QVERIFY(window);
    // Two deletes and the folder made by hand. The later delete is row 0, the earlier one row 1,
    // and the folder without a manifest row 2.
    QCOMPARE(RowCount(*window), 3);
    QVERIFY(Cell(*window, 2, 3).startsWith("戻せません: "));
    QCOMPARE(Cell(*window, 0, 1), "一覧の削除");
    QCOMPARE(Cell(*window, 0, 2), "02 二");
    QCOMPARE(Cell(*window, 1, 2), "01 一");
    QVERIFY(QDateTime::fromString(Cell(*window, 0, 0), "yyyy-MM-dd HH:mm:ss").isValid());
    QCOMPARE(Cell(*window, 0, 3), "");
    // The unusable backup in row 2 neither fills the label nor disables the button while row 0 can
    // be restored.
    QCOMPARE(Caption(*window, "lblState"), "");
    QVERIFY(Child<QPushButton>(*window, "cmdModosu").isEnabled());
    SaveScreenshot(*window, "frmBackup");
  }

  // はい puts the file back byte for byte, the main window's count follows and
  // the backup of the restore itself comes first; いいえ changes nothing.
  void restorePutsTheFilesBackAfterTheQuestion_data() {
    QTest::addColumn<bool>("answer");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
  }
  void restorePutsTheFilesBackAfterTheQuestion() {
    QFETCH(bool, answer);
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("一", 5)});
    auto main = fixture.OpenMainWindow();
    const QByteArray before = fixture.ReadFile("tango01.txt");
    const QString countBefore = Caption(*main->centralWidget(), "TotalSu");
    QWidget* list = OpenList(*main);
    QVERIFY(list);
    DeleteFirstRow(fixture, *list);
    const QByteArray deleted = fixture.ReadFile("tango01.txt");
    // The first record takes up the first 112 bytes, so the file after the delete is the old
    // content from byte 112 on.
    QCOMPARE(deleted, before.mid(112));
    const QString countDeleted = Caption(*main->centralWidget(), "TotalSu");
    QVERIFY(countDeleted != countBefore);

    QWidget* window = OpenRestore(*main);
    QVERIFY(window);
    // Drops what the delete has left in the messenger, so that the counts below cover the
    // restore's question alone.
    fixture.messenger.questions.clear();
    fixture.messenger.defaultAnswers.clear();
    RestoreByEnter(fixture, *window, 0, answer);
    QCOMPARE(fixture.messenger.questions.size(), std::size_t{1});
    QVERIFY(fixture.messenger.questions[0].text.find("一覧の削除") != std::string::npos);
    // いいえ is the default, so a stray Enter on the question restores nothing.
    QCOMPARE(fixture.messenger.defaultAnswers, std::vector<Answer>{Answer::kNo});
    if (!answer) {
      QCOMPARE(fixture.ReadFile("tango01.txt"), deleted);
      QCOMPARE(RowCount(*window), 1);
      QCOMPARE(Caption(*main->centralWidget(), "TotalSu"), countDeleted);
      return;
    }
    QCOMPARE(fixture.ReadFile("tango01.txt"), before);
    QCOMPARE(Caption(*main->centralWidget(), "TotalSu"), countBefore);
    // One row for the delete and one for the restore just made, which is now row 0; the Enter
    // below acts on that newer one.
    QCOMPARE(RowCount(*window), 2);
    QVERIFY(Cell(*window, 0, 1).startsWith("バックアップから戻す"));
    // The restore is itself a backup: restoring that one deletes the record again.
    RestoreByEnter(fixture, *window, 0, true);
    QCOMPARE(fixture.ReadFile("tango01.txt"), deleted);
  }

  void aBackupWithAProblemSaysSoAndCannotBeRestored() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("一", 2)});
    auto main = fixture.OpenMainWindow();
    // Copied by hand without its manifest: not complete.
    QVERIFY(QDir().mkpath(fixture.Path("backup/20270101-120000-1")));
    // The data file is there, so the manifest is the only thing lacking.
    QVERIFY(QFile::copy(fixture.Path("tango01.txt"), fixture.Path("backup/20270101-120000-1/tango01.txt")));
    const QByteArray before = fixture.ReadFile("tango01.txt");
    QWidget* window = OpenRestore(*main);
    QVERIFY(window);
    QCOMPARE(RowCount(*window), 1);
    QVERIFY2(Cell(*window, 0, 3).startsWith("戻せません: backup.txt"), qPrintable(Cell(*window, 0, 3)));
    QCOMPARE(Cell(*window, 0, 0), "2027-01-01 12:00:00");  // from the folder's name
    QCOMPARE(Caption(*window, "lblState"), Cell(*window, 0, 3));
    QVERIFY(!Child<QPushButton>(*window, "cmdModosu").isEnabled());
    QTableView& table = Backups(*window);
    table.setFocus();
    // Enter on the table doesn't pass through the button, so the disabled button alone would not
    // prove that the restore is refused. Neither a question nor a changed file may follow.
    QTest::keyClick(&table, Qt::Key_Return);
    QVERIFY(fixture.messenger.questions.empty());
    QCOMPARE(fixture.ReadFile("tango01.txt"), before);
  }

  void withoutBackupsTheListSaysSoAndEscapeCloses() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("一", 2)});
    auto main = fixture.OpenMainWindow();
    QWidget* window = OpenRestore(*main);
    QVERIFY(window);
    QCOMPARE(RowCount(*window), 0);
    QCOMPARE(Caption(*window, "lblState"), "バックアップはまだありません");
    QVERIFY(!Child<QPushButton>(*window, "cmdModosu").isEnabled());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!window->isVisible());
  }

  // Tab goes from the table to 戻す and 閉じる; Enter on 閉じる closes.
  void keysGoFromTheTableToTheButtons() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("一", 3)});
    auto main = fixture.OpenMainWindow();
    QWidget* list = OpenList(*main);
    QVERIFY(list);
    // Gives the window a backup to offer. With an empty list 戻す is disabled, and Tab skips
    // disabled widgets, so the focus order below would not hold.
    DeleteFirstRow(fixture, *list);
    list->close();
    QWidget* window = OpenRestore(*main);
    QVERIFY(window);
    QCOMPARE(QApplication::focusWidget(), &Backups(*window));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &Child<QPushButton>(*window, "cmdModosu"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &Child<QPushButton>(*window, "cmdTojiru"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!window->isVisible());
  }

  // The list follows a change made in another window while it is open.
  void aChangeElsewhereShowsAtOnce() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("一", 3)});
    auto main = fixture.OpenMainWindow();
    // Opened before the delete, while there are no backups yet: the row and the cleared label
    // checked at the end must come from an update of the open window.
    QWidget* window = OpenRestore(*main);
    QVERIFY(window);
    QWidget* list = OpenList(*main);
    QVERIFY(list);
    DeleteFirstRow(fixture, *list);
    QCOMPARE(RowCount(*window), 1);
    QCOMPARE(Caption(*window, "lblState"), "");
  }
};

}  // namespace pokopen

// The test class is declared in a .cpp file, so the moc output has to be included after it for its
// Q_OBJECT code to be built.
QTEST_MAIN(pokopen::RestoreWindowTest)
#include "test_restore_window.moc"
