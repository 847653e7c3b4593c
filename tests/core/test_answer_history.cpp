#include "core/history/answer_history.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/files/backup.h"
#include "core/history/learning.h"
#include "core/history/memory_model.h"
#include "core/main_controls.h"
#include "core/maintenance/record_maintenance.h"
#include "core/maintenance/restore.h"
#include "core/maintenance/title_management.h"
#include "core/quiz/quiz_run.h"
#include "core/quiz/random_lists.h"
#include "core/quiz/shared_state.h"
#include "tests/core/probe_runs.h"
#include "tests/core/quiz_fixture.h"
#include "tests/core/test_faults_support.h"

namespace pokopen {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::string>>;

constexpr std::time_t kDay = 86400;
constexpr std::time_t kFirstDay = 1'700'000'000;
const std::string kDatabase(kHistoryFileName);

// The rows a query gives on the database file, read with SQLite directly; a
// null reads as "NULL".
Rows Query(const std::string& file, const std::string& sql) {
  sqlite3* database = nullptr;
  Rows rows;
  if (sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << file;
    sqlite3_close(database);
    return rows;
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(database, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << sqlite3_errmsg(database);
  }
  while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
    std::vector<std::string>& row = rows.emplace_back();
    for (int column = 0; column < sqlite3_column_count(statement); ++column) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      row.emplace_back(text != nullptr ? text : "NULL");
    }
  }
  sqlite3_finalize(statement);
  sqlite3_close(database);
  return rows;
}

std::string Count(const std::string& file, const std::string& table) {
  const Rows rows = Query(file, "SELECT count(*) FROM " + table);
  return rows.empty() ? "" : rows[0][0];
}

// A quiz on the title "英単語" whose answers are remembered, on a clock the
// test sets.
struct HistoryQuiz : QuizFixture {
  explicit HistoryQuiz(int records) {
    WriteTitle("英単語", records);
    learning.now = [this] { return now; };
    context.learning = &learning;
    StartUp(context);
    screen.messages.clear();
  }

  // A whole test: the questions numbered in missed (from 1) are checked wrong
  // first, then right; the others right. Ends with the end box.
  bool Drill(const std::set<int>& missed = {}) {
    if (!Run(StartTest)) return false;
    for (int question = 1; question <= state.QuestionCount; ++question) {
      if (missed.contains(question)) Check(state.CorrectChoice % state.ChoiceCount + 1);
      Check(state.CorrectChoice);
      Run(NextQuestion);
    }
    return true;
  }
  void Check(int button) {
    ChoiceClicked(context, button);
    Run(CheckAnswer);
  }
  // The records asked, by number, in asking order.
  std::vector<std::int32_t> Asked() const {
    return {state.QuestionList.begin(), state.QuestionList.begin() + state.QuestionCount};
  }
  std::vector<std::string> HistoryMessages() const {
    std::vector<std::string> found;
    for (const auto& shown : screen.messages) {
      if (shown.text.find(kDatabase) != std::string::npos) found.push_back(shown.text);
    }
    return found;
  }

  std::time_t now = kFirstDay;
  Learning learning;
};

TEST(AnswerHistory, KeepsEachTestAndEachCheckOfIt) {
  HistoryQuiz quiz(6);
  ASSERT_TRUE(quiz.Run(StartTest));
  const std::int32_t firstAsked = quiz.state.QuestionList[0];
  const int wrongButton = quiz.state.CorrectChoice % quiz.state.ChoiceCount + 1;
  const std::int32_t wrongRecord = quiz.state.ChoiceList[quiz.state.ChoiceOrder[wrongButton - 1] - 1];
  EXPECT_EQ(Query(kDatabase, "PRAGMA user_version"), (Rows{{"1"}}));
  // Started, not ended: no counts yet.
  EXPECT_EQ(Query(kDatabase, "SELECT title, started, asked_term, question_count, choice_count, right_count, "
                             "first_right FROM tests"),
            (Rows{{"英単語", std::to_string(kFirstDay), "1", "6", "6", "NULL", "NULL"}}));

  quiz.Check(wrongButton);
  quiz.now += 5;
  quiz.Check(quiz.state.CorrectChoice);
  for (int question = 2; question <= 6; ++question) {
    quiz.Run(NextQuestion);
    quiz.Check(quiz.state.CorrectChoice);
  }
  // The last question checked right ends the test, before the end box.
  const Rows counts{{"6", "5"}};
  EXPECT_EQ(Query(kDatabase, "SELECT right_count, first_right FROM tests"), counts);
  quiz.Run(NextQuestion);
  EXPECT_EQ(Query(kDatabase, "SELECT right_count, first_right FROM tests"), counts);

  const Rows checks =
      Query(kDatabase, "SELECT test, title, term, content, first_check, right, picked, checked "
                       "FROM checks ORDER BY id");
  ASSERT_EQ(checks.size(), 7u);
  const std::string n = std::to_string(firstAsked);
  EXPECT_EQ(checks[0],
            (std::vector<std::string>{"1", "英単語", "term" + n, "content" + n, "1", "0",
                                      "content" + std::to_string(wrongRecord), std::to_string(kFirstDay)}));
  EXPECT_EQ(checks[1], (std::vector<std::string>{"1", "英単語", "term" + n, "content" + n, "0", "1",
                                                 "content" + n, std::to_string(kFirstDay + 5)}));
  for (std::size_t i = 2; i < checks.size(); ++i) {
    EXPECT_EQ(checks[i][4] + checks[i][5], "11") << i;
    EXPECT_EQ(checks[i][3], checks[i][6]) << i;  // picked its own content
  }

  // The first check of each record is a review: Again for the one missed.
  const Rows memories = Query(kDatabase, "SELECT term, stability, last_review FROM memories ORDER BY term");
  ASSERT_EQ(memories.size(), 6u);
  for (const auto& memory : memories) {
    const double stability = std::stod(memory[1]);
    const double first = memory[0] == "term" + n ? memory::kDefaultWeights[0] : memory::kDefaultWeights[2];
    EXPECT_DOUBLE_EQ(stability, first) << memory[0];
  }
}

TEST(AnswerHistory, AskingTheContentIsKeptAsTheSideAsked) {
  HistoryQuiz quiz(5);
  AskModeChosen(quiz.context, ask_mode::kContent);
  ASSERT_TRUE(quiz.Drill({2}));
  EXPECT_EQ(Query(kDatabase, "SELECT asked_term, right_count, first_right FROM tests"),
            (Rows{{"0", "5", "4"}}));
  // The choices offer terms: the pick is a term.
  EXPECT_EQ(Query(kDatabase, "SELECT count(*) FROM checks WHERE picked LIKE 'term%'"), (Rows{{"6"}}));
}

// Nothing opens the database before a test starts, and the design's own
// random draw is the same with a history as without one.
TEST(AnswerHistory, LeavesTheStartAndTheRandomDrawAlone) {
  std::vector<std::int32_t> withHistory;
  {
    HistoryQuiz quiz(30);
    EXPECT_FALSE(quiz.dir.Exists(kDatabase));
    ASSERT_TRUE(quiz.Run(StartTest));
    EXPECT_TRUE(quiz.dir.Exists(kDatabase));
    withHistory = quiz.Asked();
  }
  QuizFixture plain;
  plain.WriteTitle("英単語", 30);
  StartUp(plain.context);
  ASSERT_TRUE(plain.Run(StartTest));
  EXPECT_EQ(withHistory, std::vector<std::int32_t>(plain.state.QuestionList.begin(),
                                                   plain.state.QuestionList.begin() + 20));
}

// A record is known by its texts: a deletion moves the records after it up,
// and their history stays theirs. A rename takes the history along; a
// deletion of the title leaves it.
TEST(AnswerHistory, KnowsRecordsByTheirTextsAndTitlesByTheirNames) {
  HistoryQuiz quiz(6);
  ASSERT_TRUE(quiz.Drill());

  quiz.screen.answers = {true};
  ASSERT_TRUE(quiz.Run([&](Context&) {
    ShowTitleRecord(quiz.recordWindow, Title("英単語"), 1);
    DeleteRecordOnShow(quiz.recordWindow, quiz.Typed("term1", "content1"));
  }));
  ASSERT_EQ(quiz.state.RecordCount, 5);
  quiz.now += 3 * kDay;
  ASSERT_TRUE(quiz.Drill());

  const Rows reviews = Query(kDatabase, "SELECT term, last_review FROM memories ORDER BY term");
  const std::string first = std::to_string(kFirstDay), later = std::to_string(kFirstDay + 3 * kDay);
  EXPECT_EQ(reviews, (Rows{{"term1", first},
                           {"term2", later},
                           {"term3", later},
                           {"term4", later},
                           {"term5", later},
                           {"term6", later}}));
  EXPECT_EQ(Query(kDatabase, "SELECT count(*) FROM checks WHERE term = 'term1'"), (Rows{{"1"}}));
  // A second review, right 3 days after the first, builds on the record's own memory.
  const memory::Memory once = memory::AfterReview(std::nullopt, 0, memory::Grade::kGood);
  const double twice = memory::AfterReview(once, 3, memory::Grade::kGood).stability;
  const std::map<RecordKey, RecordMemory> memories = quiz.learning.history.MemoriesOf("英単語");
  EXPECT_DOUBLE_EQ(memories.at({"term1", "content1"}).memory.stability, once.stability);
  EXPECT_DOUBLE_EQ(memories.at({"term2", "content2"}).memory.stability, twice);

  ASSERT_TRUE(quiz.Run(
      [](Context& context) { RenameTitle(context, ListTitlesWithCounts().at(0).record, "English"); }));
  EXPECT_TRUE(quiz.learning.history.TestsOf("英単語").empty());
  EXPECT_EQ(quiz.learning.history.TestsOf("English").size(), 2u);
  EXPECT_EQ(quiz.learning.history.MemoriesOf("English").size(), 6u);
  EXPECT_EQ(Query(kDatabase, "SELECT DISTINCT title FROM checks"), (Rows{{"English"}}));
  // The next test is the renamed title's.
  ASSERT_TRUE(quiz.Drill());
  EXPECT_EQ(quiz.learning.history.TestsOf("English").size(), 3u);

  quiz.screen.answers = {true};
  ASSERT_TRUE(quiz.Run([](Context& context) { DeleteTitle(context, ListTitlesWithCounts().at(0).record); }));
  EXPECT_EQ(quiz.learning.history.TestsOf("English").size(), 3u);
  EXPECT_TRUE(quiz.HistoryMessages().empty());
}

TEST(AnswerHistory, ListsTheTestsAndTheRecordsMissedMost) {
  HistoryQuiz quiz(5);
  ASSERT_TRUE(quiz.Drill({1, 2}));
  const std::set<std::int32_t> missedFirst{quiz.state.QuestionList[0], quiz.state.QuestionList[1]};
  quiz.now += kDay;
  ASSERT_TRUE(quiz.Drill({1}));
  const std::int32_t missedLast = quiz.state.QuestionList[0];

  const std::vector<TestResult> tests = quiz.learning.history.TestsOf("英単語   ");
  ASSERT_EQ(tests.size(), 2u);
  EXPECT_EQ(tests[0].started, kFirstDay);
  EXPECT_EQ(tests[0].questionCount, 5);
  EXPECT_EQ(tests[0].right, 5);
  EXPECT_EQ(tests[0].firstRight, 3);
  EXPECT_EQ(tests[1].started, kFirstDay + kDay);
  EXPECT_EQ(tests[1].firstRight, 4);

  // The record missed last leads: missed twice, or else the latest of those missed once.
  const std::vector<MissedRecord> missed = quiz.learning.history.MostMissed("英単語", 20);
  const bool twice = missedFirst.contains(missedLast);
  ASSERT_EQ(missed.size(), twice ? 2u : 3u);
  EXPECT_EQ(missed[0].record,
            (RecordKey{"term" + std::to_string(missedLast), "content" + std::to_string(missedLast)}));
  EXPECT_EQ(missed[0].misses, twice ? 2 : 1);
  EXPECT_EQ(missed[0].lastMissed, kFirstDay + kDay);
  for (std::size_t i = 1; i < missed.size(); ++i) {
    EXPECT_EQ(missed[i].misses, 1);
    EXPECT_EQ(missed[i].lastMissed, kFirstDay);
  }
  EXPECT_EQ(quiz.learning.history.MostMissed("英単語", 1).size(), 1u);

  quiz.learning.history.ClearTitle("英単語");
  EXPECT_TRUE(quiz.learning.history.TestsOf("英単語").empty());
  EXPECT_EQ(Count(kDatabase, "checks"), "0");
  EXPECT_EQ(Count(kDatabase, "memories"), "0");
}

// 記録を消す asks first, いいえ by default; はい removes the title's history
// only, and a test of that title still running is kept no further.
TEST(AnswerHistory, ClearingATitleAsksAndLeavesTheOthers) {
  HistoryQuiz quiz(5);
  quiz.WriteTitle("国語", 5, "k");
  ASSERT_TRUE(quiz.Drill({1}));
  ASSERT_TRUE(quiz.Run(StartTest, "国語"));
  quiz.Check(quiz.state.CorrectChoice);
  ASSERT_TRUE(quiz.Run(StartTest, "英単語"));
  quiz.Check(quiz.state.CorrectChoice);  // the second test of 英単語 runs on

  quiz.screen.answers = {false};
  EXPECT_FALSE(ClearTitleHistory(quiz.context, "英単語  "));
  EXPECT_EQ(quiz.learning.history.TestsOf("英単語").size(), 2u);
  quiz.screen.answers = {true};
  EXPECT_TRUE(ClearTitleHistory(quiz.context, "英単語  "));
  ASSERT_EQ(quiz.screen.questions.size(), 2u);
  EXPECT_EQ(quiz.screen.questions[0].text,
            "タイトル [英単語] の成績の記録をすべて消しますか\n消した記録は元に戻せません");
  EXPECT_EQ(quiz.screen.defaultAnswers, (std::vector<Answer>{Answer::kNo, Answer::kNo}));
  EXPECT_TRUE(quiz.learning.history.TestsOf("英単語").empty());
  EXPECT_TRUE(quiz.learning.history.MemoriesOf("英単語").empty());
  EXPECT_EQ(quiz.learning.history.TestsOf("国語").size(), 1u);

  quiz.Run(NextQuestion);
  quiz.Check(quiz.state.CorrectChoice);
  EXPECT_EQ(Count(kDatabase, "checks"), "1");  // the one check of 国語
  EXPECT_TRUE(quiz.learning.history.TestsOf("英単語").empty());
}

// The history's failures: the test runs and counts as the design says, and
// one message in the whole run says why nothing is kept.
struct FailureCase {
  const char* name;
  void (*prepare)(const WorkDir& dir);
  const char* reason;  // in the message
  bool setAside;       // the file was set aside and a new database begun
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

std::string Garbage() {
  std::string bytes;
  for (int line = 0; line < 200; ++line) bytes += "用語名,内容\r\n";
  return bytes;
}

void NotADatabase(const WorkDir& dir) {
  dir.Write(kDatabase, Garbage());
  dir.Write(kDatabase + "-wal", "stale log");
}

// A database of the program's whose first page was overwritten past its header.
void DamagedPages(const WorkDir& dir) {
  {
    AnswerHistory history(kDatabase);
    ASSERT_TRUE(history.BeginTest({"英単語", true, 5, 5, kFirstDay}).has_value());
  }
  std::string bytes = dir.Read(kDatabase);
  ASSERT_GT(bytes.size(), 4096u);
  std::fill(bytes.begin() + 100, bytes.begin() + 4096, '\xA5');
  dir.Write(kDatabase, bytes);
}

void LinkElsewhere(const WorkDir& dir) {
  fs::create_directory(dir.path() / "elsewhere");
  fs::create_symlink("elsewhere/history.sqlite3", dir.path() / kDatabase);
}

// Made by a later version of the program: left alone.
void LaterVersion(const WorkDir&) {
  sqlite3* database = nullptr;
  ASSERT_EQ(sqlite3_open(kDatabase.c_str(), &database), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(database, "CREATE TABLE tests(id INTEGER); PRAGMA user_version=7", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  sqlite3_close(database);
}

void PipeAtTheName(const WorkDir& dir) { ASSERT_EQ(::mkfifo((dir.path() / kDatabase).c_str(), 0644), 0); }

class HistoryFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(HistoryFailures, NeverStopATest) {
  const FailureCase& c = GetParam();
  HistoryQuiz quiz(20);
  c.prepare(quiz.dir);
  const std::string before = c.setAside ? quiz.dir.Read(kDatabase) : "";
  ASSERT_TRUE(quiz.Drill({3}));
  ASSERT_TRUE(quiz.Drill());
  EXPECT_EQ(quiz.screen.Caption(controls::txtSeikaiSu), "20");
  EXPECT_EQ(quiz.screen.messages.back().title, "成績");

  const std::vector<std::string> told = quiz.HistoryMessages();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("./" + kDatabase), std::string::npos) << told[0];
  EXPECT_NE(told[0].find(c.reason), std::string::npos) << told[0];
  if (!c.setAside) {
    EXPECT_FALSE(fs::exists(quiz.dir.path() / "elsewhere" / "history.sqlite3"));
    EXPECT_EQ(quiz.learning.history.TestsOf("英単語").size(), 0u);
    // Nothing to back up while the history is off.
    EXPECT_FALSE(quiz.learning.history.CopyTo("copy.sqlite3"));
    EXPECT_FALSE(quiz.dir.Exists("copy.sqlite3"));
    return;
  }
  std::vector<std::string> aside;
  for (const auto& entry : fs::directory_iterator(quiz.dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(kDatabase + ".") && name.find(".damaged") != std::string::npos)
      aside.push_back(name);
  }
  std::sort(aside.begin(), aside.end());
  ASSERT_FALSE(aside.empty());
  EXPECT_EQ(aside[0].size(), kDatabase.size() + std::string(".XXXXXX.damaged").size()) << aside[0];
  EXPECT_NE(told[0].find("./" + aside[0]), std::string::npos) << told[0];
  EXPECT_EQ(quiz.dir.Read(aside[0]), before);
  // The new database holds both tests.
  EXPECT_EQ(quiz.learning.history.TestsOf("英単語").size(), 2u);
  EXPECT_EQ(Count(kDatabase, "checks"), "41");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HistoryFailures,
    testing::Values(FailureCase{"not_a_database", NotADatabase, "壊れていたため", true},
                    FailureCase{"damaged_pages", DamagedPages, "壊れていたため", true},
                    FailureCase{"symbolic_link", LinkElsewhere, "シンボリックリンク", false},
                    FailureCase{"named_pipe", PipeAtTheName, "通常のファイルではありません", false},
                    FailureCase{"later_version", LaterVersion, "新しい版のプログラム", false}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(HistoryFailure, ReadOnlyFolderKeepsNothing) {
  CONTINUE_AS_UNPRIVILEGED_USER();
  HistoryQuiz quiz(20);
  fs::permissions(quiz.dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  ASSERT_TRUE(quiz.Drill({1}));
  ASSERT_TRUE(quiz.Drill());
  EXPECT_EQ(quiz.screen.Caption(controls::txtSeikaiSu), "20");
  const std::vector<std::string> told = quiz.HistoryMessages();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("アクセスが許可されていません"), std::string::npos) << told[0];
  EXPECT_FALSE(quiz.dir.Exists(kDatabase));
}

// A full disk, as the system gives it to every write of the run.
TEST(HistoryFailure, FullDiskKeepsNothing) {
  QuizFixture folder;
  folder.WriteTitle("英単語", 20);
  const Outcome run = RunIn(folder.dir.path(), TracedProbe({"-o", "/dev/null", "-e", "trace=pwrite64,write",
                                                            "-e", "inject=pwrite64:error=ENOSPC"},
                                                           {"drill", "then", "drill"}));
  EXPECT_TRUE(Succeeded(run)) << run.output;
  EXPECT_NE(run.output.find("counts 20 20\ncounts 20 20\n"), std::string::npos) << run.output;
  std::size_t told = 0;
  for (std::size_t at = 0; (at = run.output.find("ディスクの空きがありません", at)) != std::string::npos;
       ++at) {
    ++told;
  }
  EXPECT_EQ(told, 1u) << run.output;
  EXPECT_NE(run.output.find("./" + kDatabase), std::string::npos) << run.output;
  // Nothing kept: no table, or none with a row.
  const Rows tables = Query((folder.dir.path() / kDatabase).string(), "SELECT name FROM sqlite_schema");
  EXPECT_TRUE(tables.empty());
}

// 覚えていない順: due records first by recall, then those never asked, then
// those not due; a block of equal rank in any order.
struct OrderCase {
  const char* name;
  std::vector<std::optional<double>> recalls;  // of records 1, 2, ...
  std::int32_t questions;
  std::vector<std::set<std::int32_t>> blocks;  // what the slots hold, in order
};

void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }

class LeastRemembered : public testing::TestWithParam<OrderCase> {};

TEST_P(LeastRemembered, DrawsByTheModel) {
  const OrderCase& c = GetParam();
  std::set<std::vector<std::int32_t>> seen;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    QuizFixture quiz;
    RandomSource random{[seed] { return seed; }};
    Context context{quiz.state, quiz.screen, random, quiz.review};
    quiz.state.QuestionList.fill(-1);
    MakeLeastRememberedList(context, c.recalls, c.questions);
    std::vector<std::int32_t> drawn(quiz.state.QuestionList.begin(),
                                    quiz.state.QuestionList.begin() + c.questions);
    EXPECT_EQ(quiz.state.QuestionList[static_cast<std::size_t>(c.questions)], -1) << "a slot above k changed";
    std::size_t slot = 0;
    for (const std::set<std::int32_t>& block : c.blocks) {
      std::set<std::int32_t> got;
      for (std::size_t i = 0; i < block.size() && slot < drawn.size(); ++i) got.insert(drawn[slot++]);
      EXPECT_TRUE(std::includes(block.begin(), block.end(), got.begin(), got.end())) << "seed " << seed;
    }
    EXPECT_EQ(slot, drawn.size());
    seen.insert(drawn);
  }
  // Ties fall at random: a block of two or more comes in more than one order.
  const bool ties =
      std::any_of(c.blocks.begin(), c.blocks.end(), [](const auto& block) { return block.size() > 1; });
  EXPECT_EQ(seen.size() > 1, ties);
}

const std::optional<double> kNever;

INSTANTIATE_TEST_SUITE_P(
    Cases, LeastRemembered,
    testing::Values(
        OrderCase{"due_by_recall_then_never_asked_then_not_due",
                  {0.95, kNever, 0.5, 0.89, kNever, 0.99, 0.2},
                  7,
                  {{7}, {3}, {4}, {2, 5}, {1}, {6}}},
        OrderCase{"fewer_questions_than_records", {0.95, kNever, 0.5, kNever, 0.1}, 3, {{5}, {3}, {2, 4}}},
        OrderCase{"equal_recalls_at_random", {0.4, 0.4, 0.4, 0.97}, 4, {{1, 2, 3}, {4}}},
        OrderCase{"just_below_due_is_due", {kNever, 0.8999, 0.9}, 3, {{2}, {1}, {3}}},
        OrderCase{"more_questions_than_records", {0.95, 0.3}, 4, {{2}, {1}, {0}, {0}}}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

TEST(AnswerHistory, LeastRememberedOrderStartsWithWhatIsForgotten) {
  HistoryQuiz quiz(6);
  AnswerHistory& history = quiz.learning.history;
  const std::int64_t test = *history.BeginTest({"英単語", true, 3, 5, kFirstDay});
  // term1 right 30 days ago, term2 wrong 2 days ago, term3 right just now.
  history.RecordCheck(test, "英単語", {{"term1", "content1"}, true, true, "content1", kFirstDay});
  history.RecordCheck(test, "英単語",
                      {{"term2", "content2"}, false, true, "content3", kFirstDay + 28 * kDay});
  history.RecordCheck(test, "英単語", {{"term3", "content3"}, true, true, "content3", kFirstDay + 30 * kDay});
  quiz.now = kFirstDay + 30 * kDay;
  const double recall1 = memory::Recall(30, memory::kDefaultWeights[2]);
  const double recall2 = memory::Recall(2, memory::kDefaultWeights[0]);
  ASSERT_LT(std::max(recall1, recall2), kDueRecall);

  QuestionOrderChosen(quiz.context, QuestionOrder::kLeastRemembered);
  ASSERT_TRUE(quiz.Run(StartTest));
  const std::vector<std::int32_t> asked = quiz.Asked();
  ASSERT_EQ(asked.size(), 6u);
  EXPECT_EQ(asked[0], recall1 < recall2 ? 1 : 2);
  EXPECT_EQ(asked[1], recall1 < recall2 ? 2 : 1);
  EXPECT_EQ(std::set<std::int32_t>(asked.begin() + 2, asked.begin() + 5), (std::set<std::int32_t>{4, 5, 6}));
  EXPECT_EQ(asked[5], 3);
  // The question on show is the first drawn, with its choices as the design draws them.
  EXPECT_EQ(quiz.screen.Caption(controls::MONDAI), Term("term" + std::to_string(asked[0])));

  // A retest asks its misses at random, as the design does.
  quiz.Check(quiz.state.CorrectChoice % quiz.state.ChoiceCount + 1);
  quiz.Check(quiz.state.CorrectChoice);
  ASSERT_TRUE(quiz.Run(StartRetest));
  EXPECT_EQ(quiz.Asked(), (std::vector<std::int32_t>{asked[0]}));
}

// A random source that draws the same list at every seed, as a clock read
// within one tick does: the least remembered order puts the first answer
// where every choice draw offers it among the others, and the start still
// ends, with the answer on exactly one button.
TEST(AnswerHistory, LeastRememberedOrderStartsWhateverTheDraws) {
  HistoryQuiz quiz(5);
  ASSERT_TRUE(quiz.Drill({1, 2}));
  quiz.now += 30 * kDay;
  quiz.random = RandomSource([] { return std::uint64_t{7}; });
  QuestionOrderChosen(quiz.context, QuestionOrder::kLeastRemembered);
  ASSERT_TRUE(quiz.Run(StartTest));
  const std::int32_t answer = quiz.state.QuestionList[0];
  EXPECT_EQ(AnswerRecord(quiz.state), answer);
  const std::span<const std::int32_t> others = OtherChoices(quiz.state);
  EXPECT_EQ(std::count(others.begin(), others.end(), answer), 0);
}

// The memory of the title's last record counts as every other's: the
// worse remembered of it and the first record is asked first.
TEST(AnswerHistory, LeastRememberedOrderKnowsTheLastRecordsMemory) {
  HistoryQuiz quiz(6);
  AnswerHistory& history = quiz.learning.history;
  const std::int64_t test = *history.BeginTest({"英単語", true, 2, 5, kFirstDay});
  // term6 right 30 days ago, term1 wrong 2 days ago: both due.
  history.RecordCheck(test, "英単語", {{"term6", "content6"}, true, true, "content6", kFirstDay});
  history.RecordCheck(test, "英単語",
                      {{"term1", "content1"}, false, true, "content6", kFirstDay + 28 * kDay});
  quiz.now = kFirstDay + 30 * kDay;
  const double recall6 = memory::Recall(30, memory::kDefaultWeights[2]);
  const double recall1 = memory::Recall(2, memory::kDefaultWeights[0]);
  ASSERT_LT(recall6, recall1);
  ASSERT_LT(recall1, kDueRecall);

  QuestionOrderChosen(quiz.context, QuestionOrder::kLeastRemembered);
  ASSERT_TRUE(quiz.Run(StartTest));
  const std::vector<std::int32_t> asked = quiz.Asked();
  ASSERT_EQ(asked.size(), 6u);
  EXPECT_EQ(asked[0], 6);
  EXPECT_EQ(asked[1], 1);
}

TEST(AnswerHistory, CopiesTheLiveDatabase) {
  HistoryQuiz quiz(5);
  EXPECT_FALSE(quiz.learning.history.CopyTo("copy.sqlite3"));
  EXPECT_FALSE(quiz.dir.Exists("copy.sqlite3"));
  EXPECT_FALSE(quiz.dir.Exists(kDatabase));

  ASSERT_TRUE(quiz.Drill({1}));
  ASSERT_TRUE(quiz.learning.history.CopyTo("copy.sqlite3"));
  // Its log not yet written back: a copy of the file alone would miss the checks.
  ASSERT_TRUE(quiz.dir.Exists(kDatabase + "-wal"));
  EXPECT_EQ(Query("copy.sqlite3", "SELECT right_count, first_right FROM tests"), (Rows{{"5", "4"}}));
  EXPECT_EQ(Count("copy.sqlite3", "checks"), "6");
  EXPECT_EQ(Count("copy.sqlite3", "memories"), "5");
  EXPECT_FALSE(quiz.learning.history.CopyTo("no such folder/copy.sqlite3"));
}

// The day's backup holds the history as SQLite copies it; a restore leaves
// the live database alone, as the running program holds it open.
TEST(AnswerHistory, TheDailyBackupHoldsItAndARestoreLeavesItAlone) {
  HistoryQuiz quiz(5);
  ASSERT_TRUE(quiz.Drill({1}));
  const std::vector<CopiedFile> history{{std::string(kHistoryFileName), [&](const std::string& path) {
                                           return quiz.learning.history.CopyTo(path);
                                         }}};
  const std::optional<std::string> folder = KeepDailyBackup(quiz.now, history);
  ASSERT_TRUE(folder);
  const Backup backup = ReadBackup(*folder);
  EXPECT_EQ(backup.problem, "");
  EXPECT_EQ(Count(BackupPath(*folder, kHistoryFileName), "tests"), "1");

  ASSERT_TRUE(quiz.Drill());
  quiz.screen.answers = {true};
  ASSERT_TRUE(quiz.Run([&](Context& context) { RestoreBackup(context, *folder); }))
      << quiz.screen.messages.back().text;
  EXPECT_EQ(quiz.screen.questions.back().text.find(kHistoryFileName), std::string::npos);
  EXPECT_EQ(Count(kDatabase, "tests"), "2");
}

}  // namespace
}  // namespace pokopen
