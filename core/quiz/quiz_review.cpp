/*
 * Keeps the log of the last test in step with the quiz and turns it into a review or a retest.
 * TakeRetestQuestionCount has to run before DrawQuestions, which uses up the waiting misses and
 * starts a new log; LogQuestionShown then appends each question and LogCheck fills in the newest
 * one. The log holds record numbers instead of texts, so FollowRemovedRecords renumbers it when
 * records leave the term file, and ReviewLastTest reads the texts afresh.
 */
#include "core/quiz/quiz_review.h"

#include <algorithm>
#include <span>
#include <utility>

#include "core/context.h"
#include "core/errors.h"
#include "core/files/catalogue.h"
#include "core/main_controls.h"
#include "core/quiz/random_lists.h"
#include "core/quiz/shared_state.h"
#include "core/screen.h"
#include "core/text/numbers.h"
#include "core/text/text_checks.h"

namespace pokopen {
namespace {

bool Contains(const std::vector<std::int32_t>& records, std::int32_t record) {
  return std::find(records.begin(), records.end(), record) != records.end();
}

std::string Shown(const std::string& side) { return std::string(WithoutTrailingBlanks(side)); }

// A wrong pick whose record was deleted since: it was checked, its text is gone.
constexpr std::string_view kDeletedPick = "(削除されたレコード)";

// Question i was checked wrong first, or passed over: a later one was shown.
// One whose record was deleted since has nothing left to review.
bool IsMissed(const TestLog& log, std::size_t i) {
  const AskedQuestion& question = log.questions[i];
  if (question.recordDeleted) return false;
  // With five questions logged, an unchecked one at i = 3 is missed, while one at i = 4 is still
  // open and is not.
  return question.checked ? !question.rightAtFirstCheck : i + 1 < log.questions.size();
}

// The number a record has after the removal of the sorted positions; 0 when
// it was one of them.
std::int32_t NumberAfterRemoval(std::int32_t record, std::span<const std::int32_t> removed) {
  // The index found is the count of removed positions below the record, so they must be sorted and
  // distinct: with 3 and 7 removed, record 5 becomes 4, record 9 becomes 7 and record 7 gives 0.
  const auto at = std::lower_bound(removed.begin(), removed.end(), record);
  if (at != removed.end() && *at == record) return 0;
  return record - static_cast<std::int32_t>(at - removed.begin());
}

void FollowRemoval(std::vector<AskedQuestion>& questions, std::span<const std::int32_t> removed) {
  for (AskedQuestion& question : questions) {
    if (!question.recordDeleted) {
      question.record = NumberAfterRemoval(question.record, removed);
      question.recordDeleted = question.record == 0;
    }
    // Picks are renumbered even when their question is deleted; one that is already 0 stays 0, as
    // no removed position lies below it.
    for (std::int32_t& pick : question.wrongPicks) pick = NumberAfterRemoval(pick, removed);
  }
}

}  // namespace

std::vector<AskedQuestion> MissedQuestions(const TestLog& log) {
  std::vector<AskedQuestion> missed;
  for (std::size_t i = 0; i < log.questions.size(); ++i) {
    // The copy takes the wrong picks along, which a retest needs to offer them again.
    if (IsMissed(log, i)) missed.push_back(log.questions[i]);
  }
  return missed;
}

std::optional<ReviewSummary> ReviewLastTest(const TestReview& review) {
  if (!review.last) return std::nullopt;
  const TestLog& log = *review.last;
  const auto asked = static_cast<std::int64_t>(log.questions.size());
  // In finished, asked > 0 is tested first because back() must not be called on an empty log. A
  // test of 10 questions is finished once the tenth is logged and checked.
  ReviewSummary summary{
      .title = Shown(log.title),
      .asked = asked,
      .right = log.correctCount,
      .rightAtFirstCheck =
          std::count_if(log.questions.begin(), log.questions.end(),
                        [](const AskedQuestion& question) { return question.rightAtFirstCheck; }),
      .finished = asked > 0 && asked >= log.questionCount && log.questions.back().checked,
      .deleted = std::count_if(log.questions.begin(), log.questions.end(),
                               [](const AskedQuestion& question) { return question.recordDeleted; }),
      .missed = {}};
  // The records of the test's own term file, read now; past its end, blank fields.
  TermReader read(log.termFileName);
  // Goes by index instead of through MissedQuestions, because an entry carries the question's
  // place in the test: i = 4 is given as 5.
  for (std::size_t i = 0; i < log.questions.size(); ++i) {
    if (!IsMissed(log, i)) continue;
    const AskedQuestion& question = log.questions[i];
    const TermRecord record = read.Read(question.record);
    MissedEntry entry{static_cast<std::int64_t>(i + 1),
                      Shown(QuestionSide(record, question.askMode)),
                      Shown(AnswerSide(record, question.askMode)),
                      {},
                      question.checked};
    for (std::int32_t pick : question.wrongPicks) {
      // 0 marks a deleted pick and is no record number, so it must not reach the reader.
      entry.wrongChoices.push_back(pick == 0 ? std::string(kDeletedPick)
                                             : Shown(AnswerSide(read.Read(pick), question.askMode)));
    }
    summary.missed.push_back(std::move(entry));
  }
  return summary;
}

// No summary and an empty message means that no test was run yet; no summary with a message means
// that the reading failed.
ReviewRead ReadReview(const TestReview& review) {
  try {
    return {ReviewLastTest(review), {}};
  } catch (const UserError& error) {
    return {std::nullopt, error.what()};
  }
}

std::string CountsLine(const ReviewSummary& review) {
  return "出題 " + PlainNumber(review.asked) + " 問、正解 " + PlainNumber(review.right) +
         " 問 (最初のチェックで正解 " + PlainNumber(review.rightAtFirstCheck) + " 問)";
}

std::string DeletedLine(const ReviewSummary& review) {
  if (review.deleted == 0) return {};
  return "このテストの " + PlainNumber(review.deleted) + " 問は、そのあとレコードが削除されたため除きました";
}

void FollowRemovedRecords(TestReview& review, std::string_view termFileName,
                          std::span<const std::int32_t> removed) {
  if (!review.last || review.last->termFileName != termFileName || removed.empty()) return;
  FollowRemoval(review.last->questions, removed);
  // OfferEarlierPicks finds a miss by comparing its record with the answer's, so these numbers
  // have to shift together with the questions.
  FollowRemoval(review.last->earlierMisses, removed);
}

void TakeRetestQuestionCount(SharedState& state, TestReview& review) {
  if (!review.retest.empty()) {
    // A retest of a retest keeps the count set before the first one.
    if (review.retestCount == 0 || state.QuestionCount != review.retestCount) {
      review.countBeforeRetest = state.QuestionCount;
    }
    review.retestCount = static_cast<std::int16_t>(review.retest.size());
    state.QuestionCount = review.retestCount;
  } else if (review.retestCount != 0) {
    // A count that differs from the retest's was changed since and is left alone. Example: 20 is
    // set, a retest of 3 and then one of 2 follow; 20 is kept through both and comes back here.
    if (state.QuestionCount == review.retestCount) state.QuestionCount = review.countBeforeRetest;
    review.retestCount = 0;
  }
}

void DrawQuestions(Context& context, std::string_view title) {
  SharedState& state = context.state;
  TestLog log{std::string(title), state.TermFileName, {}, std::move(context.review.retest)};
  // A moved-from vector has no promised content; emptied, it makes the next start a normal test
  // unless new misses are put in.
  context.review.retest.clear();
  log.questionCount = state.QuestionCount;
  if (log.earlierMisses.empty()) {
    MakeRandomList(context, state.RecordCount, state.QuestionCount, list_target::kQuestions);
  } else {
    // Distinct numbers from 1 to the misses' count put them in a new order.
    MakeRandomList(context, static_cast<std::int32_t>(log.earlierMisses.size()), state.QuestionCount,
                   list_target::kQuestions);
    for (int i = 0; i < state.QuestionCount; ++i) {
      // The number drawn is a place among the misses, counted from 1, and is replaced by that
      // miss's record: misses at records 12, 5 and 30 with the draw 3, 1, 2 give 30, 12, 5.
      state.QuestionList[i] = log.earlierMisses[state.QuestionList[i] - 1].record;
    }
  }
  // Stored last, so an exception while drawing leaves the log of the test before in place.
  context.review.last = std::move(log);
}

void OfferEarlierPicks(SharedState& state, const TestReview& review) {
  if (!review.last) return;
  const std::vector<AskedQuestion>& misses = review.last->earlierMisses;
  const std::int32_t answer = AnswerRecord(state);
  const auto missed = std::find_if(misses.begin(), misses.end(), [answer](const AskedQuestion& question) {
    return question.record == answer;
  });
  if (missed == misses.end()) return;

  std::vector<std::int32_t> picks;
  for (std::int32_t pick : missed->wrongPicks) {
    // Drops deleted picks, which are 0, and numbers past the last record; the answer itself would
    // otherwise be offered twice.
    if (pick >= 1 && pick <= state.RecordCount && pick != answer) picks.push_back(pick);
  }
  // Slots that offer a pick already keep it; the others are taken from the
  // last one down (the button order is random, so which slot does not matter).
  std::vector<bool> keep(static_cast<std::size_t>(state.ChoiceCount), false);
  // Starts at 1, and the search below stops there too, so slot 0 is never overwritten.
  for (std::int32_t slot = 1; slot < state.ChoiceCount; ++slot)
    keep[slot] = Contains(picks, state.ChoiceList[slot]);
  std::int32_t free = state.ChoiceCount - 1;
  const std::span<const std::int32_t> offered = OtherChoices(state);
  for (std::int32_t pick : picks) {
    if (std::find(offered.begin(), offered.end(), pick) != offered.end()) continue;
    while (free >= 1 && keep[free]) --free;
    // With more picks than free slots, those checked first are the ones offered.
    if (free < 1) return;
    // Example with four choices: slots 1 to 3 hold 8, 15, 22 and the picks are 15, 40, 41. Slot 2
    // is kept, 40 goes to slot 3 and 41 to slot 1.
    state.ChoiceList[free] = pick;
    keep[free] = true;
  }
}

void LogQuestionShown(const SharedState& state, TestReview& review) {
  // The side asked is copied now, so a later change of the state's mode does not alter how this
  // question is reviewed.
  if (review.last) review.last->questions.push_back({AnswerRecord(state), state.AskMode, false, false, {}});
}

void LogCheck(const SharedState& state, TestReview& review, std::int32_t pickedRecord) {
  if (!review.last || review.last->questions.empty()) return;
  AskedQuestion& question = review.last->questions.back();
  const bool right = state.SelectedChoice == state.CorrectChoice;
  // Only the first check decides this: a question checked wrong and then right stays a miss.
  if (!question.checked) question.rightAtFirstCheck = right;
  question.checked = true;
  review.last->correctCount = state.CorrectCount;
  // A pick below 1 names no record and is not logged.
  if (!right && pickedRecord >= 1 && pickedRecord != question.record &&
      !Contains(question.wrongPicks, pickedRecord)) {
    question.wrongPicks.push_back(pickedRecord);
  }
}

}  // namespace pokopen
