/*
 * Drives the question count dialog from the main window's menu and checks what it accepts, refuses
 * and changes. Apart from the design check, the tests follow one path: write a title with a chosen
 * number of records, open the main window, open the dialog, type a count and leave by the back
 * button or Enter. The outcome is read from the messages the fixture's messenger collected, the
 * shared state and the captions on the main window. Every run makes its own fixture before the
 * window, so counts and messages start afresh and the fixture outlives the window.
 */
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>

#include "core/quiz/shared_state.h"
#include "support/dialog_checks.h"
#include "support/ui_fixture.h"
#include "ui/form_builder.h"
#include "ui/main_window.h"

namespace pokopen {
namespace {

// The two blanks after the colon belong to the compared text, here and in the next constant.
const QString kTooMany = "選択問題数:  500まで設定可能です";
const QString kTooFew = "選択問題数:  5以上設定可能です";
const QString kStartFromMenu = "メッセージ: プルダウンメニューのテスト開始から始めて下さい";

// The title must be written before the window opens, because the starting question count depends
// on its records: 30 records start at 20, 7 records at 7.
std::unique_ptr<MainWindow> StartWithRecords(UiFixture& fixture, int records) {
  fixture.WriteTitles({UiFixture::NumberedTitle("英単語", records)});
  return fixture.OpenMainWindow();
}

QLineEdit& CountBox(QWidget& dialog) { return Child<QLineEdit>(dialog, "txtMonSu"); }

// Empty text counts as Latin-1, so typing "" sends no keys and leaves the box cleared. One wide
// character is enough for false: "1５" goes in whole as a commit string.
bool IsLatin1(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

// Empties the box and types the text, as a user would.
void Type(QWidget& dialog, const QString& text) {
  QLineEdit& box = CountBox(dialog);
  // With everything selected, a single Backspace clears the box; without the selection it would
  // remove one character.
  box.selectAll();
  QTest::keyClick(&box, Qt::Key_Backspace);
  // Text beyond Latin-1 comes from an input method, as one commit string.
  if (IsLatin1(text)) {
    QTest::keyClicks(&box, text);
    return;
  }
  QInputMethodEvent commit;
  commit.setCommitString(text);
  // sendEvent delivers at once, so the event can live on the stack and the box holds the text when
  // this returns.
  QApplication::sendEvent(&box, &commit);
}

// This button also applies the count: the dialog closes if the count is accepted and stays open if
// it is refused.
void PressBack(QWidget& dialog) {
  QTest::mouseClick(&Child<QPushButton>(dialog, "cmdSeteiCan"), Qt::LeftButton);
}

}  // namespace

class QuestionCountDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void design_data() {
    // platform is default-constructed and so an invalid colour, passed for the text box and the
    // button.
    const QColor white(255, 255, 255), navy(0, 0, 128), platform;
    AddDesignColumns();
    AddDesignRow("frmSetei", "設定画面", {1110, 3045, 3990, 2865}, white, navy, kPGothic, 14.25);
    AddDesignRow("Label1", "設定して下さい", {600, 360, 1935, 375}, white, navy, kPGothic, 14.25);
    AddDesignRow("Label2", "問題数", {600, 960, 975, 375}, white, navy, kPGothic, 14.25);
    // The text 20 holds only because design() starts with 30 records; with 7 the box would show 7.
    AddDesignRow("txtMonSu", "20", {2040, 960, 1575, 420}, platform, platform, kPGothic, 14.25);
    AddDesignRow("cmdSeteiCan", "戻る", {1200, 1800, 1455, 615}, platform, platform, kPGothic, 14.25);
  }

  void design() {
    UiFixture fixture;
    auto main = StartWithRecords(fixture, 30);
    QWidget* dialog = OpenFromMenu(*main, "mnuSentaku", "frmSetei");
    // QVERIFY leaves the slot on failure, so the dereference below never meets a null dialog.
    QVERIFY(dialog);
    CheckDesignRow(*dialog);
  }

  void opensOnceWithTheQuestionCount() {
    UiFixture fixture;
    auto main = StartWithRecords(fixture, 7);
    QWidget* dialog = OpenFromMenu(*main, "mnuSentaku", "frmSetei");
    QVERIFY(dialog);
    QCOMPARE(CountBox(*dialog).text(), "7");
    QCOMPARE(dialog->focusWidget(), &CountBox(*dialog));
    QCOMPARE(CountBox(*dialog).accessibleName(), "問題数");
    SaveScreenshot(*dialog, "frmSetei");

    // Choosing the item again brings the same dialog forward without refilling it.
    Type(*dialog, "9");
    QCOMPARE(OpenFromMenu(*main, "mnuSentaku", "frmSetei"), dialog);
    // The 9 was typed but not applied, so a refill would show 7 again.
    QCOMPARE(CountBox(*dialog).text(), "9");
    QVERIFY(fixture.messenger.messages.empty());
  }

  void refusesTooFew_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("empty") << "";
    QTest::newRow("letters only") << "abc";
    // Rounding would turn 4.9 into 5 and let it pass.
    QTest::newRow("below five") << "4.9";
  }

  void refusesTooFew() {
    QFETCH(QString, typed);
    UiFixture fixture;
    auto main = StartWithRecords(fixture, 30);
    QWidget* dialog = OpenFromMenu(*main, "mnuSentaku", "frmSetei");
    QVERIFY(dialog);
    Type(*dialog, typed);
    PressBack(*dialog);
    QCOMPARE(MessagesShown(fixture.messenger), QStringList{kTooFew});
    QVERIFY(dialog->isVisible());
    // The refused count has the focus again, selected to be typed over.
    QCOMPARE(dialog->focusWidget(), &CountBox(*dialog));
    QCOMPARE(CountBox(*dialog).selectedText(), typed);
    QCOMPARE(fixture.state.QuestionCount, 20);
    QCOMPARE(fixture.state.TestState, test_state::kNone);
  }

  void warnsAtEachEditAbove500() {
    UiFixture fixture;
    auto main = StartWithRecords(fixture, 30);
    QWidget* dialog = OpenFromMenu(*main, "mnuSentaku", "frmSetei");
    QVERIFY(dialog);
    Type(*dialog, "60");
    QVERIFY(fixture.messenger.messages.empty());
    // The earlier keys gave 6 and 60, both within the limit; this third one makes 600 and warns at
    // once, leaving the text as typed.
    QTest::keyClick(&CountBox(*dialog), Qt::Key_0);
    QCOMPARE(MessagesShown(fixture.messenger), QStringList{kTooMany});
    QCOMPARE(CountBox(*dialog).text(), "600");

    PressBack(*dialog);
    // The back button warns a second time and refuses. The parentheses keep the comma in the
    // braces from splitting the macro's arguments.
    QCOMPARE(MessagesShown(fixture.messenger), (QStringList{kTooMany, kTooMany}));
    QVERIFY(dialog->isVisible());
    QCOMPARE(fixture.state.QuestionCount, 20);
  }

  void applies_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("choices");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("takusu");

    QTest::newRow("30 with 12 records")
        << 12 << "30" << false << 12 << 12
        << QStringList{"メッセージ: 登録レコードが 12件のため、問題数も 12件になります",
                       "メッセージ: 選択数が 12件のため、択数も 12件になります", kStartFromMenu}
        << " 12択問題";
    // The minimum of five applies to the typed count: 8 passes, then is lowered to the 3 records,
    // and the choices follow.
    QTest::newRow("8 with 3 records")
        << 3 << "8" << false << 3 << 3
        << QStringList{"メッセージ: 登録レコードが 3件のため、問題数も 3件になります",
                       "メッセージ: 選択数が 3件のため、択数も 3件になります", kStartFromMenu}
        << " 3択問題";
    // The count ends at 20 as before, yet it is handled as a change and asks for a new start,
    // unlike a plain 20 typed during a test below.
    QTest::newRow("20.4 differs from 20, by Enter")
        << 30 << "20.4" << true << 20 << 20 << QStringList{kStartFromMenu} << " 20択問題";
    // Digits in full width, as a Japanese keyboard types them, count as typed.
    const QStringList fifteen{"メッセージ: 選択数が 15件のため、択数も 15件になります", kStartFromMenu};
    QTest::newRow("full-width 15") << 30 << "１５" << false << 15 << 15 << fifteen << " 15択問題";
    // The leading blank is skipped and reading ends at the first character that is no digit,
    // giving 15. With 30 records only the choices, 20 until then, are lowered.
    QTest::newRow("full-width blank, 15 and a word, by Enter")
        << 30 << "　１５問" << true << 15 << 15 << fifteen << " 15択問題";
    QTest::newRow("mixed widths") << 30 << "1５" << false << 15 << 15 << fifteen << " 15択問題";
  }

  void applies() {
    QFETCH(int, records);
    QFETCH(QString, typed);
    QFETCH(bool, byEnter);
    QFETCH(int, questions);
    QFETCH(int, choices);
    QFETCH(QStringList, messages);
    QFETCH(QString, takusu);

    UiFixture fixture;
    auto main = StartWithRecords(fixture, records);
    QWidget* dialog = OpenFromMenu(*main, "mnuSentaku", "frmSetei");
    QVERIFY(dialog);
    QVERIFY(BecomesActive(*dialog));
    Type(*dialog, typed);
    if (byEnter) {
      QTest::keyClick(&CountBox(*dialog), Qt::Key_Return);
    } else {
      PressBack(*dialog);
    }

    QCOMPARE(MessagesShown(fixture.messenger), messages);
    QVERIFY(!dialog->isVisible());
    QVERIFY(main->isVisible());
    QCOMPARE(fixture.state.QuestionCount, questions);
    QCOMPARE(fixture.state.ChoiceCount, choices);
    QCOMPARE(fixture.state.TestState, test_state::kMustStart);
    QtScreen& screen = main->screen();
    // This caption carries a leading blank, as the expected takusu texts do; TotalSu has none and
    // shows all records, not the questions asked.
    QCOMPARE(QString::fromStdString(screen.Caption("txtMondaiSu")), " " + QString::number(questions));
    QCOMPARE(QString::fromStdString(screen.Caption("TotalSu")), QString::number(records));
    QCOMPARE(QString::fromStdString(screen.Caption("LblTakusu")), takusu);
  }

  void sameCountDuringATestStopsTheNextQuestion() {
    UiFixture fixture;
    auto main = StartWithRecords(fixture, 30);
    main->MenuItem("mnuStart").trigger();
    auto& next = Child<QPushButton>(*main, "cmdNext");
    QTest::mouseClick(&next, Qt::LeftButton);
    QVERIFY(fixture.messenger.messages.empty());

    QWidget* dialog = OpenFromMenu(*main, "mnuSentaku", "frmSetei");
    QVERIFY(dialog);
    Type(*dialog, "20");
    PressBack(*dialog);
    QVERIFY(fixture.messenger.messages.empty());
    QVERIFY(!dialog->isVisible());
    // The state still reads running after the dialog closes, so it does not reveal the stop; only
    // the next click below does.
    QCOMPARE(fixture.state.TestState, test_state::kRunning);
    QCOMPARE(fixture.state.QuestionCount, 20);
    QCOMPARE(fixture.state.ChoiceCount, 20);

    QTest::mouseClick(&next, Qt::LeftButton);
    QCOMPARE(MessagesShown(fixture.messenger), QStringList{kStartFromMenu});
  }
};

}  // namespace pokopen

// The class declares Q_OBJECT in a source file, so the moc output has to be included below for its
// meta-object to be defined.
QTEST_MAIN(pokopen::QuestionCountDialogTest)
#include "test_question_count_dialog.moc"
