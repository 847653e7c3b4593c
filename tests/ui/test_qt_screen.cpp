/*
 * Checks how QtScreen drives the widgets of a small form and how QtMessenger's real message boxes
 * look and answer. Tests of the screen build a fresh form from the design tables, act on a control
 * by its name, and then read the Qt widget underneath or the recording messenger. Tests of the
 * real boxes queue a timer first, because the call that opens a box blocks until the box is
 * closed. The program also serves as its own child process: with a resolve argument it looks up
 * one control and exits, so that a test can watch it stop on an unknown name.
 */
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <array>
#include <string>
#include <vector>

#include "support/ui_fixture.h"
#include "ui/form_builder.h"
#include "ui/qt_screen.h"

namespace pokopen {

namespace {

// clang-format off
constexpr FormDesign kForm{.name = "frmSample",
                           .caption = "見本",
                           .width = 4500,
                           .height = 3000,
                           .background = {0, 64, 0}};
// clang-format on

// clang-format off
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
// clang-format on

const QString kResolveArgument = QStringLiteral("--resolve");

struct Form {
  // The body runs after every member is initialised, so the screen is created on a form that has
  // no controls yet. Names can therefore be looked up only after construction.
  Form() { BuildForm(form, kForm, kControls); }
  QWidget form;
  RecordingMessenger messenger;
  DataNotices notices;
  // Declared last because it is built from the three members above; it is also destroyed first, so
  // they outlive it.
  QtScreen screen{form, messenger, notices};
};

}  // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class TestQtScreen : public QObject {
  Q_OBJECT

 private slots:
  void captions_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::newRow("label") << "lblText"
                           << "正解";
    // A QLabel left to detect the format by itself would take this for rich text.
    QTest::newRow("label, markup shown as typed") << "lblText"
                                                  << "<b>太字</b>";
    QTest::newRow("label, trailing blanks kept") << "lblText"
                                                 << "用語  ";
    QTest::newRow("text box") << "txtText"
                              << "内容";
    QTest::newRow("combo box") << "cboText"
                               << "タイトル      ";
    QTest::newRow("button") << "cmdText"
                            << "次へ";
    // The button itself holds "R&&D", so reading the caption has to undo the doubling to give
    // "R&D" again.
    QTest::newRow("option with an ampersand") << "optOne"
                                              << "R&D";
    QTest::newRow("frame") << "fraText"
                           << "問題";
    // The design gives this option the caption 二, so an empty result means the old text was really
    // replaced.
    QTest::newRow("empty") << "optTwo"
                           << "";
  }
  // Writes and reads through the screen alone: whatever escaping a widget needs must not reach the
  // caller.
  void captions() {
    QFETCH(QString, control);
    QFETCH(QString, text);
    Form built;
    const std::string name = control.toStdString();
    built.screen.SetCaption(name, text.toStdString());
    QCOMPARE(QString::fromStdString(built.screen.Caption(name)), text);
  }

  // A screen reader hears a field filled out with blanks without them; the
  // text on show keeps the field whole. Text without such blanks is heard
  // as it stands, the name given before gone.
  void namesForAScreenReaderLeaveOutFillingBlanks_data() {
    QTest::addColumn<QString>("control");
    QTest::newRow("label") << "lblText";
    QTest::newRow("option") << "optOne";
    QTest::newRow("button") << "cmdText";
  }
  // The three captions go to the same control one after another, so each step also checks that
  // nothing of the previous name is left.
  void namesForAScreenReaderLeaveOutFillingBlanks() {
    QFETCH(QString, control);
    Form built;
    const std::string name = control.toStdString();
    auto& widget = Child<QWidget>(built.form, name.c_str());
    // 5 letters and 45 blanks make a field of 50 characters: the accessible name keeps 5 of them,
    // the caption all 50.
    built.screen.SetCaption(name, "apple" + std::string(45, ' '));
    QCOMPARE(widget.accessibleName(), "apple");
    QCOMPARE(QString::fromStdString(built.screen.Caption(name)), "apple" + QString(45, ' '));
    // Ideographic spaces (U+3000) count as filling too, also when mixed with an ordinary blank.
    built.screen.SetCaption(name, "りんご\u3000\u3000 ");
    QCOMPARE(widget.accessibleName(), "りんご");
    built.screen.SetCaption(name, "pear");
    // With no accessible name set, Qt offers the widget's own text to a screen reader. A leftover
    // りんご would be heard in place of "pear".
    QCOMPARE(widget.accessibleName(), QString());
  }

  // The widget's side of the round trip in captions(): there the text comes back unchanged, here
  // the widget is checked for showing it literally.
  void captionsAreShownAsTheyStand() {
    Form built;
    built.screen.SetCaption("lblText", "<b>太字</b>");
    built.screen.SetCaption("optOne", "R&D");
    auto& label = Child<QLabel>(built.form, "lblText");
    QCOMPARE(label.textFormat(), Qt::PlainText);
    // "&&" is how a button shows one ampersand rather than underlining the next letter.
    QCOMPARE(Child<QRadioButton>(built.form, "optOne").text(), QStringLiteral("R&&D"));
  }

  // QComboBox makes the first entry put into an empty list the current one, which in an editable
  // box overwrites the typed text. The text is set before the list is filled to catch this.
  void listEntriesAppendWithoutChangingTheText() {
    Form built;
    auto& combo = Child<QComboBox>(built.form, "cboText");
    // Qt emits activated when the user picks an entry, so any count here would mean that filling
    // the list passed for a choice.
    QSignalSpy picks(&combo, &QComboBox::activated);
    built.screen.SetCaption("cboText", "入力中");
    const std::vector<std::string> first{"一番目", "二番目"};
    built.screen.AppendListEntries("cboText", first);  // into the empty list, as the start-up fills it
    built.screen.AppendListEntry("cboText", "三番目");
    built.screen.AppendListEntries("cboText", std::vector<std::string>{"四番目"});
    QStringList entries;
    for (int index = 0; index < combo.count(); ++index) entries << combo.itemText(index);
    QCOMPARE(entries, (QStringList{"一番目", "二番目", "三番目", "四番目"}));
    QCOMPARE(built.screen.Caption("cboText"), std::string("入力中"));
    QCOMPARE(picks.count(), 0);
  }

  void selectingByProgramCountsAsAClick() {
    Form built;
    // The spy must exist before the selection, as it records only later signals. Its first index
    // is the emission, the second the argument: the new state.
    QSignalSpy toggles(&Child<QRadioButton>(built.form, "optTwo"), &QRadioButton::toggled);
    built.screen.SetSelected("optTwo", true);
    QCOMPARE(toggles.count(), 1);
    QCOMPARE(toggles.at(0).at(0).toBool(), true);
  }

  // Qt keeps one button of an exclusive group checked, so a plain setChecked(false) on that button
  // has no effect. Unselecting needs the exclusion lifted and then restored, and both halves are
  // checked here.
  void unselectingLeavesTheGroupEmpty() {
    Form built;
    auto& one = Child<QRadioButton>(built.form, "optOne");
    auto& two = Child<QRadioButton>(built.form, "optTwo");
    built.screen.SetSelected("optOne", true);
    // Attached after the first selection, so that only signals from the unselecting are counted.
    QSignalSpy clicks(&one, &QRadioButton::clicked);
    built.screen.SetSelected("optOne", false);
    QVERIFY(!one.isChecked());
    QVERIFY(!two.isChecked());
    QCOMPARE(clicks.count(), 0);
    // The group still excludes afterwards.
    built.screen.SetSelected("optOne", true);
    // optOne is checked at this point; it goes off by itself only if the buttons exclude each
    // other again.
    built.screen.SetSelected("optTwo", true);
    QVERIFY(!one.isChecked());
  }

  void textColour() {
    Form built;
    built.screen.SetTextColour("optOne", Rgb{192, 0, 0});
    QCOMPARE(Child<QRadioButton>(built.form, "optOne").palette().color(QPalette::WindowText),
             QColor(192, 0, 0));
    // A second colour on the same control has to replace the first.
    built.screen.SetTextColour("optOne", Rgb{255, 255, 255});
    const QPalette& palette = Child<QRadioButton>(built.form, "optOne").palette();
    QCOMPARE(palette.color(QPalette::WindowText), QColor(255, 255, 255));
    // The caption's colour leaves the indicator alone: its dot stays visible
    // on its white face when the option is selected.
    QCOMPARE(palette.color(QPalette::Text), QApplication::palette().color(QPalette::Text));
  }

  void pictureShownInItsBox() {
    Form built;
    built.screen.ShowPicture("imgResult", RESOURCES_DIR "/FACE02.ICO");
    const QPixmap pixmap = Child<QLabel>(built.form, "imgResult").pixmap();
    QVERIFY(!pixmap.isNull());
    // On a scaled display a pixmap has more pixels than the units widgets are measured in; this
    // size is in the widget's units.
    const QSizeF shown = pixmap.deviceIndependentSize();
    const QSizeF box = Child<QLabel>(built.form, "imgResult").size();
    QVERIFY(shown.width() <= box.width() && shown.height() <= box.height());
    // Fitting inside is not enough, since a tiny picture would pass. One side must fill the box: a
    // square picture in the 975 by 855 design box, for example, reaches the full height but not
    // the full width.
    QVERIFY(shown.width() == box.width() || shown.height() == box.height());
  }

  // After a picture, a path that gives none leaves the box empty.
  void noPicture_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("empty path") << "";
    QTest::newRow("missing file") << "missing.ico";
    QTest::newRow("not a picture") << "garbage.ico";
    // Joined to the temporary folder this names the folder itself, a path that exists but holds no
    // picture.
    QTest::newRow("a folder") << ".";
  }
  void noPicture() {
    QFETCH(QString, file);
    QTemporaryDir dir;
    QFile garbage(dir.filePath("garbage.ico"));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write("no picture at all");
    // Closing writes the buffered bytes out, so the screen finds the text and not an empty file.
    garbage.close();
    Form built;
    // A real picture comes first; on a box that never held one, the final check would pass even if
    // nothing were cleared.
    built.screen.ShowPicture("imgResult", RESOURCES_DIR "/MISC20.ICO");
    // An empty name stays empty: joined to the folder it would give the folder's path and repeat
    // the row "a folder".
    const QString path = file.isEmpty() ? file : dir.filePath(file);
    built.screen.ShowPicture("imgResult", path.toStdString());
    QVERIFY(Child<QLabel>(built.form, "imgResult").pixmap().isNull());
  }

  void messagesAndBeepsGoToTheMessenger() {
    Form built;
    built.screen.ShowMessage("本文", "題");
    built.screen.Beep();
    QCOMPARE(built.messenger.messages, (std::vector<RecordingMessenger::Shown>{{"本文", "題"}}));
    QCOMPARE(built.messenger.beeps, 1);
  }

  // The real box: the text and title, one OK button, no icon; it returns when closed.
  void qtMessengerShowsAPlainBox() {
    QString title, text;
    // Starts as a value the box must not have, so NoIcon below can only have been read from the
    // box.
    QMessageBox::Icon icon = QMessageBox::Critical;
    QMessageBox::StandardButtons buttons;
    // ShowMessage blocks in an event loop of its own. The timer is queued before the call and
    // fires inside that loop, when the box is the active modal widget.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      title = box->windowTitle();
      text = box->text();
      icon = box->icon();
      buttons = box->standardButtons();
      // Ends the box's loop and lets ShowMessage return, so everything must be read from the box
      // before this.
      box->button(QMessageBox::Ok)->click();
    });
    QtMessenger().ShowMessage("タイトル [猫] が見つかりません", "メッセージ");
    QCOMPARE(title, QStringLiteral("メッセージ"));
    QCOMPARE(text, QStringLiteral("タイトル [猫] が見つかりません"));
    QCOMPARE(icon, QMessageBox::NoIcon);
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  }

  // A box is wide enough for each of its lines and for its caption beside a
  // title bar's buttons, so neither is cut: the end box's short caption 成績
  // above two short lines, and a caption longer than the text.
  void qtMessengerBoxHoldsItsTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::newRow("end box") << "正解率  75 %\n最初のチェックで正解 15 問 (75 %)"
                             << "成績";
    QTest::newRow("end box, all wrong at first") << "正解率  100 %\n最初のチェックで正解 0 問 (0 %)"
                                                 << "成績";
    QTest::newRow("caption longer than the text") << "済"
                                                  << "タイトル [基本英単語] の書き出し";
  }
  void qtMessengerBoxHoldsItsTexts() {
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QStringList cut;
    // Without a box nothing would be measured and the list of cut texts would stay empty, which
    // looks like success; this flag tells the two apart.
    bool shown = false;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      shown = true;
      const QFontMetrics metrics(box->font());
      QStyleOptionTitleBar bar;
      bar.initFrom(box);
      bar.text = caption;
      // The style sets room aside for the buttons these flags ask for, so the caption is measured
      // beside a system menu, minimise, maximise and close buttons.
      bar.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
      bar.rect = QRect(0, 0, box->frameGeometry().width(),
                       box->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, box));
      // The part of the title bar left for the caption once the buttons have their place.
      const QRect room =
          box->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, box);
      // elidedText gives the text back unchanged when it fits, so any difference means the caption
      // would be shortened.
      if (metrics.elidedText(caption, Qt::ElideRight, room.width()) != caption) cut << caption;
      // The object name Qt itself gives to the label with a message box's text.
      const auto* label = box->findChild<QLabel*>("qt_msgbox_label");
      for (const QString& line : text.split('\n')) {
        // A label that is not found counts every line as cut, so the test fails instead of passing
        // unmeasured.
        if (label == nullptr ||
            QFontMetrics(label->font()).horizontalAdvance(line) > label->contentsRect().width())
          cut << line;
      }
      box->button(QMessageBox::Ok)->click();
    });
    QtMessenger().ShowMessage(text.toStdString(), caption.toStdString());
    QVERIFY(shown);
    QCOMPARE(cut, QStringList());
  }

  void questionsGoToTheMessenger() {
    Form built;
    // Handed out in the order of the questions. The first answer is yes although its default is
    // no, and the second the reverse, so a default returned as the answer would show.
    built.messenger.answers = {true, false};
    QVERIFY(built.screen.Ask("消しますか", "確認", Answer::kNo));
    QVERIFY(!built.screen.Ask("もう一度", "確認", Answer::kYes));
    QCOMPARE(built.messenger.questions,
             (std::vector<RecordingMessenger::Shown>{{"消しますか", "確認"}, {"もう一度", "確認"}}));
    QCOMPARE(built.messenger.defaultAnswers, (std::vector<Answer>{Answer::kNo, Answer::kYes}));
  }

  // The real question box: はい and いいえ, no icon; Enter gives the default
  // answer (いいえ for a question that removes data), Escape いいえ, and a
  // click on each its answer.
  void qtMessengerAsksWithYesAndNo_data() {
    QTest::addColumn<QString>("press");
    QTest::addColumn<bool>("yesByDefault");
    QTest::addColumn<bool>("answer");
    QTest::newRow("Enter, はい by default") << "Enter" << true << true;
    QTest::newRow("Enter, いいえ by default") << "Enter" << false << false;
    // For Escape and the clicks the default is the opposite of the expected answer, so the default
    // alone cannot give the right result.
    QTest::newRow("Escape") << "Escape" << true << false;
    QTest::newRow("click はい") << "はい" << false << true;
    QTest::newRow("click いいえ") << "いいえ" << true << false;
  }
  void qtMessengerAsksWithYesAndNo() {
    QFETCH(QString, press);
    QFETCH(bool, yesByDefault);
    QFETCH(bool, answer);
    QString title, text;
    QStringList captions;
    QMessageBox::Icon icon = QMessageBox::Critical;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      title = box->windowTitle();
      text = box->text();
      icon = box->icon();
      for (QAbstractButton* button : box->buttons()) captions << button->text();
      if (press == "Enter") {
        // The key goes to the box and not to a button, so it is the box that has to find its
        // default.
        QTest::keyClick(box, Qt::Key_Return);
      } else if (press == "Escape") {
        QTest::keyClick(box, Qt::Key_Escape);
      } else {
        // The row's text must equal a button's caption exactly; otherwise nothing is clicked and
        // the box stays open.
        for (QAbstractButton* button : box->buttons()) {
          if (button->text() == press) QTest::mouseClick(button, Qt::LeftButton);
        }
      }
    });
    QCOMPARE(QtMessenger().Ask("3 件を削除しますか", "確認", yesByDefault ? Answer::kYes : Answer::kNo),
             answer);
    QCOMPARE(title, QStringLiteral("確認"));
    QCOMPARE(text, QStringLiteral("3 件を削除しますか"));
    QCOMPARE(icon, QMessageBox::NoIcon);
    // The order of the buttons depends on the platform's style, so only the set of captions is
    // compared.
    captions.sort();
    QCOMPARE(captions, (QStringList{"いいえ", "はい"}));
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
    // The child creates a QApplication too; the offscreen platform lets it run without a display.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {kResolveArgument, name});
    QVERIFY(child.waitForFinished());
    // An abort ends the process by a signal, which QProcess reports as a crash; a known name ends
    // with a normal exit.
    QCOMPARE(child.exitStatus() == QProcess::CrashExit, aborts);
    if (aborts) {
      QVERIFY(child.readAllStandardError().contains("no control named " + name.toUtf8()));
    } else {
      QCOMPARE(child.exitCode(), 0);
    }
  }

  // Unlike Caption, which stops the program on an unknown name, Find answers with a null pointer.
  void findsOnlyNamedChildren() {
    Form built;
    QCOMPARE(built.screen.Find("optTwo"), &Child<QRadioButton>(built.form, "optTwo"));
    QCOMPARE(built.screen.Find("ASW1"), nullptr);
  }
};

}  // namespace pokopen

// "test_qt_screen --resolve NAME" reads the caption of that control and
// exits; any other command line runs the tests.
int main(int argc, char* argv[]) {
  // Must come first, since both the form and the tests create widgets.
  QApplication application(argc, argv);
  const QStringList arguments = QApplication::arguments();
  // The count includes the program's own name: program, --resolve and the control. Qt has already
  // taken out options of its own such as -platform.
  if (arguments.size() == 3 && arguments[1] == pokopen::kResolveArgument) {
    pokopen::Form built;
    // The caption is not used; looking the name up is what matters, and an unknown name never gets
    // to the return.
    built.screen.Caption(arguments[2].toStdString());
    return 0;
  }
  pokopen::TestQtScreen test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_qt_screen.moc"
