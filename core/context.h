#pragma once

namespace pokopen {

struct SharedState;
struct TestReview;
class Screen;
class RandomSource;

// What every operation works on: the process's one state record, the
// screen it shows its results on, the random source, and what is kept of
// the last test for its review.
struct Context {
  SharedState& state;
  Screen& screen;
  RandomSource& random;
  TestReview& review;
};

}  // namespace pokopen
