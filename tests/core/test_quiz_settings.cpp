/*
 * Checks the rules for changing the quiz's settings: how many questions, how many choices, and
 * whether the answer line shows. Each case fills the shared state, hands a typed value or dialog
 * choice to the function under test, then compares the state and what the recording screen
 * collected. A changed count turns a running test into one that must be started again, while a
 * refused or ignored value has to leave state and captions as they were. The tables hold the edge
 * values, so a new rule usually means a new row.
 */
#include "core/quiz/quiz_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/context.h"
#include "core/errors.h"
#include "core/quiz/random_lists.h"
#include "core/quiz/shared_state.h"
#include "tests/core/recording_screen.h"

namespace pokopen {
namespace {

using Shown = RecordingScreen::Shown;

// The leading blank belongs to the expected text, since messages are compared whole, title
// included.
const Shown kTooMany{" 500まで設定可能です", "選択問題数"};
const Shown kTooFew{" 5以上設定可能です", "選択問題数"};
const Shown kStartFromMenu{"プルダウンメニューのテスト開始から始めて下さい", "メッセージ"};

// The context works on the members declared above it, so it has to stay last: members are
// initialised in declaration order. A copied Settings would still act on the original's state and
// screen, so build a new one for each case.
struct Settings {
  SharedState state;
  RecordingScreen screen;
  RandomSource random{[] { return std::uint64_t{1}; }};
  TestReview review;
  Context context{state, screen, random, review};
};

struct QuestionCase {
  // Becomes part of the test's name, so it must be unique within the table and use letters and
  // digits only.
  const char* name;
  // A double, because fractions decide several cases before any rounding happens.
  double value;
  std::int32_t records;
  std::int16_t questionsBefore;
  std::int16_t choicesBefore;
  bool accepted;
  std::int16_t questionsAfter;
  std::int16_t choicesAfter;
  test_state::Code testStateAfter;
  // Compared in order and in full; an empty list means that nothing may be shown.
  std::vector<Shown> messages;
};

class QuestionCountTest : public testing::TestWithParam<QuestionCase> {};

// The dialog's "戻る": apply, and when accepted, report once it has closed.
TEST_P(QuestionCountTest, AppliesTheTypedValue) {
  const QuestionCase& c = GetParam();
  Settings s;
  s.state.RecordCount = c.records;
  s.state.QuestionCount = c.questionsBefore;
  s.state.ChoiceCount = c.choicesBefore;
  s.state.TestState = test_state::kRunning;
  // Any nonzero value serves as a marker here: it shows whether the question list was cleared.
  // Clearing is expected for every accepted value, even SameCount, where the test state stays
  // running.
  s.state.QuestionList[0] = 7;

  const bool accepted = ApplyQuestionCount(s.context, c.value);
  // Skipped after a refusal, so the message expected there must come from ApplyQuestionCount
  // itself.
  if (accepted) ReportQuestionCount(s.context);

  EXPECT_EQ(accepted, c.accepted);
  EXPECT_EQ(s.state.QuestionCount, c.questionsAfter);
  EXPECT_EQ(s.state.ChoiceCount, c.choicesAfter);
  EXPECT_EQ(s.state.TestState, c.testStateAfter);
  EXPECT_EQ(s.screen.messages, c.messages);
  // A refused value leaves the running test alone; an accepted one stops it going on.
  EXPECT_EQ(s.state.QuestionList[0], accepted ? 0 : 7);
  if (accepted) {
    EXPECT_EQ(s.screen.Caption("txtMondaiSu"), " " + std::to_string(c.questionsAfter));
    // The total is the record count, not the number of questions: 900 for the Maximum case,
    // although 500 are asked.
    EXPECT_EQ(s.screen.Caption("TotalSu"), std::to_string(c.records));
  } else {
    EXPECT_TRUE(s.screen.captions.empty());
  }
}

// Limits are compared before rounding: 500.5 and 4.9 are refused although they would round to 500
// and 5. The record count is too: 12.5 with 12 records brings the message, although 12.5 rounds to
// 12 anyway. The minimum applies to the typed value only, so 10 with no records is accepted and
// ends as 0 questions and 0 choices.
INSTANTIATE_TEST_SUITE_P(
    Values, QuestionCountTest,
    testing::Values(
        QuestionCase{"JustAboveMaximum", 500.5, 900, 20, 20, false, 20, 20, test_state::kRunning, {kTooMany}},
        QuestionCase{"Maximum", 500, 900, 20, 20, true, 500, 20, test_state::kMustStart, {kStartFromMenu}},
        QuestionCase{"JustBelowMinimum", 4.9, 900, 20, 20, false, 20, 20, test_state::kRunning, {kTooFew}},
        QuestionCase{"Negative", -30, 900, 20, 20, false, 20, 20, test_state::kRunning, {kTooFew}},
        QuestionCase{"MinimumLowersChoices",
                     5,
                     900,
                     20,
                     20,
                     true,
                     5,
                     5,
                     test_state::kMustStart,
                     {{"選択数が 5件のため、択数も 5件になります", "メッセージ"}, kStartFromMenu}},
        // The count before rounding is compared: 20.4 changes a count of 20, 20 does not.
        QuestionCase{"SameCount", 20, 900, 20, 10, true, 20, 10, test_state::kRunning, {}},
        QuestionCase{"FractionOfTheSameCount",
                     20.4,
                     900,
                     20,
                     10,
                     true,
                     20,
                     10,
                     test_state::kMustStart,
                     {kStartFromMenu}},
        QuestionCase{"HalfRoundsToEven",
                     20.5,
                     900,
                     10,
                     10,
                     true,
                     20,
                     10,
                     test_state::kMustStart,
                     {kStartFromMenu}},
        QuestionCase{"HalfAboveTheRecords",
                     12.5,
                     12,
                     20,
                     10,
                     true,
                     12,
                     10,
                     test_state::kMustStart,
                     {{"登録レコードが 12件のため、問題数も 12件になります", "メッセージ"}, kStartFromMenu}},
        QuestionCase{"NoRecords",
                     10,
                     0,
                     20,
                     20,
                     true,
                     0,
                     0,
                     test_state::kMustStart,
                     {{"登録レコードが 0件のため、問題数も 0件になります", "メッセージ"},
                      {"選択数が 0件のため、択数も 0件になります", "メッセージ"},
                      kStartFromMenu}}),
    [](const testing::TestParamInfo<QuestionCase>& info) { return std::string(info.param.name); });

// The limit itself is silent and the smallest excess warns, again without rounding: 500.1 is too
// many.
TEST(QuestionCountWarning, WarnsOnlyAboveTheMaximum) {
  RecordingScreen screen;
  WarnIfTooManyQuestions(screen, 500);
  EXPECT_TRUE(screen.messages.empty());
  WarnIfTooManyQuestions(screen, 500.1);
  EXPECT_EQ(screen.messages, std::vector<Shown>{kTooMany});
}

struct ChoiceCase {
  const char* name;
  // Text rather than a number, because the caption repeats it exactly as typed.
  const char* text;
  std::int16_t choicesBefore;
  ChoiceCountOutcome outcome;
  std::int16_t choicesAfter;
  const char* caption;  // LblTakusu afterwards; "" when untouched
};

class ChoiceCountTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoiceCountTest, AppliesTheComboText) {
  const ChoiceCase& c = GetParam();
  Settings s;
  s.state.ChoiceCount = c.choicesBefore;
  // Lies below the 15 and 20 of the last two cases, which are still accepted: raising the choices
  // is not held to the question count, whereas lowering the questions pulls the choices down.
  s.state.QuestionCount = 10;
  s.state.TestState = test_state::kRunning;

  EXPECT_EQ(ApplyChoiceCount(s.context, c.text), c.outcome);

  // Unchanged and Ignored look the same from outside: test still running, no message, caption
  // untouched. Only the returned outcome tells them apart.
  const bool changed = c.outcome == ChoiceCountOutcome::Changed;
  EXPECT_EQ(s.state.ChoiceCount, c.choicesAfter);
  EXPECT_EQ(s.state.TestState, changed ? test_state::kMustStart : test_state::kRunning);
  EXPECT_EQ(s.screen.messages, changed ? std::vector<Shown>{kStartFromMenu} : std::vector<Shown>{});
  EXPECT_EQ(s.screen.Caption("LblTakusu"), c.caption);
}

// Text that is no number is ignored just like one below 5, and 4.9 is not rounded up to 5. The
// typed 12.5 is stored as 12 while the caption keeps 12.5.
INSTANTIATE_TEST_SUITE_P(
    Values, ChoiceCountTest,
    testing::Values(ChoiceCase{"SameCountWithItsBlank", " 20", 20, ChoiceCountOutcome::Unchanged, 20, ""},
                    ChoiceCase{"BelowMinimum", "4.9", 20, ChoiceCountOutcome::Ignored, 20, ""},
                    ChoiceCase{"Letters", "abc", 20, ChoiceCountOutcome::Ignored, 20, ""},
                    ChoiceCase{"CaptionKeepsTheTextAsTyped", "  12.5", 20, ChoiceCountOutcome::Changed, 12,
                               "  12.5択問題"},
                    ChoiceCase{"AboveTheQuestionCount", "15", 5, ChoiceCountOutcome::Changed, 15, "15択問題"},
                    ChoiceCase{"Maximum", "20", 5, ChoiceCountOutcome::Changed, 20, "20択問題"}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

// Too many choices are refused by an exception, not by an outcome. 20.4 is among them because the
// limit is compared before rounding, which would have given 20.
TEST(ChoiceCountRefusal, MoreThanTheButtonsChangesNothing) {
  for (const char* text : {"21", "20.4", "999"}) {
    Settings s;
    s.state.ChoiceCount = 10;
    s.state.TestState = test_state::kRunning;
    try {
      ApplyChoiceCount(s.context, text);
      // Reached only when nothing was thrown; without it an accepted value could slip through the
      // try block unnoticed.
      ADD_FAILURE() << text << " was accepted";
    } catch (const Refusal& refusal) {
      EXPECT_STREQ(refusal.what(), " 20まで設定可能です") << text;
    }
    EXPECT_EQ(s.state.ChoiceCount, 10) << text;
    EXPECT_EQ(s.state.TestState, test_state::kRunning) << text;
    // The refusal's text travels in the exception alone, so showing it is left to the caller.
    EXPECT_TRUE(s.screen.messages.empty() && s.screen.captions.empty()) << text;
  }
}

struct HintCase {
  const char* name;
  hint_mode::Code choice;
  ask_mode::Code askMode;
  const char* hint;
  const char* heading;
};

class HintChoiceTest : public testing::TestWithParam<HintCase> {};

TEST_P(HintChoiceTest, ShowsTheAnswerLineAtOnce) {
  const HintCase& c = GetParam();
  Settings s;
  // The answer comes from this item, so no test has to be started: with the term asked it is the
  // content, otherwise the term.
  s.state.CurrentItem = {"apple", "", "りんご"};
  s.state.AskMode = c.askMode;
  // Starts as on in every case, so only the Off case proves that the choice is carried over into
  // the mode.
  s.state.HintMode = hint_mode::kOn;
  s.state.HintChoice = c.choice;
  // Old text makes the Off case meaningful: both captions must be emptied, not merely left
  // unwritten.
  s.screen.SetCaption("HINT", "old");
  s.screen.SetCaption("HINTNAME", "old");

  ApplyHintChoice(s.context);

  EXPECT_EQ(s.state.HintMode, c.choice);
  EXPECT_EQ(s.screen.Caption("HINT"), c.hint);
  EXPECT_EQ(s.screen.Caption("HINTNAME"), c.heading);
}

INSTANTIATE_TEST_SUITE_P(
    Values, HintChoiceTest,
    testing::Values(HintCase{"OnTermAsked", hint_mode::kOn, ask_mode::kTerm, "りんご", "答え"},
                    HintCase{"OnContentAsked", hint_mode::kOn, ask_mode::kContent, "apple", "答え"},
                    HintCase{"Off", hint_mode::kOff, ask_mode::kTerm, "", ""}),
    [](const testing::TestParamInfo<HintCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pokopen
