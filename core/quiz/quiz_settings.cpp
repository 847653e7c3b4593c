/*
 * Carries the dialogs' values into the shared state and refreshes the main-window captions that
 * depend on them. Question and choice counts shape the lists a test is drawn from, so changing one
 * sets TestState to kMustStart, and NextQuestion then refuses until StartTest has run. The answer
 * line needs no new test and changes at once. ApplyQuestionCount leaves the counters to
 * ReportQuestionCount, which is to be called after it.
 */
#include "core/quiz/quiz_settings.h"

#include <string>

#include "core/context.h"
#include "core/errors.h"
#include "core/main_controls.h"
#include "core/quiz/quiz_run.h"
#include "core/quiz/shared_state.h"
#include "core/screen.h"
#include "core/text/numbers.h"

namespace pokopen {

namespace {

std::string TooManyQuestionsMessage() { return BlankLedNumber(kMaxQuestionCount) + "まで設定可能です"; }

}  // namespace

void WarnIfTooManyQuestions(Screen& screen, double value) {
  if (value > kMaxQuestionCount) screen.ShowMessage(TooManyQuestionsMessage(), kQuestionCountTitle);
}

// Both range checks come before the first write, so a refused value leaves the running test
// untouched.
bool ApplyQuestionCount(Context& context, double value) {
  SharedState& state = context.state;
  Screen& screen = context.screen;
  if (value > kMaxQuestionCount) {
    screen.ShowMessage(TooManyQuestionsMessage(), kQuestionCountTitle);
    return false;
  }
  if (value < kMinQuestionCount) {
    screen.ShowMessage(BlankLedNumber(kMinQuestionCount) + "以上設定可能です", kQuestionCountTitle);
    return false;
  }

  // The next-question button refuses until a new test is started.
  state.QuestionList[0] = 0;
  // Compared before rounding: 20.4 is a change from 20.
  if (state.QuestionCount != value) state.TestState = test_state::kMustStart;

  // RecordCount is whole, so a value that passes here cannot round above it: 20.5 with 20 records
  // takes the other branch.
  if (state.RecordCount >= value) {
    state.QuestionCount = static_cast<std::int16_t>(RoundHalfEven(value));
  } else {
    state.QuestionCount = static_cast<std::int16_t>(state.RecordCount);
    state.TestState = test_state::kMustStart;
    screen.ShowMessage(LoweredToRecordsMessage(state.RecordCount, "問題数"), kMessageTitle);
  }

  // Tests the count just stored, so a cut to the records reaches the choices too: 8 records, a
  // value of 30 and 10 choices end as 8 and 8.
  if (state.QuestionCount < state.ChoiceCount) {
    state.ChoiceCount = state.QuestionCount;
    state.TestState = test_state::kMustStart;
    const std::string questions = BlankLedNumber(state.QuestionCount);
    screen.ShowMessage("選択数が" + questions + "件のため、択数も" + questions + "件になります",
                       kMessageTitle);
    screen.SetCaption(controls::LblTakusu, ChoiceCountCaption(state.ChoiceCount));
  }
  return true;
}

void ReportQuestionCount(Context& context) {
  const SharedState& state = context.state;
  context.screen.SetCaption(controls::txtMondaiSu, BlankLedNumber(state.QuestionCount));
  context.screen.SetCaption(controls::TotalSu, PlainNumber(state.RecordCount));
  // An earlier choice-count change can also have left this state, so the reminder may appear with
  // the question count unchanged.
  if (state.TestState == test_state::kMustStart) {
    context.screen.ShowMessage(kStartFromMenuMessage, kMessageTitle);
  }
}

ChoiceCountOutcome ApplyChoiceCount(Context& context, std::string_view text) {
  SharedState& state = context.state;
  const double value = TextValue(text);
  if (value < kMinChoiceCount) return ChoiceCountOutcome::Ignored;
  if (value > kMaxChoiceCount) throw Refusal(BlankLedNumber(kMaxChoiceCount) + "まで設定可能です");

  auto outcome = ChoiceCountOutcome::Unchanged;
  if (state.ChoiceCount != value) {
    state.TestState = test_state::kMustStart;
    context.screen.ShowMessage(kStartFromMenuMessage, kMessageTitle);
    // The combo box's text as typed or picked, without the leading blank of a count.
    context.screen.SetCaption(controls::LblTakusu, std::string(text) + "択問題");
    outcome = ChoiceCountOutcome::Changed;
  }
  // Not held to the records here; StartTest lowers the count when they are fewer.
  state.ChoiceCount = static_cast<std::int16_t>(RoundHalfEven(value));
  return outcome;
}

void HintOptionSelected(Context& context, hint_mode::Code hintMode) { context.state.HintChoice = hintMode; }

void ApplyHintChoice(Context& context) {
  // Must precede the redraw, because ShowAnswerLine reads HintMode, not the pending HintChoice.
  context.state.HintMode = context.state.HintChoice;
  ShowAnswerLine(context);
}

}  // namespace pokopen
