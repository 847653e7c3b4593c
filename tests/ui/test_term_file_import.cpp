#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <utility>

#include "core/maintenance/term_import.h"
#include "core/quiz/shared_state.h"
#include "core/text/cp932.h"
#include "support/dialog_checks.h"
#include "support/ui_fixture.h"
#include "tests/core/record_bytes.h"
#include "ui/form_builder.h"
#include "ui/main_window.h"
#include "ui/messenger.h"
#include "ui/progress_dialog.h"
#include "ui/term_file_import.h"

namespace pokopen {
namespace {

// Shown right after a registration, and again whenever a test is started from the menu before the
// restart. Like the other expected texts it includes the caption that MessagesShown puts in front.
const QString kRestart = "メッセージ: 「ぼこぺんくいず」を一度、終了し、再起動して下さい";
// What the buttons of the main window answer while no test is running.
const QString kStartFromMenu = "メッセージ: プルダウンメニューのテスト開始から始めて下さい";

// Ends the whole run on failure, a short write included: a QVERIFY in a helper would return from
// the helper only, and the test would go on without its input.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    qFatal("cannot write %s", qPrintable(path));
}

// The bytes of one record as a title file holds them, so that files can be compared whole. Records
// follow each other directly, which is why the tests simply add these up.
QByteArray TermLine(const std::string& term, const std::string& content) {
  return QByteArray::fromStdString(TermBytesOfText(term, content));
}

// The main window, active, and the import dialog opened from its menu, active too.
QWidget* OpenImport(MainWindow& main) { return OpenActiveFromMenu(main, "mnuNewFile", "frmNew"); }

QLineEdit& TitleBox(QWidget& dialog) { return Child<QLineEdit>(dialog, "txtTatol"); }
QLabel& FileName(QWidget& dialog) { return Child<QLabel>(dialog, "lblFileName"); }
QCheckBox& HeadingBox(QWidget& dialog) { return Child<QCheckBox>(dialog, "chkMidashi"); }
QTableView& Preview(QWidget& dialog) { return Child<QTableView>(dialog, "grdMihon"); }
QString FormNote(QWidget& dialog) { return Child<QLabel>(dialog, "lblKeisiki").text(); }
QStringList PreviewHeaders(QWidget& dialog) {
  const QAbstractItemModel& model = *Preview(dialog).model();
  QStringList headers;
  for (int column = 0; column < model.columnCount(); ++column) {
    headers << model.headerData(column, Qt::Horizontal).toString();
  }
  return headers;
}

// Hands the dialog a path as the file chooser's "ＯＫ" does.
void ChooseFile(QWidget& dialog, const QString& path) {
  dynamic_cast<TermFileImport&>(dialog).ChooseFile(path);
}

void Click(QWidget& window, const char* button) {
  QTest::mouseClick(&Child<QPushButton>(window, button), Qt::LeftButton);
}

// Opens the chooser by 参照, lists the files of the pattern and takes the
// one highlighted first with ＯＫ; false when the chooser did not open.
bool ChooseThroughChooser(QWidget& dialog, const QString& pattern) {
  Click(dialog, "cmdSansyou");
  // The chooser is looked for below the dialog in the object tree, so it is found only as a
  // descendant of the dialog that opened it.
  QWidget* chooser = dialog.findChild<QWidget*>("frmFILELIST");
  if (chooser == nullptr) return false;
  // The pattern should match just the wanted file, because the first file listed is the one taken.
  Child<QComboBox>(*chooser, "CmSyruiList").setEditText(pattern);
  Click(*chooser, "CmBotuonOk");
  return true;
}

// Japanese cannot be typed key by key in Qt Test: set the text as an input method would.
void EnterTitle(QWidget& dialog, const QString& title) {
  TitleBox(dialog).setFocus();
  TitleBox(dialog).setText(title);
}

// Answers the real question box (確認) as a user at reading speed does while
// it lives: once the box has been up for the time given, it presses the
// button by a mouse click on it or by a key, through the window system, so
// that a window blocking the box takes the input as it would a user's; keys
// go to the window that has the keyboard focus. Every other box is noted and
// closed with OK at once. Should the question stay up after the press, it
// notes so and closes everything in the way, so that the test goes on.
class SlowAnswer final : public QObject {
 public:
  enum class By { Click, Key };
  SlowAnswer(QString button, By by, Qt::Key key, int afterMs)
      : button_(std::move(button)), by_(by), key_(key), afterMs_(afterMs) {
    connect(&timer_, &QTimer::timeout, this, &SlowAnswer::Look);
    timer_.start(20);
  }

  QStringList boxes;           // each box shown, as "title: text"
  bool progressShown = false;  // a progress dialog came up while the question was open
  qint64 openFor = 0;          // milliseconds from the question's coming to the press
  // The question was pressed and closed by that, not by the way out.
  bool Answered() const { return pressed_.isValid() && question_.isNull() && !gaveUp_; }

 private:
  void Look() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<QProgressDialog*>(window); dialog && dialog->isVisible() && question_)
        progressShown = true;
      auto* box = qobject_cast<QMessageBox*>(window);

      if (box == nullptr || !box->isVisible() || box->windowHandle() == nullptr) continue;
      if (box->windowTitle() != "確認") {
        if (box == other_) continue;  // its OK is on its way
        other_ = box;
        boxes << box->windowTitle() + ": " + box->text();
        QTimer::singleShot(0, box, [box] { box->button(QMessageBox::Ok)->click(); });
        continue;
      }
      if (box != question_) {
        question_ = box;
        boxes << box->windowTitle() + ": " + box->text();
        sinceShown_.start();
      }
      if (!pressed_.isValid() && sinceShown_.elapsed() >= afterMs_) Press(*box);
      if (pressed_.isValid() && pressed_.elapsed() > kGiveUpAfter) Unblock(*box);
    }
  }

  void Press(QMessageBox& box) {
    openFor = sinceShown_.elapsed();
    pressed_.start();
    if (by_ == By::Key) {
      QWindow* focus = QGuiApplication::focusWindow();
      QTest::keyClick(focus != nullptr ? focus : box.windowHandle(), key_);
      return;
    }
    for (QPushButton* button : box.findChildren<QPushButton*>()) {
      if (button->text() != button_) continue;
      QTest::mouseClick(box.windowHandle(), Qt::LeftButton, {}, button->mapTo(&box, button->rect().center()));
    }
  }

  // What a user could not do: closes every progress dialog and the question.
  void Unblock(QMessageBox& box) {
    gaveUp_ = true;
    for (QWidget* window : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QProgressDialog*>(window)) dialog->cancel();
    box.done(QDialog::Rejected);
  }

  static constexpr qint64 kGiveUpAfter = 3000;

  QString button_;
  By by_;
  Qt::Key key_;
  int afterMs_;
  QTimer timer_;
  QPointer<QMessageBox> question_;
  QPointer<QMessageBox> other_;
  QElapsedTimer sinceShown_;
  QElapsedTimer pressed_;
  bool gaveUp_ = false;
};
}  // namespace

class TermFileImportTest : public QObject {
  Q_OBJECT

 private slots:
  void design_data() {
    const QColor white(255, 255, 255), olive(64, 64, 0), platform;
    AddDesignColumns();
    AddDesignRow("frmNew", "用語登録", {450, 2685, 7965, 7680}, white, olive, kPGothic, 14.25);
    AddDesignRow("Label1", "用語データファイル登録", {480, 240, 3375, 375}, white, olive, kPGothic, 14.25);
    AddDesignRow("Label2", "タイトル名", {480, 840, 1455, 375}, white, olive, kPGothic, 14.25);
    // Both are set to 14 points on opening.
    AddDesignRow("txtTatol", "", {2160, 840, 5055, 420}, platform, platform, kPGothic, 14);
    AddDesignRow("lblFileName", "", {480, 1680, 5055, 495}, white, olive, "@ＭＳ Ｐゴシック", 14);
    AddDesignRow("cmdSansyou", "参照", {6000, 1680, 1215, 495}, platform, platform, kPGothic, 14.25);
    AddDesignRow("cmdTouroku", "登録", {3960, 2520, 1215, 495}, platform, platform, kPGothic, 14.25);
    AddDesignRow("cmdReturn", "戻る", {6000, 2520, 1215, 495}, platform, platform, kPGothic, 14.25);
    AddDesignRow("Label5", "", {480, 5520, 1455, 375}, white, olive, kPGothic, 14.25);
    AddDesignRow("Label6", "", {480, 6480, 1455, 375}, white, olive, kPGothic, 14.25);
    AddDesignRow("Label7", "", {480, 7560, 1455, 375}, white, olive, kPGothic, 14.25);
  }

  void design() {
    UiFixture fixture;
    auto main = fixture.OpenMainWindow();
    QWidget* dialog = OpenImport(*main);
    QVERIFY(dialog);
    // Runs once for each row of design_data and checks the control that row names, each time in a
    // newly opened dialog.
    CheckDesignRow(*dialog);
  }

  void opensWithTheFocusInTheTitleBox() {
    UiFixture fixture;
    auto main = fixture.OpenMainWindow();
    QWidget* dialog = OpenImport(*main);
    QVERIFY(dialog);
    QCOMPARE(QApplication::focusWidget(), &TitleBox(*dialog));
    // As the buddy of the label, the box gets the focus when the label's shortcut key is pressed.
    QCOMPARE(Child<QLabel>(*dialog, "Label2").buddy(), &TitleBox(*dialog));
    EnterTitle(*dialog, "果物の名前");
    // Written straight into the label for the screenshot; no such file has to exist.
    FileName(*dialog).setText("/home/ユーザー/単語/果物.csv");
    SaveScreenshot(*dialog, "frmNew");

    // Choosing the item again brings the same dialog forward, as it stands.
    QCOMPARE(OpenFromMenu(*main, "mnuNewFile", "frmNew"), dialog);
    QCOMPARE(TitleBox(*dialog).text(), "果物の名前");
  }

  void importsAUtf8FileChosenThroughTheChooser() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("英単語", 6)});
    WriteFile(fixture.Path("果物.csv"), "apple,りんご\r\n\"pear\",\"梨, 洋梨\"\r\ngrape\r\n");
    auto main = fixture.OpenMainWindow();
    // A test under way before the import.
    main->MenuItem("mnuStart").trigger();
    QCOMPARE(fixture.state.TestState, test_state::kRunning);
    QWidget* dialog = OpenImport(*main);
    QVERIFY(dialog);
    fixture.messenger.messages.clear();

    EnterTitle(*dialog, "果物");
    QVERIFY(ChooseThroughChooser(*dialog, "*.csv"));
    const QString chosen = QDir::currentPath() + "/果物.csv";
    QCOMPARE(FileName(*dialog).text(), chosen);

    Click(*dialog, "cmdTouroku");
    QCOMPARE(MessagesShown(fixture.messenger),
             (QStringList{"メッセージ: タイトル名 [果物] を登録しました\n" +
                              QString::fromUtf8(kLastTermAloneNote.data(), kLastTermAloneNote.size()) +
                              "\n用語名か内容が空の組が 1 個あります (最初は 3 行目)",
                          kRestart}));
    QCOMPARE(fixture.ReadFile("tango02.txt"),
             TermLine("apple", "りんご") + TermLine("pear", "梨, 洋梨") + TermLine("grape", ""));
    QVERIFY(dialog->isVisible());

    // Tests now wait for a restart.
    fixture.messenger.messages.clear();
    main->MenuItem("mnuStart").trigger();
    QCOMPARE(MessagesShown(fixture.messenger), QStringList{kRestart});
    for (const char* button : {"cmdCheck", "cmdNext"}) {
      fixture.messenger.messages.clear();
      Click(*main, button);
      QCOMPARE(MessagesShown(fixture.messenger), QStringList{kStartFromMenu});
    }

    // The record maintenance window lists the new title.
    QWidget* maintenance = OpenFromMenu(*main, "mnuDataMnt", "DataMnt");
    QVERIFY(maintenance);
    QComboBox& titles = Child<QComboBox>(*maintenance, "LstTitol");
    QCOMPARE(titles.count(), 2);
    QCOMPARE(titles.itemText(1).trimmed(), "果物");
  }

  void refusesAndStaysOpen_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");   // what has the focus after the message
    QTest::addColumn<bool>("previewed");  // the preview shows the same message on choosing
    QTest::newRow("no title") << ""
                              << "words.csv"
                              << "メッセージ: タイトル名が入力されていません"
                              << "txtTatol" << false;
    QTest::newRow("no file") << "新しい"
                             << ""
                             << "メッセージ: " +
                                    QString::fromUtf8(kNoFileMessage.data(), kNoFileMessage.size())
                             << "cmdSansyou" << false;
    QTest::newRow("a folder") << "新しい"
                              << "./単語"
                              << "メッセージ: ファイル ./単語 を読み込めません。\nフォルダーです。"
                              << "cmdSansyou" << true;
  }

  void refusesAndStaysOpen() {
    QFETCH(QString, title);
    QFETCH(QString, path);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(bool, previewed);
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("英単語", 3)});
    WriteFile(fixture.Path("words.csv"), "a,b\r\n");
    QDir().mkdir(fixture.Path("単語"));
    const QByteArray catalogue = fixture.ReadFile("tatol.txt");
    auto main = fixture.OpenMainWindow();
    QWidget* dialog = OpenImport(*main);
    QVERIFY(dialog);

    EnterTitle(*dialog, title);
    ChooseFile(*dialog, path);
    QCOMPARE(MessagesShown(fixture.messenger), previewed ? QStringList{message} : QStringList{});
    fixture.messenger.messages.clear();
    Click(*dialog, "cmdTouroku");

    QCOMPARE(MessagesShown(fixture.messenger), QStringList{message});
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->focusWidget() != nullptr);
    QCOMPARE(dialog->focusWidget()->objectName(), focus);
    QCOMPARE(fixture.ReadFile("tatol.txt"), catalogue);
    QVERIFY(!QFile::exists(fixture.Path("tango02.txt")));
    QCOMPARE(fixture.state.RestartRequired, restart_required::kNormal);
  }

  // A three-column list (word, meaning, example): 登録 asks first; はい
  // registers the pairs as they fall, いいえ registers nothing and says nothing.
  void asksBeforePairingAcrossLines_data() {
    // All four combinations of the two ways to press 登録 and the two answers, since the question
    // must come up either way.
    QTest::addColumn<bool>("byEnter");  // 登録 by the Enter key in the title box, else by a click
    QTest::addColumn<bool>("answer");
    QTest::newRow("click, はい") << false << true;
    QTest::newRow("click, いいえ") << false << false;
    QTest::newRow("Enter, はい") << true << true;
    QTest::newRow("Enter, いいえ") << true << false;
  }

  void asksBeforePairingAcrossLines() {
    QFETCH(bool, byEnter);
    QFETCH(bool, answer);
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("英単語", 3)});
    // The second line is the first without exactly two fields, so it is the one the question
    // names. The eight fields pair up regardless of line ends: the example sentence of "bank"
    // becomes a term with "river" as its meaning, and 川 is paired with "by the river".
    WriteFile(fixture.Path("words.csv"),
              "apple,りんご\r\nbank,銀行,I went to the bank.\r\nriver,川,by the river\r\n");
    const QByteArray catalogue = fixture.ReadFile("tatol.txt");
    auto main = fixture.OpenMainWindow();
    QWidget* dialog = OpenImport(*main);
    QVERIFY(dialog);
    fixture.messenger.messages.clear();

    QTest::keyClicks(&TitleBox(*dialog), "Words");
    ChooseFile(*dialog, fixture.Path("words.csv"));
    // Must be set before 登録 is pressed, because the question is asked and answered while that call
    // is still running.
    fixture.messenger.answers = {answer};
    if (byEnter) {
      QTest::keyClick(&TitleBox(*dialog), Qt::Key_Return);
    } else {
      Click(*dialog, "cmdTouroku");
    }

    QCOMPARE(
        fixture.messenger.questions,
        (std::vector<RecordingMessenger::Shown>{
            {"2 行目の項目は 3 個です。2 個ずつ組にすると、行をまたいで組になります。このまま登録しますか",
             "確認"}}));
    QVERIFY(dialog->isVisible());
    if (answer) {
      QCOMPARE(MessagesShown(fixture.messenger),
               (QStringList{"メッセージ: タイトル名 [Words] を登録しました", kRestart}));
      QCOMPARE(fixture.ReadFile("tango02.txt"), TermLine("apple", "りんご") + TermLine("bank", "銀行") +
                                                    TermLine("I went to the bank.", "river") +
                                                    TermLine("川", "by the river"));
      QCOMPARE(fixture.state.RestartRequired, restart_required::kRequired);
    } else {
      QCOMPARE(MessagesShown(fixture.messenger), QStringList{});
      QCOMPARE(fixture.ReadFile("tatol.txt"), catalogue);
      QVERIFY(!QFile::exists(fixture.Path("tango02.txt")));
      // No scratch file may be left behind by the import that was declined.
      QVERIFY(!QFile::exists(fixture.Path("work.tmp")));
      QCOMPARE(fixture.state.RestartRequired, restart_required::kNormal);
      // The title and the file stay for another try.
      QCOMPARE(TitleBox(*dialog).text(), "Words");
      QCOMPARE(FileName(*dialog).text(), fixture.Path("words.csv"));
    }
  }

  // A spreadsheet's tab-separated CP932 text, picked through the chooser:
  // read by its tabs, and the message tells which fields were cut.
  void registersATabListAndTellsWhatWasCut() {
    UiFixture fixture;
    const std::string longMeaning(60, 'm');
    // The comma in "apple, red" belongs to the field, because this list is split at its tabs. The
    // last line has a term of exactly 50 bytes and a meaning of 60.
    WriteFile(fixture.Path("表.tsv"),
              QByteArray::fromStdString(cp932::Encode("りんご\t\"apple, red\"\r\n梨\tpear\r\n" +
                                                      std::string(50, 'w') + "\t" + longMeaning + "\r\n")));
    auto main = fixture.OpenMainWindow();
    QWidget* dialog = OpenImport(*main);
    QVERIFY(dialog);
    fixture.messenger.messages.clear();

    EnterTitle(*dialog, "果物");
    QVERIFY(ChooseThroughChooser(*dialog, "*.tsv"));
    QCOMPARE(FileName(*dialog).text(), QDir::currentPath() + "/表.tsv");
    Click(*dialog, "cmdTouroku");

    // Two fields on each line mean that no pair crosses a line end, so nothing is asked.
    QCOMPARE(fixture.messenger.questions.size(), 0u);
    QCOMPARE(MessagesShown(fixture.messenger),
             (QStringList{"メッセージ: タイトル名 [果物] を登録しました\n"
                          "長すぎるため 50 バイトに縮めた項目が 1 個あります (最初は 3 行目)",
                          kRestart}));
    // Only the meaning of 60 bytes is cut; the term of 50 just fits, so the message counts one
    // field. With no title written beforehand, the import becomes number 1.
    QCOMPARE(fixture.ReadFile("tango01.txt"), TermLine("りんご", "apple, red") + TermLine("梨", "pear") +
                                                  TermLine(std::string(50, 'w'), longMeaning.substr(0, 50)));
  }

  void enterRegistersAndEscapeCloses() {
    UiFixture fixture;
    auto main = fixture.OpenMainWindow();
    QWidget* dialog = OpenImport(*main);
    QVERIFY(dialog);
    QTest::keyClicks(&TitleBox(*dialog), "Words");
    // Enter in the title box acts as 登録. The message about the missing file shows this, as a title
    // has been typed but no file chosen.
    QTest::keyClick(&TitleBox(*dialog), Qt::Key_Return);
    QCOMPARE(MessagesShown(fixture.messenger),
             QStringList{"メッセージ: " + QString::fromUtf8(kNoFileMessage.data(), kNoFileMessage.size())});

    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_COMPARE(VisibleWindows(*main, "frmNew"), 0);
    // Opened again, it starts from its design values.
    QWidget* again = OpenImport(*main);
    QVERIFY(again);
    QCOMPARE(TitleBox(*again).text(), "");
    QCOMPARE(FileName(*again).text(), "");
  }

  void backClosesTheChooserWithIt() {
    UiFixture fixture;
    auto main = fixture.OpenMainWindow();
    QWidget* dialog = OpenImport(*main);
    QVERIFY(dialog);
    // The chooser does not block the dialog, so 戻る can be pressed while it is open, and both
    // windows then have to go.
    Click(*dialog, "cmdSansyou");
    QCOMPARE(VisibleWindows(*main, "frmFILELIST"), 1);
    Click(*dialog, "cmdReturn");
    QTRY_COMPARE(VisibleWindows(*main, "frmNew"), 0);
    QTRY_COMPARE(VisibleWindows(*main, "frmFILELIST"), 0);
  }

  // On the real platform, with the real question box, answered by mouse or
  // key after more than a second, well past the progress dialog's delay: no
  // progress dialog comes over the question, the answer is taken, はい
  // registers and いいえ registers nothing and says nothing.
  void answersTheRealQuestionAtReadingSpeed_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("answer");
    QTest::newRow("はい by a click") << "はい" << false << 0 << true;
    QTest::newRow("はい by Enter") << "はい" << true << int(Qt::Key_Return) << true;
    QTest::newRow("いいえ by a click") << "いいえ" << false << 0 << false;
    QTest::newRow("いいえ by Escape") << "いいえ" << true << int(Qt::Key_Escape) << false;
  }

  void answersTheRealQuestionAtReadingSpeed() {
    if (QGuiApplication::platformName() != "xcb")
      QSKIP("runs on the X11 platform (test_term_file_import_xcb)");
    QFETCH(QString, button);
    QFETCH(bool, byKey);
    QFETCH(int, key);
    QFETCH(bool, answer);
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("英単語", 3)});
    WriteFile(fixture.Path("words.csv"),
              "apple,りんご\r\nbank,銀行,I went to the bank.\r\nriver,川,by the river\r\n");
    const QByteArray catalogue = fixture.ReadFile("tatol.txt");
    ProgressDialog::SetShowAfter(ProgressDialog::kShowAfter);
    constexpr int kReadingTime = 1500;  // milliseconds, three times the progress's delay
    QVERIFY(kReadingTime > 2 * ProgressDialog::kShowAfter);

    QtMessenger messenger;
    MainWindow main(fixture.state, fixture.review, fixture.random, messenger, fixture.changes,
                    fixture.learning);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QWidget* dialog = OpenFromMenu(main, "mnuNewFile", "frmNew");
    QVERIFY(dialog);
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QTest::keyClicks(&TitleBox(*dialog), "Words");
    ChooseFile(*dialog, fixture.Path("words.csv"));

    SlowAnswer user(button, byKey ? SlowAnswer::By::Key : SlowAnswer::By::Click, Qt::Key(key), kReadingTime);
    Click(*dialog, "cmdTouroku");

    QVERIFY(user.Answered());
    QVERIFY(!user.progressShown);
    QVERIFY(user.openFor >= kReadingTime);
    const QString question =
        "確認: 2 行目の項目は 3 個です。2 個ずつ組にすると、行をまたいで組になります。このまま登録しますか";
    if (answer) {
      QCOMPARE(user.boxes,
               (QStringList{question, "メッセージ: タイトル名 [Words] を登録しました", kRestart}));
      QCOMPARE(fixture.ReadFile("tango02.txt"), TermLine("apple", "りんご") + TermLine("bank", "銀行") +
                                                    TermLine("I went to the bank.", "river") +
                                                    TermLine("川", "by the river"));
    } else {
      QCOMPARE(user.boxes, QStringList{question});
      QCOMPARE(fixture.ReadFile("tatol.txt"), catalogue);
      QVERIFY(!QFile::exists(fixture.Path("tango02.txt")));
    }
    QVERIFY(dialog->findChildren<QProgressDialog*>().isEmpty());
  }

  // A spreadsheet's list with a heading, picked through the chooser: the
  // preview shows the first ten records and the form found; the check box,
  // by key or by click, drops the heading from the preview at once and from
  // what 登録 registers, whose message counts the records with an empty side.
  void previewsAndSkipsTheHeading_data() {
    QTest::addColumn<bool>("byKey");
    QTest::newRow("space key") << true;
    QTest::newRow("click") << false;
  }

  void previewsAndSkipsTheHeading() {
    QFETCH(bool, byKey);
    UiFixture fixture;
    QByteArray list = "English,Japanese\r\napple,りんご\r\nTitle: 果物,\r\n";
    for (int n = 1; n <= 12; ++n)
      list += "w" + QByteArray::number(n) + ",語" + QByteArray::number(n) + "\r\n";
    WriteFile(fixture.Path("果物.csv"), list);
    auto main = fixture.OpenMainWindow();
    QWidget* dialog = OpenImport(*main);
    QVERIFY(dialog);
    fixture.messenger.messages.clear();
    QVERIFY(!HeadingBox(*dialog).isChecked());
    QCOMPARE(RowsOf(Preview(*dialog)), QStringList{});

    EnterTitle(*dialog, "果物");
    QVERIFY(ChooseThroughChooser(*dialog, "*.csv"));
    QCOMPARE(PreviewHeaders(*dialog), (QStringList{"用語名", "内容"}));
    QCOMPARE(FormNote(*dialog), "区切り: カンマ / 文字コード: UTF-8");
    const QStringList withHeading{"English Japanese", "apple りんご", "Title: 果物 ", "w1 語1", "w2 語2",
                                  "w3 語3",           "w4 語4",       "w5 語5",       "w6 語6", "w7 語7"};
    QCOMPARE(RowsOf(Preview(*dialog)), withHeading);

    if (byKey) {
      HeadingBox(*dialog).setFocus();
      QTest::keyClick(&HeadingBox(*dialog), Qt::Key_Space);
    } else {
      QTest::mouseClick(&HeadingBox(*dialog), Qt::LeftButton, {},
                        QPoint(8, HeadingBox(*dialog).height() / 2));
    }
    QVERIFY(HeadingBox(*dialog).isChecked());
    QStringList withoutHeading = withHeading.mid(1);
    withoutHeading << "w8 語8";
    QCOMPARE(RowsOf(Preview(*dialog)), withoutHeading);
    QVERIFY(fixture.messenger.messages.empty());
    FileName(*dialog).setText("/home/ユーザー/単語/果物.csv");  // a path for the picture
    SaveScreenshot(*dialog, "frmNew_preview");

    Click(*dialog, "cmdTouroku");
    QCOMPARE(MessagesShown(fixture.messenger),
             (QStringList{"メッセージ: タイトル名 [果物] を登録しました\n"
                          "用語名か内容が空の組が 1 個あります (最初は 3 行目)",
                          kRestart}));
    QByteArray records = TermLine("apple", "りんご") + TermLine("Title: 果物", "");
    for (int n = 1; n <= 12; ++n) {
      records += TermLine("w" + std::to_string(n), "語" + std::to_string(n));
    }
    QCOMPARE(fixture.ReadFile("tango01.txt"), records);
  }

  // A term file previews its records as they stand; it has no heading line,
  // so the check box is off limits for it.
  void previewsATermFile() {
    UiFixture fixture;
    WriteFile(fixture.Path("words.txt"), TermLine("りんご", "apple") + TermLine("梨", ""));
    WriteFile(fixture.Path("list.csv"), "a,b\r\n");
    auto main = fixture.OpenMainWindow();
    QWidget* dialog = OpenImport(*main);
    QVERIFY(dialog);
    ChooseFile(*dialog, fixture.Path("words.txt"));
    QCOMPARE(RowsOf(Preview(*dialog)), (QStringList{"りんご apple", "梨 "}));
    QCOMPARE(FormNote(*dialog), "用語ファイル (1 件 112 バイト) / 文字コード: Shift_JIS");
    QVERIFY(!HeadingBox(*dialog).isEnabled());

    // A list chosen next gives the box back.
    ChooseFile(*dialog, fixture.Path("list.csv"));
    QCOMPARE(RowsOf(Preview(*dialog)), QStringList{"a b"});
    QVERIFY(HeadingBox(*dialog).isEnabled());
  }

  // キャンセル on the progress dialog, clicked, stops the import of a list
  // of a megabyte or so: every file of the folder is as it was, the scratch
  // file of an earlier import included, and the message says so. A second
  // 登録 then runs to its end under the dialog.
  void cancelOnTheProgressDialogRegistersNothing() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("英単語", 2)});
    QByteArray list;
    // Each line has 14 bytes besides the digits of n, which makes 938,894 bytes in all. That is
    // the 0.9 MB expected in the label of the progress dialog.
    for (int n = 1; n <= 50000; ++n) list += "term" + QByteArray::number(n) + ",content\r\n";
    WriteFile(fixture.Path("long.csv"), list);
    WriteFile(fixture.Path("work.tmp"), TermLine("earlier", "import"));
    auto main = fixture.OpenMainWindow();
    QWidget* dialog = OpenImport(*main);
    QVERIFY(dialog);
    fixture.messenger.messages.clear();
    EnterTitle(*dialog, "長いリスト");
    ChooseFile(*dialog, fixture.Path("long.csv"));
    // Taken after all input files are written and just before the import, so any difference
    // afterwards comes from the import.
    const auto before = FilesUnder(fixture.Path("."));
    {
      // Has to exist before the click: the progress dialog appears and goes while Click is still
      // running. The block ends this watch before the second one is made.
      ProgressWatch watch(ProgressWatch::Press::CancelButton);
      Click(*dialog, "cmdTouroku");
      QCOMPARE(watch.shown, 1);
      // The amount read so far depends on when the label is seen, so only its form is checked; the
      // total is fixed.
      QVERIFY2(QRegularExpression("^ファイルを読み込んでいます\n\\d+\\.\\d / 0\\.9 MB$")
                   .match(watch.label)
                   .hasMatch(),
               qPrintable(watch.label));
      QCOMPARE(watch.button, "キャンセル");
      QCOMPARE(watch.modality, Qt::WindowModal);
    }
    QCOMPARE(FilesUnder(fixture.Path(".")), before);
    QCOMPARE(MessagesShown(fixture.messenger),
             QStringList{"メッセージ: 読込を取り消しました。何も登録していません"});
    // Compared with the value of a new SharedState, that is, the flag as it is when nothing has
    // been registered.
    QCOMPARE(fixture.state.RestartRequired, SharedState{}.RestartRequired);
    // The progress dialog must be gone, not merely hidden, or one more would stay under the dialog
    // after each import.
    QVERIFY(dialog->findChildren<QProgressDialog*>().isEmpty());

    fixture.messenger.messages.clear();
    ProgressWatch watch(ProgressWatch::Press::Nothing);
    Click(*dialog, "cmdTouroku");
    QCOMPARE(watch.shown, 1);
    QCOMPARE(MessagesShown(fixture.messenger),
             (QStringList{"メッセージ: タイトル名 [長いリスト] を登録しました", kRestart}));
    // Every record takes 112 bytes whatever the length of its texts, so 50,000 of them make
    // 5,600,000 and a missing or partly written record would show.
    QCOMPARE(fixture.ReadFile("tango02.txt").size(), 50000 * 112);
  }
};

}  // namespace pokopen

// Widgets need a QApplication, which this macro creates before it runs the tests one after
// another.
QTEST_MAIN(pokopen::TermFileImportTest)
#include "test_term_file_import.moc"
