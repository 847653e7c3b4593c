// Reads and writes of single records: a question shown and a test reviewed
// against the bare file operations they need, a record write with and
// without its flush to disk, a check recorded in the history of answers.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "bench/bench_data.h"
#include "bench/silent_screen.h"
#include "core/context.h"
#include "core/files/catalogue.h"
#include "core/files/record_file.h"
#include "core/history/answer_history.h"
#include "core/quiz/quiz_review.h"
#include "core/quiz/quiz_run.h"
#include "core/quiz/random_lists.h"
#include "core/quiz/shared_state.h"

namespace pokopen::bench {
namespace {

constexpr int kChoices = 20;

// A test on the 100,000-record term file with its first question drawn.
struct QuizOnLargeFile {
  SharedState state;
  SilentScreen screen;
  RandomSource random = RandomSource::FromClock();
  TestReview review;
  Context context{state, screen, random, review};

  QuizOnLargeFile() {
    EnterFolder(Data().quiz);
    state.TermFileName = "tango01.txt";
    state.RecordCount = CountTerms(state.TermFileName);
    state.QuestionCount = kChoices;
    state.ChoiceCount = kChoices;
    state.AskMode = ask_mode::kTerm;
    state.HintMode = hint_mode::kOff;
    MakeRandomList(context, state.RecordCount, state.QuestionCount, list_target::kQuestions);
    MakeRandomList(context, state.RecordCount, state.QuestionCount, list_target::kChoices);
    state.ChoiceList[0] = state.QuestionList[0];
    MakeRandomList(context, state.ChoiceCount, state.ChoiceCount, list_target::kOrder);
  }
};

void BM_ShowQuestion(benchmark::State& run) {
  QuizOnLargeFile quiz;
  for (auto _ : run) {
    quiz.state.QuestionNumber = 0;
    ShowQuestion(quiz.context);
  }
  if (quiz.state.CurrentItem == BlankTermRecord()) run.SkipWithError("the question's record was not read");
}
BENCHMARK(BM_ShowQuestion)->Repetitions(5);

constexpr int kHistoryTests = 10'000;
constexpr int kChecksPerTest = 20;
constexpr int kHistoryRecords = 1'000;

CheckedAnswer CheckOf(int n, std::time_t when) {
  const std::string record = std::to_string(n % kHistoryRecords);
  return {{"term" + record, "content" + record}, n % 5 != 0, true, "content" + record, when};
}

// The history of a title with 10,000 tests of 20 checks each, made once a
// run through the history's own writes.
const std::string& HistoryOfTenThousandTests() {
  static const std::string path = [] {
    const std::string folder = Data().root + "/history";
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/" + std::string(kHistoryFileName);
    AnswerHistory history(file);
    std::time_t when = 1'700'000'000;
    for (int test = 0; test < kHistoryTests; ++test) {
      const std::int64_t id = history.BeginTest({"英単語", true, kChecksPerTest, kChoices, when}).value_or(0);
      for (int check = 0; check < kChecksPerTest; ++check) {
        history.RecordCheck(id, "英単語", CheckOf(test * kChecksPerTest + check, when += 5));
      }
      history.EndTest(id, kChecksPerTest, kChecksPerTest - 4);
    }
    return file;
  }();
  return path;
}

// One first check recorded: the check's row and its record's memory updated,
// in one transaction, on the database above.
void BM_RecordCheck(benchmark::State& run) {
  AnswerHistory history(HistoryOfTenThousandTests());
  const std::int64_t id =
      history.BeginTest({"英単語", true, kChecksPerTest, kChoices, 1'800'000'000}).value_or(0);
  int n = 0;
  for (auto _ : run) {
    ++n;
    history.RecordCheck(id, "英単語", CheckOf(n, 1'800'000'000 + n));
  }
  if (!history.TakeNotice().empty()) run.SkipWithError("the history could not be written");
}
BENCHMARK(BM_RecordCheck)->Repetitions(5);

// What the results window reads when it opens on that title: every test, and
// the twenty records missed most at their first check. The database is
// opened anew each time, as a window opened in a new run opens it.
void BM_ResultsOfTenThousandTests(benchmark::State& run) {
  const std::string& file = HistoryOfTenThousandTests();
  for (auto _ : run) {
    AnswerHistory history(file);
    const std::vector<TestResult> tests = history.TestsOf("英単語");
    const std::vector<MissedRecord> missed = history.MostMissed("英単語", 20);
    if (tests.size() != static_cast<std::size_t>(kHistoryTests) || missed.size() != 20u) {
      run.SkipWithError("the history was not read whole");
    }
    benchmark::DoNotOptimize(missed.data());
  }
}
BENCHMARK(BM_ResultsOfTenThousandTests)->Repetitions(5)->Unit(benchmark::kMillisecond);

// For each record: open the term file, read the record, close it.
void ReadEachRecord(benchmark::State& run, std::span<const std::int32_t> records) {
  std::array<char, kTermRecordSize> bytes{};
  for (const std::int32_t record : records) {
    const int file = ::open("./tango01.txt", O_RDONLY | O_CLOEXEC);
    const off_t offset = static_cast<off_t>(record - 1) * static_cast<off_t>(kTermRecordSize);
    if (file < 0 || ::pread(file, bytes.data(), bytes.size(), offset) != static_cast<ssize_t>(bytes.size())) {
      run.SkipWithError("cannot read the term file");
    }
    ::close(file);
    benchmark::DoNotOptimize(bytes);
  }
}

// A question's records read one open each: for each of its 20 choices and
// for the question itself, open the file, read the record, close it. A
// question reads them through one open, so it takes less than this.
void BM_TwentyOneRecordReads(benchmark::State& run) {
  QuizOnLargeFile quiz;
  std::array<std::int32_t, kChoices + 1> records{};
  for (int i = 0; i < kChoices; ++i) records[i] = quiz.state.ChoiceList[quiz.state.ChoiceOrder[i] - 1];
  records[kChoices] = quiz.state.ChoiceList[0];
  for (auto _ : run) ReadEachRecord(run, records);
}
BENCHMARK(BM_TwentyOneRecordReads)->Repetitions(5);

constexpr int kReviewedQuestions = 500;

// The largest review: a test of 500 questions on the 100,000-record term
// file, every one missed with 19 wrong choices checked.
struct MissedLargeTest {
  TestReview review;
  std::vector<std::int32_t> records;  // every record the review reads, in its order

  MissedLargeTest() {
    EnterFolder(Data().quiz);
    std::mt19937 generator(1);
    std::uniform_int_distribution<std::int32_t> record(1, kQuizRecords);
    TestLog log{"大きなタイトル", "tango01.txt", {}, {}};
    for (int i = 0; i < kReviewedQuestions; ++i) {
      AskedQuestion question{record(generator), ask_mode::kTerm, true, false, {}};
      records.push_back(question.record);
      for (int pick = 1; pick < kChoices; ++pick) {
        question.wrongPicks.push_back(record(generator));
        records.push_back(question.wrongPicks.back());
      }
      log.questions.push_back(std::move(question));
    }
    review.last = std::move(log);
  }
};

void BM_ReviewOf500Misses(benchmark::State& run) {
  MissedLargeTest test;
  for (auto _ : run) {
    const auto review = ReviewLastTest(test.review);
    if (!review || review->missed.size() != kReviewedQuestions) run.SkipWithError("the misses were not read");
    benchmark::DoNotOptimize(review);
  }
}
BENCHMARK(BM_ReviewOf500Misses)->Repetitions(5)->Unit(benchmark::kMillisecond);

void BM_TenThousandRecordReads(benchmark::State& run) {
  MissedLargeTest test;
  for (auto _ : run) ReadEachRecord(run, test.records);
}
BENCHMARK(BM_TenThousandRecordReads)->Repetitions(5)->Unit(benchmark::kMillisecond);

const std::string& WrittenRecord() {
  static const std::string bytes = EncodeTermRecord({"用語", "", "内容"});
  return bytes;
}

void BM_RecordWriteFlushed(benchmark::State& run) {
  EnterFolder(Data().writes);
  for (auto _ : run) record_file::WriteRecord("./flushed.txt", kTermRecordSize, 1, WrittenRecord());
}
BENCHMARK(BM_RecordWriteFlushed)->Repetitions(5)->Unit(benchmark::kMicrosecond);

// The same write the same way (open, length, positioned write, close) without the flush.
void BM_RecordWriteUnflushed(benchmark::State& run) {
  EnterFolder(Data().writes);
  const std::string& bytes = WrittenRecord();
  for (auto _ : run) {
    const int file = ::open("./unflushed.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    struct stat status {};
    if (file < 0 || ::fstat(file, &status) != 0 ||
        ::pwrite(file, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
      run.SkipWithError("cannot write the record");
    }
    ::close(file);
  }
}
BENCHMARK(BM_RecordWriteUnflushed)->Repetitions(5)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pokopen::bench
