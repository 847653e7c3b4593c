#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "core/context.h"
#include "core/main_controls.h"
#include "core/quiz/random_lists.h"
#include "core/quiz/shared_state.h"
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
  TestReview review;
  Context context{state, screen, random, review};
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

// The button order does not depend on the records: a permutation of 1 to K
// even when the term file in use has fewer records than buttons.
TEST(MakeRandomList, ButtonOrderIsAPermutationAndLeavesHigherSlotsAlone) {
  struct Case {
    std::int32_t k;
    std::int32_t recordCount;
  };
  for (const Case& order : {Case{5, 30}, Case{12, 30}, Case{20, 30}, Case{20, 6}}) {
    Lists lists(order.recordCount);
    for (int call = 0; call < 200; ++call) {
      lists.state.ChoiceOrder.fill(77);
      MakeRandomList(lists.context, order.k, order.k, list_target::kOrder);
      std::vector<std::int32_t> drawn = Head(lists.state.ChoiceOrder, order.k);
      std::sort(drawn.begin(), drawn.end());
      std::vector<std::int32_t> expected(order.k);
      std::iota(expected.begin(), expected.end(), 1);
      ASSERT_EQ(drawn, expected) << "k " << order.k << ", records " << order.recordCount << ", call " << call;
      for (int slot = order.k; slot < kOrderSlots; ++slot) ASSERT_EQ(lists.state.ChoiceOrder[slot], 77);
    }
  }
}

// Pearson's statistic of counts against the expected count of each cell.
double ChiSquare(const std::vector<double>& observed, const std::vector<double>& expected) {
  double sum = 0.0;
  for (std::size_t i = 0; i < observed.size(); ++i)
    sum += (observed[i] - expected[i]) * (observed[i] - expected[i]) / expected[i];
  return sum;
}

// The upper 0.1 % point of the chi-square distribution (Wilson-Hilferty):
// a uniform draw stays below it but once in a thousand seeds.
double ChiSquareBound(int degrees) {
  const double a = 2.0 / (9.0 * degrees);
  return degrees * std::pow(1.0 - a + 3.0902 * std::sqrt(a), 3);
}

// Over 20,000 button orders every number stands on every button equally
// often; the number 1 is the right answer, so its row is the one a learner
// sees. A repair of repeats by the next free number put it on the last
// button about 4 times in 10.
TEST(MakeRandomList, ButtonOrdersAreUniform) {
  constexpr int kOrders = 20000;
  for (std::int32_t k : {5, 10, 15, 20}) {
    Lists lists(30);
    std::vector<double> cells(k * k, 0.0);
    std::vector<double> answerOn(k, 0.0);
    for (int call = 0; call < kOrders; ++call) {
      MakeRandomList(lists.context, k, k, list_target::kOrder);
      for (std::int32_t button = 0; button < k; ++button) {
        const std::int32_t number = lists.state.ChoiceOrder[button];
        ++cells[button * k + number - 1];
        if (number == 1) ++answerOn[button];
      }
    }
    const double expected = static_cast<double>(kOrders) / k;
    EXPECT_LT(ChiSquare(answerOn, std::vector<double>(k, expected)), ChiSquareBound(k - 1))
        << k << " choices, the answer's button";
    EXPECT_LT(ChiSquare(cells, std::vector<double>(k * k, expected)), ChiSquareBound((k - 1) * (k - 1)))
        << k << " choices, every button and number";
  }
}

// The share of lists of 20 from 100 whose last number has a neighbour (one
// more or one less) among the 19 before it, for 20 distinct numbers drawn alike.
double ShareWithANeighbour() {
  double none = 0.0;
  for (int last = 1; last <= 100; ++last) {
    const int neighbours = (last > 1) + (last < 100);
    // The 19 others are any 19 of the 99 numbers left; none of them a neighbour.
    double chance = 1.0;
    for (int i = 0; i < neighbours; ++i) chance *= (80.0 - i) / (99.0 - i);
    none += chance / 100.0;
  }
  return 1.0 - none;
}

// 100,000 lists of 20 records from 100: every record, the last included, is
// drawn equally often, and a record lands next to an earlier one no more
// often than chance has it. A repair of repeats by the nearest free number
// put repaired records beside the ones drawn before them.
TEST(MakeRandomList, RecordListsOfTwentyFromAHundredAreUniform) {
  constexpr int kLists = 100000;
  for (const list_target::Code target : {list_target::kQuestions, list_target::kChoices}) {
    Lists lists(100);
    const auto& list = target == list_target::kQuestions ? lists.state.QuestionList : lists.state.ChoiceList;
    std::vector<double> times(100, 0.0);
    std::vector<double> neighboured(2, 0.0);  // last record without, with a neighbour before it
    for (int call = 0; call < kLists; ++call) {
      MakeRandomList(lists.context, 100, 20, target);
      for (std::int32_t slot = 0; slot < 20; ++slot) ++times[list[slot] - 1];
      const std::int32_t last = list[19];
      ++neighboured[std::any_of(list.begin(), list.begin() + 19,
                                [last](std::int32_t number) { return std::abs(number - last) == 1; })];
    }
    EXPECT_LT(ChiSquare(times, std::vector<double>(100, kLists * 20.0 / 100.0)), ChiSquareBound(99))
        << "target " << static_cast<int>(target) << ", records";
    const double share = ShareWithANeighbour();
    EXPECT_LT(ChiSquare(neighboured, {kLists * (1.0 - share), kLists * share}), ChiSquareBound(1))
        << "target " << static_cast<int>(target) << ", neighbours";
  }
}

struct DrawCase {
  const char* name;
  std::int32_t n;
  std::int32_t k;
  std::int32_t recordCount;
  list_target::Code target;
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

// More entries than numbers, as a choice draw after a switch to a shorter term
// file asks for: all the numbers once, then 0, no record, up to K.
TEST(MakeRandomList, GivesEveryNumberOnceThenZeroWhenKExceedsN) {
  Lists lists(6);
  for (int call = 0; call < 100; ++call) {
    lists.state.ChoiceList.fill(-1);
    MakeRandomList(lists.context, 6, 20, list_target::kChoices);
    std::vector<std::int32_t> numbers = Head(lists.state.ChoiceList, 6);
    std::sort(numbers.begin(), numbers.end());
    ASSERT_EQ(numbers, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6})) << "call " << call;
    for (int slot = 6; slot < 20; ++slot) ASSERT_EQ(lists.state.ChoiceList[slot], 0) << "slot " << slot;
    ASSERT_EQ(lists.state.ChoiceList[20], -1);
  }
}

TEST(MakeRandomList, ClearsTheResultDisplayAndStoresNothingForAnUnknownTarget) {
  Lists lists(30);
  lists.screen.captions[std::string(controls::lblMsgOut)] = "正解";
  lists.screen.pictures[std::string(controls::imgOpr)] = "./FACE02.ICO";
  lists.state.QuestionList.fill(3);
  lists.state.ChoiceList.fill(3);
  lists.state.ChoiceOrder.fill(3);

  MakeRandomList(lists.context, 30, 20, static_cast<list_target::Code>(4));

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
    list_target::Code target;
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

struct AmongCase {
  const char* name;
  int slot;  // where the question's record stands in ChoiceList
  among_others::Code expected;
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
                         testing::Values(AmongCase{"SlotZero", 0, among_others::kNone},
                                         AmongCase{"SlotOne", 1, among_others::kFound},
                                         AmongCase{"SlotFour", 4, among_others::kFound},
                                         AmongCase{"SlotFive", 5, among_others::kNone},
                                         AmongCase{"SlotTwenty", 20, among_others::kNone}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pokopen
