#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "core/context.h"
#include "core/main_controls.h"
#include "core/random_lists.h"
#include "core/shared_state.h"
#include "tests/core/recording_screen.h"

namespace pokopen {
namespace {

// The lists need no files: a state record, a screen and seeds counting up from seed.
struct Lists {
  explicit Lists(std::int32_t recordCount, std::uint64_t seed = 1) : seed(seed) {
    state.RecordCount = recordCount;
  }
  SharedState state;
  RecordingScreen screen;
  std::uint64_t seed;
  RandomSource random{[this] { return seed++; }};
  Context context{state, screen, random};
};

template <std::size_t Slots>
std::vector<std::int32_t> Head(const std::array<std::int32_t, Slots>& list, std::int32_t k) {
  return {list.begin(), list.begin() + k};
}

TEST(RandomSource, ReplaysTheSameValuesAfterTheSameSeedAndStaysBelowOne) {
  RandomSource random([] { return std::uint64_t{42}; });
  std::vector<double> first;
  for (int i = 0; i < 1000; ++i) first.push_back(random.Next());
  random.Reseed();
  for (double expected : first) {
    const double value = random.Next();
    EXPECT_EQ(value, expected);
    EXPECT_GE(value, 0.0);
    EXPECT_LT(value, 1.0);
  }
}

TEST(MakeRandomList, ButtonOrderIsAPermutationAndLeavesHigherSlotsAlone) {
  for (std::int32_t k : {5, 12, 20}) {
    Lists lists(30);
    for (int call = 0; call < 200; ++call) {
      lists.state.ChoiceOrder.fill(77);
      MakeRandomList(lists.context, k, k, list_target::kOrder);
      std::vector<std::int32_t> order = Head(lists.state.ChoiceOrder, k);
      std::sort(order.begin(), order.end());
      std::vector<std::int32_t> expected(k);
      std::iota(expected.begin(), expected.end(), 1);
      ASSERT_EQ(order, expected) << "k " << k << ", call " << call;
      for (int slot = k; slot < kOrderSlots; ++slot) ASSERT_EQ(lists.state.ChoiceOrder[slot], 77);
    }
  }
}

struct DrawCase {
  const char* name;
  std::int32_t n;
  std::int32_t k;
  std::int32_t recordCount;
  int target;
};

void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }

class DistinctDraws : public testing::TestWithParam<DrawCase> {};

TEST_P(DistinctDraws, HoldDistinctNumbersFromOneToNAndLeaveHigherSlotsAlone) {
  const DrawCase& draw = GetParam();
  Lists lists(draw.recordCount);
  auto& list = draw.target == list_target::kQuestions ? lists.state.QuestionList : lists.state.ChoiceList;
  for (int call = 0; call < 100; ++call) {
    list.fill(-1);
    MakeRandomList(lists.context, draw.n, draw.k, draw.target);
    const std::vector<std::int32_t> drawn = Head(list, draw.k);
    const std::set<std::int32_t> distinct(drawn.begin(), drawn.end());
    ASSERT_EQ(distinct.size(), drawn.size()) << "call " << call;
    ASSERT_GE(*distinct.begin(), 1);
    ASSERT_LE(*distinct.rbegin(), draw.n);
    ASSERT_EQ(list[draw.k], -1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, DistinctDraws,
    testing::Values(DrawCase{"QuestionsFrom100", 100, 20, 100, list_target::kQuestions},
                    DrawCase{"AllOf20", 20, 20, 20, list_target::kQuestions},
                    DrawCase{"AllOf5", 5, 5, 5, list_target::kChoices},
                    DrawCase{"ChoicesFrom30", 30, 20, 30, list_target::kChoices},
                    DrawCase{"FiveHundredOf1000", 1000, 500, 1000, list_target::kQuestions},
                    DrawCase{"AllOf500", 500, 500, 500, list_target::kChoices},
                    DrawCase{"BeyondSixteenBits", 100000, 20, 100000, list_target::kChoices}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MakeRandomList, ClearsTheResultDisplayAndStoresNothingForAnUnknownTarget) {
  Lists lists(30);
  lists.screen.captions[std::string(controls::lblMsgOut)] = "正解";
  lists.screen.pictures[std::string(controls::imgOpr)] = "./FACE02.ICO";
  lists.state.QuestionList.fill(3);
  lists.state.ChoiceList.fill(3);
  lists.state.ChoiceOrder.fill(3);

  MakeRandomList(lists.context, 30, 20, 4);

  EXPECT_EQ(lists.screen.Caption(controls::lblMsgOut), "");
  EXPECT_EQ(lists.screen.pictures.at(std::string(controls::imgOpr)), "");
  const auto allThree = [](const auto& list) {
    return std::all_of(list.begin(), list.end(), [](std::int32_t v) { return v == 3; });
  };
  EXPECT_TRUE(allThree(lists.state.QuestionList));
  EXPECT_TRUE(allThree(lists.state.ChoiceList));
  EXPECT_TRUE(allThree(lists.state.ChoiceOrder));
  const std::vector<std::int32_t> drawn = Head(lists.state.DrawList, 20);
  EXPECT_EQ(std::set<std::int32_t>(drawn.begin(), drawn.end()).size(), 20u);
}

// With N records every record, N included, is drawn; a draw by N - 1 would never give N.
TEST(MakeRandomList, DrawsEveryRecordIncludingTheLast) {
  struct Case {
    std::int32_t n;
    std::int32_t k;
    int target;
  };
  for (const Case& draw : {Case{100, 20, list_target::kQuestions}, Case{7, 5, list_target::kChoices},
                           Case{30, 5, list_target::kQuestions}}) {
    Lists lists(draw.n);
    std::vector<int> times(draw.n + 1, 0);
    const auto& list =
        draw.target == list_target::kQuestions ? lists.state.QuestionList : lists.state.ChoiceList;
    for (int call = 0; call < 2000; ++call) {
      MakeRandomList(lists.context, draw.n, draw.k, draw.target);
      for (std::int32_t slot = 0; slot < draw.k; ++slot) ++times[list[slot]];
    }
    // Each record is expected 2000 * k / n times; a third of that is far outside chance.
    const int expected = 2000 * draw.k / draw.n;
    for (std::int32_t record = 1; record <= draw.n; ++record) {
      EXPECT_GT(times[record], expected / 3) << "record " << record << " of " << draw.n;
    }
  }
}

struct RepeatCase {
  const char* name;
  std::vector<std::int32_t> drawn;  // slots 0 to c; slot c holds the repeat
  std::int32_t limit;
  std::int32_t expected;
  std::vector<std::int32_t> later = {};  // slots after c, not resolved yet
};

void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.name; }

class Repeats : public testing::TestWithParam<RepeatCase> {};

TEST_P(Repeats, TakeTheSmallestFreeNumberAboveElseTheLargestBelow) {
  const RepeatCase& repeat = GetParam();
  Lists lists(100);
  std::copy(repeat.drawn.begin(), repeat.drawn.end(), lists.state.DrawList.begin());
  const auto c = static_cast<std::int32_t>(repeat.drawn.size()) - 1;
  std::copy(repeat.later.begin(), repeat.later.end(), lists.state.DrawList.begin() + c + 1);
  ResolveRepeat(lists.context, c, repeat.limit);
  EXPECT_EQ(lists.state.DrawList[c], repeat.expected);
  for (std::int32_t slot = 0; slot < c; ++slot) EXPECT_EQ(lists.state.DrawList[slot], repeat.drawn[slot]);
  for (std::size_t i = 0; i < repeat.later.size(); ++i)
    EXPECT_EQ(lists.state.DrawList[c + 1 + i], repeat.later[i]);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, Repeats,
    testing::Values(RepeatCase{"NextFreeAbove", {3, 5, 3}, 5, 4},
                    RepeatCase{"SkipsTakenAbove", {4, 2, 5, 4}, 6, 6},
                    RepeatCase{"AboveTheLimitMovesDown", {37, 37}, 20, 36},
                    RepeatCase{"NothingFreeAboveTakesTheLargestBelow", {5, 4, 3, 5}, 5, 2},
                    RepeatCase{"NothingFreeBelowGoesUp", {2, 1, 2}, 3, 3},
                    RepeatCase{"NoLimitLeavesZero", {1, 1}, 0, 0},
                    // Zero already taken by an earlier repair: the search upward starts right above.
                    RepeatCase{"NothingFreeBelowNotEvenZero", {0, 1, 1}, 3, 2},
                    RepeatCase{"SmallestOfSeveralFreeAbove", {2, 2}, 5, 3},
                    // The last slot of a list as long as the records: only the top number is free.
                    RepeatCase{"LastSlotOfAFullListTakesTheTop", {1, 2, 3, 4, 1}, 5, 5},
                    // A number that stands only in a later slot is still free here.
                    RepeatCase{"NumberOfTheNextSlotIsFree", {3, 3}, 5, 4, {4}},
                    RepeatCase{"NumberOfTheNextSlotIsFreeBelow", {4, 3, 4}, 4, 2, {2}}),
    [](const auto& info) { return std::string(info.param.name); });

struct AmongCase {
  const char* name;
  int slot;  // where the question's record stands in ChoiceList
  int expected;
};

void PrintTo(const AmongCase& c, std::ostream* os) { *os << c.name; }

class AnswerAmongOthersCases : public testing::TestWithParam<AmongCase> {};

TEST_P(AnswerAmongOthersCases, LooksOnlyAtSlotsOneToChoiceCountLessOne) {
  Lists lists(30);
  lists.state.ChoiceCount = 5;
  lists.state.QuestionNumber = 2;
  lists.state.QuestionList[2] = 7;
  lists.state.QuestionList[0] = 9;
  for (int slot = 0; slot < kListSlots; ++slot) lists.state.ChoiceList[slot] = 100 + slot;
  lists.state.ChoiceList[GetParam().slot] = 7;
  EXPECT_EQ(AnswerAmongOthers(lists.context), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Lists, AnswerAmongOthersCases,
                         testing::Values(AmongCase{"SlotZero", 0, 0}, AmongCase{"SlotOne", 1, 9},
                                         AmongCase{"SlotFour", 4, 9}, AmongCase{"SlotFive", 5, 0},
                                         AmongCase{"SlotTwenty", 20, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pokopen
