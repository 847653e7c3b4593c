#pragma once

namespace pokopen {

struct SharedState;
class Screen;
class RandomSource;

// What every operation works on: the process's one state record, the main
// window's controls and the random source.
struct Context {
  SharedState& state;
  Screen& screen;
  RandomSource& random;
};

}  // namespace pokopen
