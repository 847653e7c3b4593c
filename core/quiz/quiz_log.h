#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/quiz/state_codes.h"

// What is kept of the last test of this run, in memory only, for its review
// (復習) and for a test of the questions it missed. Only record numbers and
// picks are kept; the texts are read from the term file when reviewed.
namespace pokopen {

// One question of a test, as it was asked and checked.
struct AskedQuestion {
  std::int32_t record = 0;
  ask_mode::Code askMode{};  // the side asked when it was shown
  bool checked = false;
  bool rightAtFirstCheck = false;
  // Records of the wrong choices checked, each once, in order; 0 for one
  // whose record was deleted since.
  std::vector<std::int32_t> wrongPicks;
  // Its record was deleted since: it is counted as asked, but neither
  // reviewed nor asked again.
  bool recordDeleted = false;
};

struct TestLog {
  std::string title;                     // the title box's text when the test started
  std::string termFileName;              // the term file the test ran on
  std::vector<AskedQuestion> questions;  // in asking order
  // A retest offers these wrong picks of the test before among the choices of
  // their question, by record.
  std::vector<AskedQuestion> earlierMisses;
  std::int16_t questionCount = 0;  // the questions the test asks
  // The right answers the main window counted (CorrectCount) at the last
  // check; kept here, as a start refused later sets the state's count to 0.
  std::int16_t correctCount = 0;
};

struct TestReview {
  std::optional<TestLog> last;        // nothing before the first test
  std::vector<AskedQuestion> retest;  // the misses a starting retest asks
  // The question count set before a retest, given back to the next normal
  // test unless it was changed meanwhile.
  std::int16_t countBeforeRetest = 0;
  std::int16_t retestCount = 0;  // 0: the last start was no retest
};

}  // namespace pokopen
