#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/quiz/quiz_log.h"

// The review (復習) of the last test of this run, and the hooks through which
// the test run keeps its log.
namespace pokopen {

struct Context;
struct SharedState;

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
  std::int64_t right = 0;  // as the main window counts: a right check after a wrong one too
  std::int64_t rightAtFirstCheck = 0;
  bool finished = false;     // every question of the test shown, the last one checked
  std::int64_t deleted = 0;  // questions whose record was deleted since, left out of the list
  std::vector<MissedEntry> missed;
};

// The review of the last test, its records read now from the term file it
// ran on; nothing before the first test.
std::optional<ReviewSummary> ReviewLastTest(const TestReview& review);

// The review as the window reads it whenever it becomes active: a term file
// that cannot be read is not an action stopped but what the window shows in
// place of the list, so the failure is part of the result.
struct ReviewRead {
  std::optional<ReviewSummary> review;
  std::string failure;  // why the review could not be read; empty when it was
};
ReviewRead ReadReview(const TestReview& review);

// The review's head line: "出題 20 問、正解 16 問 (最初のチェックで正解 15 問)".
std::string CountsLine(const ReviewSummary& review);

// The line under it when questions were left out because their records were
// deleted since; empty when none were.
std::string DeletedLine(const ReviewSummary& review);

// After the records at the given positions (counting from 1, ascending, each
// once) were removed from the term file: the last test's questions on that
// file, and the wrong picks kept for them, follow their records to their new
// numbers; a question whose record went is marked deleted, a pick whose
// record went becomes 0 (the review shows it as deleted). A log of another
// file stays as it is.
void FollowRemovedRecords(TestReview& review, std::string_view termFileName,
                          std::span<const std::int32_t> removed);

// Hooks of the test run.
// At a test start, before the counts are checked: a retest asks its misses;
// the first normal test after one gets back the count set before it.
void TakeRetestQuestionCount(SharedState& state, TestReview& review);
// Fills QuestionList, drawn or the retest's misses shuffled, and begins the
// log of a test on the title.
void DrawQuestions(Context& context, std::string_view title);
// After a choice list is drawn with the answer in slot 0: puts the earlier
// wrong picks of the answer's record among the other choices, as many as fit.
void OfferEarlierPicks(SharedState& state, const TestReview& review);
// A question was shown from ChoiceList slot 0.
void LogQuestionShown(const SharedState& state, TestReview& review);
// A check of the question on show, after it was scored; pickedRecord is the
// record of the button checked (0 for a button that offers none).
void LogCheck(const SharedState& state, TestReview& review, std::int32_t pickedRecord);

}  // namespace pokopen
