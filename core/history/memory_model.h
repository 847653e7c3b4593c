#pragma once

#include <array>
#include <optional>

// The memory model that orders a test by what one is about to forget:
// FSRS-6 with its published default weights. A record's memory is its
// stability (the days until its recall falls to 90 %) and its difficulty
// (1 to 10); each first check of it is a review, graded Good when right and
// Again when wrong.
namespace pokopen::memory {

inline constexpr std::array<double, 21> kDefaultWeights{
    0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194, 0.001,  1.8722, 0.1666, 0.796,
    1.4835, 0.0614, 0.2629, 1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};

enum class Grade { kAgain = 1, kHard = 2, kGood = 3, kEasy = 4 };

struct Memory {
  double stability = 0;   // days
  double difficulty = 0;  // 1 to 10
};

// The probability of recall after elapsedDays at that stability.
double Recall(double elapsedDays, double stability);

// The memory after a review of that grade, elapsedDays after the last one;
// nothing before: the first review.
Memory AfterReview(const std::optional<Memory>& before, double elapsedDays, Grade grade);

}  // namespace pokopen::memory
