// Faults that strike between the steps of one action: a system call that
// fails or is interrupted after the ones before it went through. strace
// injects them into the action run alone (tests/core/probe/crash_probe.cpp),
// at each call in turn; the user must be told what became of the data.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "core/files/catalogue.h"
#include "tests/core/quiz_fixture.h"

namespace pokopen {
namespace {

constexpr int kCallsTried = 10;  // more than any of the actions makes on its file

struct ProbeRun {
  std::string told;  // "message " and each message, one a line
  bool done = false;
};

// Runs the probe's operation in the working directory, under strace with the
// options given; the trace goes to strace.log there.
ProbeRun Traced(const std::string& straceOptions, const std::string& operation) {
  // LeakSanitizer cannot run under a tracer.
  const std::string command = "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" strace -qq -o strace.log " +
                              straceOptions + " " + CRASH_PROBE + " " + operation + " 2>/dev/null";
  ProbeRun run;
  FILE* output = ::popen(command.c_str(), "r");
  if (output == nullptr) return run;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, output)) > 0;)
    run.told.append(buffer, got);
  const int status = ::pclose(output);
  run.done = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// The names in the fixture's working folder.
std::set<std::string> NamesIn(const QuizFixture& fixture) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(fixture.dir.path()))
    names.insert(entry.path().filename().string());
  return names;
}

bool HaveStrace() { return std::system("command -v strace >/dev/null 2>&1") == 0; }

std::string Owl() { return EncodeTermRecord({"owl", std::string(kReservedWidth, ' '), "fukurou"}); }

// The term file of the first title, of six records.
std::string SixRecords(QuizFixture& fixture) {
  fixture.WriteTitle("Fruits", 6);
  return fixture.dir.Read("tango01.txt");
}

// A call that fails in each step of an action in turn: the user is told the
// action went through exactly when its write did, so a retry never writes twice.
struct WriteCase {
  const char* name;
  const char* operation;  // of the probe
  const char* file;       // whose calls fail; "" for every call of the kind
  const char* call;       // the system call that fails, with EIO
  // Whether the action's write is on disk, given the files before.
  std::function<bool(const QuizFixture&, const std::string& termFile, const std::string& catalogue)> written;
};

void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

class FailedCall : public testing::TestWithParam<WriteCase> {};

TEST_P(FailedCall, ReportsTheActionDoneExactlyWhenItsWriteIs) {
  if (!HaveStrace()) GTEST_SKIP() << "no strace";
  const WriteCase& c = GetParam();
  int struck = 0;  // runs the fault struck, as their messages tell
  for (int call = 1; call <= kCallsTried; ++call) {
    SCOPED_TRACE(std::string(c.call) + " " + std::to_string(call) + " of " + c.file + " fails");
    QuizFixture fixture;
    const std::string termFile = SixRecords(fixture);
    const std::string catalogue = fixture.dir.Read("tatol.txt");
    fixture.dir.Write("source.csv", "oak,kashi\r\n");
    const std::string only = *c.file == '\0' ? "" : std::string("-P ./") + c.file + " ";
    const ProbeRun run = Traced(
        only + "-e trace=" + c.call + " -e inject=" + c.call + ":error=EIO:when=" + std::to_string(call),
        c.operation);
    const bool toldOfTheFault = run.told.find("ディスクの読み書きに失敗しました") != std::string::npos;
    struck += toldOfTheFault ? 1 : 0;
    if (c.written(fixture, termFile, catalogue)) {
      EXPECT_TRUE(run.done) << "a write that went through was reported as failed:\n" << run.told;
    } else {
      EXPECT_EQ(fixture.dir.Read("tango01.txt"), termFile);
      EXPECT_EQ(fixture.dir.Read("tatol.txt"), catalogue);
      EXPECT_FALSE(run.done) << run.told;
      EXPECT_TRUE(toldOfTheFault) << run.told;
    }
  }
  EXPECT_GT(struck, 0) << "the fault never struck";
}

bool OwlAppended(const QuizFixture& f, const std::string& termFile, const std::string&) {
  return f.dir.Read("tango01.txt") == termFile + Owl();
}

bool TitleRegistered(const QuizFixture& f, const std::string&, const std::string& catalogue) {
  return f.dir.Read("tatol.txt").size() == catalogue.size() + kTitleRecordSize;
}

bool LastRecordDeleted(const QuizFixture& f, const std::string& termFile, const std::string&) {
  return f.dir.Read("tango01.txt") == termFile.substr(0, termFile.size() - kTermRecordSize);
}

bool TitleRenamed(const QuizFixture& f, const std::string&, const std::string& catalogue) {
  return f.dir.Read("tatol.txt") != catalogue;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedCall,
    testing::Values(
        WriteCase{"append_opening_the_term_file", "append", "tango01.txt", "openat", OwlAppended},
        WriteCase{"create_opening_the_catalogue", "create Trees", "tatol.txt", "openat", TitleRegistered},
        WriteCase{"create_opening_the_term_file", "create Trees", "tango02.txt", "openat", TitleRegistered},
        // Title creation's one rename, of its staged file into place.
        WriteCase{"create_renaming_the_term_file", "create Trees", "", "renameat2", TitleRegistered},
        // strace matches a rename by its first name only, a staged file's random one.
        WriteCase{"import_renaming", "import Trees ./source.csv", "", "rename", TitleRegistered},
        WriteCase{"record_deletion_opening_the_term_file", "delete", "tango01.txt", "openat",
                  LastRecordDeleted},
        WriteCase{"record_deletion_renaming", "delete", "", "rename", LastRecordDeleted},
        WriteCase{"title_rename_opening_the_catalogue", "rename 1 Trees", "tatol.txt", "openat",
                  TitleRenamed},
        WriteCase{"title_rename_renaming", "rename 1 Trees", "", "rename", TitleRenamed}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

TEST(InjectedFaults, AFailedFlushSaysWhatBecameOfTheRecord) {
  if (!HaveStrace()) GTEST_SKIP() << "no strace";
  struct Case {
    const char* action;
    bool recordStays;  // an overwrite cannot be taken back; an appended record is
    const char* told;
  };
  for (const Case& c : {Case{"append", false, "何も書き込まれていません。"},
                        Case{"replace", true, "新しいレコードはファイルに入っていますが"}}) {
    SCOPED_TRACE(c.action);
    QuizFixture fixture;
    const std::string before = SixRecords(fixture);
    const ProbeRun run = Traced("-P ./tango01.txt -e trace=fsync -e inject=fsync:error=EIO", c.action);
    const std::string replaced = before.substr(0, 5 * kTermRecordSize) + Owl();
    EXPECT_EQ(fixture.dir.Read("tango01.txt"), c.recordStays ? replaced : before);
    EXPECT_FALSE(run.done);
    EXPECT_NE(run.told.find("ファイル ./tango01.txt "), std::string::npos) << run.told;
    EXPECT_NE(run.told.find(c.told), std::string::npos) << run.told;
  }
}

// The import reads its source more than once (to check it, then to convert
// it); an editor saving in place between two reads must not slip bytes the
// check never saw into the term file.
TEST(InjectedFaults, ASourceRewrittenWhileImportedGivesOneWholeVersionOrNothing) {
  if (!HaveStrace()) GTEST_SKIP() << "no strace";
  const std::string first = "apple,ringo\r\npear,nashi\r\ngrape,budou\r\n";
  const std::string saved = "犬,いぬ\r\n";  // UTF-8: read as CP932 it would be mojibake
  const auto converted = [](std::initializer_list<std::pair<std::string, std::string>> pairs) {
    std::string bytes;
    for (const auto& [term, content] : pairs) {
      bytes += EncodeTermRecord({term, std::string(kReservedWidth, ' '), content});
    }
    return bytes;
  };
  const std::string firstConverted = converted({{"apple", "ringo"}, {"pear", "nashi"}, {"grape", "budou"}});
  const std::string savedConverted = converted({{"犬", "いぬ"}});

  int savedWhileImported = 0;
  for (int call = 1; call <= kCallsTried; ++call) {
    SCOPED_TRACE("saved after read " + std::to_string(call) + " of the source");
    QuizFixture fixture;
    SixRecords(fixture);
    const std::string catalogue = fixture.dir.Read("tatol.txt");
    fixture.dir.Write("source.csv", first);
    fixture.dir.Write("source.csv.next", saved);
    const ProbeRun run =
        Traced("-P ./source.csv -e trace=read -e inject=read:signal=SIGUSR1:when=" + std::to_string(call),
               "import Trees ./source.csv");
    if (fixture.dir.Read("source.csv") == saved) ++savedWhileImported;
    if (!fixture.dir.Exists("tango02.txt")) {
      EXPECT_EQ(fixture.dir.Read("tatol.txt"), catalogue);
      EXPECT_NE(run.told.find("読み込んでいる間に書き換えられたため"), std::string::npos) << run.told;
      continue;
    }
    const std::string termFile = fixture.dir.Read("tango02.txt");
    EXPECT_TRUE(termFile == firstConverted || termFile == savedConverted) << termFile;
  }
  EXPECT_GT(savedWhileImported, 0);
}

// A read of the source that the system breaks off (EINTR) is tried again,
// and the read that then succeeds is kept: errno still says EINTR after it,
// and a loop that tested errno alone would read again and lose its bytes.
TEST(InjectedFaults, AnInterruptedReadOfASourceIsTriedAgainAndItsBytesKept) {
  if (!HaveStrace()) GTEST_SKIP() << "no strace";
  int interrupted = 0;
  for (int call = 1; call <= kCallsTried; ++call) {
    SCOPED_TRACE("read " + std::to_string(call) + " of the source is interrupted");
    QuizFixture fixture;
    SixRecords(fixture);
    fixture.dir.Write("source.csv", "dog,犬\r\ncat,猫\r\n");
    const ProbeRun run =
        Traced("-P ./source.csv -e trace=read -e inject=read:error=EINTR:when=" + std::to_string(call),
               "import Trees ./source.csv");
    if (fixture.dir.Read("strace.log").find("(INJECTED)") != std::string::npos) ++interrupted;
    EXPECT_TRUE(run.done) << run.told;
    EXPECT_EQ(fixture.dir.Read("tango02.txt"),
              EncodeTermRecord({"dog", std::string(kReservedWidth, ' '), "犬"}) +
                  EncodeTermRecord({"cat", std::string(kReservedWidth, ' '), "猫"}));
  }
  EXPECT_GT(interrupted, 0);
}

// A term file of some MiB is sent to disk while the import still writes it,
// so that its flush has less to wait for; that is only a hint to the
// system. Refused at every call, it changes nothing: the import goes
// through with the same term file and the same words, and the flush,
// which reports any real failure, is still made.
TEST(InjectedFaults, AFailedStartOfWritingToDiskChangesNothing) {
  if (!HaveStrace()) GTEST_SKIP() << "no strace";
  std::string source;
  std::string records;
  for (int pair = 0; pair < 25'000; ++pair) {
    const std::string term = "term" + std::to_string(pair);
    const std::string content = "content" + std::to_string(pair);
    source += term + "," + content + "\r\n";
    records += EncodeTermRecord({term, std::string(kReservedWidth, ' '), content});
  }
  std::string told;
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "as the system does it");
    QuizFixture fixture;
    SixRecords(fixture);
    fixture.dir.Write("source.csv", source);
    const ProbeRun run = Traced(std::string("-e trace=sync_file_range,fsync") +
                                    (refused ? " -e inject=sync_file_range:error=EIO" : ""),
                                "import Trees ./source.csv");
    EXPECT_TRUE(run.done) << run.told;
    EXPECT_EQ(fixture.dir.Read("tango02.txt"), records);
    const std::string trace = fixture.dir.Read("strace.log");
    EXPECT_NE(trace.find("sync_file_range("), std::string::npos) << trace;
    EXPECT_EQ(trace.find("(INJECTED)") != std::string::npos, refused) << trace;
    EXPECT_LT(trace.find("sync_file_range("), trace.rfind("fsync(")) << trace;
    if (refused) {
      EXPECT_EQ(run.told, told);
    }
    told = run.told;
  }
}

// A term file that fails to read part-way through an export: the user is
// told which file could not be read and why, and no CSV, finished or half
// written, is left. The term file is longer than one read, so the later
// reads fail after the first records are written.
TEST(InjectedFaults, ATermFileUnreadableDuringAnExportNamesItAndLeavesNoCsv) {
  if (!HaveStrace()) GTEST_SKIP() << "no strace";
  int struck = 0;
  for (int call = 1; call <= 3; ++call) {
    SCOPED_TRACE("read " + std::to_string(call) + " of the term file fails");
    QuizFixture fixture;
    fixture.WriteTitle("Fruits", 1500);
    const std::set<std::string> before = NamesIn(fixture);
    const ProbeRun run =
        Traced("-P ./tango01.txt -e trace=read -e inject=read:error=EIO:when=" + std::to_string(call),
               "export ./out.csv");
    if (fixture.dir.Read("strace.log").find("(INJECTED)") == std::string::npos) continue;
    ++struck;
    EXPECT_FALSE(run.done) << run.told;
    EXPECT_NE(run.told.find("./tango01.txt を読み込めません"), std::string::npos) << run.told;
    EXPECT_NE(run.told.find("ディスクの読み書きに失敗しました"), std::string::npos) << run.told;
    std::set<std::string> after = NamesIn(fixture);
    after.erase("strace.log");
    EXPECT_EQ(after, before);
  }
  EXPECT_EQ(struck, 3);
}

// A real full disk: a file system of two pages (tmpfs in a mount namespace of
// the test's own), one taken by the catalogue, one by a term file of 36
// records. The 37th record begins in the term file's page and needs a page
// more: the system takes its first 64 bytes and no more.
TEST(FullDisk, AShortWriteSaysTheDiskIsFullAndThatNothingWasWritten) {
  QuizFixture fixture;
  const std::string before = [&] {
    fixture.WriteTitle("Fruits", 36);
    return fixture.dir.Read("tango01.txt");
  }();
  ASSERT_EQ(before.size(), 4032u);
  std::filesystem::create_directory(fixture.dir.path() / "disk");
  const std::string script =
      "mount -t tmpfs -o size=8k tmpfs disk || exit 77; cp tatol.txt tango01.txt disk/ && cd disk && " +
      std::string(CRASH_PROBE) + " append > ../told.txt; cp tango01.txt ../after.txt";
  const int status = std::system(("unshare -r -m sh -c '" + script + "' 2>/dev/null").c_str());
  if (!fixture.dir.Exists("told.txt")) GTEST_SKIP() << "no mount namespace for a small file system here";
  ASSERT_EQ(status, 0);
  EXPECT_EQ(fixture.dir.Read("told.txt"),
            "message ファイル ./tango01.txt に書き込めません。\nディスクの空きがありません。\n"
            "何も書き込まれていません。\n");
  EXPECT_EQ(fixture.dir.Read("after.txt"), before);
}

}  // namespace
}  // namespace pokopen
