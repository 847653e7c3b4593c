#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/quiz/state_codes.h"

// What the three test-settings dialogs do to the shared state and the main
// window: the question count, the choice count and the answer line.
namespace pokopen {

struct Context;
class Screen;

inline constexpr int kMinQuestionCount = 5;
inline constexpr int kMaxQuestionCount = 500;
inline constexpr int kMinChoiceCount = 5;
inline constexpr int kMaxChoiceCount = 20;  // there are 20 choice buttons

inline constexpr std::string_view kQuestionCountTitle = "選択問題数";

// The warning of the question-count box while its value exceeds the maximum;
// the text is left as it is.
void WarnIfTooManyQuestions(Screen& screen, double value);

// "戻る" of the question-count dialog, up to its closing. A value outside
// 5-500 is refused with a message and gives false (the dialog stays open).
// Otherwise the question count becomes the value, kept within the records,
// the choice count is kept within the question count, the running test can
// no longer go on, and it gives true.
bool ApplyQuestionCount(Context& context, double value);

// After the question-count dialog closed: the main window's counters, then
// the reminder to start a test when the set-up changed.
void ReportQuestionCount(Context& context);

enum class ChoiceCountOutcome {
  Ignored,    // below 5: nothing happens, the dialog stays open
  Unchanged,  // the same count: the dialog closes
  Changed,    // a new count: the main window shows it, the dialog closes
};

// "戻る" of the choice-count dialog with the text of its combo box. Throws
// Refusal for more than the 20 choice buttons; nothing changes then.
ChoiceCountOutcome ApplyChoiceCount(Context& context, std::string_view text);

// An option of the answer-display dialog selected, by a click or by the
// program: hintMode (hint_mode::kOff or kOn) becomes the pending choice.
void HintOptionSelected(Context& context, hint_mode::Code hintMode);

// "設定" of the answer-display dialog: the pending choice takes effect at once.
void ApplyHintChoice(Context& context);

}  // namespace pokopen
