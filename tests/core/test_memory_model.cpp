/*
 * Holds the recall curve and the review step of the memory model to fixed numbers. Recall takes
 * the days elapsed and then the stability, and falls from 1 at day zero through 0.9 when the two
 * are equal. AfterReview takes the memory before a review, the days since and the grade, and its
 * stability and difficulty are compared case by case.
 */
#include "core/history/memory_model.h"

#include <gtest/gtest.h>

namespace pokopen::memory {
namespace {

TEST(MemoryModel, RecallMatchesTheModelsReferenceValues) {
  EXPECT_NEAR(Recall(1, 2), 0.9403443, 1e-7);
  EXPECT_NEAR(Recall(5, 2), 0.8261359, 1e-7);
  EXPECT_NEAR(Recall(0, 2), 1.0, 1e-12);
  // The stability is the time to 90 %, whatever it is.
  EXPECT_NEAR(Recall(2, 2), 0.9, 1e-12);
  EXPECT_NEAR(Recall(40, 40), 0.9, 1e-12);
}

// Worked by hand from the model's formulas and its default weights.
TEST(MemoryModel, ReviewsUpdateStabilityAndDifficulty) {
  struct Case {
    const char* name;
    std::optional<Memory> before;
    double elapsedDays;
    Grade grade;
    Memory after;
  };
  // Both memories serve twice: as the result expected of one case and as the starting point of
  // later ones, so changing a digit here shifts those cases too.
  const Memory firstGood{2.3065, 2.1181040};
  const Memory secondGood{13.8269037, 2.1112142};
  const Case cases[] = {
      {"first review, right", std::nullopt, 0, Grade::kGood, firstGood},
      {"first review, wrong", std::nullopt, 0, Grade::kAgain, {0.212, 6.4133}},
      {"right again after three days", firstGood, 3, Grade::kGood, secondGood},
      {"wrong after ten more days", secondGood, 10, Grade::kAgain, {1.6661407, 7.3922381}},
      {"wrong on the same day", firstGood, 0.2, Grade::kAgain, {0.7750840, 7.3945027}},
      {"right on the same day never lowers the stability", firstGood, 0.2, Grade::kGood, {2.3065, 2.1112142}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Memory after = AfterReview(c.before, c.elapsedDays, c.grade);
    // The expected values are written to at most seven decimals, so the tolerance leaves room for
    // their rounding.
    EXPECT_NEAR(after.stability, c.after.stability, 1e-6);
    EXPECT_NEAR(after.difficulty, c.after.difficulty, 1e-6);
  }
}

}  // namespace
}  // namespace pokopen::memory
