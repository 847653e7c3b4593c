/*
 * Works out a record's next memory from its last one, the days between and the grade. AfterReview
 * takes stability from the same-day, recall or lapse formula, the last two fed by Recall, and
 * difficulty separately from its old value. No state is kept.
 */
#include "core/history/memory_model.h"

#include <algorithm>
#include <cmath>

namespace pokopen::memory {
namespace {

const std::array<double, 21>& w = kDefaultWeights;

double Clamped(double difficulty) { return std::clamp(difficulty, 1.0, 10.0); }

// Not clamped: Easy gives about -4.77, which AfterReview raises to 1 but NextDifficulty blends in
// as it is.
double InitialDifficulty(Grade grade) { return w[4] - std::exp(w[5] * (static_cast<int>(grade) - 1)) + 1; }

double NextDifficulty(double difficulty, Grade grade) {
  const double change = -w[6] * (static_cast<int>(grade) - 3);
  // The change fades as difficulty nears 10: at 5.5, Again adds 6.04 * 0.5, giving about 8.52.
  const double damped = difficulty + change * (10 - difficulty) / 9;
  // Mean reversion towards the difficulty of a first review graded Easy.
  return Clamped(w[7] * InitialDifficulty(Grade::kEasy) + (1 - w[7]) * damped);
}

double StabilityAfterRecall(const Memory& memory, double recall, Grade grade) {
  const double hard = grade == Grade::kHard ? w[15] : 1;
  const double easy = grade == Grade::kEasy ? w[16] : 1;
  return memory.stability *
         (1 + std::exp(w[8]) * (11 - memory.difficulty) * std::pow(memory.stability, -w[9]) *
                  (std::exp(w[10] * (1 - recall)) - 1) * hard * easy);
}

double StabilityAfterLapse(const Memory& memory, double recall) {
  const double lapse = w[11] * std::pow(memory.difficulty, -w[12]) *
                       (std::pow(memory.stability + 1, w[13]) - 1) * std::exp(w[14] * (1 - recall));
  // Caps what a lapse leaves: the divisor is about 1.05, so at most some 95 % of the old stability
  // remains.
  return std::min(lapse, memory.stability / std::exp(w[17] * w[18]));
}

// A review on the day of the last one.
double StabilitySameDay(const Memory& memory, Grade grade) {
  double growth =
      std::exp(w[17] * (static_cast<int>(grade) - 3 + w[18])) * std::pow(memory.stability, -w[19]);
  if (grade >= Grade::kGood) growth = std::max(growth, 1.0);
  return memory.stability * growth;
}

}  // namespace

double Recall(double elapsedDays, double stability) {
  const double decay = -w[20];
  // Solved so that recall is exactly 0.9 when elapsedDays equals stability, whatever the decay.
  const double factor = std::pow(0.9, 1 / decay) - 1;
  return std::pow(1 + factor * std::max(elapsedDays, 0.0) / stability, decay);
}

Memory AfterReview(const std::optional<Memory>& before, double elapsedDays, Grade grade) {
  if (!before) return {w[static_cast<int>(grade) - 1], Clamped(InitialDifficulty(grade))};
  Memory after;
  if (elapsedDays < 1) {
    after.stability = StabilitySameDay(*before, grade);
  } else {
    const double recall = Recall(elapsedDays, before->stability);
    after.stability = grade == Grade::kAgain ? StabilityAfterLapse(*before, recall)
                                             : StabilityAfterRecall(*before, recall, grade);
  }
  // Recall divides by stability and the formulas raise it to negative powers, so it must stay
  // above zero.
  after.stability = std::max(after.stability, 0.001);
  after.difficulty = NextDifficulty(before->difficulty, grade);
  return after;
}

}  // namespace pokopen::memory
