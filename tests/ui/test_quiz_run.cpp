#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/main_controls.h"
#include "core/quiz/shared_state.h"
#include "support/dialog_checks.h"
#include "support/ui_fixture.h"
#include "ui/form_builder.h"
#include "ui/main_window.h"

namespace pokopen {

namespace {

const QColor kWhite(255, 255, 255);
const QColor kRed(192, 0, 0);

template <typename T>
T& Control(const MainWindow& window, const char* name) {
  return Child<T>(*window.centralWidget(), name);
}

QRadioButton& Choice(const MainWindow& window, int n) {
  return Control<QRadioButton>(window, controls::ChoiceButton(n).c_str());
}

QString Text(const MainWindow& window, const char* label) { return Control<QLabel>(window, label).text(); }

void Click(QAbstractButton& button) {
  QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
}

void Press(const MainWindow& window, const char* button) { Click(Control<QPushButton>(window, button)); }

// The fixture's records pair "termN" with "contentN" (prefixed by the title's
// letter), so the answer to the question in MONDAI can be read off the window.
QString AnswerTo(const QString& question) {
  QString answer = question.trimmed();
  return answer.contains("term") ? answer.replace("term", "content") : answer.replace("content", "term");
}

// The buttons whose caption is the answer to the question on show.
QList<int> ButtonsWithTheAnswer(const MainWindow& window) {
  const QString answer = AnswerTo(Text(window, "MONDAI"));
  QList<int> buttons;
  for (int n = 1; n <= controls::kChoiceButtons; ++n)
    if (Choice(window, n).text().trimmed() == answer) buttons << n;
  return buttons;
}

int RightButton(const MainWindow& window) {
  const QList<int> buttons = ButtonsWithTheAnswer(window);
  return buttons.size() == 1 ? buttons.front() : 0;
}

QColor TextColour(const QWidget& control) { return control.palette().color(QPalette::WindowText); }

// The colour of a frame of that width drawn inside the control's edge, as
// the screen shows it: the same on all four sides (read at each side's
// middle, clear of the text), else an invalid colour.
QColor FrameColour(QWidget& control, int width) {
  const QImage shown = control.grab().toImage();
  const int middle = width / 2;
  const QList<QPoint> sides{{shown.width() / 2, middle},
                            {shown.width() / 2, shown.height() - 1 - middle},
                            {middle, shown.height() / 2},
                            {shown.width() - 1 - middle, shown.height() / 2}};
  const QColor first = shown.pixelColor(sides.front());
  for (const QPoint& side : sides)
    if (shown.pixelColor(side) != first) return {};
  return first;
}

const QColor kRightMark(0, 255, 255);   // around the right choice after a wrong check
const QColor kPickMark(255, 255, 255);  // a pixel inside the picked choice's edge
constexpr int kRightMarkWidth = 4;

// The choices that show the right answer's frame, and those that show the pick's.
QList<int> MarkedChoices(const MainWindow& window) {
  QList<int> marked;
  for (int n = 1; n <= controls::kChoiceButtons; ++n)
    if (FrameColour(Choice(window, n), kRightMarkWidth) == kRightMark) marked << n;
  return marked;
}

QList<int> PickedChoices(const MainWindow& window) {
  QList<int> picked;
  for (int n = 1; n <= controls::kChoiceButtons; ++n) {
    QRadioButton& choice = Choice(window, n);
    // Inside the right answer's frame when both show.
    const bool marked = FrameColour(choice, kRightMarkWidth) == kRightMark;
    const QImage shown = choice.grab().toImage();
    const int edge = marked ? kRightMarkWidth + 1 : 1;
    const QColor top = shown.pixelColor(shown.width() / 2, edge);
    const QColor left = shown.pixelColor(edge, shown.height() / 2);
    if (top == kPickMark && left == kPickMark) picked << n;
  }
  return picked;
}

TitleFixture LetteredTitle(const std::string& title, const std::string& letter, int n) {
  TitleFixture fixture{title, {}};
  for (int i = 1; i <= n; ++i)
    fixture.records.emplace_back(letter + "term" + std::to_string(i), letter + "content" + std::to_string(i));
  return fixture;
}

}  // namespace

class TestTestRun : public QObject {
  Q_OBJECT

 private slots:
  // A whole test by mouse: every question offers its answer on exactly one
  // button, right and wrong show their word and picture, a wrong pick turns
  // the right button red until the next question, and the rate ends it.
  void wholeTest_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("answers");  // per question: R right, W wrong, B wrong then right
    QTest::addColumn<QStringList>("startMessages");
    QTest::addColumn<QString>("rate");
    QTest::newRow("7 records, all right")
        << 7 << "RRRRRRR"
        << QStringList{"メッセージ: 登録レコードが 7件のため、問題数も 7件になります",
                       "メッセージ: 登録レコードが 7件のため、択数も 7件になります"}
        << "成績: 正解率  100 %\n最初のチェックで正解 7 問 (100 %)";
    QTest::newRow("12 records, wrong then right")
        << 12 << "BBBBBBBBBBBB"
        << QStringList{"メッセージ: 登録レコードが 12件のため、問題数も 12件になります",
                       "メッセージ: 登録レコードが 12件のため、択数も 12件になります"}
        << "成績: 正解率  100 %\n最初のチェックで正解 0 問 (0 %)";
    QTest::newRow("30 records, right and wrong by turns")
        << 30 << "RWRWRWRWRWRWRWRWRWWW" << QStringList{}
        << "成績: 正解率  45 %\n最初のチェックで正解 9 問 (45 %)";
  }
  void wholeTest() {
    QFETCH(int, records);
    QFETCH(QString, answers);
    QFETCH(QStringList, startMessages);
    QFETCH(QString, rate);
    UiFixture fixture;
    fixture.CopyPictures();
    // The first title is a long one, so the counts start at 20 whatever the test's title holds.
    fixture.WriteTitles({LetteredTitle("長い題", "x", 30), LetteredTitle("試験", "", records)});
    auto window = fixture.OpenMainWindow();
    auto& titleBox = Control<QComboBox>(*window, "LstTitol");
    titleBox.setEditText("試験");
    window->MenuItem("mnuStart").trigger();
    QCOMPARE(MessagesShown(fixture.messenger), startMessages);
    fixture.messenger.messages.clear();

    const int questions = static_cast<int>(answers.size());
    const int choices = std::min(records, 20);
    QCOMPARE(Text(*window, "txtMondaiSu"), QString::number(questions));
    QCOMPARE(Text(*window, "TotalSu"), QString::number(records));
    QCOMPARE(Text(*window, "LblTakusu"), QString(" %1択問題").arg(choices));
    int rights = 0;
    bool wrongShown = false;
    for (int question = 1; question <= questions; ++question) {
      QCOMPARE(Text(*window, "txtCuiMonSu"), QString::number(question));
      QVERIFY(Text(*window, "MONDAI").startsWith("term"));
      const int right = RightButton(*window);
      QVERIFY2(right != 0, qPrintable(QString("question %1").arg(question)));
      QCOMPARE(right, int(fixture.state.CorrectChoice));
      QVERIFY(Choice(*window, choices).text().startsWith("content"));
      if (choices < 20) QCOMPARE(Choice(*window, choices + 1).text(), QString());
      for (int n = 1; n <= 20; ++n) QVERIFY(!Choice(*window, n).isChecked());

      const QChar answer = answers[question - 1];
      if (answer != 'R') {
        const int wrong = right % choices + 1;
        Click(Choice(*window, wrong));
        QVERIFY(Choice(*window, wrong).isChecked());
        Press(*window, "cmdCheck");
        QCOMPARE(Text(*window, "lblMsgOut"), QString("間違い"));
        QVERIFY(Control<QLabel>(*window, "imgOpr").pixmap().isNull() == false);
        QCOMPARE(TextColour(Choice(*window, right)), kRed);
        QCOMPARE(TextColour(Choice(*window, wrong)), kWhite);
        QCOMPARE(Text(*window, "HINT").trimmed(), AnswerTo(Text(*window, "MONDAI")));
        QCOMPARE(Text(*window, "HINTNAME"), QString("答え"));
        if (!wrongShown) SaveScreenshot(*window, QString("quiz_run_wrong_%1_records").arg(records));
        wrongShown = true;
      }
      if (answer != 'W') {
        Click(Choice(*window, right));
        Press(*window, "cmdCheck");
        QCOMPARE(Text(*window, "lblMsgOut"), QString("正解"));
        ++rights;
      }
      QCOMPARE(Text(*window, "txtSeikaiSu"), QString::number(rights));

      Press(*window, "cmdNext");
      QCOMPARE(TextColour(Choice(*window, right)), kWhite);
      if (question < questions) {
        QCOMPARE(Text(*window, "lblMsgOut"), QString());
        QVERIFY(Control<QLabel>(*window, "imgOpr").pixmap().isNull());
        QCOMPARE(Text(*window, "HINT"), QString());
      }
    }
    QCOMPARE(MessagesShown(fixture.messenger), QStringList{rate});
    Press(*window, "cmdNext");
    QCOMPARE(MessagesShown(fixture.messenger), (QStringList{rate, rate}));
  }

  void refusals() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("四つ", 4), UiFixture::NumberedTitle("三十", 30)});
    auto window = fixture.OpenMainWindow();
    Press(*window, "cmdNext");
    window->MenuItem("mnuStart").trigger();
    Control<QComboBox>(*window, "LstTitol").setEditText("ない題");
    window->MenuItem("mnuStart").trigger();
    fixture.state.RestartRequired = restart_required::kRequired;
    Control<QComboBox>(*window, "LstTitol").setEditText("三十");
    window->MenuItem("mnuStart").trigger();
    QCOMPARE(MessagesShown(fixture.messenger),
             (QStringList{"メッセージ: プルダウンメニューのテスト開始から始めて下さい",
                          "メッセージ: 登録レコードを 5件以上登録して下さい",
                          "メッセージ: タイトル [ない題] が見つかりません",
                          "メッセージ: 「ぼこぺんくいず」を一度、終了し、再起動して下さい"}));
    for (int n = 1; n <= 20; ++n) QCOMPARE(Choice(*window, n).text(), QString());
    QCOMPARE(Text(*window, "txtMondaiSu"), QString());
  }

  // The keyboard alone: Space and the arrow keys pick a choice, Enter checks.
  void keyboard() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("三十", 30)});
    auto window = fixture.OpenMainWindow();
    window->activateWindow();
    QVERIFY(BecomesActive(*window));
    window->MenuItem("mnuStart").trigger();
    const int right = RightButton(*window);
    QVERIFY(right != 0);

    // Space picks the choice with the focus; Down then moves the pick down its column of ten.
    const int top = right <= 10 ? 1 : 11;
    Choice(*window, top).setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    for (int n = top; n < right; ++n) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), &Choice(*window, right));
    QVERIFY(Choice(*window, right).isChecked());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(Text(*window, "lblMsgOut"), QString("正解"));
    QCOMPARE(Text(*window, "txtSeikaiSu"), QString("1"));

    // Enter with no pick for the next question only beeps.
    Press(*window, "cmdNext");
    Choice(*window, 1).setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(fixture.messenger.beeps, 1);
    QCOMPARE(Text(*window, "lblMsgOut"), QString());
  }

  // What a low-vision user sees: the pick is framed white as soon as it is
  // made, by a click or by the arrow keys; after a wrong check the right
  // choice is framed in cyan beside its red text, until the next question.
  void marksOfThePickAndTheRightChoice() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("三十", 30)});
    auto window = fixture.OpenMainWindow();
    window->show();
    QVERIFY(BecomesActive(*window));
    window->MenuItem("mnuStart").trigger();
    QCOMPARE(PickedChoices(*window), QList<int>{});
    QCOMPARE(MarkedChoices(*window), QList<int>{});

    const int right = RightButton(*window);
    QVERIFY(right != 0);
    const int wrong = right % 20 + 1;
    Click(Choice(*window, wrong));
    QCOMPARE(PickedChoices(*window), QList<int>{wrong});
    QCOMPARE(MarkedChoices(*window), QList<int>{});
    Press(*window, "cmdCheck");
    QCOMPARE(MarkedChoices(*window), QList<int>{right});
    QCOMPARE(PickedChoices(*window), QList<int>{wrong});
    QCOMPARE(TextColour(Choice(*window, right)), kRed);  // the design's colour stays
    QCOMPARE(QAccessible::queryAccessibleInterface(&Choice(*window, right))->text(QAccessible::Description),
             QString("正解の選択肢"));
    SaveScreenshot(*window, "quiz_run_marks_after_a_wrong_check");
    // Picked after the check, the right choice shows both.
    Click(Choice(*window, right));
    QCOMPARE(PickedChoices(*window), QList<int>{right});
    QCOMPARE(MarkedChoices(*window), QList<int>{right});

    Press(*window, "cmdNext");
    QCOMPARE(MarkedChoices(*window), QList<int>{});
    QCOMPARE(PickedChoices(*window), QList<int>{});

    // By keys: the pick mark follows the arrows.
    Choice(*window, 1).setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(PickedChoices(*window), QList<int>{1});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(PickedChoices(*window), QList<int>{3});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(PickedChoices(*window), QList<int>{2});
    // A right check marks nothing.
    const int answer = RightButton(*window);
    Choice(*window, answer).setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(PickedChoices(*window), QList<int>{answer});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(Text(*window, "lblMsgOut"), QString("正解"));
    QCOMPARE(MarkedChoices(*window), QList<int>{});
  }

  // The answer line and the question side, switched by the options mid-test.
  // Ten tests of 20 questions with 20 choices, seeded afresh for every list
  // as the program is: the right answer stands on every button, and on none
  // far more often than its share of 10 (it stood on the last one about 4
  // times in 10 when repeats were repaired by the next free number).
  void theRightAnswerSpreadsOverAllTwentyButtons() {
    UiFixture fixture;
    fixture.random = RandomSource([seed = std::uint64_t{1}]() mutable { return seed++; });
    fixture.WriteTitles({UiFixture::NumberedTitle("三十", 30)});
    auto window = fixture.OpenMainWindow();
    constexpr int kTests = 10;
    constexpr int kQuestions = 20;
    QList<int> answerOn(controls::kChoiceButtons + 1, 0);
    for (int test = 1; test <= kTests; ++test) {
      window->MenuItem("mnuStart").trigger();
      QCOMPARE(Text(*window, "LblTakusu"), QString(" 20択問題"));
      for (int question = 1; question <= kQuestions; ++question) {
        const int right = RightButton(*window);
        QVERIFY2(right != 0, qPrintable(QString("test %1, question %2").arg(test).arg(question)));
        ++answerOn[right];
        Click(Choice(*window, right));
        Press(*window, "cmdCheck");
        QCOMPARE(Text(*window, "lblMsgOut"), QString("正解"));
        Press(*window, "cmdNext");
      }
    }
    QCOMPARE(MessagesShown(fixture.messenger),
             QStringList(kTests, "成績: 正解率  100 %\n最初のチェックで正解 20 問 (100 %)"));
    const int share = kTests * kQuestions / controls::kChoiceButtons;
    for (int button = 1; button <= controls::kChoiceButtons; ++button) {
      const QString times =
          QString("button %1: %2 of %3").arg(button).arg(answerOn[button]).arg(kTests * kQuestions);
      QVERIFY2(answerOn[button] >= 1, qPrintable(times));
      QVERIFY2(answerOn[button] <= 3 * share, qPrintable(times));
    }
  }

  void optionsMidTest() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("三十", 30)});
    auto window = fixture.OpenMainWindow();
    fixture.state.HintMode = hint_mode::kOn;
    window->MenuItem("mnuStart").trigger();
    QCOMPARE(Text(*window, "HINT").trimmed(), AnswerTo(Text(*window, "MONDAI")));
    QCOMPARE(Text(*window, "HINTNAME"), QString("答え"));

    Click(Control<QRadioButton>(*window, "cmdOP2"));
    Press(*window, "cmdNext");
    QVERIFY(Text(*window, "MONDAI").startsWith("content"));
    QVERIFY(Text(*window, "HINT").startsWith("term"));
    QVERIFY(RightButton(*window) != 0);
    QVERIFY(Choice(*window, 20).text().startsWith("term"));

    Click(Control<QRadioButton>(*window, "cmdOP1"));
    Press(*window, "cmdNext");
    QVERIFY(Text(*window, "MONDAI").startsWith("term"));
    QVERIFY(RightButton(*window) != 0);
  }

  // Without the picture files the check still shows its word and count.
  void missingPictures() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("三十", 30)});
    auto window = fixture.OpenMainWindow();
    window->MenuItem("mnuStart").trigger();
    Click(Choice(*window, RightButton(*window)));
    Press(*window, "cmdCheck");
    QCOMPARE(Text(*window, "lblMsgOut"), QString("正解"));
    QCOMPARE(Text(*window, "txtSeikaiSu"), QString("1"));
    QVERIFY(Control<QLabel>(*window, "imgOpr").pixmap().isNull());
    QVERIFY(fixture.messenger.messages.empty());
  }

  // A test reads only the term file it started on. When another window puts
  // another title's file in use, the test stops as a title pick stops it:
  // check and next ask for a new start, and the question on show stays.
  void aSwitchOfTheTermFileStopsTheTest_data() {
    QTest::addColumn<int>("testTitle");  // the title box entry the test runs on
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("stops");
    QTest::newRow("record window opened on another title") << 1 << "open record window" << true;
    QTest::newRow("title picked in the record window") << 0 << "pick in record window" << true;
    QTest::newRow("title created") << 1 << "create title" << true;
    QTest::newRow("record window opened on the test's title") << 0 << "open record window" << false;
  }
  void aSwitchOfTheTermFileStopsTheTest() {
    QFETCH(int, testTitle);
    QFETCH(QString, how);
    QFETCH(bool, stops);
    UiFixture fixture;
    fixture.WriteTitles({LetteredTitle("一番目", "a", 30), LetteredTitle("二番目", "b", 30)});
    auto window = fixture.OpenMainWindow();
    auto& titleBox = Control<QComboBox>(*window, "LstTitol");
    titleBox.setCurrentIndex(testTitle);
    window->MenuItem("mnuStart").trigger();
    const QString letter = testTitle == 0 ? "a" : "b";
    QVERIFY(Text(*window, "MONDAI").startsWith(letter + "term"));
    const int right = RightButton(*window);
    QVERIFY(right != 0);

    if (how == "create title") {
      QWidget* creation = OpenFromMenu(*window, "mnuTitleMake", "frmTatol");
      QVERIFY(creation);
      QTest::keyClicks(&Child<QLineEdit>(*creation, "txtTatol"), "third");
      QTest::mouseClick(&Child<QPushButton>(*creation, "cmdTatolSetei"), Qt::LeftButton);
    } else {
      QWidget* records = OpenFromMenu(*window, "mnuDataMnt", "DataMnt");
      QVERIFY(records);
      if (how == "pick in record window") {
        PickFromList(Child<QComboBox>(*records, "LstTitol"), 1);
        QCOMPARE(fixture.state.TermFileName, std::string("tango02.txt"));
      }
    }
    fixture.messenger.messages.clear();
    const QString question = Text(*window, "MONDAI");

    Click(Choice(*window, right));
    Press(*window, "cmdCheck");
    Press(*window, "cmdNext");
    if (stops) {
      QCOMPARE(fixture.state.TestState, test_state::kMustStart);
      QCOMPARE(MessagesShown(fixture.messenger),
               (QStringList{"メッセージ: プルダウンメニューのテスト開始から始めて下さい",
                            "メッセージ: プルダウンメニューのテスト開始から始めて下さい"}));
      QCOMPARE(Text(*window, "MONDAI"), question);
      QCOMPARE(Text(*window, "txtCuiMonSu"), QString("1"));
      QCOMPARE(Text(*window, "txtSeikaiSu"), QString("0"));
      // A new start from the menu runs on the title in the title box.
      window->MenuItem("mnuStart").trigger();
      QCOMPARE(fixture.state.TestState, test_state::kRunning);
      QVERIFY(Text(*window, "MONDAI").startsWith(letter + "term"));
    } else {
      QCOMPARE(fixture.state.TestState, test_state::kRunning);
      QCOMPARE(MessagesShown(fixture.messenger), QStringList());
      QCOMPARE(Text(*window, "txtSeikaiSu"), QString("1"));
      QCOMPARE(Text(*window, "txtCuiMonSu"), QString("2"));
      QVERIFY(Text(*window, "MONDAI").startsWith("aterm"));
    }
    QVERIFY(RightButton(*window) != 0);
  }

  // A question count applied while the title in use is empty lowers the
  // choice count to 0; the next test on a title with records offers the
  // default 20 choices, lowered to its records.
  void aChoiceCountOfZeroTakesItsDefaultAtTheStart() {
    UiFixture fixture;
    fixture.CopyPictures();
    fixture.WriteTitles({LetteredTitle("空", "e", 0), LetteredTitle("十件", "", 10)});
    auto window = fixture.OpenMainWindow();
    QWidget* dialog = OpenFromMenu(*window, "mnuSentaku", "frmSetei");
    QVERIFY(dialog);
    auto& count = Child<QLineEdit>(*dialog, "txtMonSu");
    count.selectAll();
    QTest::keyClicks(&count, "5");
    QTest::mouseClick(&Child<QPushButton>(*dialog, "cmdSeteiCan"), Qt::LeftButton);
    QCOMPARE(fixture.state.ChoiceCount, 0);

    PickFromList(Control<QComboBox>(*window, "LstTitol"), 1);
    QCOMPARE(fixture.state.RecordCount, 10);
    fixture.messenger.messages.clear();
    window->MenuItem("mnuStart").trigger();

    QCOMPARE(MessagesShown(fixture.messenger),
             QStringList{"メッセージ: 登録レコードが 10件のため、択数も 10件になります"});
    QCOMPARE(fixture.state.ChoiceCount, 10);
    QCOMPARE(Text(*window, "LblTakusu"), QString(" 10択問題"));
    for (int n = 1; n <= 10; ++n) QVERIFY(Choice(*window, n).text().startsWith("content"));
    const int right = RightButton(*window);
    QVERIFY(right != 0);
    Click(Choice(*window, right));
    Press(*window, "cmdCheck");
    QCOMPARE(Text(*window, "lblMsgOut"), QString("正解"));
    QCOMPARE(Text(*window, "txtSeikaiSu"), QString("1"));
  }
};

}  // namespace pokopen

QTEST_MAIN(pokopen::TestTestRun)
#include "test_quiz_run.moc"
