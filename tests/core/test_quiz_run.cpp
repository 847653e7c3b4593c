#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "core/files/catalogue.h"
#include "core/main_controls.h"
#include "core/quiz/quiz_run.h"
#include "core/quiz/random_lists.h"
#include "core/quiz/shared_state.h"
#include "tests/core/quiz_fixture.h"

namespace pokopen {
namespace {

using Shown = RecordingScreen::Shown;

constexpr Rgb kRed{192, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

// A catalogue whose first title "英単語" has the given records, started up;
// the start-up's own effects on the screen are forgotten.
struct Quiz : QuizFixture {
  explicit Quiz(int records) {
    WriteTitle("英単語", records);
    StartUp(context);
    screen.messages.clear();
  }

  // A start on the title the box shows, or on the title typed in it.
  bool Start() { return Run(StartTest); }
  bool Start(std::string_view typed) { return Run(StartTest, typed); }
  bool Check() { return Run(CheckAnswer); }
  bool Next() { return Run(NextQuestion); }
  void Click(int button) { ChoiceClicked(context, button); }
  void ClickRight() { Click(state.CorrectChoice); }
  void ClickWrong() { Click(state.CorrectChoice % state.ChoiceCount + 1); }

  std::string Button(int n) const { return screen.Caption(controls::ChoiceButton(n)); }
  std::string Shows(std::string_view control) const { return screen.Caption(control); }
  // The record of the question on show.
  std::int32_t Question() const { return state.QuestionList[state.QuestionNumber - 1]; }
};

// The side of record n as the fixture wrote it, as its field reads back.
std::string Side(std::string_view prefix, bool term, std::int32_t n) {
  return Term(std::string(prefix) + (term ? "term" : "content") + std::to_string(n));
}

// The question on show: its question side in MONDAI; ChoiceCount buttons each
// offering a different record of the term file in use (prefix names its
// texts), exactly one of them, CorrectChoice, the question's own; the
// buttons above ChoiceCount empty.
void ExpectQuestionOnShow(const Quiz& quiz, std::string_view prefix = "") {
  const SharedState& state = quiz.state;
  const bool termAsked = state.AskMode == ask_mode::kTerm;
  SCOPED_TRACE("question " + std::to_string(state.QuestionNumber) + ", record " +
               std::to_string(quiz.Question()));
  EXPECT_EQ(quiz.Shows(controls::MONDAI), Side(prefix, termAsked, quiz.Question()));

  std::set<std::string> records;
  for (std::int32_t n = 1; n <= state.RecordCount; ++n) records.insert(Side(prefix, !termAsked, n));
  std::set<std::string> offered;
  for (int button = 1; button <= state.ChoiceCount; ++button) {
    const std::string caption = quiz.Button(button);
    EXPECT_TRUE(records.contains(caption)) << "button " << button << ": [" << caption << "]";
    EXPECT_EQ(caption == Side(prefix, !termAsked, quiz.Question()), button == state.CorrectChoice)
        << "button " << button;
    offered.insert(caption);
  }
  EXPECT_EQ(offered.size(), static_cast<std::size_t>(state.ChoiceCount));
  for (int button = state.ChoiceCount + 1; button <= controls::kChoiceButtons; ++button) {
    EXPECT_EQ(quiz.Button(button), "") << "button " << button;
  }
}

std::vector<Shown> Message(const std::string& text) { return {{text, "メッセージ"}}; }

TEST(StartTest, AfterAnImportAsksForARestart) {
  Quiz quiz(30);
  quiz.state.RestartRequired = restart_required::kRequired;
  EXPECT_FALSE(quiz.Start());
  EXPECT_EQ(quiz.screen.messages, Message("「ぼこぺんくいず」を一度、終了し、再起動して下さい"));
  EXPECT_EQ(quiz.state.TestState, test_state::kNone);
  EXPECT_EQ(quiz.Button(1), "");
}

TEST(StartTest, OnFourRecordsAsksForFiveWithTheCountersReset) {
  Quiz quiz(4);
  quiz.state.TestState = test_state::kMustStart;
  quiz.state.CorrectCount = 2;
  quiz.state.QuestionNumber = 3;
  EXPECT_FALSE(quiz.Start());
  EXPECT_EQ(quiz.screen.messages, Message("登録レコードを 5件以上登録して下さい"));
  EXPECT_EQ(quiz.state.TestState, test_state::kMustStart);
  EXPECT_EQ(quiz.state.CorrectCount, 0);
  EXPECT_EQ(quiz.state.QuestionNumber, 0);
  EXPECT_EQ(quiz.state.QuestionList[0], 0);
}

TEST(StartTest, OfATypedTitleNotInTheCatalogueSaysSoAndStartsNothing) {
  Quiz quiz(30);
  EXPECT_FALSE(quiz.Start("国と首都"));
  EXPECT_EQ(quiz.screen.messages, Message("タイトル [国と首都] が見つかりません"));
  EXPECT_EQ(quiz.state.TestState, test_state::kNone);
  EXPECT_EQ(quiz.state.TermFileName, "tango01.txt");
  EXPECT_EQ(quiz.state.QuestionList[0], 0);
  EXPECT_FALSE(quiz.dir.Exists("tango02.txt"));
}

TEST(CheckAndNext, RefuseUntilATestIsStarted) {
  Quiz quiz(30);
  quiz.Click(3);
  EXPECT_TRUE(quiz.Check());  // no question shown since start-up: nothing at all
  EXPECT_TRUE(quiz.screen.messages.empty());
  EXPECT_EQ(quiz.screen.beeps, 0);
  EXPECT_EQ(quiz.Shows(controls::lblMsgOut), "");
  EXPECT_FALSE(quiz.Next());
  EXPECT_EQ(quiz.screen.messages, Message(std::string(kStartFromMenuMessage)));

  // A test, then a title picked: both refuse until the next start.
  ASSERT_TRUE(quiz.Start());
  ASSERT_TRUE(quiz.Run(SelectTitle));
  quiz.screen.messages.clear();
  quiz.ClickRight();
  EXPECT_FALSE(quiz.Check());
  EXPECT_FALSE(quiz.Next());
  const std::vector<Shown> twice(2, {std::string(kStartFromMenuMessage), "メッセージ"});
  EXPECT_EQ(quiz.screen.messages, twice);
  EXPECT_EQ(quiz.Shows(controls::lblMsgOut), "");
  EXPECT_EQ(quiz.state.CorrectCount, 0);
}

TEST(StartTest, OnTwelveRecordsLowersBothCountsAndSaysSo) {
  Quiz quiz(30);
  quiz.WriteTitle("国と首都", 12, "b");
  ASSERT_EQ(quiz.state.QuestionCount, 20);

  ASSERT_TRUE(quiz.Start("国と首都"));

  EXPECT_EQ(quiz.screen.messages,
            (std::vector<Shown>{{"登録レコードが 12件のため、問題数も 12件になります", "メッセージ"},
                                {"登録レコードが 12件のため、択数も 12件になります", "メッセージ"}}));
  EXPECT_EQ(quiz.state.QuestionCount, 12);
  EXPECT_EQ(quiz.state.ChoiceCount, 12);
  EXPECT_EQ(quiz.state.TestState, test_state::kRunning);
  EXPECT_EQ(quiz.Shows(controls::LblTakusu), " 12択問題");
  EXPECT_EQ(quiz.Shows(controls::txtMondaiSu), "12");
  EXPECT_EQ(quiz.Shows(controls::txtCuiMonSu), "1");
  EXPECT_EQ(quiz.Shows(controls::txtSeikaiSu), "0");
  EXPECT_EQ(quiz.Shows(controls::TotalSu), "12");
  ExpectQuestionOnShow(quiz, "b");
}

TEST(StartTest, OnATitleFilledSinceAnEmptyStartAsksItsDefaultNumberOfQuestions) {
  Quiz quiz(0);
  ASSERT_EQ(quiz.state.QuestionCount, 0);
  for (std::int32_t n = 1; n <= 8; ++n) {
    WriteTerm(quiz.state.TermFileName, n, {"term" + std::to_string(n), "", "content" + std::to_string(n)});
  }

  ASSERT_TRUE(quiz.Start());

  EXPECT_EQ(quiz.state.QuestionCount, 8);
  EXPECT_EQ(quiz.Shows(controls::txtMondaiSu), "8");
  EXPECT_EQ(quiz.Shows(controls::txtCuiMonSu), "1");
  ExpectQuestionOnShow(quiz);
}

struct StartCounts {
  const char* name;
  int records;
  std::int16_t questions;  // the counts the test is started with
  std::int16_t choices;
  std::int16_t questionsAsked;
  std::int16_t choicesOffered;
  std::vector<std::string> messages;
};

void PrintTo(const StartCounts& c, std::ostream* os) { *os << c.name; }

class CountsAtTheStart : public testing::TestWithParam<StartCounts> {};

TEST_P(CountsAtTheStart, AreLoweredToTheRecordsOrDefaultedAndSaySo) {
  const StartCounts& start = GetParam();
  Quiz quiz(start.records);
  quiz.state.QuestionCount = start.questions;
  quiz.state.ChoiceCount = start.choices;
  ASSERT_TRUE(quiz.Start());

  std::vector<Shown> messages;
  for (const std::string& text : start.messages) messages.push_back({text, "メッセージ"});
  EXPECT_EQ(quiz.screen.messages, messages);
  EXPECT_EQ(quiz.state.QuestionCount, start.questionsAsked);
  EXPECT_EQ(quiz.state.ChoiceCount, start.choicesOffered);
  EXPECT_EQ(quiz.Shows(controls::txtMondaiSu), std::to_string(start.questionsAsked));
  EXPECT_EQ(quiz.Shows(controls::LblTakusu), " " + std::to_string(start.choicesOffered) + "択問題");
  ExpectQuestionOnShow(quiz);
}

const std::string kTwelveQuestions = "登録レコードが 12件のため、問題数も 12件になります";
const std::string kTwelveChoices = "登録レコードが 12件のため、択数も 12件になります";

// A question count of 0 is what a start without records leaves.
INSTANTIATE_TEST_SUITE_P(
    TestRun, CountsAtTheStart,
    testing::Values(
        StartCounts{"EqualToTheRecords", 20, 20, 20, 20, 20, {}},
        StartCounts{"QuestionsAboveTheRecords", 12, 20, 10, 12, 10, {kTwelveQuestions}},
        StartCounts{"ChoicesAboveTheRecords", 12, 10, 20, 10, 12, {kTwelveChoices}},
        StartCounts{"BothAboveTheRecords", 12, 20, 20, 12, 12, {kTwelveQuestions, kTwelveChoices}},
        StartCounts{"NoQuestionsTakeTheRecords", 8, 0, 5, 8, 5, {}},
        StartCounts{"NoQuestionsTakeAtMostTwenty", 30, 0, 20, 20, 20, {}},
        StartCounts{"NoQuestionsThenChoicesLowered",
                    8,
                    0,
                    20,
                    8,
                    8,
                    {"登録レコードが 8件のため、択数も 8件になります"}},
        StartCounts{"OneQuestionIsKept", 8, 1, 5, 1, 5, {}}),
    [](const auto& info) { return std::string(info.param.name); });

enum class Answer { Right, Wrong, WrongThenRight, Unanswered };

struct WholeTest {
  const char* name;
  int records;
  std::int16_t questions;
  int leading;  // the first questions are answered this way
  Answer first;
  Answer rest;  // and the others this way
  const char* rate;
};

void PrintTo(const WholeTest& c, std::ostream* os) { *os << c.name; }

class WholeTests : public testing::TestWithParam<WholeTest> {};

TEST_P(WholeTests, CountRightAnswersOnceAndEndWithTheRate) {
  const WholeTest& run = GetParam();
  Quiz quiz(run.records);
  quiz.state.QuestionCount = run.questions;
  ASSERT_TRUE(quiz.Start());
  quiz.screen.messages.clear();

  int rights = 0;
  int unanswered = 0;
  for (int question = 1; question <= run.questions; ++question) {
    ExpectQuestionOnShow(quiz);
    EXPECT_EQ(quiz.Shows(controls::txtCuiMonSu), std::to_string(question));
    switch (question <= run.leading ? run.first : run.rest) {
      case Answer::Right:
        quiz.ClickRight();
        ++rights;
        break;
      case Answer::Wrong:
        quiz.ClickWrong();
        break;
      case Answer::WrongThenRight:
        quiz.ClickWrong();
        ASSERT_TRUE(quiz.Check());
        quiz.ClickRight();
        ++rights;
        break;
      case Answer::Unanswered:
        ++unanswered;
        break;
    }
    ASSERT_TRUE(quiz.Check());
    EXPECT_EQ(quiz.state.CorrectCount, rights);
    if (quiz.state.SelectedChoice != 0) {
      EXPECT_EQ(quiz.Shows(controls::txtSeikaiSu), std::to_string(rights));
    }
    ASSERT_TRUE(quiz.Next());
  }
  EXPECT_EQ(quiz.screen.beeps, unanswered);
  const std::vector<Shown> rate = {{run.rate, "成績"}};
  EXPECT_EQ(quiz.screen.messages, rate);

  // Pressing the button again repeats the rate; nothing was reset.
  ASSERT_TRUE(quiz.Next());
  EXPECT_EQ(quiz.screen.messages, (std::vector<Shown>{rate[0], rate[0]}));
  EXPECT_EQ(quiz.state.QuestionNumber, run.questions);
}

INSTANTIATE_TEST_SUITE_P(
    TestRun, WholeTests,
    testing::Values(WholeTest{"AllRight", 30, 20, 20, Answer::Right, Answer::Right,
                              "正解率  100 %\n最初のチェックで正解 20 問 (100 %)"},
                    WholeTest{"AllWrong", 30, 20, 0, Answer::Wrong, Answer::Wrong,
                              "正解率  0 %\n最初のチェックで正解 0 問 (0 %)"},
                    WholeTest{"WrongThenRight", 30, 20, 20, Answer::WrongThenRight, Answer::Right,
                              "正解率  100 %\n最初のチェックで正解 0 問 (0 %)"},
                    WholeTest{"Unanswered", 30, 20, 0, Answer::Right, Answer::Unanswered,
                              "正解率  0 %\n最初のチェックで正解 0 問 (0 %)"},
                    WholeTest{"FifteenOfTwenty", 30, 20, 15, Answer::Right, Answer::Wrong,
                              "正解率  75 %\n最初のチェックで正解 15 問 (75 %)"},
                    WholeTest{"ThreeOfSeven", 7, 7, 3, Answer::Right, Answer::Wrong,
                              "正解率  43 %\n最初のチェックで正解 3 問 (43 %)"},
                    WholeTest{"OneOfEightHalfDown", 8, 8, 1, Answer::Right, Answer::Unanswered,
                              "正解率  12 %\n最初のチェックで正解 1 問 (12 %)"},
                    WholeTest{"SevenOfFortyHalfUp", 40, 40, 7, Answer::Right, Answer::Wrong,
                              "正解率  18 %\n最初のチェックで正解 7 問 (18 %)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckAnswer, WrongMarksTheRightChoiceRedAndRevealsItUntilTheNextQuestion) {
  Quiz quiz(30);
  ASSERT_TRUE(quiz.Start());
  const int right = quiz.state.CorrectChoice;
  const std::string answer = Side("", false, quiz.Question());
  EXPECT_EQ(quiz.Shows(controls::HINT), "");

  quiz.ClickWrong();
  ASSERT_TRUE(quiz.Check());
  EXPECT_EQ(quiz.Shows(controls::lblMsgOut), "間違い");
  EXPECT_EQ(quiz.screen.pictures.at("imgOpr"), "./MISC20.ICO");
  EXPECT_EQ(quiz.Shows(controls::HINT), answer);
  EXPECT_EQ(quiz.Shows(controls::HINTNAME), "答え");
  EXPECT_EQ(quiz.screen.colours, (std::map<std::string, Rgb>{{controls::ChoiceButton(right), kRed}}));
  EXPECT_EQ(quiz.screen.marks,
            (std::map<std::string, std::string>{{controls::ChoiceButton(right), "正解の選択肢"}}));
  EXPECT_EQ(quiz.Shows(controls::txtSeikaiSu), "0");

  quiz.ClickRight();
  ASSERT_TRUE(quiz.Check());
  EXPECT_EQ(quiz.Shows(controls::lblMsgOut), "正解");
  EXPECT_EQ(quiz.screen.pictures.at("imgOpr"), "./FACE02.ICO");
  EXPECT_EQ(quiz.Shows(controls::txtSeikaiSu), "1");
  ASSERT_TRUE(quiz.Check());  // a second right check of the same question
  EXPECT_EQ(quiz.Shows(controls::txtSeikaiSu), "1");

  ASSERT_TRUE(quiz.Next());
  EXPECT_EQ(quiz.screen.colours.at(controls::ChoiceButton(right)), kWhite);
  EXPECT_EQ(quiz.screen.marks.at(controls::ChoiceButton(right)), "");
  EXPECT_EQ(quiz.Shows(controls::lblMsgOut), "");
  EXPECT_EQ(quiz.screen.pictures.at("imgOpr"), "");
  EXPECT_EQ(quiz.Shows(controls::HINT), "");
  EXPECT_EQ(quiz.Shows(controls::HINTNAME), "");
}

// The red mark belongs to the question it revealed: a test started over that
// question shows its first question with every button white.
TEST(CheckAnswer, WrongMarkDoesNotOutliveTheTestStartedOverIt) {
  Quiz quiz(30);
  ASSERT_TRUE(quiz.Start());
  const int marked = quiz.state.CorrectChoice;
  quiz.ClickWrong();
  ASSERT_TRUE(quiz.Check());
  ASSERT_EQ(quiz.screen.colours.at(controls::ChoiceButton(marked)), kRed);

  ASSERT_TRUE(quiz.Start());
  for (const auto& [button, colour] : quiz.screen.colours) EXPECT_NE(colour, kRed) << button;
  for (const auto& [button, mark] : quiz.screen.marks) EXPECT_EQ(mark, "") << button;
}

TEST(CheckAnswer, WithoutAPickForTheQuestionOnShowOnlyBeeps) {
  Quiz quiz(30);
  ASSERT_TRUE(quiz.Start());
  quiz.ClickRight();
  ASSERT_TRUE(quiz.Check());
  ASSERT_TRUE(quiz.Next());
  // The pick made for the first question does not count for the second.
  ASSERT_TRUE(quiz.Check());
  EXPECT_EQ(quiz.screen.beeps, 1);
  EXPECT_EQ(quiz.state.CorrectCount, 1);
  EXPECT_EQ(quiz.Shows(controls::txtSeikaiSu), "1");
  EXPECT_EQ(quiz.Shows(controls::lblMsgOut), "");
  EXPECT_EQ(quiz.Shows(controls::HINT), "");
  for (const auto& [button, colour] : quiz.screen.colours) EXPECT_NE(colour, kRed) << button;
}

TEST(ShowQuestion, WithTheAnswerLineOnShowsEachAnswerBesideItsQuestion) {
  Quiz quiz(30);
  quiz.state.HintMode = hint_mode::kOn;
  ASSERT_TRUE(quiz.Start());
  for (int question = 1; question <= 3; ++question) {
    EXPECT_EQ(quiz.Shows(controls::HINT), Side("", false, quiz.Question()));
    EXPECT_EQ(quiz.Shows(controls::HINTNAME), "答え");
    ASSERT_TRUE(quiz.Next());
  }
}

TEST(AskModeChosen, SwitchesTheSidesAtTheNextAnswerRevealedAndQuestionShown) {
  Quiz quiz(30);
  ASSERT_TRUE(quiz.Start());
  ExpectQuestionOnShow(quiz);
  AskModeChosen(quiz.context, ask_mode::kContent);

  quiz.ClickWrong();
  ASSERT_TRUE(quiz.Check());
  EXPECT_EQ(quiz.Shows(controls::HINT), Side("", true, quiz.Question()));
  EXPECT_EQ(quiz.Shows(controls::MONDAI), Side("", true, quiz.Question()));  // shown before the switch

  ASSERT_TRUE(quiz.Next());
  ExpectQuestionOnShow(quiz);  // the content asked, terms offered
  EXPECT_EQ(quiz.Shows(controls::MONDAI), Side("", false, quiz.Question()));

  AskModeChosen(quiz.context, ask_mode::kTerm);
  ASSERT_TRUE(quiz.Next());
  ExpectQuestionOnShow(quiz);
}

// Every seed alike: each choice draw repeats the question list, so from the
// second question on the answer stands among the other choices in every draw.
class OutOfDraws : public testing::TestWithParam<int> {};

TEST_P(OutOfDraws, StillOffersTheAnswerOnExactlyOneButton) {
  Quiz quiz(GetParam());
  quiz.random = RandomSource([&seeds = quiz.seeds] {
    ++seeds;
    return std::uint64_t{7};
  });
  ASSERT_TRUE(quiz.Start());
  ExpectQuestionOnShow(quiz);
  for (int question = 2; question <= quiz.state.QuestionCount; ++question) {
    const std::uint64_t seedsBefore = quiz.seeds;
    ASSERT_TRUE(quiz.Next());
    // ChoiceCount + 2 choice draws, then the button order.
    EXPECT_EQ(quiz.seeds - seedsBefore, static_cast<std::uint64_t>(quiz.state.ChoiceCount + 3));
    ExpectQuestionOnShow(quiz);
  }
}

INSTANTIATE_TEST_SUITE_P(TestRun, OutOfDraws, testing::Values(5, 30));

TEST(TestRun, OffersDistinctRecordsOnEveryButtonWhenThereAreMoreChoicesThanQuestions) {
  Quiz quiz(30);
  quiz.state.QuestionCount = 5;
  quiz.state.ChoiceCount = 20;
  ASSERT_TRUE(quiz.Start());
  for (int question = 1; question <= 5; ++question) {
    ExpectQuestionOnShow(quiz);
    ASSERT_TRUE(quiz.Next());
  }
  EXPECT_EQ(quiz.screen.messages,
            (std::vector<Shown>{{"正解率  0 %\n最初のチェックで正解 0 問 (0 %)", "成績"}}));
}

TEST(TestRun, WithFiveChoicesLeavesTheOtherButtonsEmptyAndAPickThereIsWrong) {
  Quiz quiz(30);
  for (int button = 1; button <= controls::kChoiceButtons; ++button) {
    quiz.screen.SetCaption(controls::ChoiceButton(button), "前のテスト");
  }
  quiz.state.ChoiceCount = 5;
  ASSERT_TRUE(quiz.Start());
  ExpectQuestionOnShow(quiz);
  EXPECT_EQ(quiz.Shows(controls::LblTakusu), " 5択問題");

  quiz.Click(6);
  ASSERT_TRUE(quiz.Check());
  EXPECT_EQ(quiz.Shows(controls::lblMsgOut), "間違い");
  EXPECT_EQ(quiz.Shows(controls::HINT), Side("", false, quiz.Question()));
}

// With 20 choices the right answer stands on each of the 20 buttons in turn,
// and on each it is picked, checked, marked and unmarked like on any other;
// a pick left on any button, the last one included, is cleared by the next question.
TEST(TestRun, TheRightAnswerCanStandOnEveryOneOfTwentyButtons) {
  Quiz quiz(30);
  quiz.state.QuestionCount = 30;
  std::set<int> rightOn;
  for (int test = 1; test <= 10 && rightOn.size() < controls::kChoiceButtons; ++test) {
    ASSERT_TRUE(quiz.Start());
    for (int question = 1; question <= quiz.state.QuestionCount; ++question) {
      const int right = quiz.state.CorrectChoice;
      const std::string name = controls::ChoiceButton(right);
      SCOPED_TRACE("right answer on button " + std::to_string(right));
      rightOn.insert(right);
      ExpectQuestionOnShow(quiz);

      quiz.ClickWrong();
      ASSERT_TRUE(quiz.Check());
      for (const auto& [button, colour] : quiz.screen.colours)
        EXPECT_EQ(colour == kRed, button == name) << button;
      quiz.ClickRight();
      ASSERT_TRUE(quiz.Check());
      EXPECT_EQ(quiz.Shows(controls::lblMsgOut), "正解");

      for (int button = 1; button <= controls::kChoiceButtons; ++button) {
        quiz.screen.SetSelected(controls::ChoiceButton(button), true);
      }
      ASSERT_TRUE(quiz.Next());
      EXPECT_EQ(quiz.screen.colours.at(name), kWhite);
      if (question == quiz.state.QuestionCount) break;  // the rate, no new question
      for (int button = 1; button <= controls::kChoiceButtons; ++button) {
        EXPECT_FALSE(quiz.screen.selected.at(controls::ChoiceButton(button))) << "button " << button;
      }
    }
  }
  EXPECT_EQ(rightOn.size(), static_cast<std::size_t>(controls::kChoiceButtons));
}

// A seed whose draws of five records put the given record first. Seeded
// alike every time, the question list and each choice draw are the same
// permutation, so from the second question on the answer stands among the
// other choices after every draw, and the record drawn first is the only
// one no button offers.
std::uint64_t SeedDrawingFirst(std::int32_t record) {
  for (std::uint64_t seed = 1; seed < 10000; ++seed) {
    SharedState state;
    state.RecordCount = 5;
    RecordingScreen screen;
    RandomSource random([seed] { return seed; });
    TestReview review;
    Context context{state, screen, random, review};
    MakeRandomList(context, 5, 5, list_target::kChoices);
    if (state.ChoiceList[0] == record) return seed;
  }
  return 0;
}

// The answer left among the other choices after the last draw gives its
// place to the only record no button offers, be it the first or the last
// record, so all five records are offered and the answer on one button only.
class RepeatedAnswer : public testing::TestWithParam<std::int32_t> {};

TEST_P(RepeatedAnswer, GivesItsPlaceToTheOnlyRecordNoButtonOffers) {
  const std::int32_t unoffered = GetParam();
  const std::uint64_t seed = SeedDrawingFirst(unoffered);
  ASSERT_NE(seed, 0u) << "no seed draws record " << unoffered << " first";
  Quiz quiz(5);
  quiz.random = RandomSource([seed] { return seed; });
  ASSERT_TRUE(quiz.Start());
  ASSERT_EQ(quiz.Question(), unoffered);  // the first question asks the record drawn first

  ASSERT_TRUE(quiz.Next());
  ASSERT_NE(quiz.Question(), unoffered);
  ExpectQuestionOnShow(quiz);
  const std::string moved = Side("", false, unoffered);
  int shown = 0;
  for (int button = 1; button <= quiz.state.ChoiceCount; ++button) shown += quiz.Button(button) == moved;
  EXPECT_EQ(shown, 1) << "record " << unoffered;
}

INSTANTIATE_TEST_SUITE_P(TestRun, RepeatedAnswer, testing::Values(1, 5),
                         [](const auto& info) { return info.param == 1 ? "FirstRecord" : "LastRecord"; });

TEST(TestRun, ReadsTheTermFileSwitchedUnderIt) {
  Quiz quiz(30);
  quiz.WriteTitle("国と首都", 30, "b");
  quiz.WriteTitle("短い", 3, "c");
  ASSERT_TRUE(quiz.Start());

  // The record maintenance window switches the term file in use.
  quiz.state.TermFileName = "tango02.txt";
  quiz.state.RecordCount = CountTerms(quiz.state.TermFileName);
  ASSERT_TRUE(quiz.Next());
  ExpectQuestionOnShow(quiz, "b");

  // A shorter one: records past its end read as blanks, and there are not
  // enough records for every button; nothing fails and the answer stays right.
  quiz.state.TermFileName = "tango03.txt";
  quiz.state.RecordCount = CountTerms(quiz.state.TermFileName);
  ASSERT_TRUE(quiz.Next());
  const TermRecord question = ReadTerm(quiz.state.TermFileName, quiz.Question());
  EXPECT_EQ(quiz.Shows(controls::MONDAI), question.term);
  EXPECT_EQ(quiz.Button(quiz.state.CorrectChoice), question.content);
  for (int button = 1; button <= controls::kChoiceButtons; ++button) {
    const std::string caption = quiz.Button(button);
    EXPECT_TRUE(caption.empty() || caption == Term("") || caption.starts_with("ccontent"))
        << "button " << button << ": [" << caption << "]";
  }
  quiz.ClickRight();
  ASSERT_TRUE(quiz.Check());
  EXPECT_EQ(quiz.Shows(controls::lblMsgOut), "正解");
}

}  // namespace
}  // namespace pokopen
