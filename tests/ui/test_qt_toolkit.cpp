/*
 * Tests a toolkit object that reads and changes the widgets of a form by control name and passes
 * messages and beeps to a messenger. The sample form is built from constant design tables, and the
 * results are checked both through the toolkit and on the widgets, since some rules, such as the
 * doubled ampersand, show only there. A recording messenger stands in for real boxes except in one
 * test, which opens a modal box and closes it from a timer. Started with a special argument by
 * resolvingNames, the same executable looks up one name and exits instead of testing.
 */
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QProcess>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <array>

#include "support/ui_fixture.h"
#include "ui/form_builder.h"
#include "ui/qt_toolkit.h"

namespace pokopen {

namespace {

// The size leaves room for all of kControls: the frame ends at 1800 + 1000 = 2800 of 3000 in
// height, the picture at 3200 + 975 = 4175 of 4500 in width.
constexpr FormDesign kForm{.name = "frmSample",
                         .caption = "見本",
                         .width = 4500,
                         .height = 3000,
                         .background = {0, 64, 0}};

// One control of each kind the tests need, and two options. Both options name fraText as their
// parent, which makes them one exclusive group. The names are what the tests pass to the toolkit,
// so renaming one here breaks the lookups below.
constexpr std::array<ControlDesign, 8> kControls{{
    {.kind = ControlKind::Label, .name = "lblText", .left = 0, .top = 0, .width = 3000,
     .height = 375},
    {.kind = ControlKind::TextBox, .name = "txtText", .left = 0, .top = 400, .width = 3000,
     .height = 375},
    {.kind = ControlKind::ComboBox, .name = "cboText", .left = 0, .top = 800, .width = 3000,
     .height = 405},
    {.kind = ControlKind::Button, .name = "cmdText", .caption = "押す", .left = 0, .top = 1200,
     .width = 1500, .height = 495},
    {.kind = ControlKind::Frame, .name = "fraText", .caption = "枠", .left = 0, .top = 1800,
     .width = 3000, .height = 1000},
    {.kind = ControlKind::Option, .name = "optOne", .caption = "一", .left = 120, .top = 240,
     .width = 1200, .height = 300, .parent = "fraText"},
    {.kind = ControlKind::Option, .name = "optTwo", .caption = "二", .left = 120, .top = 600,
     .width = 1200, .height = 300, .parent = "fraText"},
    {.kind = ControlKind::Picture, .name = "imgResult", .left = 3200, .top = 0, .width = 975,
     .height = 855},
}};

// Shared by resolvingNames, which passes it to the child process, and main, which looks for it, so
// both sides agree on the word.
const QString kResolveArgument = QStringLiteral("--resolve");

// Keep the order of the members: toolkit is initialised from form and messenger, so these must be
// declared before it. They also outlive it, as members are destroyed in reverse order.
struct Screen {
  // Runs after all members are constructed, so the controls are added to a form the toolkit has
  // already been given.
  Screen() { BuildForm(form, kForm, kControls); }
  QWidget form;
  RecordingMessenger messenger;
  QtToolkit toolkit{form, messenger};
};

}  // namespace

// The slots have to stay under "private slots", where Qt Test finds them by name, and the moc file
// included at the end supplies the code that Q_OBJECT asks for.
class TestQtToolkit : public QObject {
  Q_OBJECT

 private slots:
  void captions_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::newRow("label") << "lblText" << "正解";
    QTest::newRow("label, markup shown as typed") << "lblText" << "<b>太字</b>";
    // Two blanks follow the word; they would be lost if either direction trimmed the text.
    QTest::newRow("label, trailing blanks kept") << "lblText" << "用語  ";
    QTest::newRow("text box") << "txtText" << "内容";
    QTest::newRow("combo box") << "cboText" << "タイトル      ";
    QTest::newRow("button") << "cmdText" << "次へ";
    QTest::newRow("option with an ampersand") << "optOne" << "R&D";
    QTest::newRow("frame") << "fraText" << "問題";
    QTest::newRow("empty") << "optTwo" << "";
  }
  // The column names given to QFETCH must match those in captions_data, and so must the types.
  // Both texts cross to the toolkit as UTF-8, so the Japanese captions also check the conversion
  // each way.
  void captions() {
    QFETCH(QString, control);
    QFETCH(QString, text);
    Screen screen;
    const std::string name = control.toStdString();
    screen.toolkit.SetCaption(name, text.toStdString());
    QCOMPARE(QString::fromStdString(screen.toolkit.Caption(name)), text);
  }

  // Reads the widgets directly, as a round trip through Caption would not reveal how the text is
  // displayed.
  void captionsAreShownAsTheyStand() {
    Screen screen;
    screen.toolkit.SetCaption("lblText", "<b>太字</b>");
    screen.toolkit.SetCaption("optOne", "R&D");
    auto& label = Child<QLabel>(screen.form, "lblText");
    QCOMPARE(label.textFormat(), Qt::PlainText);
    // "&&" is how a button shows one ampersand rather than underlining the next letter.
    QCOMPARE(Child<QRadioButton>(screen.form, "optOne").text(), QStringLiteral("R&&D"));
  }

  void listEntriesAppendWithoutChangingTheText() {
    Screen screen;
    auto& combo = Child<QComboBox>(screen.form, "cboText");
    QSignalSpy picks(&combo, &QComboBox::activated);
    // Typed text is in place before the list gets its first entry, the moment at which QComboBox
    // on its own would select that entry and overwrite the text.
    screen.toolkit.SetCaption("cboText", "入力中");
    screen.toolkit.AppendListEntry("cboText", "一番目");
    screen.toolkit.AppendListEntry("cboText", "二番目");
    QCOMPARE(combo.count(), 2);
    QCOMPARE(combo.itemText(0), QStringLiteral("一番目"));
    QCOMPARE(combo.itemText(1), QStringLiteral("二番目"));
    QCOMPARE(screen.toolkit.Caption("cboText"), std::string("入力中"));
    QCOMPARE(picks.count(), 0);
  }

  void selectingByProgramCountsAsAClick() {
    Screen screen;
    // Listens to toggled, which QRadioButton emits for a change made by program as well as by the
    // user; clicked would stay silent for setChecked.
    QSignalSpy toggles(&Child<QRadioButton>(screen.form, "optTwo"), &QRadioButton::toggled);
    screen.toolkit.SetSelected("optTwo", true);
    QCOMPARE(toggles.count(), 1);
    // The first index picks the emission, the second its argument, the new checked state.
    QCOMPARE(toggles.at(0).at(0).toBool(), true);
  }

  void unselectingLeavesTheGroupEmpty() {
    Screen screen;
    auto& one = Child<QRadioButton>(screen.form, "optOne");
    auto& two = Child<QRadioButton>(screen.form, "optTwo");
    screen.toolkit.SetSelected("optOne", true);
    QSignalSpy clicks(&one, &QRadioButton::clicked);
    // An exclusive group normally refuses to uncheck its selected button, so this needs more than
    // setChecked(false). It must neither select optTwo instead nor count as a click.
    screen.toolkit.SetSelected("optOne", false);
    QVERIFY(!one.isChecked());
    QVERIFY(!two.isChecked());
    QCOMPARE(clicks.count(), 0);
    // The group still excludes afterwards.
    screen.toolkit.SetSelected("optOne", true);
    // Selecting optTwo must clear optOne again; if unselecting had left exclusion switched off,
    // both would now be selected.
    screen.toolkit.SetSelected("optTwo", true);
    QVERIFY(!one.isChecked());
  }

  void textColour() {
    Screen screen;
    screen.toolkit.SetTextColour("optOne", Rgb{192, 0, 0});
    QCOMPARE(Child<QRadioButton>(screen.form, "optOne").palette().color(QPalette::WindowText),
             QColor(192, 0, 0));
    // A second colour over the first shows that the later call replaces the earlier one.
    screen.toolkit.SetTextColour("optOne", Rgb{255, 255, 255});
    const QPalette& palette = Child<QRadioButton>(screen.form, "optOne").palette();
    QCOMPARE(palette.color(QPalette::WindowText), QColor(255, 255, 255));
    // The caption's colour leaves the indicator alone: its dot stays visible
    // on its white face when the option is selected.
    QCOMPARE(palette.color(QPalette::Text), QApplication::palette().color(QPalette::Text));
  }

  void pictureShownInItsBox() {
    Screen screen;
    // RESOURCES_DIR has to be a string literal, since it is joined to the file name at compile
    // time.
    screen.toolkit.ShowPicture("imgResult", RESOURCES_DIR "/FACE02.ICO");
    const QPixmap pixmap = Child<QLabel>(screen.form, "imgResult").pixmap();
    QVERIFY(!pixmap.isNull());
    const QSizeF shown = pixmap.deviceIndependentSize();
    const QSizeF box = Child<QLabel>(screen.form, "imgResult").size();
    // Together the two checks demand the largest size that fits: neither side exceeds the box, and
    // at least one equals it.
    QVERIFY(shown.width() <= box.width() && shown.height() <= box.height());
    QVERIFY(shown.width() == box.width() || shown.height() == box.height());
  }

  // After a picture, a path that gives none leaves the box empty.
  void noPicture_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("empty path") << "";
    QTest::newRow("missing file") << "missing.ico";
    QTest::newRow("not a picture") << "garbage.ico";
    QTest::newRow("a folder") << ".";
  }
  void noPicture() {
    QFETCH(QString, file);
    QTemporaryDir dir;
    QFile garbage(dir.filePath("garbage.ico"));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write("no picture at all");
    // Closing writes the buffered bytes out, so the file has its content when ShowPicture opens
    // it.
    garbage.close();
    Screen screen;
    // Fills the box beforehand; otherwise an ignored bad path would look the same as a cleared
    // box.
    screen.toolkit.ShowPicture("imgResult", RESOURCES_DIR "/MISC20.ICO");
    // filePath would turn the empty name into the folder's own path, so the empty case skips it.
    const QString path = file.isEmpty() ? file : dir.filePath(file);
    screen.toolkit.ShowPicture("imgResult", path.toStdString());
    QVERIFY(Child<QLabel>(screen.form, "imgResult").pixmap().isNull());
  }

  void messagesAndBeepsGoToTheMessenger() {
    Screen screen;
    screen.toolkit.ShowMessage("本文", "題");
    screen.toolkit.Beep();
    QCOMPARE(screen.messenger.messages,
             (std::vector<RecordingMessenger::Shown>{{"本文", "題"}}));
    QCOMPARE(screen.messenger.beeps, 1);
  }

  // The real box: the text and title, one OK button, no icon; it returns when closed.
  void qtMessengerShowsAPlainBox() {
    QString title, text;
    // Starts at a value the box must not have, so the NoIcon found later can only have been read
    // from the box.
    QMessageBox::Icon icon = QMessageBox::Critical;
    QMessageBox::StandardButtons buttons;
    // ShowMessage blocks, so the inspection is queued first and runs once the box's own event loop
    // starts. The captured locals outlive the call. The final click is what lets ShowMessage
    // return.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      title = box->windowTitle();
      text = box->text();
      icon = box->icon();
      buttons = box->standardButtons();
      box->button(QMessageBox::Ok)->click();
    });
    QtMessenger().ShowMessage("タイトル [猫] が見つかりません", "メッセージ");
    QCOMPARE(title, QStringLiteral("メッセージ"));
    QCOMPARE(text, QStringLiteral("タイトル [猫] が見つかりません"));
    QCOMPARE(icon, QMessageBox::NoIcon);
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  }

  // An unknown name is a programming error: the program stops and says
  // which name. Run in a child process of this test program.
  void resolvingNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("aborts");
    QTest::newRow("known") << "lblText" << false;
    QTest::newRow("unknown") << "lblMissing" << true;
  }
  void resolvingNames() {
    QFETCH(QString, name);
    QFETCH(bool, aborts);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(environment);
    // Starts this same executable with exactly two arguments, the form main recognises.
    child.start(QCoreApplication::applicationFilePath(), {kResolveArgument, name});
    QVERIFY(child.waitForFinished());
    // True on both sides for lblMissing, false on both for lblText, so a crash on a known name
    // fails as well.
    QCOMPARE(child.exitStatus() == QProcess::CrashExit, aborts);
    if (aborts) {
      QVERIFY(child.readAllStandardError().contains("no control named " + name.toUtf8()));
    } else {
      QCOMPARE(child.exitCode(), 0);
    }
  }

  void findsOnlyNamedChildren() {
    Screen screen;
    // Compares addresses: Find must return the very widget on the form. For a name that no control
    // has it returns null and does not stop the program.
    QCOMPARE(screen.toolkit.Find("optTwo"), &Child<QRadioButton>(screen.form, "optTwo"));
    QCOMPARE(screen.toolkit.Find("ASW1"), nullptr);
  }
};

}  // namespace pokopen

// "test_qt_toolkit --resolve NAME" reads the caption of that control and
// exits; any other command line runs the tests.
int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  const QStringList arguments = QApplication::arguments();
  // The count includes the program's own path, so 3 means the path, the option and one name.
  if (arguments.size() == 3 && arguments[1] == pokopen::kResolveArgument) {
    pokopen::Screen screen;
    // Called for its effect alone: with an unknown name the process stops here, and the parent
    // test sees a crash in place of exit code 0.
    screen.toolkit.Caption(arguments[2].toStdString());
    return 0;
  }
  pokopen::TestQtToolkit test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_qt_toolkit.moc"
