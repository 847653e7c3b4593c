// The reads of one event (a question's records, a review's) go through one
// open of the term file, made for that event alone: each event sees the file
// as it is then, and a read that fails in the middle names the file and
// leaves nothing open. strace counts and fails the calls of a second run of
// the same test, in a folder this run made.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/files/catalogue.h"
#include "core/main_controls.h"
#include "core/quiz/quiz_review.h"
#include "core/quiz/quiz_run.h"
#include "core/quiz/shared_state.h"
#include "tests/core/quiz_fixture.h"

namespace pokopen {
namespace {

namespace fs = std::filesystem;

constexpr int kRecords = 30;
constexpr const char* kFolderVariable = "POKOPEN_TRACED_FOLDER";

bool HaveStrace() { return std::system("command -v strace >/dev/null 2>&1") == 0; }

// The folder the second run works in; nothing in the first run.
const char* TracedFolder() { return std::getenv(kFolderVariable); }

// Runs this test again in a process of its own, working in folder, under
// strace with the options given; gives the trace (strace.log in folder). The
// test fails unless that run passed.
std::string RunTraced(const fs::path& folder, const std::string& options) {
  const auto* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  // LeakSanitizer cannot run under a tracer.
  const std::string command = std::string(kFolderVariable) + "='" + folder.string() +
                              "' ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" strace -qq -o '" +
                              (folder / "strace.log").string() + "' " + options + " '" + self +
                              "' --gtest_filter='" + test->test_suite_name() + "." + test->name() + "' 2>&1";
  std::FILE* child = ::popen(command.c_str(), "r");
  if (child == nullptr) {
    ADD_FAILURE() << "cannot start " << command;
    return "";
  }
  std::string output;
  char buffer[4096];
  while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, child)) output.append(buffer, got);
  EXPECT_EQ(::pclose(child), 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
  std::ifstream trace(folder / "strace.log");
  return {std::istreambuf_iterator<char>(trace), {}};
}

// The calls on the term file (strace -y names the file of a descriptor) in
// each stretch of the trace after a getppid, which the second run makes
// between two events: their count by name.
std::vector<std::map<std::string, int>> CallsOnTheTermFile(const std::string& trace) {
  std::vector<std::map<std::string, int>> stretches;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    const std::string call = line.substr(0, line.find('('));
    if (call == "getppid") {
      stretches.emplace_back();
    } else if (!stretches.empty() && line.find("tango01.txt") != std::string::npos) {
      ++stretches.back()[call];
    }
  }
  return stretches;
}

// The program of the second run: the folder's "Fruits" started up, and a
// test of 20 questions with 20 choices started on it.
struct StartedTest : QuizFixture {
  explicit StartedTest(const fs::path& folder) {
    fs::current_path(folder);
    EXPECT_TRUE(Run(StartUp));
    EXPECT_TRUE(Run(StartTest, "Fruits"));
  }
  void CheckWrong() {
    ChoiceClicked(context, state.CorrectChoice % state.ChoiceCount + 1);
    EXPECT_TRUE(Run(CheckAnswer));
  }
  // The record of the question on show.
  std::int32_t Question() const { return state.QuestionList[state.QuestionNumber - 1]; }
};

// The entries of the folder this process holds open.
int OpenDescriptors() {
  return static_cast<int>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

TEST(TermReads, EachEventOpensTheTermFileOnceAndReadsEveryRecordThroughIt) {
  if (const char* folder = TracedFolder()) {
    StartedTest program(folder);
    ::getppid();
    EXPECT_TRUE(program.Run(NextQuestion));
    program.CheckWrong();
    ::getppid();
    // Question 1 was passed over, question 2 checked wrong once: three records.
    EXPECT_EQ(ReviewLastTest(program.review)->missed.size(), 2u);
    ::getppid();
    return;
  }
  if (!HaveStrace()) GTEST_SKIP() << "no strace";
  QuizFixture fixture;
  fixture.WriteTitle("Fruits", kRecords);
  const auto stretches = CallsOnTheTermFile(RunTraced(fixture.dir.path(), "-y"));
  ASSERT_GE(stretches.size(), 2u);
  struct Event {
    const char* name;
    int reads;
  };
  for (std::size_t i = 0; const Event& event : {Event{"the next question", 21}, Event{"the review", 3}}) {
    SCOPED_TRACE(event.name);
    std::map<std::string, int> calls = stretches[i++];
    EXPECT_EQ(calls["openat"], 1);
    EXPECT_EQ(calls["pread64"], event.reads);
    EXPECT_EQ(calls["close"], 1);
    int all = 0;
    for (const auto& [call, count] : calls) all += count;
    EXPECT_EQ(all, event.reads + 3) << "an open, one fstat, the reads and a close";
  }
}

TEST(TermReads, AReadThatFailsInTheMiddleOfAQuestionNamesTheFileAndLeavesNothingOpen) {
  if (const char* folder = TracedFolder()) {
    StartedTest program(folder);
    const std::int32_t shown = program.state.QuestionNumber;
    const int descriptors = OpenDescriptors();
    EXPECT_FALSE(program.Run(NextQuestion));
    ASSERT_EQ(program.screen.messages.size(), 1u);
    EXPECT_EQ(program.screen.messages[0].text,
              "ファイル ./tango01.txt を読み込めません。\nディスクの読み書きに失敗しました。");
    EXPECT_EQ(program.state.QuestionNumber, shown);
    EXPECT_EQ(OpenDescriptors(), descriptors);
    return;
  }
  if (!HaveStrace()) GTEST_SKIP() << "no strace";
  QuizFixture fixture;
  fixture.WriteTitle("Fruits", kRecords);
  // The first question reads 21 records; the fifth read of the next one fails.
  const std::string trace =
      RunTraced(fixture.dir.path(), "-P '" + (fixture.dir.path() / "tango01.txt").string() +
                                        "' -e trace=pread64 -e inject=pread64:error=EIO:when=26");
  EXPECT_NE(trace.find("(INJECTED)"), std::string::npos) << trace;
}

// The bytes of a term file of kRecords records whose texts begin with prefix.
std::string TermFileBytes(const std::string& prefix) {
  std::string bytes;
  for (int n = 1; n <= kRecords; ++n) {
    const std::string number = std::to_string(n);
    bytes += EncodeTermRecord({prefix + "term" + number, "", prefix + "content" + number});
  }
  return bytes;
}

// A term file replaced between two events (an editor saving it under a new
// name and renaming it over) is read anew by the next one.
TEST(TermReads, TheNextEventReadsTheTermFileAsItIsThen) {
  QuizFixture fixture;
  fixture.WriteTitle("Fruits", kRecords);
  StartedTest program(fixture.dir.path());
  fixture.dir.Write("saved.txt", TermFileBytes("new"));
  fs::rename(fixture.dir.path() / "saved.txt", fixture.dir.path() / "tango01.txt");

  ASSERT_TRUE(program.Run(NextQuestion));
  const std::string question = "newterm" + std::to_string(program.Question());
  EXPECT_EQ(program.screen.Caption(controls::MONDAI), Term(question));
  for (int button = 1; button <= program.state.ChoiceCount; ++button) {
    EXPECT_TRUE(program.screen.Caption(controls::ChoiceButton(button)).starts_with("newcontent")) << button;
  }
  program.CheckWrong();

  fixture.dir.Write("saved.txt", TermFileBytes("newer"));
  fs::rename(fixture.dir.path() / "saved.txt", fixture.dir.path() / "tango01.txt");
  const auto review = ReviewLastTest(program.review);
  ASSERT_EQ(review->missed.size(), 2u);
  EXPECT_EQ(review->missed[1].question, "newer" + question.substr(3));
  ASSERT_EQ(review->missed[1].wrongChoices.size(), 1u);
  EXPECT_TRUE(review->missed[1].wrongChoices[0].starts_with("newercontent"));
}

}  // namespace
}  // namespace pokopen
