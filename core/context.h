#pragma once

namespace pokopen {

struct SharedState;
struct TestReview;
class Screen;
class RandomSource;
struct ChangeHistory;
struct Learning;

// What every operation works on: the process's one state record, the
// screen it shows its results on, the random source, and what is kept of
// the last test for its review; and, where the changes of this run may be
// taken back, the history of their backups; and, where answers are
// remembered, the history of the answers with the order of questions.
struct Context {
  SharedState& state;
  Screen& screen;
  RandomSource& random;
  TestReview& review;
  ChangeHistory* changes = nullptr;
  Learning* learning = nullptr;
};

}  // namespace pokopen
