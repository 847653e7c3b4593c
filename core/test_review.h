#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What is kept of the last test of this run, in memory only, for its review
// (復習) and for a test of the questions it missed. Only record numbers and
// picks are kept; the texts are read from the term file when reviewed.
namespace pokopen {

struct Context;
struct SharedState;

// One question of a test, as it was asked and checked.
struct AskedQuestion {
  std::int32_t record = 0;
  std::int16_t askMode = 0;  // the side asked when it was shown
  bool checked = false;
  bool rightAtFirstCheck = false;
  std::vector<std::int32_t> wrongPicks;  // records of the wrong choices checked, each once, in order
};

struct TestLog {
  std::string title;                     // the title box's text when the test started
  std::string termFileName;              // the term file the test ran on
  std::vector<AskedQuestion> questions;  // in asking order
  // A retest offers these wrong picks of the test before among the choices of
  // their question, by record.
  std::vector<AskedQuestion> earlierMisses;
};

struct TestReview {
  std::optional<TestLog> last;        // nothing before the first test
  std::vector<AskedQuestion> retest;  // the misses a starting retest asks
  // The question count set before a retest, given back to the next normal
  // test unless it was changed meanwhile.
  std::int16_t countBeforeRetest = 0;
  std::int16_t retestCount = 0;  // 0: the last start was no retest
};

// The questions of the log not answered right at their first check: checked
// wrong first, or passed over without a check. The question on show that has
// not been checked yet counts as neither.
std::vector<AskedQuestion> MissedQuestions(const TestLog& log);

// What the review window shows, texts without their trailing blanks.
struct MissedEntry {
  std::int64_t number = 0;  // its place in the asking order, from 1
  std::string question;
  std::string answer;
  std::vector<std::string> wrongChoices;
  bool checked = false;
};

struct ReviewSummary {
  std::string title;
  std::int64_t asked = 0;
  std::int64_t rightAtFirstCheck = 0;
  std::vector<MissedEntry> missed;
};

// The review of the last test, its records read now from the term file it
// ran on; nothing before the first test.
std::optional<ReviewSummary> ReviewLastTest(const SharedState& state);

// "間違えた問題でテスト": a test of the last test's misses in a new random
// order, on that test's title (the title box is set to it), with their
// earlier wrong picks among the choices. Refuses when nothing was missed.
void StartRetest(Context& context);

// Hooks of the test run.
// At a test start, before the counts are checked: a retest asks its misses;
// the first normal test after one gets back the count set before it.
void TakeRetestQuestionCount(SharedState& state);
// Fills QuestionList, drawn or the retest's misses shuffled, and begins the log.
void DrawQuestions(Context& context);
// After a choice list is drawn with the answer in slot 0: puts the earlier
// wrong picks of the answer's record among the other choices, as many as fit.
void OfferEarlierPicks(SharedState& state);
// A question was shown from ChoiceList slot 0.
void LogQuestionShown(SharedState& state);
// A check of the question on show; pickedRecord is the record of the button
// checked (0 for a button that offers none).
void LogCheck(SharedState& state, std::int32_t pickedRecord);

}  // namespace pokopen
