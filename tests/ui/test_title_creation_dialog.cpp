/*
 * Drives the title dialog through simulated typing, keys and clicks, then checks what a
 * registration leaves behind: a record appended to the catalogue tatol.txt, an empty numbered term
 * file, the term file name in the shared state, the main window's title list and the messages
 * recorded by the fixture. Each test builds its own UiFixture; where titles are needed beforehand,
 * they are written before the main window opens, so that its list already holds them. The refusal
 * and failure tests take the catalogue's bytes first and require them unchanged afterwards.
 */
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/quiz/shared_state.h"
#include "support/dialog_checks.h"
#include "support/ui_fixture.h"
#include "tests/core/record_bytes.h"
#include "ui/form_builder.h"
#include "ui/main_window.h"

namespace pokopen {
namespace {

const QString kStartFromMenu = "メッセージ: プルダウンメニューのテスト開始から始めて下さい";

// The title is passed as bytes already in the catalogue's encoding, not as a QString, so the
// expected record does not depend on a conversion made by the test.
QByteArray TitleLine(const char* number, const QByteArray& title) {
  return QByteArray::fromStdString(pokopen::TitleBytes(number, title.toStdString()));
}

// Two characters of two bytes each, in CP932 as the term data is; written out as hex because a
// plain literal would carry the source file's own encoding.
const QByteArray kAnimalsBytes = "\x93\xae\x95\xa8";  // 動物

QWidget* OpenDialog(MainWindow& main) { return OpenFromMenu(main, "mnuTitleMake", "frmTatol"); }

QLineEdit& TitleBox(QWidget& dialog) { return Child<QLineEdit>(dialog, "txtTatol"); }
QComboBox& MainTitleBox(MainWindow& main) { return Child<QComboBox>(main, "LstTitol"); }

void PressRegister(QWidget& dialog) {
  QTest::mouseClick(&Child<QPushButton>(dialog, "cmdTatolSetei"), Qt::LeftButton);
}

// Typing Japanese goes through an input method: its committed text lands in the box.
void Type(QWidget& dialog, const QString& text) {
  QLineEdit& box = TitleBox(dialog);
  // The commit string is inserted at the cursor, so without this a second call would add to the
  // old title. With an empty text the box is simply left empty.
  box.clear();
  QInputMethodEvent commit;
  commit.setCommitString(text);
  QApplication::sendEvent(&box, &commit);
}

// Takes the item texts untrimmed, so that comparisons see the padding: entries loaded from the
// catalogue are filled with blanks to 30 characters, newly registered ones are not.
QStringList Entries(const QComboBox& box) {
  QStringList entries;
  for (int i = 0; i < box.count(); ++i) entries << box.itemText(i);
  return entries;
}

}  // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row. In each test the window is declared after the
// fixture and so destroyed before it, while the state it uses still exists.
class TitleCreationDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void design_data() {
    // The default-constructed colour is invalid; it goes to the text box and the buttons, which
    // have no colours of their own in the design, unlike the form and its label.
    const QColor white(255, 255, 255), olive(64, 64, 0), platform;
    AddDesignColumns();
    AddDesignRow("frmTatol", "タイトル設定", {1455, 3870, 5985, 3120}, white, olive, kPGothic, 14.25);
    AddDesignRow("Label1", "タイトルを設定して下さい", {720, 480, 3135, 375}, white, olive, kPGothic, 14.25);
    AddDesignRow("txtTatol", "", {720, 1200, 4335, 420}, platform, platform, kPGothic, 14.25);
    AddDesignRow("cmdTatolSetei", "設定", {720, 2280, 1455, 495}, platform, platform, kPGothic, 14.25);
    AddDesignRow("cmdTatolModoru", "戻る", {3000, 2280, 1455, 495}, platform, platform, kPGothic, 14.25);
  }

  void design() {
    UiFixture fixture;
    auto main = fixture.OpenMainWindow();
    QWidget* dialog = OpenDialog(*main);
    QVERIFY(dialog);
    CheckDesignRow(*dialog);
  }

  void opensWithTheFocusInTheTitleBox() {
    UiFixture fixture;
    auto main = fixture.OpenMainWindow();
    QWidget* dialog = OpenDialog(*main);
    QVERIFY(dialog);
    // Asks the dialog for its own focus widget, which is known even while the window is not the
    // active one.
    QCOMPARE(dialog->focusWidget(), &TitleBox(*dialog));
    QCOMPARE(TitleBox(*dialog).accessibleName(), "タイトル名");
    SaveScreenshot(*dialog, "frmTatol");
  }

  void twoPressesRegisterTwoTitles() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("one", 1), UiFixture::NumberedTitle("two", 2),
                         UiFixture::NumberedTitle("three", 3)});
    const QByteArray catalogue = fixture.ReadFile("tatol.txt");
    // A catalogue record is 34 bytes, so three titles make 102; the two registrations below bring
    // it to 170.
    QCOMPARE(catalogue.size(), 3 * 34);
    auto main = fixture.OpenMainWindow();
    QVERIFY(QTest::qWaitForWindowActive(main.get()));
    QWidget* dialog = OpenDialog(*main);
    QVERIFY(dialog);
    // Activation arrives from the window system later, so the test waits for it before sending the
    // key.
    QTRY_COMPARE(QApplication::activeWindow(), dialog);

    Type(*dialog, "動物");
    QTest::keyClick(&TitleBox(*dialog), Qt::Key_Return);  // Enter presses "設定"
    // The title typed above is still in the box, so this registers the same name again: duplicates
    // are accepted and told apart by their numbers, 04 and 05.
    PressRegister(*dialog);

    QCOMPARE(fixture.ReadFile("tatol.txt"),
             catalogue + TitleLine("04", kAnimalsBytes) + TitleLine("05", kAnimalsBytes));
    for (const char* termFile : {"tango04.txt", "tango05.txt"}) {
      QVERIFY2(QFile::exists(fixture.Path(termFile)), termFile);
      QCOMPARE(fixture.ReadFile(termFile), QByteArray());
    }
    // The state follows the latest registration, although the main window's box goes on showing
    // the first title, as checked below.
    QCOMPARE(fixture.state.TermFileName, std::string("tango05.txt"));
    const QString registered = "メッセージ: タイトル名 [動物] を登録しました";
    QCOMPARE(MessagesShown(fixture.messenger), (QStringList{registered, registered}));
    QCOMPARE(Entries(MainTitleBox(*main)).mid(3), (QStringList{"動物", "動物"}));
    QCOMPARE(MainTitleBox(*main).currentText(), QString("one").leftJustified(30));
    QVERIFY(dialog->isVisible());
    QCOMPARE(TitleBox(*dialog).text(), "動物");
  }

  void leavesAnExistingTermFileUntouched() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("one", 1)});
    // One term record of 112 bytes: two 50-byte fields, ten blanks between them and the line end.
    // With one title in the catalogue the next number is 02, so the registration meets this file.
    const QByteArray leftOver = QByteArray(50, 'x') + QByteArray(10, ' ') + QByteArray(50, 'y') + "\r\n";
    QFile file(fixture.Path("tango02.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(leftOver);
    // Closing flushes the buffered bytes, so the file is complete on disk before the dialog
    // registers.
    file.close();
    auto main = fixture.OpenMainWindow();
    QWidget* dialog = OpenDialog(*main);
    QVERIFY(dialog);

    Type(*dialog, "動物");
    PressRegister(*dialog);
    QCOMPARE(fixture.ReadFile("tango02.txt"), leftOver);
    // Skips the 34-byte record of the first title. The new title is registered even though its
    // term file was already there.
    QCOMPARE(fixture.ReadFile("tatol.txt").mid(34), TitleLine("02", kAnimalsBytes));
  }

  // A title longer than its field is stored cut; the title box lists it as
  // stored and the message names it so and says it was cut, so a pick finds it.
  void cutsALongTitleAndListsItAsStored() {
    UiFixture fixture;
    auto main = fixture.OpenMainWindow();
    QWidget* dialog = OpenDialog(*main);
    QVERIFY(dialog);

    // 31 bytes: the fifteenth kana would end past the field, so it is left out whole.
    const QString typed = "aあいうえおかきくけこさしすせそ";
    // One byte for the letter and 28 for fourteen kana make 29; the 30th byte would be only half
    // of the next kana.
    const QString stored = "aあいうえおかきくけこさしすせ";
    Type(*dialog, typed);
    PressRegister(*dialog);

    const QByteArray fourteenKana =
        "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9\x82\xab\x82\xad\x82\xaf\x82\xb1"
        "\x82\xb3\x82\xb5\x82\xb7\x82\xb9";
    QCOMPARE(fixture.ReadFile("tatol.txt"), TitleLine("01", "a" + fourteenKana));
    QCOMPARE(Entries(MainTitleBox(*main)), QStringList{stored});
    // The first title fills the empty title box.
    QCOMPARE(MainTitleBox(*main).currentText(), stored);
    QCOMPARE(MessagesShown(fixture.messenger),
             QStringList{"メッセージ: タイトル名 [" + stored +
                         "] を登録しました\n"
                         "タイトル名が長いため、半角30文字、全角15文字までに縮めて登録しました"});

    fixture.messenger.messages.clear();
    // The entry is already current, so the signal is emitted directly to stand for a user picking
    // it again.
    emit MainTitleBox(*main).activated(0);
    QCOMPARE(MessagesShown(fixture.messenger),
             QStringList{"メッセージ: プルダウンメニューのテスト開始から始めて下さい"});
    QCOMPARE(fixture.state.TermFileName, std::string("tango01.txt"));
  }

  void theNewEntryIsFoundWhenPickedInTheMainWindow() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("one", 4)});
    auto main = fixture.OpenMainWindow();
    QWidget* dialog = OpenDialog(*main);
    QVERIFY(dialog);
    Type(*dialog, "動物");
    PressRegister(*dialog);
    fixture.messenger.messages.clear();

    QComboBox& titles = MainTitleBox(*main);
    PickFromList(titles, 1);  // the new title

    QCOMPARE(titles.currentText(), "動物");
    QCOMPARE(MessagesShown(fixture.messenger), QStringList{kStartFromMenu});
    QCOMPARE(fixture.state.TermFileName, std::string("tango02.txt"));
    // The new term file is empty, so both the state and the caption on the screen must show no
    // records.
    QCOMPARE(fixture.state.RecordCount, 0);
    QCOMPARE(main->screen().Caption("TotalSu"), std::string("0"));
  }

  void refusesWhatCannotBeStored_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");  // empty: the catalogue's own words
    QTest::newRow("empty") << ""
                           << "メッセージ: タイトル名が入力されていません";
    QTest::newRow("not in the code page") << "絵文字😀"
                                          << "";
    // Thirty digits fill the title field completely, so the typed title would be the same bytes as
    // the marker.
    QTest::newRow("the end marker") << QString(30, '9') << "";
  }

  void refusesWhatCannotBeStored() {
    QFETCH(QString, typed);
    QFETCH(QString, message);
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("one", 2)});
    const QByteArray catalogue = fixture.ReadFile("tatol.txt");
    auto main = fixture.OpenMainWindow();
    // Copied after the window has opened, because opening may itself choose a term file; the
    // refusal must leave that choice alone.
    const std::string inUse = fixture.state.TermFileName;
    QWidget* dialog = OpenDialog(*main);
    QVERIFY(dialog);

    Type(*dialog, typed);
    PressRegister(*dialog);

    const QStringList shown = MessagesShown(fixture.messenger);
    // A failed QCOMPARE returns from the test, so front() below is reached only when there is a
    // message.
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.front().startsWith("メッセージ: "));
    QVERIFY(!shown.front().contains("登録しました"));
    // Rows without an expected text are held only to the checks above: one message, with the usual
    // title, that does not claim a registration.
    if (!message.isEmpty()) QCOMPARE(shown.front(), message);
    QCOMPARE(fixture.ReadFile("tatol.txt"), catalogue);
    QVERIFY(!QFile::exists(fixture.Path("tango02.txt")));
    QCOMPARE(fixture.state.TermFileName, inUse);
    QCOMPARE(Entries(MainTitleBox(*main)), QStringList{QString("one").leftJustified(30)});
    QVERIFY(dialog->isVisible());
    // The refused title has the focus again, to be corrected at once.
    QCOMPARE(dialog->focusWidget(), &Child<QLineEdit>(*dialog, "txtTatol"));
  }

  void aFileErrorIsShownAndNothingRegistered() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("one", 2)});
    const QByteArray catalogue = fixture.ReadFile("tatol.txt");
    // A folder of that name cannot be opened as a file, so creating the term file fails whatever
    // rights the test runs with.
    QVERIFY(QDir().mkdir(fixture.Path("tango02.txt")));  // where the new term file would go
    auto main = fixture.OpenMainWindow();
    QWidget* dialog = OpenDialog(*main);
    QVERIFY(dialog);

    Type(*dialog, "動物");
    PressRegister(*dialog);
    const QStringList shown = MessagesShown(fixture.messenger);
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.front().contains("tango02.txt"), qPrintable(shown.front()));
    // A title must not stay in the catalogue when its term file could not be made; the state and
    // the main window's list keep to the first title too.
    QCOMPARE(fixture.ReadFile("tatol.txt"), catalogue);
    QCOMPARE(fixture.state.TermFileName, std::string("tango01.txt"));
    QCOMPARE(MainTitleBox(*main).count(), 1);
    QVERIFY(dialog->isVisible());
  }

  void backClosesAndTheNextOpeningStartsAfresh() {
    UiFixture fixture;
    auto main = fixture.OpenMainWindow();
    QWidget* dialog = OpenDialog(*main);
    QVERIFY(dialog);
    Type(*dialog, "動物");
    QTest::mouseClick(&Child<QPushButton>(*dialog, "cmdTatolModoru"), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    // No titles were written here, so the catalogue may be absent or empty; either shows that
    // going back dropped the typed title. The file is read only if it exists.
    QVERIFY(!QFile::exists(fixture.Path("tatol.txt")) || fixture.ReadFile("tatol.txt").isEmpty());

    QWidget* again = OpenDialog(*main);
    QVERIFY(again);
    QCOMPARE(TitleBox(*again).text(), QString());
  }
};

}  // namespace pokopen

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(pokopen::TitleCreationDialogTest)
#include "test_title_creation_dialog.moc"
