#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "core/history/answer_history.h"

namespace pokopen {

struct Context;

// How テスト開始 draws a test's questions: at random (the default at every
// start), or the records the memory model expects to be forgotten first.
enum class QuestionOrder { kRandom, kLeastRemembered };

// What the program remembers of the learner beyond the design: the history
// of the answers, the order of questions chosen, and the test being recorded.
// The program owns one; Context points to it (none: nothing is recorded).
struct Learning {
  using Clock = std::function<std::time_t()>;

  explicit Learning(std::string historyPath = "./" + std::string(kHistoryFileName))
      : history(std::move(historyPath)) {}

  AnswerHistory history;
  QuestionOrder order = QuestionOrder::kRandom;
  Clock now = [] { return std::time(nullptr); };

  // The test of this run being recorded: its number in the history, its title
  // and the counts its end recorded last.
  struct RecordedTest {
    std::int64_t id = 0;
    std::string title;
    std::optional<std::pair<std::int32_t, std::int32_t>> ended;
  };
  std::optional<RecordedTest> test;
};

// 記録を消す: removes the history of the title (its text in the catalogue)
// after a question, いいえ by default; a test of that title still running is
// recorded no further. False when the user said いいえ.
bool ClearTitleHistory(Context& context, const std::string& title);

// Shows what the history has to tell of its failures (once a run), after the
// operation that met them; nothing without a history.
void ShowHistoryNotice(Context& context);

}  // namespace pokopen
