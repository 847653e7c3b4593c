#include "core/quiz/quiz_run.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/context.h"
#include "core/errors.h"
#include "core/files/catalogue.h"
#include "core/history/learning.h"
#include "core/history/memory_model.h"
#include "core/main_controls.h"
#include "core/quiz/design_colours.h"
#include "core/quiz/quiz_review.h"
#include "core/quiz/random_lists.h"
#include "core/quiz/shared_state.h"
#include "core/screen.h"
#include "core/text/numbers.h"
#include "core/text/text_checks.h"

namespace pokopen {

namespace {

constexpr Rgb kRightChoiceColour = colour::kRed;
constexpr Rgb kChoiceColour = colour::kWhite;
// Said by a screen reader of the right choice marked after a wrong check.
constexpr std::string_view kRightChoiceMark = "正解の選択肢";
constexpr std::int32_t kFewestRecords = 5;

bool IsChoiceButton(int button) { return button >= 1 && button <= controls::kChoiceButtons; }

// The choice list holds at least one record per offered button, even when
// more choices than questions are asked for.
std::int32_t ChoiceDrawSize(const SharedState& state) {
  return std::max(state.QuestionCount, state.ChoiceCount);
}

void LowerToRecordCount(Context& context, std::int16_t& count, const char* what) {
  count = static_cast<std::int16_t>(context.state.RecordCount);
  context.screen.ShowMessage(LoweredToRecordsMessage(context.state.RecordCount, what), kMessageTitle);
}

void ShowCounter(Screen& screen, std::string_view counter, std::int64_t value) {
  screen.SetCaption(counter, PlainNumber(value));
}

// The record a button can show instead of the answer: the drawn record the
// answer is about to replace in slot 0 when it is not offered already, else
// the lowest record no button offers; 0 (no record) when every one is offered.
std::int32_t UnofferedRecord(const SharedState& state, std::int32_t answer) {
  const std::span<const std::int32_t> others = OtherChoices(state);
  const auto usable = [&](std::int32_t record) {
    return record >= 1 && record <= state.RecordCount && record != answer &&
           std::find(others.begin(), others.end(), record) == others.end();
  };
  if (usable(AnswerRecord(state))) return AnswerRecord(state);
  for (std::int32_t record = 1; record <= state.RecordCount; ++record) {
    if (usable(record)) return record;
  }
  return 0;
}

// After the last draw the answer may still stand among the other choices; each
// such slot gets a record no button offers, so exactly one button is right.
void MoveAnswerOutOfOthers(SharedState& state, std::int32_t answer) {
  for (std::int32_t& other : OtherChoices(state)) {
    if (other == answer) other = UnofferedRecord(state, answer);
  }
}

// Draws the other choices of the question whose answer is given: a few
// redraws while the answer stands among them, then the answer is moved out
// of them, so that a source that draws the same list again and again (a
// clock read within its tick, a test's fixed seed) never holds the start.
void DrawOtherChoices(Context& context, std::int32_t answer) {
  SharedState& state = context.state;
  among_others::Code result = among_others::kNone;
  for (int tries = 0;; ++tries) {
    MakeRandomList(context, state.RecordCount, ChoiceDrawSize(state), list_target::kChoices);
    result = AnswerAmongOthers(context);
    if (result == among_others::kNone || tries > state.ChoiceCount) break;
  }
  if (result != among_others::kNone) MoveAnswerOutOfOthers(state, answer);
  AnswerRecord(state) = answer;
}

// The record button i + 1 offers; 0, no record, where the choice list holds
// none (after a switch to a term file with fewer records than choices) or the
// button order was not drawn for this many choices.
std::int32_t OfferedRecord(const SharedState& state, int i) {
  const std::int32_t slot = state.ChoiceOrder[i];
  return slot >= 1 ? state.ChoiceList[slot - 1] : 0;
}

// The record the checked button offers; 0 for a button above the choice count.
std::int32_t PickedRecord(const SharedState& state) {
  return state.SelectedChoice <= state.ChoiceCount ? OfferedRecord(state, state.SelectedChoice - 1) : 0;
}

// Shows a record's answer side on a choice button, read through the caller's
// reader, so a question reads all its records through one open of the term file.
void ShowChoice(Context& context, std::int32_t record, int button, TermReader& read) {
  // Record numbers start at 1; a slot without a record leaves the button empty.
  const std::string text = record >= 1 ? AnswerSide(read.Read(record), context.state.AskMode) : "";
  if (IsChoiceButton(button)) context.screen.SetCaption(controls::ChoiceButton(button), text);
}

void RevealAnswer(Context& context) {
  const SharedState& state = context.state;
  context.screen.SetCaption(controls::HINT, AnswerSide(state.CurrentItem, state.AskMode));
  context.screen.SetCaption(controls::HINTNAME, kAnswerHeading);
}

void ShowResult(Context& context, std::string_view picture, std::string_view word) {
  context.screen.ShowPicture(controls::imgOpr, WorkingPath(picture));
  context.screen.SetCaption(controls::lblMsgOut, word);
}

std::string Trimmed(std::string_view text) { return std::string(WithoutTrailingBlanks(text)); }

// The questions of the last test right at their first check.
std::int32_t RightAtFirstCheck(const TestReview& review) {
  if (!review.last) return 0;
  return static_cast<std::int32_t>(
      std::count_if(review.last->questions.begin(), review.last->questions.end(),
                    [](const AskedQuestion& question) { return question.rightAtFirstCheck; }));
}

// 覚えていない順: the question list drawn again by the memory model from the
// recall of each record of the term file now (a retest keeps its own draw).
void DrawLeastRemembered(Context& context, const std::string& title) {
  SharedState& state = context.state;
  Learning& learning = *context.learning;
  const std::map<RecordKey, RecordMemory> memories = learning.history.MemoriesOf(title);
  const std::time_t now = learning.now();
  std::vector<std::optional<double>> recalls(static_cast<std::size_t>(state.RecordCount));
  TermReader read(state.TermFileName);
  for (std::int32_t n = 1; n <= state.RecordCount; ++n) {
    const TermRecord record = read.Read(n);
    const auto found = memories.find({Trimmed(record.term), Trimmed(record.content)});
    if (found == memories.end()) continue;
    const double days = static_cast<double>(now - found->second.lastReview) / 86400.0;
    recalls[static_cast<std::size_t>(n - 1)] = memory::Recall(days, found->second.memory.stability);
  }
  MakeLeastRememberedList(context, recalls, state.QuestionCount);
}

void BeginRecordedTest(Context& context, const std::string& title) {
  Learning* learning = context.learning;
  if (learning == nullptr) return;
  const SharedState& state = context.state;
  const std::optional<std::int64_t> id = learning->history.BeginTest(
      {title, state.AskMode == ask_mode::kTerm, state.QuestionCount, state.ChoiceCount, learning->now()});
  if (id) learning->test = Learning::RecordedTest{*id, title, std::nullopt};
}

// The test's counts as its end box gives them, once for each change of them.
void RecordTestEnd(Context& context) {
  Learning* learning = context.learning;
  if (learning == nullptr || !learning->test) return;
  const std::pair<std::int32_t, std::int32_t> counts{context.state.CorrectCount,
                                                     RightAtFirstCheck(context.review)};
  if (learning->test->ended == counts) return;
  learning->history.EndTest(learning->test->id, counts.first, counts.second);
  learning->test->ended = counts;
}

// The text of the choice checked. The history never stops a check: a term
// file that cannot be read now leaves the pick without its text.
std::string PickedText(const SharedState& state, bool right) {
  if (right) return AnswerSide(state.CurrentItem, state.AskMode);
  const std::int32_t record = PickedRecord(state);
  if (record < 1) return {};
  try {
    return AnswerSide(TermReader(state.TermFileName).Read(record), state.AskMode);
  } catch (const UserError&) {
    return {};
  }
}

void RecordCheck(Context& context, bool firstCheck) {
  Learning* learning = context.learning;
  if (learning == nullptr || !learning->test) return;
  const SharedState& state = context.state;
  const bool right = state.SelectedChoice == state.CorrectChoice;
  learning->history.RecordCheck(learning->test->id, learning->test->title,
                                {{Trimmed(state.CurrentItem.term), Trimmed(state.CurrentItem.content)},
                                 right,
                                 firstCheck,
                                 Trimmed(PickedText(state, right)),
                                 learning->now()});
  // The last question checked right ends the test.
  if (right && state.QuestionNumber >= state.QuestionCount) RecordTestEnd(context);
  ShowHistoryNotice(context);
}

}  // namespace

std::string LoweredToRecordsMessage(std::int64_t records, std::string_view what) {
  const std::string count = BlankLedNumber(records);
  return "登録レコードが" + count + "件のため、" + std::string(what) + "も" + count + "件になります";
}

void ShowAnswerLine(Context& context) {
  const SharedState& state = context.state;
  const bool on = state.HintMode == hint_mode::kOn;
  context.screen.SetCaption(controls::HINT, on ? AnswerSide(state.CurrentItem, state.AskMode) : "");
  context.screen.SetCaption(controls::HINTNAME, on ? kAnswerHeading : "");
}

void StartTest(Context& context, std::string_view title) {
  SharedState& state = context.state;
  Screen& screen = context.screen;
  if (state.RestartRequired == restart_required::kRequired) throw Refusal(std::string(kRestartMessage));
  if (context.learning != nullptr) context.learning->test.reset();
  state.CorrectCount = 0;
  state.QuestionNumber = 0;
  UseTitle(context, title);
  if (state.RecordCount < kFewestRecords) {
    throw Refusal("登録レコードを" + BlankLedNumber(kFewestRecords) + "件以上登録して下さい");
  }
  TakeRetestQuestionCount(state, context.review);
  // A count of 0 is left over from a start without records (an empty catalogue
  // or an empty first title filled since), or from a question count applied
  // to such a title: take the defaults instead of a test without questions
  // or choices. The choice count is then lowered to the records as usual.
  if (state.QuestionCount < 1) state.QuestionCount = DefaultQuestionCount(state.RecordCount);
  if (state.ChoiceCount < 1) state.ChoiceCount = kDefaultChoiceCount;

  for (int button = 1; button <= controls::kChoiceButtons; ++button) ClearChoiceText(context, button);
  // A right answer revealed by the last check belongs to the question it was shown for.
  UnmarkRightChoice(context, state.CorrectChoice);
  if (state.RecordCount < state.QuestionCount) LowerToRecordCount(context, state.QuestionCount, "問題数");
  if (state.RecordCount < state.ChoiceCount) LowerToRecordCount(context, state.ChoiceCount, "択数");
  ShowCounter(screen, controls::txtMondaiSu, state.QuestionCount);
  ShowCounter(screen, controls::txtSeikaiSu, state.CorrectCount);
  ShowCounter(screen, controls::txtCuiMonSu, state.QuestionNumber);

  DrawQuestions(context, title);
  // The history knows a title by its text in the catalogue, without trailing blanks.
  const std::string titleKey = context.learning != nullptr ? Trimmed(FindTitle(title).title) : std::string();
  if (context.learning != nullptr && context.learning->order == QuestionOrder::kLeastRemembered &&
      context.review.last->earlierMisses.empty()) {
    DrawLeastRemembered(context, titleKey);
  }
  DrawOtherChoices(context, state.QuestionList[0]);
  OfferEarlierPicks(state, context.review);
  MakeRandomList(context, state.ChoiceCount, state.ChoiceCount, list_target::kOrder);
  ShowQuestion(context);

  ShowCounter(screen, controls::txtCuiMonSu, state.QuestionNumber);
  state.ScoreOpen = score_open::kOpen;
  ShowCounter(screen, controls::TotalSu, state.RecordCount);
  screen.SetCaption(controls::LblTakusu, ChoiceCountCaption(state.ChoiceCount));
  state.TestState = test_state::kRunning;
  BeginRecordedTest(context, titleKey);
  ShowHistoryNotice(context);
}

void StartRetest(Context& context) {
  TestReview& review = context.review;
  std::vector<AskedQuestion> missed =
      review.last ? MissedQuestions(*review.last) : std::vector<AskedQuestion>{};
  if (missed.empty()) throw Refusal("テストで間違えた問題はありません");
  // A copy: the start replaces the log the title comes from.
  const std::string title = review.last->title;
  context.screen.SetCaption(controls::LstTitol, title);
  review.retest = std::move(missed);
  try {
    StartTest(context, title);
  } catch (...) {
    review.retest.clear();
    throw;
  }
  review.retest.clear();
}

void ShowQuestion(Context& context) {
  SharedState& state = context.state;
  TermReader read(state.TermFileName);
  for (int i = 0; i < state.ChoiceCount; ++i) {
    ShowChoice(context, OfferedRecord(state, i), i + 1, read);
    if (OffersAnswer(state, i)) state.CorrectChoice = static_cast<std::int16_t>(i + 1);
  }
  state.CurrentItem = read.Read(AnswerRecord(state));
  LogQuestionShown(state, context.review);
  context.screen.SetCaption(controls::MONDAI, QuestionSide(state.CurrentItem, state.AskMode));
  ShowAnswerLine(context);

  // A pick made for an earlier question does not carry over to this one.
  for (int button = 1; button <= controls::kChoiceButtons; ++button) {
    context.screen.SetSelected(controls::ChoiceButton(button), false);
  }
  state.SelectedChoice = 0;
  ++state.QuestionNumber;
}

void CheckAnswer(Context& context) {
  SharedState& state = context.state;
  if (state.CorrectChoice == 0) return;
  if (state.TestState == test_state::kMustStart) throw Refusal(std::string(kStartFromMenuMessage));
  if (state.SelectedChoice == 0) {
    context.screen.Beep();
    return;
  }
  if (state.SelectedChoice == state.CorrectChoice) {
    ShowResult(context, kRightPicture, "正解");
    if (state.ScoreOpen == score_open::kOpen) ++state.CorrectCount;
    state.ScoreOpen = score_open::kScored;
  } else {
    MarkRightChoice(context, state.CorrectChoice);
    ShowResult(context, kWrongPicture, "間違い");
    RevealAnswer(context);
  }
  const bool firstCheck = context.review.last && !context.review.last->questions.empty() &&
                          !context.review.last->questions.back().checked;
  LogCheck(state, context.review, PickedRecord(state));
  ShowCounter(context.screen, controls::txtSeikaiSu, state.CorrectCount);
  RecordCheck(context, firstCheck);
}

void NextQuestion(Context& context) {
  SharedState& state = context.state;
  if (state.TestState == test_state::kMustStart || state.QuestionList[0] == 0) {
    throw Refusal(std::string(kStartFromMenuMessage));
  }
  UnmarkRightChoice(context, state.CorrectChoice);

  if (state.QuestionNumber < state.QuestionCount) {
    DrawOtherChoices(context, NextQuestionRecord(state));
    OfferEarlierPicks(state, context.review);
    MakeRandomList(context, state.ChoiceCount, state.ChoiceCount, list_target::kOrder);
    ShowQuestion(context);
    ShowCounter(context.screen, controls::txtCuiMonSu, state.QuestionNumber);
    state.ScoreOpen = score_open::kOpen;
  } else {
    const std::int64_t rate =
        DivideRoundHalfEven(std::int64_t{state.CorrectCount} * 100, state.QuestionCount);
    // A check after a wrong one counts in the design's rate; the second line
    // gives what no retry can raise: the questions right at their first check.
    const std::int64_t first = RightAtFirstCheck(context.review);
    RecordTestEnd(context);
    const std::int64_t firstRate = DivideRoundHalfEven(first * 100, state.QuestionCount);
    context.screen.ShowMessage("正解率 " + BlankLedNumber(rate) + " %\n最初のチェックで正解 " +
                                   PlainNumber(first) + " 問 (" + PlainNumber(firstRate) + " %)",
                               "成績");
    ShowHistoryNotice(context);
  }
}

void ClearChoiceText(Context& context, int button) {
  if (IsChoiceButton(button)) context.screen.SetCaption(controls::ChoiceButton(button), "");
}

void MarkRightChoice(Context& context, int button) {
  if (!IsChoiceButton(button)) return;
  context.screen.SetTextColour(controls::ChoiceButton(button), kRightChoiceColour);
  context.screen.SetMark(controls::ChoiceButton(button), kRightChoiceMark);
}

void UnmarkRightChoice(Context& context, int button) {
  if (!IsChoiceButton(button)) return;
  context.screen.SetTextColour(controls::ChoiceButton(button), kChoiceColour);
  context.screen.SetMark(controls::ChoiceButton(button), "");
}

void ChoiceClicked(Context& context, int n) { context.state.SelectedChoice = static_cast<std::int16_t>(n); }

void AskModeChosen(Context& context, ask_mode::Code askMode) { context.state.AskMode = askMode; }

void QuestionOrderChosen(Context& context, QuestionOrder order) {
  if (context.learning != nullptr) context.learning->order = order;
}

}  // namespace pokopen
