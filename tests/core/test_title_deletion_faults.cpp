// Title deletions, and the operations beside them, under faults that leave
// the program running, files touched between a crash and the next start, and
// planted files. Five titles whose records name their own title: through two
// starts every title keeps its own records (the files as they were before
// the operations or as they are after some of them, never a mix), and every
// message said is true. Where the program can neither finish nor take back,
// it changes nothing and says so at every start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/files/catalogue.h"
#include "core/files/intent_journal.h"
#include "tests/core/probe_runs.h"
#include "tests/core/test_faults_support.h"
#include "tests/core/work_dir.h"

namespace pokopen {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;
using Words = std::vector<std::string>;

// Each title is one word and none begins another, so the start of a record tells which title it
// belongs to. Mispaired depends on both.
const std::vector<std::string> kTitles{"Alpha", "Bravo", "Charlie", "Delta", "Echo"};
const Words kImportTrees{"import", "Trees", "./src/trees.csv"};

// Two records for a title, "Alpha1" and "Alpha2" for Alpha, so that a file moved to the wrong
// number shows in its first bytes.
std::string RecordsOf(const std::string& title) {
  const std::string reserved(kReservedWidth, ' ');
  return EncodeTermRecord({title + "1", reserved, "of " + title}) +
         EncodeTermRecord({title + "2", reserved, "of " + title});
}

void PrepareFiveTitles(const fs::path& folder) {
  std::string catalogue;
  for (std::size_t n = 0; n < kTitles.size(); ++n) {
    const std::string number = TitleNumber(static_cast<std::int64_t>(n + 1));
    catalogue += EncodeTitleRecord({number, kTitles[n]});
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // a probe, a process of its own, reads the folder.
    std::ofstream(folder / ("tango" + number + ".txt"), std::ios::binary) << RecordsOf(kTitles[n]);
  }
  std::ofstream(folder / "tatol.txt", std::ios::binary) << catalogue;
  fs::create_directory(folder / "src");
  // The rows follow the pattern of RecordsOf with the title Trees, so a title imported from them
  // passes Mispaired as well.
  std::ofstream(folder / "src" / "trees.csv", std::ios::binary) << "Trees1,of Trees\r\nTrees2,of Trees\r\n";
}

// The catalogue and the term files, staged and set-aside ones among them.
Files DataFiles(const fs::path& folder) {
  Files files;
  for (auto& [name, bytes] : faults::Snapshot(folder)) {
    // Matching by prefix keeps names such as "tango03.txt.aB3dE9.old" in the result, so a leftover
    // of an unfinished operation makes two states differ. The journal and the src folder stay out
    // of the comparison.
    if (name.starts_with("tatol.txt") || name.starts_with("tango")) files[name] = bytes;
  }
  return files;
}

// The titles of the catalogue whose term file is missing or holds a record
// of another title.
std::vector<std::string> Mispaired(const Files& files) {
  std::vector<std::string> wrong;
  // at() throws when the catalogue is gone, which fails the test instead of passing for a folder
  // without titles.
  const std::string& catalogue = files.at("tatol.txt");
  for (std::size_t at = 0; at + kTitleRecordSize <= catalogue.size(); at += kTitleRecordSize) {
    const TitleRecord record = DecodeTitleRecord(std::string_view(catalogue).substr(at, kTitleRecordSize));
    // The decoded title may carry padding, so it is cut at the first blank; a title of two words
    // would lose its second.
    const std::string title = record.title.substr(0, record.title.find(' '));
    const auto termFile = files.find("tango" + record.number + ".txt");
    // An empty term file counts as wrong too: the loop below would find nothing to object to in
    // it.
    bool own = termFile != files.end() && !termFile->second.empty();
    // Each record is compared at its own start. Once title 1 is deleted, number 01 is Bravo, so
    // both records of tango01.txt must begin with "Bravo"; one left from Alpha reports "01 Bravo".
    for (std::size_t r = 0; own && r < termFile->second.size(); r += kTermRecordSize) {
      own = termFile->second.compare(r, title.size(), title) == 0;
    }
    if (!own) wrong.push_back(record.number + " " + title);
  }
  return wrong;
}

// The data files after the runs, each with no fault, and a start.
Files StateAfter(const std::vector<Words>& runs) {
  // The expected state comes from the program itself, in a folder of its own, not from bytes
  // spelled out here. The closing start matches the one the faulted folder goes through before it
  // is compared; an empty list of runs gives the five titles after a start alone.
  WorkDir dir;
  PrepareFiveTitles(dir.path());
  for (const Words& run : runs) EXPECT_TRUE(Succeeded(RunIn(dir.path(), Probe(run)))) << run[0];
  EXPECT_TRUE(Succeeded(RunIn(dir.path(), Probe({"start"}))));
  return DataFiles(dir.path());
}

// strace's options that make one call of the run fail or kill it.
Words Inject(const std::string& call, const std::string& what) {
  // Only the named call is traced, and the trace itself is thrown away. Inject("renameat2",
  // "error=EIO:when=2+") lets the first renameat2 through and fails the second and every later
  // one; "signal=SIGKILL:when=3" kills the run at the third, with two done.
  return {"-o", "/dev/null", "-e", "trace=" + call, "-e", "inject=" + call + ":" + what};
}

// The fsync that makes a deletion's ready mark durable, failing with reason.
std::function<Words(const Words&)> ReadyFlushFails(const std::string& reason) {
  // Which fsync to fail is not fixed: it depends on the run. So the same run is first made without
  // a fault in a folder of its own, and the call is picked from that trace. This holds only while
  // both runs make their fsync calls in the same order.
  return [reason](const Words& run) {
    WorkDir dir;
    PrepareFiveTitles(dir.path());
    // The trace lies beside the work folder, not in it, so the program does not meet it among its
    // own files.
    const fs::path trace = dir.path().string() + ".trace";
    EXPECT_TRUE(Succeeded(RunIn(dir.path(), TracedProbe({"-o", trace.string()}, run))));
    const std::vector<KillPoint> calls = CallsOf(trace, dir.path());
    fs::remove(trace);
    bool marked = false;
    for (const KillPoint& point : calls) {
      // Once the write of the ready line to the journal has been seen, marked stays true, and the
      // first fsync after it is the one wanted. Earlier ones are passed over: failing one of those
      // would stop the deletion before it was decided.
      marked = marked ||
               (point.call == "write" && point.line.find("pokopen.journal>, \"ready ") != std::string::npos);
      if (marked && point.call == "fsync")
        return Inject("fsync", "error=" + reason + ":when=" + std::to_string(point.ordinal));
    }
    // Reached when the run wrote no ready line or made no fsync after it; the row then fails here,
    // as it would otherwise run without its fault.
    ADD_FAILURE() << "no ready mark in the trace";
    return Words{};
  };
}

// Wraps fixed options in the form that FaultCase::faults asks for, for rows whose call number is
// known beforehand and needs no rehearsal.
std::function<Words(const Words&)> Faults(Words options) {
  return [options](const Words&) { return options; };
}

// The part of the name between "tatol.txt." and ".new" is not known beforehand, so the folder is
// searched. Rows call this after a kill to remove or hard link the staged catalogue; if there is
// none, the kill came at the wrong moment, and the exception fails the row.
std::string StagedCatalogue(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("tatol.txt.") && name.ends_with(".new")) return name;
  }
  throw std::runtime_error("no staged catalogue: the run was not stopped where it should have been");
}

// One row of the table. A filled toldAtEveryStart selects the second kind of row: the starts must
// change nothing, and outcomes is not looked at, so it stays {}. In the first kind, outcomes {{}}
// allows only the state before, while {{}, {kDropFirst}} allows that or the finished deletion.
// plant comes last and has a default, so rows without a planted file leave it out.
struct FaultCase {
  const char* name;
  Words run;                                     // the probe's words; none: no run
  std::function<Words(const Words&)> faults;     // strace's options for the run; none: run plainly
  std::vector<std::string> runTells;             // what the run's messages hold
  std::function<void(const fs::path&)> between;  // after the run, before the starts
  std::vector<std::vector<Words>> outcomes;      // the runs whose states may be left; {} the state before
  std::vector<std::string> startTells;           // what the first start's messages hold
  std::string toldAtEveryStart;                  // left as it is: said again by the second start
  std::function<void(const fs::path&)> plant = [](const fs::path&) {};  // before the run
};

// GoogleTest finds this by its name and the argument's namespace; without it a failing row would
// be printed as raw bytes.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

bool Holds(const std::string& told, const std::string& part) { return told.find(part) != std::string::npos; }

class TitleDeletionFault : public testing::TestWithParam<FaultCase> {};

TEST_P(TitleDeletionFault, LeavesEveryTitleWithItsOwnRecordsAndTellsTheTruth) {
  const FaultCase& c = GetParam();
  WorkDir dir;
  PrepareFiveTitles(dir.path());
  // Taken before anything is planted or run: it is what a deletion said to be taken back must
  // restore.
  const Files before = DataFiles(dir.path());
  c.plant(dir.path());
  if (!c.run.empty()) {
    // How the run ended is not checked, since a kill is the point of some rows; only its messages
    // and the folder it leaves count.
    const Outcome run = RunIn(dir.path(), c.faults ? TracedProbe(c.faults(c.run), c.run) : Probe(c.run));
    for (const std::string& part : c.runTells)
      EXPECT_TRUE(Holds(run.output, part)) << part << " in\n" << run.output;
  }
  if (c.between) c.between(dir.path());
  // Taken after between, so that what the row itself removed or changed is not blamed on the
  // start.
  const Files left = DataFiles(dir.path());

  const Outcome first = RunIn(dir.path(), Probe({"start"}));
  EXPECT_TRUE(Succeeded(first)) << first.output;
  for (const std::string& part : c.startTells)
    EXPECT_TRUE(Holds(first.output, part)) << part << " in\n" << first.output;
  const Files settled = DataFiles(dir.path());
  if (!c.toldAtEveryStart.empty()) {
    EXPECT_EQ(settled, left) << "a start acted on what it could neither finish nor take back";
  } else {
    // Checked apart from the outcomes below, because it names the titles that got another's
    // records, where a failed comparison only prints all the files.
    EXPECT_EQ(Mispaired(settled), std::vector<std::string>{}) << testing::PrintToString(settled);
    bool known = false;
    // Each state costs several probe runs, so once one matches, the rest are not built.
    for (const std::vector<Words>& runs : c.outcomes) known = known || settled == StateAfter(runs);
    EXPECT_TRUE(known) << testing::PrintToString(settled);
    // Where a row allows two outcomes, the message must fit the one that happened: "taken back"
    // with the files as before, and below, "finished" with files that differ.
    if (Holds(first.output, "を取り消しました")) {
      EXPECT_EQ(settled, before) << first.output;
    }
    if (Holds(first.output, "を仕上げました")) {
      EXPECT_NE(settled, before) << first.output;
    }
  }

  const Outcome second = RunIn(dir.path(), Probe({"start"}));
  EXPECT_TRUE(Succeeded(second)) << second.output;
  // A settled folder stays settled: a second start finds nothing more to do and, in rows of the
  // first kind, nothing to say.
  EXPECT_EQ(DataFiles(dir.path()), settled);
  if (c.toldAtEveryStart.empty()) {
    EXPECT_FALSE(Holds(second.output, "message ")) << second.output;
  } else {
    EXPECT_TRUE(Holds(second.output, c.toldAtEveryStart)) << second.output;
    // Nor is anything written while it is left so.
    const Outcome create = RunIn(dir.path(), Probe({"create", "Zulu"}));
    EXPECT_TRUE(Holds(create.output, "作業フォルダーには書き込みません")) << create.output;
    EXPECT_EQ(DataFiles(dir.path()), settled);
  }
}

const Words kDropFirst{"drop", "1"};
// Every rename of a term file from the second one on fails: what is left
// half done stays so for the rest of the run.
const std::function<Words(const Words&)> kRenamesFailFromTheSecond =
    Faults(Inject("renameat2", "error=EIO:when=2+"));
// These texts are matched as parts of the messages. The deletion that failed halfway reports this
// one, and the next operation in the same process is refused with the one below, which names the
// pending deletion by its number, 01.
constexpr char kHalfDone[] = "の削除を途中までしか終えられませんでした";
constexpr char kRefusedWhilePending[] =
    "タイトルの削除 (番号 01)が、まだ終わっていないため、作業フォルダーには書き込みません";
// Contains the words for "finished" that the test looks for, so rows expecting it are also held to
// a state that differs from the one before.
constexpr char kFinishedFirst[] = "タイトルの削除 (番号 01)を仕上げました";

// A journal of the program's own form whose files are none of these.
void PlanOfOtherFiles(const fs::path& folder) {
  // JournalLine gives each line the form the program accepts as its own, so a start gets as far as
  // comparing the plan with the folder. There the set-aside file does not exist and the term files
  // are not the recorded ones, so neither direction is open.
  std::ofstream(folder / "pokopen.journal", std::ios::binary)
      << JournalLine("pokopen-journal 2") << JournalLine("drop 03")
      << JournalLine("drop-aside tango03.txt.aB3dE9.old 1 2")
      << JournalLine("move tango04.txt tango03.txt 1 3") << JournalLine("ready");
}

// Changes one byte in the middle of the journal's third line.
void DamageThirdLine(const fs::path& folder) {
  // Opening for both reading and writing keeps the contents; for writing alone the file would be
  // truncated.
  std::fstream journal(folder / "pokopen.journal", std::ios::in | std::ios::out | std::ios::binary);
  std::string line;
  for (int n = 0; n < 2; ++n) std::getline(journal, line);
  // After two getline calls the position is the start of the third line, and three further on is
  // its fourth byte. The seek before put is required, as a file stream may not pass from reading
  // to writing without one.
  const std::streamoff at = journal.tellg() + std::streamoff{3};
  journal.seekp(at);
  journal.put('Z');
}

// A failed flush of the ready mark leaves it open whether the deletion holds, so those rows allow
// both states. After a kill past that mark, what is still there decides: without a usable staged
// catalogue the deletion is taken back, without the deleted title's own file it can only be
// finished, and with tango05.txt gone from both its old and new place neither is possible. Where
// renames fail but the program lives on, later writes in that run must be refused and the next
// start finishes.
INSTANTIATE_TEST_SUITE_P(
    Rows, TitleDeletionFault,
    testing::Values(
        FaultCase{"ready_mark_not_flushed_first_title",
                  kDropFirst,
                  ReadyFlushFails("EIO"),
                  {"を削除できたか確かめられませんでした"},
                  {},
                  {{}, {kDropFirst}},
                  {},
                  ""},
        FaultCase{"ready_mark_not_flushed_disk_full",
                  kDropFirst,
                  ReadyFlushFails("ENOSPC"),
                  {"を削除できたか確かめられませんでした"},
                  {},
                  {{}, {kDropFirst}},
                  {},
                  ""},
        FaultCase{"ready_mark_not_flushed_third_title",
                  {"drop", "3"},
                  ReadyFlushFails("EIO"),
                  {"を削除できたか確かめられませんでした"},
                  {},
                  {{}, {{"drop", "3"}}},
                  {},
                  ""},
        FaultCase{"ready_mark_not_flushed_last_title",
                  {"drop", "5"},
                  ReadyFlushFails("EIO"),
                  {"を削除できたか確かめられませんでした"},
                  {},
                  {{}, {{"drop", "5"}}},
                  {},
                  ""},
        FaultCase{"killed_past_ready_then_the_staged_catalogue_removed",
                  kDropFirst,
                  Faults(Inject("renameat2", "signal=SIGKILL:when=1")),
                  {},
                  [](const fs::path& d) { fs::remove(d / StagedCatalogue(d)); },
                  {{}},
                  {"タイトルの削除 (番号 01)を取り消しました"},
                  ""},
        FaultCase{"killed_past_ready_then_the_staged_catalogue_hard_linked",
                  kDropFirst,
                  Faults(Inject("renameat2", "signal=SIGKILL:when=3")),
                  {},
                  [](const fs::path& d) { fs::create_hard_link(d / StagedCatalogue(d), d / "src" / "copy"); },
                  {{}},
                  {"タイトルの削除 (番号 01)を取り消しました"},
                  ""},
        FaultCase{"killed_past_ready_then_the_deleted_title_s_term_file_removed",
                  kDropFirst,
                  Faults(Inject("renameat2", "signal=SIGKILL:when=1")),
                  {},
                  [](const fs::path& d) { fs::remove(d / "tango01.txt"); },
                  {{kDropFirst}},
                  {kFinishedFirst},
                  ""},
        FaultCase{"killed_past_ready_then_a_later_term_file_removed",
                  kDropFirst,
                  Faults(Inject("renameat2", "signal=SIGKILL:when=1")),
                  {},
                  [](const fs::path& d) { fs::remove(d / "tango05.txt"); },
                  {},
                  {"仕上げることも取り消すこともできません。何も変えていません:\n./tango05.txt "
                   "(記録した用語ファイルが、ここにも ./tango04.txt にもありません)"},
                  "仕上げることも取り消すこともできません"},
        FaultCase{"a_rename_fails_then_a_second_deletion_is_refused",
                  {"drop", "1", "then", "drop", "4"},
                  kRenamesFailFromTheSecond,
                  {kHalfDone, kRefusedWhilePending},
                  {},
                  {{kDropFirst}},
                  {kFinishedFirst},
                  ""},
        FaultCase{"a_rename_fails_then_a_title_rename_is_refused",
                  {"drop", "1", "then", "rename", "3", "Zulu"},
                  kRenamesFailFromTheSecond,
                  {kHalfDone, kRefusedWhilePending},
                  {},
                  {{kDropFirst}},
                  {kFinishedFirst},
                  ""},
        FaultCase{"a_rename_fails_then_an_import_is_refused",
                  {"drop", "1", "then", "import", "Trees", "./src/trees.csv"},
                  kRenamesFailFromTheSecond,
                  {kHalfDone, kRefusedWhilePending},
                  {},
                  {{kDropFirst}},
                  {kFinishedFirst},
                  ""},
        FaultCase{"a_rename_fails_then_a_pick_makes_no_term_file",
                  {"drop", "1", "then", "pick", "Alpha"},
                  kRenamesFailFromTheSecond,
                  {kHalfDone, "tango01.txt のタイトルは使えません"},
                  [](const fs::path& d) { EXPECT_FALSE(fs::exists(d / "tango01.txt")); },
                  {{kDropFirst}},
                  {kFinishedFirst},
                  ""},
        FaultCase{"a_failed_step_of_the_start_then_its_opening_makes_no_term_file",
                  kDropFirst,
                  Faults(Inject("renameat2", "signal=SIGKILL:when=2")),
                  {},
                  [](const fs::path& d) {
                    // The run was killed at its second rename; this extra start fails at its
                    // first, so the deletion is still pending when the test's own starts follow
                    // and finish it.
                    const Outcome start =
                        RunIn(d, TracedProbe(Inject("renameat2", "error=EIO:when=1"), {"start"}));
                    EXPECT_TRUE(Holds(start.output, "を開かずに起動しました")) << start.output;
                    // The first title's file has been set aside and its name is free for Bravo's
                    // records; opening the title must not put an empty file there.
                    EXPECT_FALSE(fs::exists(d / "tango01.txt"));
                  },
                  {{kDropFirst}},
                  {kFinishedFirst},
                  ""},
        FaultCase{"a_kept_import_then_a_deletion_is_refused",
                  {"import", "Trees", "./src/trees.csv", "then", "drop", "2"},
                  Faults(Inject("rename", "error=EIO:when=2+")),
                  {"次に起動したときに置きます", "tango06.txt への書き込みが、まだ終わっていないため"},
                  {},
                  {{kImportTrees}},
                  {"用語ファイル tango06.txt を作りました"},
                  ""},
        FaultCase{"a_journal_written_by_hand_is_set_aside",
                  {},
                  nullptr,
                  {},
                  [](const fs::path& d) {
                    // The verbs are those of a real plan, but the lines are plain text that did
                    // not go through JournalLine, so the plan must not be acted on, at this start
                    // or the next.
                    std::ofstream(d / "pokopen.journal", std::ios::binary)
                        << "pokopen-journal 1\ndrop 03\ndrop-aside tango03.txt.aB3dE9.old 1 2\nready\n";
                  },
                  {},
                  {"このプログラムが書いたものではないため"},
                  "このプログラムが書いたものではないため"},
        FaultCase{"a_plan_of_other_files_is_neither_finished_nor_taken_back",
                  {},
                  nullptr,
                  {},
                  PlanOfOtherFiles,
                  {},
                  {"仕上げることも取り消すこともできません。何も変えていません:\n./tango03.txt "
                   "(記録した用語ファイルが"},
                  "仕上げることも取り消すこともできません"},
        FaultCase{"a_byte_changed_after_a_kill_between_two_renames",
                  kDropFirst,
                  Faults(Inject("renameat2", "signal=SIGKILL:when=3")),
                  {},
                  DamageThirdLine,
                  {},
                  {"このプログラムが書いたものではないため"},
                  "このプログラムが書いたものではないため"},
        FaultCase{"a_hard_link_at_the_journal_s_name",
                  {"delete"},
                  nullptr,
                  {"ファイル ./pokopen.journal を読み込めません", "作業フォルダーには書き込みません"},
                  [](const fs::path& d) {
                    // Both names lead to the same data, so anything the run wrote through the
                    // journal's name would show up in these notes.
                    std::ifstream notes(d / "src" / "notes.txt", std::ios::binary);
                    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(notes), {}), "notes\n");
                  },
                  {},
                  {"ファイル ./pokopen.journal を読み込めません"},
                  "ファイル ./pokopen.journal を読み込めません",
                  [](const fs::path& d) {
                    // Planted before the run, so that the deletion itself already meets the linked
                    // file and has to refuse; the starts then repeat the same read error.
                    std::ofstream(d / "src" / "notes.txt", std::ios::binary) << "notes\n";
                    fs::create_hard_link(d / "src" / "notes.txt", d / "pokopen.journal");
                  }}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pokopen
