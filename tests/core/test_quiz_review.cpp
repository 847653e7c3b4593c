#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/files/catalogue.h"
#include "core/main_controls.h"
#include "core/maintenance/record_list.h"
#include "core/quiz/quiz_review.h"
#include "core/quiz/quiz_run.h"
#include "core/quiz/shared_state.h"
#include "tests/core/quiz_fixture.h"

namespace pokopen {
namespace {

using Shown = RecordingScreen::Shown;

// A started-up catalogue of two titles, "英単語" of `records` records and
// "果物" of 6 ("f" prefix), with the given counts.
struct Review : QuizFixture {
  Review(int records, std::int16_t questions, std::int16_t choices) {
    WriteTitle("英単語", records);
    WriteTitle("果物", 6, "f");
    StartUp(context);
    state.QuestionCount = questions;
    state.ChoiceCount = choices;
    screen.messages.clear();
  }

  int ButtonOf(std::int32_t wanted) const {
    for (int button = 1; button <= state.ChoiceCount; ++button) {
      const int slot = state.ChoiceOrder[button - 1];
      if (state.ChoiceList[slot - 1] == wanted) return button;
    }
    return 0;
  }
  std::int32_t RecordOn(int button) const { return state.ChoiceList[state.ChoiceOrder[button - 1] - 1]; }
  std::int32_t Question() const { return state.QuestionList[state.QuestionNumber - 1]; }
  // A wrong button other than the ones given.
  int WrongButton(std::set<int> taken = {}) const {
    for (int button = 1; button <= state.ChoiceCount; ++button) {
      if (button != state.CorrectChoice && !taken.contains(button)) return button;
    }
    return 0;
  }
  void Check(int button) {
    ChoiceClicked(context, button);
    ASSERT_TRUE(Run(CheckAnswer));
  }
  std::set<std::int32_t> OfferedRecords() const {
    std::set<std::int32_t> offered;
    for (int button = 1; button <= state.ChoiceCount; ++button) offered.insert(RecordOn(button));
    return offered;
  }
};

std::string Text(const char* side, std::int32_t n, const char* prefix = "") {
  return std::string(prefix) + side + std::to_string(n);
}

TEST(TestReview, ListsTheQuestionsNotRightAtTheFirstCheckWithEveryWrongPick) {
  Review quiz(10, 5, 5);
  EXPECT_FALSE(ReviewLastTest(quiz.review));
  ASSERT_TRUE(quiz.Run(StartTest));
  std::vector<std::int32_t> asked;
  std::vector<std::int32_t> picks;  // the records of the wrong checks of question 2, in order

  asked.push_back(quiz.Question());  // 1: right at once
  quiz.Check(quiz.state.CorrectChoice);
  ASSERT_TRUE(quiz.Run(NextQuestion));

  asked.push_back(quiz.Question());  // 2: wrong twice (one pick checked twice), then right
  const int first = quiz.WrongButton(), second = quiz.WrongButton({first});
  for (int button : {first, second, first}) quiz.Check(button);
  picks = {quiz.RecordOn(first), quiz.RecordOn(second)};
  quiz.Check(quiz.state.CorrectChoice);
  ASSERT_TRUE(quiz.Run(NextQuestion));

  asked.push_back(quiz.Question());  // 3: passed over without a check
  ASSERT_TRUE(quiz.Run(NextQuestion));

  asked.push_back(quiz.Question());  // 4: right after a check without a pick, which is no check
  quiz.Check(quiz.state.CorrectChoice);
  ASSERT_TRUE(quiz.Run(NextQuestion));
  asked.push_back(quiz.Question());  // 5: on show, not checked yet

  const auto review = ReviewLastTest(quiz.review);
  ASSERT_TRUE(review);
  EXPECT_EQ(review->title, "英単語");
  EXPECT_EQ(review->asked, 5);
  EXPECT_EQ(review->rightAtFirstCheck, 2);
  ASSERT_EQ(review->missed.size(), 2u);
  const MissedEntry& wrong = review->missed[0];
  EXPECT_EQ(wrong.number, 2);
  EXPECT_EQ(wrong.question, Text("term", asked[1]));
  EXPECT_EQ(wrong.answer, Text("content", asked[1]));
  EXPECT_EQ(wrong.wrongChoices,
            (std::vector<std::string>{Text("content", picks[0]), Text("content", picks[1])}));
  EXPECT_TRUE(wrong.checked);
  const MissedEntry& passed = review->missed[1];
  EXPECT_EQ(passed.number, 3);
  EXPECT_EQ(passed.question, Text("term", asked[2]));
  EXPECT_TRUE(passed.wrongChoices.empty());
  EXPECT_FALSE(passed.checked);
}

TEST(TestReview, HeadGivesTheMainWindowsRightCountBesideTheRightAtFirstCheck) {
  Review quiz(10, 5, 5);
  ASSERT_TRUE(quiz.Run(StartTest));
  const auto line = [&] {
    const auto review = ReviewLastTest(quiz.review);
    return review ? CountsLine(*review) : std::string("no review");
  };
  EXPECT_EQ(line(), "出題 1 問、正解 0 問 (最初のチェックで正解 0 問)");

  // Right; wrong then right; right; wrong; right: the main window counts 4.
  const std::vector<std::vector<bool>> checks{{true}, {false, true}, {true}, {false}, {true}};
  for (std::size_t question = 0; question < checks.size(); ++question) {
    if (question > 0) {
      ASSERT_TRUE(quiz.Run(NextQuestion));
    }
    for (bool right : checks[question]) quiz.Check(right ? quiz.state.CorrectChoice : quiz.WrongButton());
    if (question == 1) {
      EXPECT_EQ(line(), "出題 2 問、正解 2 問 (最初のチェックで正解 1 問)");
    }
    EXPECT_EQ(ReviewLastTest(quiz.review)->finished, question + 1 == checks.size());
  }
  ASSERT_TRUE(quiz.Run(NextQuestion));
  // The design's rate counts the right check after a wrong one; the second line does not.
  EXPECT_EQ(quiz.screen.messages.back(), (Shown{"正解率  80 %\n最初のチェックで正解 3 問 (60 %)", "成績"}));
  EXPECT_EQ(line(), "出題 5 問、正解 4 問 (最初のチェックで正解 3 問)");

  // A start refused for a title not listed sets the state's count to 0; the
  // review is still of the test that ran, and keeps its count.
  EXPECT_FALSE(quiz.Run(StartTest, "野菜"));
  EXPECT_EQ(quiz.state.CorrectCount, 0);
  EXPECT_EQ(line(), "出題 5 問、正解 4 問 (最初のチェックで正解 3 問)");
}

TEST(TestReview, ShowsTheSideAskedAndTheRecordsAsTheyAreNowInTheTestsOwnTitle) {
  Review quiz(10, 5, 5);
  AskModeChosen(quiz.context, ask_mode::kContent);
  ASSERT_TRUE(quiz.Run(StartTest));
  const std::int32_t missed = quiz.Question();
  const int wrong = quiz.WrongButton();
  const std::int32_t pick = quiz.RecordOn(wrong);
  quiz.Check(wrong);
  ASSERT_TRUE(quiz.Run(NextQuestion));

  // The record is corrected, and another title is taken into use.
  WriteTerm(quiz.state.TermFileName, missed,
            {"corrected term", std::string(kReservedWidth, ' '), "corrected content"});
  ASSERT_TRUE(quiz.Run(SelectTitle, "果物"));

  const auto review = ReviewLastTest(quiz.review);
  ASSERT_TRUE(review);
  ASSERT_EQ(review->missed.size(), 1u);
  EXPECT_EQ(review->missed[0].question, "corrected content");
  EXPECT_EQ(review->missed[0].answer, "corrected term");
  EXPECT_EQ(review->missed[0].wrongChoices, std::vector<std::string>{Text("term", pick)});
}

TEST(TestReview, AllRightAtTheFirstCheckMissesNothingAndRefusesARetest) {
  Review quiz(10, 5, 5);
  ASSERT_TRUE(quiz.Run(StartTest));
  for (int question = 1; question <= 5; ++question) {
    quiz.Check(quiz.state.CorrectChoice);
    ASSERT_TRUE(quiz.Run(NextQuestion));
  }
  const auto review = ReviewLastTest(quiz.review);
  ASSERT_TRUE(review);
  EXPECT_EQ(review->rightAtFirstCheck, 5);
  EXPECT_TRUE(review->missed.empty());
  quiz.screen.messages.clear();
  EXPECT_FALSE(quiz.Run(StartRetest));
  EXPECT_EQ(quiz.screen.messages, (std::vector<Shown>{{"テストで間違えた問題はありません", "メッセージ"}}));
}

TEST(TestReview, RetestAsksExactlyTheMissesWithTheirWrongPicksAmongTheChoices) {
  Review quiz(30, 10, 5);
  ASSERT_TRUE(quiz.Run(StartTest));
  std::vector<std::pair<std::int32_t, std::set<std::int32_t>>> missed;
  for (int question = 1; question <= 10; ++question) {
    if (question % 3 == 0) {
      const int first = quiz.WrongButton(), second = quiz.WrongButton({first});
      missed.push_back({quiz.Question(), {quiz.RecordOn(first), quiz.RecordOn(second)}});
      quiz.Check(first);
      quiz.Check(second);
    } else {
      quiz.Check(quiz.state.CorrectChoice);
    }
    ASSERT_TRUE(quiz.Run(NextQuestion));
  }
  quiz.screen.messages.clear();
  // The title box shows another title; the retest runs on the test's own.
  quiz.screen.SetCaption(controls::LstTitol, "果物");

  ASSERT_TRUE(quiz.Run(StartRetest));
  EXPECT_EQ(quiz.screen.Caption(controls::LstTitol), Title("英単語"));
  EXPECT_EQ(quiz.state.TestState, test_state::kRunning);
  EXPECT_EQ(quiz.state.QuestionCount, 3);
  EXPECT_EQ(quiz.screen.Caption(controls::txtMondaiSu), "3");
  std::set<std::int32_t> asked;
  for (int question = 1; question <= 3; ++question) {
    const auto entry = std::find_if(missed.begin(), missed.end(),
                                    [&](const auto& miss) { return miss.first == quiz.Question(); });
    ASSERT_NE(entry, missed.end()) << "record " << quiz.Question() << " was not missed";
    asked.insert(entry->first);
    const std::set<std::int32_t> offered = quiz.OfferedRecords();
    EXPECT_EQ(offered.size(), 5u);
    for (std::int32_t pick : entry->second) EXPECT_TRUE(offered.contains(pick)) << "pick " << pick;
    EXPECT_EQ(quiz.RecordOn(quiz.state.CorrectChoice), quiz.Question());
    // The first retest question is missed again, the others right.
    quiz.Check(question == 1 ? quiz.WrongButton() : quiz.state.CorrectChoice);
    ASSERT_TRUE(quiz.Run(NextQuestion));
  }
  EXPECT_EQ(asked.size(), 3u);
  EXPECT_EQ(quiz.screen.messages.back(), (Shown{"正解率  67 %\n最初のチェックで正解 2 問 (67 %)", "成績"}));

  // Its own misses are reviewed, and retested again.
  const auto review = ReviewLastTest(quiz.review);
  ASSERT_TRUE(review);
  EXPECT_EQ(review->asked, 3);
  ASSERT_EQ(review->missed.size(), 1u);
  ASSERT_TRUE(quiz.Run(StartRetest));
  EXPECT_EQ(quiz.state.QuestionCount, 1);

  // The next test from the menu asks as many questions as before the retests.
  ASSERT_TRUE(quiz.Run(StartTest));
  EXPECT_EQ(quiz.state.QuestionCount, 10);
}

TEST(TestReview, RetestOffersAsManyEarlierPicksAsTheChoicesHold) {
  Review quiz(30, 5, 10);
  ASSERT_TRUE(quiz.Run(StartTest));
  const std::int32_t missed = quiz.Question();
  std::set<std::int32_t> picks;
  for (int button = 1; button <= 10; ++button) {
    if (button == quiz.state.CorrectChoice) continue;
    picks.insert(quiz.RecordOn(button));
    quiz.Check(button);
  }
  ASSERT_EQ(picks.size(), 9u);
  quiz.state.ChoiceCount = 5;

  ASSERT_TRUE(quiz.Run(StartRetest));
  ASSERT_EQ(quiz.Question(), missed);
  std::set<std::int32_t> others = quiz.OfferedRecords();
  others.erase(missed);
  EXPECT_EQ(others.size(), 4u);
  for (std::int32_t other : others) EXPECT_TRUE(picks.contains(other)) << "record " << other;
}

// The earlier wrong picks of the answer's record among a drawn choice list:
// slot 0 holds the answer, slots 1 to 4 what was drawn; the picks go from the
// last slot down, past slots already offering one.
// The last test on 英単語 (10 records), by record: 1 right; 4 wrong with picks
// 9 and 1; 5 passed over; 7 wrong with pick 5; 2 right, the last question.
TestLog FiveAskedOnTheFirstTitle() {
  TestLog log{"英単語", "tango01.txt", {}, {}, 5, 2};
  log.questions = {{1, ask_mode::kTerm, true, true, {}},
                   {4, ask_mode::kTerm, true, false, {9, 1}},
                   {5, ask_mode::kTerm, false, false, {}},
                   {7, ask_mode::kTerm, true, false, {5}},
                   {2, ask_mode::kTerm, true, true, {}}};
  return log;
}

// A deletion of records moves the review with them: each kept question and
// pick follows its record (the texts stay those of the records the test
// asked), a question whose record went leaves the list and the retest, and
// the head says how many went. The counts stay those of the test as it ran.
TEST(TestReview, FollowsTheRecordsOfADeletion) {
  struct Missed {
    std::int64_t number;
    std::string question;
    std::vector<std::string> wrongChoices;
    bool operator==(const Missed&) const = default;
  };
  const struct {
    const char* name;
    int title;  // of the deletion
    std::vector<std::int32_t> positions;
    std::vector<Missed> missed;
    std::vector<std::int32_t> retest;  // the records the retest asks, by their new numbers
    const char* deletedLine;
  } cases[] = {
      {"one before them all, a pick's among them",
       1,
       {1},
       {{2, "term4", {"content9", "(削除されたレコード)"}}, {3, "term5", {}}, {4, "term7", {"content5"}}},
       {3, 4, 6},
       "このテストの 1 問は、そのあとレコードが削除されたため除きました"},
      {"a missed one's own",
       1,
       {4},
       {{3, "term5", {}}, {4, "term7", {"content5"}}},
       {4, 6},
       "このテストの 1 問は、そのあとレコードが削除されたため除きました"},
      {"after them, a pick's among them",
       1,
       {8, 10},
       {{2, "term4", {"content9", "content1"}}, {3, "term5", {}}, {4, "term7", {"content5"}}},
       {4, 5, 7},
       ""},
      {"several at once, between and in them",
       1,
       {7, 2, 5},
       {{2, "term4", {"content9", "content1"}}},
       {3},
       "このテストの 3 問は、そのあとレコードが削除されたため除きました"},
      {"a repeat and one past the end",
       1,
       {3, 3, 11},
       {{2, "term4", {"content9", "content1"}}, {3, "term5", {}}, {4, "term7", {"content5"}}},
       {3, 4, 6},
       ""},
      {"another title's",
       2,
       {1, 4},
       {{2, "term4", {"content9", "content1"}}, {3, "term5", {}}, {4, "term7", {"content5"}}},
       {4, 5, 7},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Review quiz(10, 5, 5);
    quiz.review.last = FiveAskedOnTheFirstTitle();
    quiz.screen.answers = {true};
    ASSERT_TRUE(
        quiz.Run([&](Context& context) { DeleteListedRecords(context, ReadTitle(c.title), c.positions); }));

    const auto review = ReviewLastTest(quiz.review);
    ASSERT_TRUE(review);
    std::vector<Missed> missed;
    for (const MissedEntry& entry : review->missed)
      missed.push_back({entry.number, entry.question, entry.wrongChoices});
    EXPECT_EQ(missed, c.missed);
    EXPECT_EQ(CountsLine(*review), "出題 5 問、正解 2 問 (最初のチェックで正解 2 問)");
    EXPECT_EQ(DeletedLine(*review), c.deletedLine);

    ASSERT_TRUE(quiz.Run(StartRetest));
    std::vector<std::int32_t> asked(quiz.state.QuestionList.begin(),
                                    quiz.state.QuestionList.begin() + quiz.state.QuestionCount);
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, c.retest);
  }
}

// The record window's データ削除 moves the review as 一覧 does; when every
// miss went, there is nothing to test again.
TEST(TestReview, FollowsADeletionInTheRecordWindow) {
  Review quiz(10, 5, 5);
  quiz.review.last = FiveAskedOnTheFirstTitle();
  quiz.review.last->questions.erase(quiz.review.last->questions.begin() + 2,
                                    quiz.review.last->questions.begin() + 4);
  ASSERT_TRUE(quiz.Run([&](Context&) { ShowTitleRecord(quiz.recordWindow, Title("英単語"), 4); }));
  quiz.screen.answers = {true};
  ASSERT_TRUE(
      quiz.Run([&](Context&) { DeleteRecordOnShow(quiz.recordWindow, quiz.Typed("term4", "content4")); }));

  const auto review = ReviewLastTest(quiz.review);
  ASSERT_TRUE(review);
  EXPECT_TRUE(review->missed.empty());
  EXPECT_EQ(review->deleted, 1);
  EXPECT_TRUE(MissedQuestions(*quiz.review.last).empty());
  quiz.screen.messages.clear();
  EXPECT_FALSE(quiz.Run(StartRetest));
  EXPECT_EQ(quiz.screen.messages, (std::vector<Shown>{{"テストで間違えた問題はありません", "メッセージ"}}));
}

TEST(OfferEarlierPicks, PutsEachPickOfTheFileAmongTheOtherChoicesOnce) {
  using Slots = std::array<std::int32_t, 5>;
  const struct {
    const char* name;
    Slots drawn;
    std::vector<std::int32_t> picks;
    Slots offered;
  } cases[] = {
      {"the first and the last record are picks, 0 and 11 are not",
       {5, 2, 3, 4, 6},
       {1, 0, 10, 11},
       {5, 2, 3, 10, 1}},
      {"a pick already in the last slot stays there", {5, 2, 3, 4, 7}, {7, 8}, {5, 2, 3, 8, 7}},
      {"a pick already in the first slot stays when more picks than slots are left",
       {5, 7, 2, 3, 4},
       {7, 8, 9, 1, 6},
       {5, 7, 1, 9, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SharedState state;
    state.RecordCount = 10;
    state.ChoiceCount = 5;
    std::copy(c.drawn.begin(), c.drawn.end(), state.ChoiceList.begin());
    TestReview review;
    review.last = TestLog{};
    review.last->earlierMisses = {{5, ask_mode::kTerm, true, false, c.picks}};

    OfferEarlierPicks(state, review);

    Slots offered{};
    std::copy_n(state.ChoiceList.begin(), offered.size(), offered.begin());
    EXPECT_EQ(offered, c.offered);
  }
}

TEST(TestReview, ARefusedRetestLeavesTheNextTestNormal) {
  Review quiz(10, 5, 5);
  ASSERT_TRUE(quiz.Run(StartTest));
  quiz.Check(quiz.WrongButton());
  ASSERT_TRUE(quiz.Run(NextQuestion));
  quiz.state.RestartRequired = restart_required::kRequired;
  quiz.screen.messages.clear();

  EXPECT_FALSE(quiz.Run(StartRetest));
  EXPECT_EQ(quiz.screen.messages, (std::vector<Shown>{{std::string(kRestartMessage), "メッセージ"}}));
  quiz.state.RestartRequired = restart_required::kNormal;
  ASSERT_TRUE(quiz.Run(StartTest));
  EXPECT_EQ(quiz.state.QuestionCount, 5);
  ASSERT_TRUE(ReviewLastTest(quiz.review));
  EXPECT_EQ(ReviewLastTest(quiz.review)->asked, 1);
}

// The window reads the review at every activation: a term file that cannot
// be read gives the reason in place of the review, and a readable one no reason.
TEST(TestReview, AReadGivesTheFailureInPlaceOfTheReview) {
  Review quiz(10, 5, 5);
  ASSERT_TRUE(quiz.Run(StartTest));
  quiz.Check(quiz.WrongButton());  // a miss, whose records the review reads
  const ReviewRead readable = ReadReview(quiz.review);
  ASSERT_TRUE(readable.review);
  EXPECT_EQ(readable.review->missed.size(), 1u);
  EXPECT_EQ(readable.failure, "");

  const std::filesystem::path termFile = quiz.dir.path() / quiz.state.TermFileName;
  std::filesystem::remove(termFile);
  std::filesystem::create_directory(termFile);
  const ReviewRead unreadable = ReadReview(quiz.review);
  EXPECT_FALSE(unreadable.review);
  EXPECT_NE(unreadable.failure.find("フォルダーです"), std::string::npos) << unreadable.failure;
}

}  // namespace
}  // namespace pokopen
