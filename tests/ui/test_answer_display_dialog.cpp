/*
 * Checks the dialog that switches the answer line of the main window on and off. Each test builds
 * its own fixture and main window, opens the dialog through the menu, and then compares the shared
 * state with the captions on the main window. Two values matter throughout: HintChoice follows the
 * radio buttons at once, while HintMode changes when the choice is set with cmdHintSetei. Qt Test
 * calls the private slots as tests and runs one once per row where a slot of the same name ending
 * in _data exists.
 */
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/quiz/shared_state.h"
#include "support/dialog_checks.h"
#include "support/ui_fixture.h"
#include "ui/form_builder.h"
#include "ui/main_window.h"

namespace pokopen {
namespace {

// The callers declare the fixture before the window returned here, so the window is destroyed
// first, while the state it works on still exists.
std::unique_ptr<MainWindow> StartWithRecords(UiFixture& fixture, int records) {
  fixture.WriteTitles({UiFixture::NumberedTitle("英単語", records)});
  return fixture.OpenMainWindow();
}

// Looking the control up as QAbstractButton lets one helper click both radio buttons and push
// buttons, in the dialog as well as in the main window.
void Click(QWidget& window, const char* name) {
  QTest::mouseClick(&Child<QAbstractButton>(window, name), Qt::LeftButton);
}

QString CaptionOn(MainWindow& main, const char* control) {
  return QString::fromStdString(main.screen().Caption(control));
}

// The record number a side of a numbered record shows: "term12" and "content12" give 12.
QString NumberIn(const QString& side) { return side.trimmed().remove(QRegularExpression("\\D")); }

// What the answer line must show for the question on show: the other side of its record.
QString AnswerFor(MainWindow& main) {
  const QString question = CaptionOn(main, "MONDAI").trimmed();
  // The number links the two sides of a record: "term12" gives "content12", and "content12" gives
  // "term12". This holds just for titles made by NumberedTitle.
  return (question.startsWith("term") ? "content" : "term") + NumberIn(question);
}

}  // namespace

class AnswerDisplayDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void design_data() {
    // The default-constructed colour is invalid, which a design row takes as the platform's own
    // colour.
    const QColor white(255, 255, 255), purple(128, 0, 128), platform;
    AddDesignColumns();
    AddDesignRow("frmHint", "ヒント設定", {2130, 2205, 3945, 4020}, white, purple, kPGothic, 14.25);
    AddDesignRow("Frame1", "答え表示", {480, 480, 2295, 1815}, white, purple, kPGothic, 14.25);
    AddDesignRow("HintNasi", "なし", {360, 480, 1215, 375}, white, purple, kPGothic, 14.25);
    AddDesignRow("HintAri", "あり", {360, 1080, 1215, 405}, white, purple, kPGothic, 14.25);
    AddDesignRow("cmdHintSetei", "設定", {480, 2880, 1215, 495}, platform, platform, kPGothic, 14.25);
    AddDesignRow("cmdHintModoru", "戻る", {2280, 2880, 1215, 495}, platform, platform, kPGothic, 14.25);
  }

  void design() {
    UiFixture fixture;
    auto main = StartWithRecords(fixture, 30);
    QWidget* dialog = OpenFromMenu(*main, "mnuHint", "frmHint");
    QVERIFY(dialog);
    CheckDesignRow(*dialog);
    // The radio button has to be a child of the frame, since the place in its design row is
    // measured within it: 360, 480 lies inside Frame1, not at that point of the dialog.
    QCOMPARE(Child<QRadioButton>(*dialog, "HintNasi").parentWidget()->objectName(), "Frame1");
  }

  void opensWithTheLineInForce_data() {
    QTest::addColumn<int>("hintMode");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("unselected");
    QTest::newRow("off") << static_cast<int>(hint_mode::kOff) << "HintNasi"
                         << "HintAri";
    QTest::newRow("on") << static_cast<int>(hint_mode::kOn) << "HintAri"
                        << "HintNasi";
  }

  void opensWithTheLineInForce() {
    QFETCH(int, hintMode);
    QFETCH(QString, selected);
    QFETCH(QString, unselected);
    UiFixture fixture;
    auto main = StartWithRecords(fixture, 30);
    // Set after the main window is built but before the dialog opens, because the opening steps
    // select the radio button from this value.
    fixture.state.HintMode = static_cast<hint_mode::Code>(hintMode);
    QWidget* dialog = OpenFromMenu(*main, "mnuHint", "frmHint");
    QVERIFY(dialog);
    QVERIFY(Child<QRadioButton>(*dialog, qPrintable(selected)).isChecked());
    QVERIFY(!Child<QRadioButton>(*dialog, qPrintable(unselected)).isChecked());
    // Selecting by program counts as a click: the choice is pending.
    QCOMPARE(static_cast<int>(fixture.state.HintChoice), hintMode);
    SaveScreenshot(*dialog, "frmHint_" + QString(QTest::currentDataTag()));
  }

  void switchedOnBeforeATestShowsBlanks() {
    UiFixture fixture;
    auto main = StartWithRecords(fixture, 30);
    QWidget* dialog = OpenFromMenu(*main, "mnuHint", "frmHint");
    QVERIFY(dialog);
    Click(*dialog, "HintAri");
    // Clicking the radio button alone leaves the mode in force as it was; the next click puts the
    // choice in force.
    QCOMPARE(fixture.state.HintMode, hint_mode::kOff);
    Click(*dialog, "cmdHintSetei");
    QCOMPARE(fixture.state.HintMode, hint_mode::kOn);
    // With no question there is no answer to show, so the line holds fifty blanks. The comparison
    // is made untrimmed, as this differs from the empty caption of a line that is off.
    QCOMPARE(CaptionOn(*main, "HINT"), QString(50, ' '));
    QCOMPARE(CaptionOn(*main, "HINTNAME"), "答え");
    // Setting the choice does not close the dialog, which lets duringATest use the same one twice.
    QVERIFY(dialog->isVisible());
    QVERIFY(fixture.messenger.messages.empty());
  }

  void duringATest_data() {
    QTest::addColumn<QString>("askedSide");
    QTest::newRow("term asked") << "cmdOP1";
    QTest::newRow("content asked") << "cmdOP2";
  }

  void duringATest() {
    QFETCH(QString, askedSide);
    UiFixture fixture;
    auto main = StartWithRecords(fixture, 30);
    // The side to ask is chosen before the test starts. AnswerFor works out the opposite side from
    // the question itself, so both rows share the remaining steps.
    Click(*main, qPrintable(askedSide));
    main->MenuItem("mnuStart").trigger();
    QCOMPARE(CaptionOn(*main, "HINT"), "");

    // On at once for the question on show, by Enter on the default button.
    QWidget* dialog = OpenFromMenu(*main, "mnuHint", "frmHint");
    QVERIFY(dialog);
    // Key events need the active window; without this wait the Enter below could be lost.
    QVERIFY(BecomesActive(*dialog));
    Click(*dialog, "HintAri");
    QTest::keyClick(dialog, Qt::Key_Return);
    QCOMPARE(CaptionOn(*main, "HINT").trimmed(), AnswerFor(*main));
    QCOMPARE(CaptionOn(*main, "HINTNAME"), "答え");

    // Every later question shows its own.
    const QString first = CaptionOn(*main, "MONDAI");
    Click(*main, "cmdNext");
    // Without a different question, the next comparison would also pass on an answer line that was
    // never refreshed.
    QVERIFY(CaptionOn(*main, "MONDAI") != first);
    QCOMPARE(CaptionOn(*main, "HINT").trimmed(), AnswerFor(*main));

    // Off clears the line at once; a wrong check still reveals the answer.
    Click(*dialog, "HintNasi");
    Click(*dialog, "cmdHintSetei");
    QCOMPARE(CaptionOn(*main, "HINT"), "");
    QCOMPARE(CaptionOn(*main, "HINTNAME"), "");
    // Worked out while the question is on show and the answer line is empty, so the expected text
    // does not come from the line under test.
    const QString answer = AnswerFor(*main);
    // If the first choice holds the answer, the second is taken as the wrong one; otherwise the
    // first is itself wrong. Both sides are trimmed, since captions may carry padding.
    const QString wrong = CaptionOn(*main, "ASW1").trimmed() == answer ? "ASW2" : "ASW1";
    Click(*main, qPrintable(wrong));
    Click(*main, "cmdCheck");
    QCOMPARE(CaptionOn(*main, "lblMsgOut"), "間違い");
    // The mode is still off here, so the text comes from the failed check and not from the
    // setting.
    QCOMPARE(CaptionOn(*main, "HINT").trimmed(), answer);
    QCOMPARE(CaptionOn(*main, "HINTNAME"), "答え");
    QVERIFY(fixture.messenger.messages.empty());
  }

  void backClosesAndChangesNothing_data() {
    QTest::addColumn<bool>("byEnter");
    QTest::newRow("clicked") << false;
    QTest::newRow("Enter on the focused button") << true;
  }

  void backClosesAndChangesNothing() {
    QFETCH(bool, byEnter);
    UiFixture fixture;
    auto main = StartWithRecords(fixture, 30);
    QWidget* dialog = OpenFromMenu(*main, "mnuHint", "frmHint");
    QVERIFY(dialog);
    QVERIFY(BecomesActive(*dialog));
    // Leaves a choice pending that differs from the mode in force, so that going back has
    // something to discard.
    Click(*dialog, "HintAri");
    auto& back = Child<QPushButton>(*dialog, "cmdHintModoru");
    if (byEnter) {
      // Enter must press the focused button here, not cmdHintSetei, which Enter pressed in
      // duringATest and which would switch the line on.
      back.setFocus();
      QTest::keyClick(&back, Qt::Key_Return);
    } else {
      QTest::mouseClick(&back, Qt::LeftButton);
    }
    QVERIFY(!dialog->isVisible());
    // The pending choice was never set, so the mode stays off and the main window's label stays
    // empty.
    QCOMPARE(fixture.state.HintMode, hint_mode::kOff);
    QCOMPARE(CaptionOn(*main, "HINTNAME"), "");
  }

  void opensOnce() {
    UiFixture fixture;
    auto main = StartWithRecords(fixture, 30);
    QWidget* dialog = OpenFromMenu(*main, "mnuHint", "frmHint");
    QVERIFY(dialog);
    // The pending choice now differs from the mode in force, which makes a repeated run of the
    // opening steps visible.
    Click(*dialog, "HintAri");
    // The opening steps would select HintNasi again, the answer line being off.
    QCOMPARE(OpenFromMenu(*main, "mnuHint", "frmHint"), dialog);
    QVERIFY(Child<QRadioButton>(*dialog, "HintAri").isChecked());
    QCOMPARE(fixture.state.HintChoice, hint_mode::kOn);
  }
};

}  // namespace pokopen

// Supplies the main function that runs the class. The moc output is included after it because a
// class with Q_OBJECT is defined in this source file rather than in a header.
QTEST_MAIN(pokopen::AnswerDisplayDialogTest)
#include "test_answer_display_dialog.moc"
