#pragma once

#include <cstdint>

namespace pokopen {

// The codes of the state fields, one type each, so one field's code cannot
// be given to another; their values are the numbers the design gives them.
// Each type's values are named in a namespace of their own (test_state::kRunning).
namespace ask_mode {
enum class Code : std::int16_t {
  kTerm = 1,     // the term is asked, contents offered
  kContent = 2,  // the content is asked, terms offered
};
using enum Code;
}  // namespace ask_mode
namespace hint_mode {
enum class Code : std::int16_t { kOff = 11, kOn = 12 };
using enum Code;
}  // namespace hint_mode
namespace test_state {
enum class Code : std::int16_t { kNone = 0, kRunning = 8, kMustStart = 9 };
using enum Code;
}  // namespace test_state
namespace score_open {
enum class Code : std::int16_t { kOpen = 10, kScored = 20 };
using enum Code;
}  // namespace score_open
namespace restart_required {
enum class Code : std::int16_t { kNormal = 8, kRequired = 9 };
using enum Code;
}  // namespace restart_required

}  // namespace pokopen
