/*
 * Drives the main window and its review window by mouse, keys and menu, and checks which missed
 * questions, counts and messages appear. The questions and choices are drawn by a random source,
 * so the helpers read them off the labels and look the answer up in kWords to find a right or a
 * wrong button. StartedTest gives a case a running test; the case then checks choices, moves on
 * with cmdNext or Ctrl+Enter and opens the review. Each case builds its own fixture, so only the
 * constant word list is shared. Keys and the refresh of the review depend on which window is
 * active, hence the waits with BecomesActive.
 */
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <map>
#include <vector>

#include "core/main_controls.h"
#include "core/quiz/shared_state.h"
#include "support/dialog_checks.h"
#include "support/ui_fixture.h"
#include "ui/form_builder.h"
#include "ui/main_window.h"

namespace pokopen {

namespace {

// English words and their meanings: the answer to each question is known.
const TitleFixture kWords{"基本英単語",
                          {{"apple", "りんご"},
                           {"dog", "犬"},
                           {"river", "川"},
                           {"mountain", "山"},
                           {"book", "本"},
                           {"window", "窓"},
                           {"bread", "パン"},
                           {"morning", "朝"}}};

// The record number of a term or content of kWords.
int RecordOf(const QString& text) {
  // Records count from 1 in the order of kWords, so both "river" and "川" give 3. The numbers stay
  // those of the list as first written, even after a case deletes records from the title.
  for (std::size_t i = 0; i < kWords.records.size(); ++i) {
    const auto& [term, content] = kWords.records[i];
    if (QString::fromStdString(term) == text.trimmed() || QString::fromStdString(content) == text.trimmed())
      return static_cast<int>(i) + 1;
  }
  // 0 is no record's number and so marks a text that is neither a term nor a content.
  return 0;
}

QString AnswerTo(const QString& question) {
  for (const auto& [term, content] : kWords.records)
    if (QString::fromStdString(term) == question.trimmed()) return QString::fromStdString(content);
  return {};
}

QRadioButton& Choice(const MainWindow& main, int n) {
  return Child<QRadioButton>(main, controls::ChoiceButton(n).c_str());
}
QString Question(const MainWindow& main) { return Child<QLabel>(main, "MONDAI").text().trimmed(); }
QString ChoiceText(const MainWindow& main, int n) { return Choice(main, n).text().trimmed(); }

// Compares the texts on the buttons with the known answer, so the cases hold for whatever order
// the choices were drawn in. 0 means that the answer is not among them.
int RightButton(const MainWindow& main) {
  for (int n = 1; n <= controls::kChoiceButtons; ++n)
    if (ChoiceText(main, n) == AnswerTo(Question(main))) return n;
  return 0;
}

// The first choice from `from` on that is not the answer.
int WrongButton(const MainWindow& main, int from = 1) {
  // Buttons without text are passed over, as they offer no choice. With the answer on button 2, a
  // search from 1 gives 1 and a search from 2 gives 3, which is how a case gets two different
  // wrong picks.
  for (int n = from; n <= controls::kChoiceButtons; ++n)
    if (!ChoiceText(main, n).isEmpty() && ChoiceText(main, n) != AnswerTo(Question(main))) return n;
  return 0;
}

void Click(QAbstractButton& button) {
  QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
}
void Press(const QWidget& window, const char* button) { Click(Child<QPushButton>(window, button)); }

// Picks choice n and checks it, by mouse.
void CheckChoice(MainWindow& main, int n) {
  Click(Choice(main, n));
  Press(main, "cmdCheck");
}

// A key typed where the focus is.
void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // There is a focus widget only while a window of the application is active, so the cases wait
  // for BecomesActive before they type.
  QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

// Picks choice n (1 to 9) by its number key and checks it by Enter.
void CheckChoiceByKeys(int n) {
  // The key codes of the digits follow one another, so 3 gives Key_3. That ends at 9: 10 would
  // give the code of the colon.
  Type(static_cast<Qt::Key>(Qt::Key_0 + n));
  Type(Qt::Key_Return);
}

QString CountsShown(const QWidget& review) { return Child<QLabel>(review, "lblKekka").text(); }

QStringList Entries(const QWidget& review) {
  QStringList entries;
  const auto& list = Child<QListWidget>(review, "LstMachigai");
  for (int row = 0; row < list.count(); ++row) entries << list.item(row)->text();
  return entries;
}

// The text the review should show for a question that was checked wrongly. The number is the
// question's place in the test, not its record, and several wrong choices come already joined by
// "、": Entry(1, "dog", "川、山") reads "1問目  dog", then "正解: 犬", then "選んだ答え: 川、山", each on its own
// line.
QString Entry(int number, const QString& question, const QString& wrongChoices) {
  return QString::number(number) + "問目  " + question + "\n　正解: " + AnswerTo(question) +
         "\n　選んだ答え: " + wrongChoices;
}

// The main window with a test of 5 questions and 5 choices started from the menu.
std::unique_ptr<MainWindow> StartedTest(UiFixture& fixture) {
  // Seeds that count up: with one fixed seed every draw repeats, and a first
  // question's choices that hold its answer would be drawn again for ever.
  fixture.random = RandomSource([seed = std::uint64_t{0}]() mutable { return ++seed; });
  fixture.WriteTitles({kWords});
  auto main = fixture.OpenMainWindow();
  // Both counts must be set before the start item is triggered, since the test is drawn with them.
  fixture.state.QuestionCount = 5;
  fixture.state.ChoiceCount = 5;
  main->MenuItem("mnuStart").trigger();
  // Drops whatever was shown up to here, so that a case finds only the messages its own steps
  // cause.
  fixture.messenger.messages.clear();
  return main;
}

}  // namespace

class ReviewWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Covers the two reasons for an empty review, which have different texts: no test yet, and a
  // test with every question right at its first check.
  void saysSoBeforeAnyTestAndWhenNothingWasMissed() {
    UiFixture fixture;
    fixture.WriteTitles({kWords});
    auto main = fixture.OpenMainWindow();
    QWidget* review = OpenFromMenu(*main, "mnuFukusyu", "frmFukusyu");
    QVERIFY(review);
    QCOMPARE(review->windowTitle(), "復習");
    const auto& none = Child<QLabel>(*review, "lblNasi");
    QVERIFY(none.isVisible());
    QCOMPARE(none.text(), "まだテストをしていません。設定メニューの「テスト開始」でテストを始めて下さい");
    QVERIFY(!Child<QListWidget>(*review, "LstMachigai").isVisible());
    QVERIFY(!Child<QPushButton>(*review, "cmdMissTest").isEnabled());
    review->close();

    fixture.state.QuestionCount = 5;
    main->MenuItem("mnuStart").trigger();
    // The press of cmdNext after the fifth question ends the test, so the review then reports on a
    // finished one.
    for (int question = 1; question <= 5; ++question) {
      CheckChoice(*main, RightButton(*main));
      Press(*main, "cmdNext");
    }
    review = OpenFromMenu(*main, "mnuFukusyu", "frmFukusyu");
    QVERIFY(review);
    QCOMPARE(Child<QLabel>(*review, "lblKekka").text(), "出題 5 問、正解 5 問 (最初のチェックで正解 5 問)");
    QCOMPARE(Child<QLabel>(*review, "lblNasi").text(),
             "最初のチェックで全問正解でした。間違えた問題はありません");
    QVERIFY(!Child<QPushButton>(*review, "cmdMissTest").isEnabled());
  }

  void listsTheMissesAndFollowsTheTestWhenActivated() {
    UiFixture fixture;
    auto main = StartedTest(fixture);
    // 1: wrong twice, then right; 2: right; 3: passed over.
    const QString first = Question(*main);
    // Five choices hold four wrong ones, so a second is always left after the first: the first
    // wrong one is on button 1 or 2.
    const int wrong = WrongButton(*main), wrongAgain = WrongButton(*main, wrong + 1);
    // The review joins the wrong picks in the order they were checked, so this text must follow
    // the order of the two checks below.
    const QString picks = ChoiceText(*main, wrong) + "、" + ChoiceText(*main, wrongAgain);
    CheckChoice(*main, wrong);
    CheckChoice(*main, wrongAgain);
    CheckChoice(*main, RightButton(*main));
    Press(*main, "cmdNext");
    CheckChoice(*main, RightButton(*main));
    Press(*main, "cmdNext");
    const QString third = Question(*main);
    Press(*main, "cmdNext");

    QWidget* review = OpenFromMenu(*main, "mnuFukusyu", "frmFukusyu");
    QVERIFY(review);
    QVERIFY(BecomesActive(*review));
    QCOMPARE(Child<QLabel>(*review, "lblTitol").text(), "基本英単語");
    // The fourth question is on the screen and already counts as asked. Right are the first, at
    // its third check, and the second; only the second was right at its first check.
    QCOMPARE(Child<QLabel>(*review, "lblKekka").text(), "出題 4 問、正解 2 問 (最初のチェックで正解 1 問)");
    QCOMPARE(Entries(*review),
             (QStringList{Entry(1, first, picks), "3問目  " + third + "\n　正解: " + AnswerTo(third) +
                                                      "\n　チェックせずに次へ進みました"}));
    QCOMPARE(QApplication::focusWidget(), &Child<QListWidget>(*review, "LstMachigai"));
    QVERIFY(fixture.messenger.messages.empty());

    // A wrong check in the main window shows in the review when it is active again.
    main->activateWindow();
    QVERIFY(BecomesActive(*main));
    // The question and the pick are read before the check, while the labels surely still show
    // them.
    const QString fourth = Question(*main);
    const QString pick = ChoiceText(*main, WrongButton(*main));
    CheckChoice(*main, WrongButton(*main));
    review->activateWindow();
    QVERIFY(BecomesActive(*review));
    // The first, third and fourth questions. The fourth is listed although the test has not moved
    // on from it.
    QCOMPARE(Entries(*review).size(), 3);
    QCOMPARE(Entries(*review).last(), Entry(4, fourth, pick));
    SaveScreenshot(*review, "frmFukusyu");
  }

  void headGivesTheCountOfTheMainWindowBesideTheRightAtFirstCheck() {
    UiFixture fixture;
    auto main = StartedTest(fixture);
    QVERIFY(BecomesActive(*main));
    // Right; wrong then right; right; wrong; right, all by keys.
    const std::vector<std::vector<bool>> checks{{true}, {false, true}, {true}, {false}, {true}};
    // Stays open behind the main window for the rest of the test, so that the end of the case can
    // see it catch up on being activated.
    QWidget* review = nullptr;
    for (std::size_t question = 0; question < checks.size(); ++question) {
      if (question > 0) Type(Qt::Key_Return, Qt::ControlModifier);
      // The button is looked up afresh for each check; the keys then pick it and check it, with no
      // mouse involved.
      for (bool right : checks[question]) CheckChoiceByKeys(right ? RightButton(*main) : WrongButton(*main));
      if (question == 1) {
        // In the middle of the test the head follows the main window's counter.
        QCOMPARE(Child<QLabel>(*main, "txtSeikaiSu").text(), "2");
        review = OpenFromMenu(*main, "mnuFukusyu", "frmFukusyu");
        QVERIFY(review);
        QVERIFY(BecomesActive(*review));
        // Both questions ended right, but the second only after a wrong check, hence 2 right and 1
        // right at the first check.
        QCOMPARE(CountsShown(*review), "出題 2 問、正解 2 問 (最初のチェックで正解 1 問)");
        main->activateWindow();
        QVERIFY(BecomesActive(*main));
      }
    }
    // Moving on from the fifth question ends the test. Four of five were right in the end, 80 %,
    // and three of five at the first check, 60 %; the fourth question was never put right.
    Type(Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(MessagesShown(fixture.messenger),
             QStringList{"成績: 正解率  80 %\n最初のチェックで正解 3 問 (60 %)"});
    QCOMPARE(Child<QLabel>(*main, "txtSeikaiSu").text(), "4");

    review->activateWindow();
    QVERIFY(BecomesActive(*review));
    QCOMPARE(CountsShown(*review), "出題 5 問、正解 4 問 (最初のチェックで正解 3 問)");
    // The second question stays listed although it was corrected later: a wrong first check is
    // enough. The fourth is the other entry.
    QCOMPARE(Entries(*review).size(), 2);
  }

  void aRetestClosesTheReviewWhichThenShowsTheNewTest_data() {
    QTest::addColumn<bool>("byEnter");
    QTest::newRow("click") << false;
    QTest::newRow("Enter") << true;
  }
  void aRetestClosesTheReviewWhichThenShowsTheNewTest() {
    QFETCH(bool, byEnter);
    UiFixture fixture;
    auto main = StartedTest(fixture);
    const QString missed = Question(*main);
    CheckChoice(*main, WrongButton(*main));
    Press(*main, "cmdNext");
    QWidget* review = OpenFromMenu(*main, "mnuFukusyu", "frmFukusyu");
    QVERIFY(review);
    QVERIFY(BecomesActive(*review));
    QCOMPARE(Entries(*review).size(), 1);

    // Enter goes to whatever holds the focus in the review, so this row also shows that the retest
    // starts without cmdMissTest being focused.
    if (byEnter) {
      Type(Qt::Key_Return);
    } else {
      Press(*review, "cmdMissTest");
    }
    // The only miss makes a retest of one question, so its first question can be compared
    // directly.
    QCOMPARE(Question(*main), missed);
    // The window may close only once events are processed, so this is tried repeatedly instead of
    // being checked at once.
    QTRY_COMPARE(VisibleWindows(*main, "frmFukusyu"), 0);
    QVERIFY(BecomesActive(*main));
    QTRY_COMPARE(QApplication::focusWidget(), &Choice(*main, 1));
    QVERIFY(fixture.messenger.messages.empty());

    review = OpenFromMenu(*main, "mnuFukusyu", "frmFukusyu");
    QVERIFY(review);
    QCOMPARE(Child<QLabel>(*review, "lblTitol").text(), "基本英単語");
    // The review now counts the retest, whose single question is still unanswered. The text for an
    // empty list therefore says "not yet" and not that all were right.
    QCOMPARE(CountsShown(*review), "出題 1 問、正解 0 問 (最初のチェックで正解 0 問)");
    QCOMPARE(Child<QLabel>(*review, "lblNasi").text(), "このテストで間違えた問題は、まだありません");
    QVERIFY(!Child<QPushButton>(*review, "cmdMissTest").isEnabled());
  }

  void enterStartsATestOfTheMissesWithTheirWrongPicks() {
    UiFixture fixture;
    auto main = StartedTest(fixture);
    std::map<QString, QString> missed;  // question -> the wrong choice checked
    for (int question = 1; question <= 5; ++question) {
      // Questions 1, 3 and 5 are missed, which gives the three entries expected below.
      const int button = question % 2 == 1 ? WrongButton(*main) : RightButton(*main);
      if (question % 2 == 1) missed[Question(*main)] = ChoiceText(*main, button);
      CheckChoice(*main, button);
      Press(*main, "cmdNext");
    }
    QWidget* review = OpenFromMenu(*main, "mnuFukusyu", "frmFukusyu");
    QVERIFY(review);
    QVERIFY(BecomesActive(*review));
    QCOMPARE(Entries(*review).size(), 3);
    // Removes the result of the first test, so that the comparison at the end finds only that of
    // the retest.
    fixture.messenger.messages.clear();
    // Differs from the 5 of the first test, so the enabled buttons show that the retest takes the
    // setting as it is now.
    fixture.state.ChoiceCount = 7;  // as 択数設定 would set it

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(fixture.state.TestState, test_state::kRunning);
    QCOMPARE(Child<QLabel>(*main, "txtMondaiSu").text(), "3");
    QTRY_COMPARE(QApplication::focusWidget(), &Choice(*main, 1));
    QVERIFY(Choice(*main, 7).isEnabled());
    QVERIFY(!Choice(*main, 8).isEnabled());
    QStringList asked;
    for (int question = 1; question <= 3; ++question) {
      // The retest may ask the misses in another order, so each question is looked up by its text.
      QVERIFY2(missed.contains(Question(*main)), qPrintable(Question(*main)));
      asked << Question(*main);
      QStringList offered;
      for (int n = 1; n <= 7; ++n) offered << ChoiceText(*main, n);
      // The wrong choice picked in the first test has to be offered again beside the answer.
      QVERIFY2(offered.contains(missed[Question(*main)]), qPrintable(offered.join(" / ")));
      CheckChoice(*main, RightButton(*main));
      Press(*main, "cmdNext");
    }
    // If three remain once duplicates are removed, each miss was asked exactly once.
    asked.removeDuplicates();
    QCOMPARE(asked.size(), 3);
    QCOMPARE(MessagesShown(fixture.messenger),
             QStringList{"成績: 正解率  100 %\n最初のチェックで正解 3 問 (100 %)"});
  }

  // A test missed its first and third questions; the first miss's record and
  // one before the third miss's are deleted, in 一覧 or by データ削除.
  // The review lists the third alone, by its own record wherever it moved,
  // the head says how many of the test's questions went, and the retest asks
  // that record.
  void followsADeletionOfRecordsInTheListOrTheRecordWindow_data() {
    QTest::addColumn<bool>("inTheList");
    QTest::newRow("一覧") << true;
    QTest::newRow("データ削除") << false;
  }
  void followsADeletionOfRecordsInTheListOrTheRecordWindow() {
    QFETCH(bool, inTheList);
    UiFixture fixture;
    auto main = StartedTest(fixture);
    QStringList asked;
    QString thirdPick;
    for (int question = 1; question <= 5; ++question) {
      asked << Question(*main);
      const bool miss = question == 1 || question == 3;
      const int button = miss ? WrongButton(*main) : RightButton(*main);
      if (question == 3) thirdPick = ChoiceText(*main, button);
      CheckChoice(*main, button);
      Press(*main, "cmdNext");
    }
    // The numbers before any deletion; asked counts from 0, so asked[2] is the third question.
    const int first = RecordOf(asked[0]), third = RecordOf(asked[2]);
    // Another record, before the third miss's, so that its number moves.
    int other = 1;
    while (other == first || other == third) ++other;
    // Deleting a record moves only those after it. With first 1 and third 5, other is 2 and the
    // third miss moves from 5 to 3; with first 1 and third 2, other would be 3 and the case would
    // not show what it is meant to.
    QVERIFY2(other < third, "the fixture must move the third miss's record");
    if (inTheList) {
      QWidget* list = OpenActiveFromMenu(*main, "mnuItiran", "frmItiran");
      QVERIFY(list);
      auto& table = Child<QTableView>(*list, "grdItiran");
      // Record n stands in row n - 1 of the table.
      const auto rowCentre = [&](int record) {
        return table.visualRect(table.model()->index(record - 1, 1)).center();
      };
      QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, rowCentre(first));
      // Ctrl adds the row to the selection, so a single press of cmdSakujo, with a single
      // question, deletes both.
      QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(other));
      fixture.messenger.answers = {true};
      QTest::mouseClick(&Child<QPushButton>(*list, "cmdSakujo"), Qt::LeftButton);
    } else {
      QWidget* records = OpenActiveFromMenu(*main, "mnuDataMnt", "DataMnt");
      QVERIFY(records);
      // The later one first, so that the other stays where it is.
      int position = static_cast<int>(kWords.records.size()) + 1;
      for (const int record : {std::max(first, other), std::min(first, other)}) {
        // The position starts at 9, one past the eight records, and each press goes back by one:
        // four presses reach record 5. After that deletion the position is still 5, so three more
        // reach record 2.
        for (; position > record; --position) Press(*records, "cmdRefBw");
        // Each deletion asks its own question, so the answer is supplied anew every time round.
        // That makes two questions here against one in the list.
        fixture.messenger.answers = {true};
        Press(*records, "cmdDelete");
      }
    }
    QCOMPARE(fixture.messenger.questions.size(), std::size_t{inTheList ? 1u : 2u});
    const std::vector<int> deleted{first, other};
    const auto gone = [&](const QString& text) {
      return std::find(deleted.begin(), deleted.end(), RecordOf(text)) != deleted.end();
    };
    // At least 1, as the first question's record is gone; 2 if the other deleted record was also
    // asked.
    const auto goneCount = std::count_if(asked.begin(), asked.end(), gone);

    QWidget* review = OpenActiveFromMenu(*main, "mnuFukusyu", "frmFukusyu");
    QVERIFY(review);
    // The score stays that of the test as it was taken; deleted records do not lower its counts.
    QCOMPARE(CountsShown(*review), "出題 5 問、正解 3 問 (最初のチェックで正解 3 問)");
    const auto& line = Child<QLabel>(*review, "lblSakujo");
    QVERIFY(line.isVisible());
    QCOMPARE(line.text(), "このテストの " + QString::number(goneCount) +
                              " 問は、そのあとレコードが削除されたため除きました");
    QVERIFY2(line.sizeHint().width() <= line.width(), "the line is cut off");
    // The entry keeps its number 3 though it is now alone. Its wrong pick may itself be one of the
    // deleted records, and then a placeholder stands for its text.
    QCOMPARE(Entries(*review),
             QStringList{Entry(3, asked[2], gone(thirdPick) ? "(削除されたレコード)" : thirdPick)});
    QVERIFY(Child<QListWidget>(*review, "LstMachigai").geometry().top() >= line.geometry().bottom());
    if (inTheList) SaveScreenshot(*review, "frmFukusyu_deleted");

    Press(*review, "cmdMissTest");
    QCOMPARE(fixture.state.TestState, test_state::kRunning);
    QCOMPARE(Question(*main), asked[2]);
    const int right = RightButton(*main);
    // 0 would mean that the retest does not offer the answer of the record that moved.
    QVERIFY(right != 0);
    CheckChoice(*main, right);
    Press(*main, "cmdNext");
    // Only the last message counts, since the result of the first test came before it.
    QCOMPARE(MessagesShown(fixture.messenger).last(),
             "成績: 正解率  100 %\n最初のチェックで正解 1 問 (100 %)");
  }

  void aReadErrorIsShownOnceAndInTheWindow() {
    UiFixture fixture;
    auto main = StartedTest(fixture);
    CheckChoice(*main, WrongButton(*main));
    Press(*main, "cmdNext");
    // A folder takes the name of the title's file, so the name exists but cannot be opened as a
    // file.
    QVERIFY(QFile::rename(fixture.Path("tango01.txt"), fixture.Path("kept.txt")));
    QVERIFY(QDir().mkdir(fixture.Path("tango01.txt")));

    const QString error = "メッセージ: ファイル ./tango01.txt を開けません。\nフォルダーです。";
    QWidget* review = OpenFromMenu(*main, "mnuFukusyu", "frmFukusyu");
    QVERIFY(review);
    QVERIFY(BecomesActive(*review));
    QCOMPARE(MessagesShown(fixture.messenger), QStringList{error});
    // The window shows the same text as the box, without the "メッセージ: " that MessagesShown puts
    // before it.
    QCOMPARE(Child<QLabel>(*review, "lblNasi").text(), error.mid(QString("メッセージ: ").size()));
    QVERIFY(!Child<QPushButton>(*review, "cmdMissTest").isEnabled());

    // Active again with the same fault: no second box. Mended: the list is back.
    main->activateWindow();
    QVERIFY(BecomesActive(*main));
    review->activateWindow();
    QVERIFY(BecomesActive(*review));
    QCOMPARE(fixture.messenger.messages.size(), 1u);
    // The folder has to go first, as the file can only take its name back once it is free.
    QVERIFY(QDir().rmdir(fixture.Path("tango01.txt")));
    QVERIFY(QFile::rename(fixture.Path("kept.txt"), fixture.Path("tango01.txt")));
    main->activateWindow();
    QVERIFY(BecomesActive(*main));
    review->activateWindow();
    QVERIFY(BecomesActive(*review));
    QCOMPARE(Entries(*review).size(), 1);
    QVERIFY(Child<QPushButton>(*review, "cmdMissTest").isEnabled());
  }

  void escapeCloses() {
    UiFixture fixture;
    auto main = fixture.OpenMainWindow();
    QWidget* review = OpenFromMenu(*main, "mnuFukusyu", "frmFukusyu");
    QVERIFY(review);
    QVERIFY(BecomesActive(*review));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // Checked at once, without retries, so the window must have closed by the time the key has
    // been handled.
    QCOMPARE(VisibleWindows(*main, "frmFukusyu"), 0);
  }
};

}  // namespace pokopen

QTEST_MAIN(pokopen::ReviewWindowTest)
#include "test_review_window.moc"
