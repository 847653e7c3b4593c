// File-system faults met through the windows: a message box names the file
// and says why, the window goes on working, nothing typed is lost, and the
// same action works once the fault is mended.
#include <sys/stat.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <optional>

#include "core/main_controls.h"
#include "support/dialog_checks.h"
#include "support/ui_fixture.h"
#include "ui/form_builder.h"
#include "ui/main_window.h"

namespace pokopen {
namespace {

QStringList Entries(const MainWindow& main) {
  const auto& box = Child<QComboBox>(main, "LstTitol");
  QStringList entries;
  for (int i = 0; i < box.count(); ++i) entries << box.itemText(i);
  return entries;
}

void Click(const QWidget& window, const char* name) {
  QTest::mouseClick(&Child<QPushButton>(window, name), Qt::LeftButton);
}

void PutBack(const UiFixture& fixture, const QString& name, const QByteArray& bytes) {
  QFile::remove(fixture.Path(name));
  QFile file(fixture.Path(name));
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    qFatal("cannot restore %s", qPrintable(name));
}

// Puts a device node of /dev/full, which accepts no byte, in place of the
// file: a full disk, even for root (a link is no longer written through).
// Gives the file's bytes to put back, or nothing when this user may make no
// device node (the file is then as it was).
std::optional<QByteArray> OnAFullDisk(const UiFixture& fixture, const QString& name) {
  const QByteArray bytes = fixture.ReadFile(name);
  struct stat full {};
  if (::stat("/dev/full", &full) != 0) return std::nullopt;
  QFile::remove(fixture.Path(name));
  if (::mknod(QFile::encodeName(fixture.Path(name)).constData(), S_IFCHR | 0666, full.st_rdev) == 0)
    return bytes;
  PutBack(fixture, name, bytes);
  return std::nullopt;
}

// The one message shown since the last clear, which must name the file and the reason.
void ExpectOneMessageNaming(RecordingMessenger& messenger, const QString& file, const QString& reason) {
  const QStringList shown = MessagesShown(messenger);
  QCOMPARE(shown.size(), 1);
  QVERIFY2(shown[0].startsWith("メッセージ: ファイル ./" + file + " "), qPrintable(shown[0]));
  QVERIFY2(shown[0].contains(reason), qPrintable(shown[0]));
  messenger.messages.clear();
}

}  // namespace

class FaultsTest : public QObject {
  Q_OBJECT

 private slots:
  void aCatalogueThatIsAFolderIsReportedAndTitlesCanBeCreatedOnceItIsGone() {
    UiFixture fixture;
    QVERIFY(QDir().mkdir(fixture.Path("tatol.txt")));
    auto main = fixture.OpenMainWindow();
    ExpectOneMessageNaming(fixture.messenger, "tatol.txt", "フォルダーです");
    QVERIFY(main->isVisible());
    QCOMPARE(Entries(*main), QStringList());

    QVERIFY(QDir().rmdir(fixture.Path("tatol.txt")));
    QWidget* dialog = OpenFromMenu(*main, "mnuTitleMake", "frmTatol");
    QVERIFY(dialog);
    Child<QLineEdit>(*dialog, "txtTatol").setText("Trees");
    Click(*dialog, "cmdTatolSetei");
    QCOMPARE(MessagesShown(fixture.messenger), QStringList{"メッセージ: タイトル名 [Trees] を登録しました"});
    QCOMPARE(Entries(*main), QStringList{"Trees"});
  }

  // Pictures that cannot be loaded: the check still shows its word and counts.
  void picturesThatAreFoldersLeaveTheWordAndTheCount() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("Six", 6)});
    QVERIFY(QDir().mkdir(fixture.Path("FACE02.ICO")));
    QVERIFY(QDir().mkdir(fixture.Path("MISC20.ICO")));
    auto main = fixture.OpenMainWindow();
    main->MenuItem("mnuStart").trigger();
    QVERIFY(fixture.state.CorrectChoice >= 1);
    fixture.messenger.messages.clear();

    const int right = fixture.state.CorrectChoice;
    QTest::mouseClick(&Child<QRadioButton>(*main, controls::ChoiceButton(right).c_str()), Qt::LeftButton);
    Click(*main, "cmdCheck");
    QCOMPARE(CaptionOf(Child<QLabel>(*main, "lblMsgOut")), QStringLiteral("正解"));
    QCOMPARE(CaptionOf(Child<QLabel>(*main, "txtSeikaiSu")), QStringLiteral("1"));
    QVERIFY(Child<QLabel>(*main, "imgOpr").pixmap().isNull());

    Click(*main, "cmdNext");
    const int wrong = fixture.state.CorrectChoice == 1 ? 2 : 1;
    QTest::mouseClick(&Child<QRadioButton>(*main, controls::ChoiceButton(wrong).c_str()), Qt::LeftButton);
    Click(*main, "cmdCheck");
    QCOMPARE(CaptionOf(Child<QLabel>(*main, "lblMsgOut")), QStringLiteral("間違い"));
    QCOMPARE(CaptionOf(Child<QLabel>(*main, "HINTNAME")), QStringLiteral("答え"));
    QVERIFY(Child<QLabel>(*main, "imgOpr").pixmap().isNull());
    QCOMPARE(MessagesShown(fixture.messenger), QStringList());
  }

  void aTitleOnAFullDiskIsNotAddedAndIsOnceTheDiskHasRoom() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("Six", 6)});
    auto main = fixture.OpenMainWindow();
    const QStringList entries = Entries(*main);
    QWidget* dialog = OpenFromMenu(*main, "mnuTitleMake", "frmTatol");
    QVERIFY(dialog);
    const std::optional<QByteArray> catalogue = OnAFullDisk(fixture, "tatol.txt");
    if (!catalogue) QSKIP("this user may make no device node");

    Child<QLineEdit>(*dialog, "txtTatol").setText("Trees");
    Click(*dialog, "cmdTatolSetei");
    ExpectOneMessageNaming(fixture.messenger, "tatol.txt", "ディスクの空きがありません");
    QCOMPARE(Entries(*main), entries);
    QVERIFY(!QFile::exists(fixture.Path("tango02.txt")));
    QVERIFY(dialog->isVisible());
    QCOMPARE(Child<QLineEdit>(*dialog, "txtTatol").text(), QStringLiteral("Trees"));

    PutBack(fixture, "tatol.txt", *catalogue);
    Click(*dialog, "cmdTatolSetei");
    QCOMPARE(MessagesShown(fixture.messenger), QStringList{"メッセージ: タイトル名 [Trees] を登録しました"});
    QCOMPARE(Entries(*main), entries + QStringList{"Trees"});
    QCOMPARE(fixture.ReadFile("tatol.txt").size(), 2 * 34);
  }

  // A record that cannot be written stays in the text boxes, so the user
  // loses nothing typed and can try again.
  void aRecordOnAFullDiskKeepsTheTypedTextAndIsAppendedOnceTheDiskHasRoom() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("Six", 6)});
    auto main = fixture.OpenMainWindow();
    QWidget* window = OpenFromMenu(*main, "mnuDataMnt", "DataMnt");
    QVERIFY(window);
    const std::optional<QByteArray> terms = OnAFullDisk(fixture, "tango01.txt");
    if (!terms) QSKIP("this user may make no device node");

    Child<QLineEdit>(*window, "txtEigo").setText("owl");
    Child<QLineEdit>(*window, "txtJapan").setText("fukurou");
    Click(*window, "cmdAppend");
    ExpectOneMessageNaming(fixture.messenger, "tango01.txt", "ディスクの空きがありません");
    QCOMPARE(CaptionOf(Child<QLabel>(*window, "txtWrite")), QStringLiteral(" 6"));
    QCOMPARE(Child<QLineEdit>(*window, "txtEigo").text(), QStringLiteral("owl"));
    QCOMPARE(Child<QLineEdit>(*window, "txtJapan").text(), QStringLiteral("fukurou"));

    PutBack(fixture, "tango01.txt", *terms);
    Click(*window, "cmdAppend");
    QCOMPARE(MessagesShown(fixture.messenger), QStringList());
    QCOMPARE(CaptionOf(Child<QLabel>(*window, "txtWrite")), QStringLiteral(" 7"));
    QCOMPARE(fixture.ReadFile("tango01.txt").size(), 7 * 112);
    QCOMPARE(Child<QLineEdit>(*window, "txtEigo").text(), QString());
  }
};

}  // namespace pokopen

QTEST_MAIN(pokopen::FaultsTest)
#include "test_faults.moc"
