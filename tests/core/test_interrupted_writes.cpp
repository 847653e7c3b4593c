#include "core/files/interrupted_writes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/context.h"
#include "core/files/backup.h"
#include "core/files/checksum.h"
#include "core/files/intent_journal.h"
#include "core/guard.h"
#include "core/maintenance/title_creation.h"
#include "core/quiz/random_lists.h"
#include "core/quiz/shared_state.h"
#include "tests/core/probe_runs.h"
#include "tests/core/recording_screen.h"
#include "tests/core/test_faults_support.h"
#include "tests/core/work_dir.h"

namespace pokopen {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

const std::string kCatalogue = "01Fruits                        \r\n02Birds                         \r\n";

Files WithCatalogue(Files files) {
  files["tatol.txt"] = kCatalogue;
  return files;
}

// --- what the start does with each kind of leftover ---

// A journal line of the kind for the file as it is now ("new" names it only).
std::string Recorded(const fs::path& folder, const std::string& kind, const std::string& name) {
  if (kind == "new") return JournalLine("new " + name);
  struct stat status {};
  EXPECT_EQ(::lstat((folder / name).c_str(), &status), 0) << name;
  return JournalLine(kind + " " + name + " " + std::to_string(status.st_dev) + " " +
                     std::to_string(status.st_ino));
}

const std::string kJournalHeader = JournalLine("pokopen-journal 2");

using Entries = std::vector<std::pair<std::string, std::string>>;  // kind, name

struct LeftoverCase {
  const char* name;
  Files before;
  Entries journal;  // no journal when empty and journalTail is empty
  Files after;
  std::vector<std::string> told;  // each is part of one note; as many notes as parts
  std::function<void(const fs::path&)> prepare = [](const fs::path&) {};  // before the journal is written
  std::function<void(const fs::path&)> tamper = [](const fs::path&) {};   // after it is written
  std::string journalTail = "";  // raw bytes after the recorded lines
};

void PrintTo(const LeftoverCase& c, std::ostream* out) { *out << c.name; }

class Leftover : public testing::TestWithParam<LeftoverCase> {};

// The start acts once; a second start finds nothing to do or to say.
TEST_P(Leftover, IsFinishedTakenBackOrLeftAloneAndToldOnce) {
  const LeftoverCase& c = GetParam();
  WorkDir dir;
  for (const auto& [name, bytes] : WithCatalogue(c.before)) dir.Write(name, bytes);
  c.prepare(dir.path());
  if (!c.journal.empty() || !c.journalTail.empty()) {
    std::string journal = kJournalHeader;
    for (const auto& [kind, name] : c.journal) journal += Recorded(dir.path(), kind, name);
    dir.Write("pokopen.journal", journal + c.journalTail);
  }
  c.tamper(dir.path());

  const std::vector<std::string> notes = FinishInterruptedWrites();

  EXPECT_EQ(faults::Snapshot(dir.path()), WithCatalogue(c.after));
  EXPECT_EQ(notes.size(), c.told.size()) << testing::PrintToString(notes);
  for (const std::string& part : c.told) {
    EXPECT_TRUE(std::any_of(notes.begin(), notes.end(),
                            [&](const std::string& note) { return note.find(part) != std::string::npos; }))
        << part << " in " << testing::PrintToString(notes);
  }
  EXPECT_EQ(FinishInterruptedWrites(), std::vector<std::string>{});
  EXPECT_EQ(faults::Snapshot(dir.path()), WithCatalogue(c.after));
}

void HardLink(const fs::path& d, const char* from, const char* to) { fs::create_hard_link(d / from, d / to); }

// Files a user or an earlier version may have that only look like leftovers.
const Files kLookAlikes{{"tango01.txt.new", "mine"},
                        {"tango01.txt.mine.new", "mine too"},
                        {"tango05.txt.old", "kept from long ago"},
                        {"tango04.txt.aB3dE9.new", "shaped like ours"},
                        {"work.tmp.aB3dE9.new", "w"},
                        {"elsewhere.txt", "another folder's"},
                        {"tango03.txt.aB3dE9.old", "another folder's"}};

Files With(Files files, const Files& more) {
  files.insert(more.begin(), more.end());
  return files;
}

const std::string kRecords = std::string(110, 'r') + "\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, Leftover,
    testing::Values(
        LeftoverCase{"look_alikes_without_a_journal_stay_and_nothing_is_said",
                     kLookAlikes,
                     {},
                     kLookAlikes,
                     {},
                     [](const fs::path& d) {
                       fs::remove(d / "tango03.txt.aB3dE9.old");
                       HardLink(d, "elsewhere.txt", "tango03.txt.aB3dE9.old");
                     }},
        LeftoverCase{"look_alikes_beside_a_journal_stay_and_are_named_once",
                     With(kLookAlikes, {{"tango02.txt.Zz9Zz9.new", kRecords}}),
                     {{"new", "tango02.txt.Zz9Zz9.new"}, {"made", "tango02.txt.Zz9Zz9.new"}},
                     With(kLookAlikes, {{"tango02.txt", kRecords}}),
                     {"用語ファイル tango02.txt を作りました",
                      "./tango01.txt.mine.new\n./tango01.txt.new\n./tango03.txt.aB3dE9.old\n"
                      "./tango04.txt.aB3dE9.new\n./tango05.txt.old\n./work.tmp.aB3dE9.new"},
                     [](const fs::path& d) {
                       fs::remove(d / "tango03.txt.aB3dE9.old");
                       HardLink(d, "elsewhere.txt", "tango03.txt.aB3dE9.old");
                     }},
        LeftoverCase{"staged_for_an_unlisted_number_goes",
                     {{"tango03.txt.aB3dE9.new", "x"}},
                     {{"new", "tango03.txt.aB3dE9.new"}, {"made", "tango03.txt.aB3dE9.new"}},
                     {},
                     {}},
        LeftoverCase{"staged_for_a_listed_title_without_term_file_is_installed",
                     {{"tango02.txt.aB3dE9.new", "x"}},
                     {{"new", "tango02.txt.aB3dE9.new"}, {"made", "tango02.txt.aB3dE9.new"}},
                     {{"tango02.txt", "x"}},
                     {"tango02.txt"}},
        LeftoverCase{"staged_for_a_listed_title_replaces_the_empty_file_a_pick_made",
                     {{"tango02.txt", ""}, {"tango02.txt.aB3dE9.new", kRecords}},
                     {{"new", "tango02.txt.aB3dE9.new"}, {"made", "tango02.txt.aB3dE9.new"}},
                     {{"tango02.txt", kRecords}},
                     {"空だった用語ファイル tango02.txt に置きました"}},
        LeftoverCase{"staged_beside_a_term_file_with_records_stays_and_both_are_named",
                     {{"tango02.txt", "mine"}, {"tango02.txt.aB3dE9.new", kRecords}},
                     {{"new", "tango02.txt.aB3dE9.new"}, {"made", "tango02.txt.aB3dE9.new"}},
                     {{"tango02.txt", "mine"}, {"tango02.txt.aB3dE9.new", kRecords}},
                     {"./tango02.txt.aB3dE9.new に残しました。用語ファイル tango02.txt にもレコードがある"}},
        LeftoverCase{"empty_staged_beside_a_listed_term_file_goes_and_leaves_it",
                     {{"tango02.txt", "mine"}, {"tango02.txt.aB3dE9.new", ""}},
                     {{"new", "tango02.txt.aB3dE9.new"}, {"made", "tango02.txt.aB3dE9.new"}},
                     {{"tango02.txt", "mine"}},
                     {}},
        LeftoverCase{"staged_announced_but_never_recorded_as_made_goes_when_empty",
                     {{"tango02.txt.aB3dE9.new", ""}},
                     {{"new", "tango02.txt.aB3dE9.new"}},
                     {},
                     {}},
        LeftoverCase{"staged_announced_but_never_recorded_as_made_holding_bytes_is_left",
                     {{"tango02.txt.aB3dE9.new", "x"}},
                     {{"new", "tango02.txt.aB3dE9.new"}},
                     {{"tango02.txt.aB3dE9.new", "x"}},
                     {"./tango02.txt.aB3dE9.new"}},
        LeftoverCase{"staged_replaced_after_it_was_recorded_is_left",
                     {{"tango02.txt.aB3dE9.new", "x"}},
                     {{"new", "tango02.txt.aB3dE9.new"}, {"made", "tango02.txt.aB3dE9.new"}},
                     {{"tango02.txt.aB3dE9.new", "theirs"}},
                     {"./tango02.txt.aB3dE9.new"},
                     [](const fs::path&) {},
                     [](const fs::path& d) {
                       std::ofstream(d / "theirs") << "theirs";
                       fs::rename(d / "theirs", d / "tango02.txt.aB3dE9.new");
                     }},
        LeftoverCase{"links_the_journal_names_are_left_and_never_followed",
                     {{"outside", "theirs"}},
                     {{"new", "tango02.txt.aB3dE9.new"},
                      {"made", "tango02.txt.aB3dE9.new"},
                      {"aside", "tango03.txt.aB3dE9.old"}},
                     {{"outside", "theirs"},
                      {"tango02.txt.aB3dE9.new", "<link to outside>"},
                      {"tango03.txt.aB3dE9.old", "<link to outside>"}},
                     {"./tango02.txt.aB3dE9.new\n./tango03.txt.aB3dE9.old"},
                     [](const fs::path& d) {
                       fs::create_symlink("outside", d / "tango02.txt.aB3dE9.new");
                       fs::create_symlink("outside", d / "tango03.txt.aB3dE9.old");
                     }},
        LeftoverCase{"set_aside_of_an_unlisted_number_goes_back",
                     {{"tango03.txt.aB3dE9.old", "hand"}},
                     {{"aside", "tango03.txt.aB3dE9.old"}},
                     {{"tango03.txt", "hand"}},
                     {}},
        LeftoverCase{"set_aside_beside_a_listed_term_file_stays_and_is_reported",
                     {{"tango02.txt", "new"}, {"tango02.txt.aB3dE9.old", "hand"}},
                     {{"aside", "tango02.txt.aB3dE9.old"}},
                     {{"tango02.txt", "new"}, {"tango02.txt.aB3dE9.old", "hand"}},
                     {"ファイル ./tango02.txt.aB3dE9.old は、読み込みで置き換えた以前の tango02.txt"}},
        LeftoverCase{"set_aside_with_a_second_name_stays_and_is_reported",
                     {{"elsewhere.txt", "hand"}},
                     {{"aside", "tango03.txt.aB3dE9.old"}},
                     {{"elsewhere.txt", "hand"}, {"tango03.txt.aB3dE9.old", "hand"}},
                     {"ファイル ./tango03.txt.aB3dE9.old は"},
                     [](const fs::path& d) { HardLink(d, "elsewhere.txt", "tango03.txt.aB3dE9.old"); }},
        LeftoverCase{"staged_scratch_goes",
                     {{"work.tmp", "w"}, {"work.tmp.aB3dE9.new", "x"}},
                     {{"new", "work.tmp.aB3dE9.new"}, {"made", "work.tmp.aB3dE9.new"}},
                     {{"work.tmp", "w"}},
                     {}},
        LeftoverCase{"a_last_line_cut_off_is_passed_over",
                     {{"tango02.txt.aB3dE9.new", "x"}},
                     {{"new", "tango02.txt.aB3dE9.new"}, {"made", "tango02.txt.aB3dE9.new"}},
                     {{"tango02.txt", "x"}},
                     {"tango02.txt"},
                     [](const fs::path&) {},
                     [](const fs::path&) {},
                     "aside tango03.txt.Qq1Qq1.old 2"}),
    [](const testing::TestParamInfo<LeftoverCase>& info) { return std::string(info.param.name); });

// A name the journal takes as one of the files it made gives the file it
// stands beside: target + "." + six letters or digits + ".new" or ".old".
TEST(Journal, TakesOnlyNamesOfItsOwnShape) {
  const struct {
    const char* name;
    std::optional<std::string> target;
  } cases[] = {
      {"work.tmp.aB3dE9.new", "work.tmp"},
      {"tango01.txt.Zz9Zz9.old", "tango01.txt"},
      {"a.000000.new", "a"},  // the shortest
      {".aB3dE9.new", std::nullopt},
      {"tango01.txt.aB3dE.new", std::nullopt},
      {"tango01.txt.-B3dE9.new", std::nullopt},
      {"tango01.txt.aB3dE-.new", std::nullopt},
      {"tango01.txt_aB3dE9.new", std::nullopt},
      {"tango01.txt.aB3dE9.tmp", std::nullopt},
      {"src/tango01.txt.aB3dE9.new", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(SiblingTarget(c.name), c.target) << c.name;
}

// A journal with a line that fails its check is not acted on: it is set
// aside, named at every start, and until the user removes it no file is made
// nor written, not even the empty term file a pick makes.
TEST(Journal, WithALineThatFailsItsCheckIsSetAsideAndNamedAtEveryStart) {
  WorkDir dir;
  dir.Write("tatol.txt", kCatalogue);
  dir.Write("tango02.txt.aB3dE9.new", "x");
  const std::string made = Recorded(dir.path(), "made", "tango02.txt.aB3dE9.new");
  std::string changed = made;
  changed[2] = 'D';  // "maDe"
  dir.Write("pokopen.journal",
            kJournalHeader + Recorded(dir.path(), "new", "tango02.txt.aB3dE9.new") + changed);
  const std::string journal = dir.Read("pokopen.journal");

  const std::vector<std::string> first = FinishInterruptedWrites();
  ASSERT_EQ(first.size(), 2u) << testing::PrintToString(first);
  const std::vector<std::string> aside = DamagedJournals();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_NE(first[0].find("このプログラムが書いたものではないため、書かれた操作には何もせずに " + aside[0] +
                          " として残しました"),
            std::string::npos)
      << first[0];
  EXPECT_NE(first[1].find("何もせずに残しました:\n./tango02.txt.aB3dE9.new"), std::string::npos) << first[1];
  EXPECT_EQ(dir.Read(aside[0].substr(2)), journal);
  EXPECT_EQ(dir.Read("tango02.txt.aB3dE9.new"), "x");

  const std::vector<std::string> second = FinishInterruptedWrites();
  ASSERT_EQ(second.size(), 1u) << testing::PrintToString(second);
  EXPECT_NE(second[0].find("書き込みの記録 " + aside[0] + " が残っています"), std::string::npos) << second[0];

  RecordingScreen screen;
  SharedState state;
  RandomSource random{[] { return std::uint64_t{1}; }};
  TestReview review;
  Context context{state, screen, random, review};
  EXPECT_FALSE(Guarded(screen, [&] { SelectTitle(context, "Birds"); }));
  EXPECT_NE(faults::OnlyMessage(screen).find("ファイル ./tango02.txt がありません。"), std::string::npos);
  EXPECT_FALSE(dir.Exists("tango02.txt"));
  screen.messages.clear();
  EXPECT_FALSE(Guarded(screen, [&] { CreateTitle(context, "Trees", ""); }));
  EXPECT_NE(faults::OnlyMessage(screen).find(
                aside[0] + " の確認が、まだ終わっていないため、作業フォルダーには書き込みません"),
            std::string::npos);
  EXPECT_EQ(dir.Read("tatol.txt"), kCatalogue);
}

// Lines with a good checksum that are not of the form the journal's writer
// writes make the whole journal damaged: no line of it is acted on.
TEST(Journal, ReadsALineOfAnotherFormAsDamage) {
  const struct {
    const char* name;
    std::vector<std::string> lines;  // after the header
  } cases[] = {
      {"set_aside_name_not_ending_in_old", {"drop 02", "drop-aside tango02.txt.aB3dE9.new 1 2"}},
      {"a_second_set_aside",
       {"drop 02", "drop-aside tango02.txt.aB3dE9.old 1 2", "drop-aside tango02.txt.bB3dE9.old 1 3"}},
      {"a_move_through_a_folder", {"drop 02", "move src/tango03.txt tango02.txt 1 2"}},
      {"a_move_without_its_identity", {"drop 02", "move tango03.txt tango02.txt 1"}},
      {"a_second_deletion", {"drop 02", "drop 03"}},
      {"a_title_number_of_other_digits", {"drop 2"}},
      {"ready_twice", {"drop 02", "ready", "ready"}},
      {"a_plan_line_without_its_drop", {"move tango03.txt tango02.txt 1 2"}},
      {"sealed_naming_a_term_file",
       {"replace tango02.txt.aB3dE9.new", "made tango02.txt.aB3dE9.new 1 2", "drop 02",
        "sealed tango02.txt.aB3dE9.new 34 0a1b2c3d"}},
      {"sealed_with_no_hex_checksum",
       {"replace tatol.txt.aB3dE9.new", "made tatol.txt.aB3dE9.new 1 2", "drop 02",
        "sealed tatol.txt.aB3dE9.new 34 0a1b2c3g"}},
      {"sealed_before_the_file_was_made",
       {"replace tatol.txt.aB3dE9.new", "drop 02", "sealed tatol.txt.aB3dE9.new 34 0a1b2c3d"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WorkDir dir;
    std::string journal = kJournalHeader;
    for (const std::string& line : c.lines) journal += JournalLine(line);
    dir.Write("pokopen.journal", journal);
    const JournalContents contents = ReadJournal();
    EXPECT_TRUE(contents.damaged);
    EXPECT_FALSE(contents.deletion.has_value());
    EXPECT_TRUE(contents.entries.empty());
  }
  // The same plan in the writer's form is read whole.
  WorkDir dir;
  dir.Write("pokopen.journal", kJournalHeader + JournalLine("replace tatol.txt.aB3dE9.new") +
                                   JournalLine("made tatol.txt.aB3dE9.new 1 2") + JournalLine("drop 02") +
                                   JournalLine("drop-aside tango02.txt.aB3dE9.old 1 3") +
                                   JournalLine("move tango03.txt tango02.txt 1 4") +
                                   JournalLine("sealed tatol.txt.aB3dE9.new 34 0a1b2c3d") +
                                   JournalLine("ready"));
  const JournalContents contents = ReadJournal();
  ASSERT_FALSE(contents.damaged);
  ASSERT_TRUE(contents.deletion.has_value());
  EXPECT_TRUE(contents.deletion->ready);
  EXPECT_EQ(contents.deletion->moves.size(), 1u);
  ASSERT_EQ(contents.entries.size(), 1u);
  EXPECT_EQ(contents.entries[0].sealed, (SealedBytes{34, 0x0a1b2c3du}));
}

// The journal's checksum is the standard CRC-32, whose check value is that
// of "123456789", and it tells a line with any one byte changed.
TEST(Journal, ChecksEachLineByItsCrc32) {
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc32("6789", Crc32("12345")), 0xCBF43926u);
  EXPECT_EQ(
      JournalLine("ready"), "ready " + [] {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08x", Crc32("ready"));
        return std::string(hex);
      }() + "\n");
  const std::string line = JournalLine("move tango03.txt tango02.txt 2049 131");
  for (std::size_t at = 0; at + 1 < line.size(); ++at) {
    SCOPED_TRACE(at);
    std::string changed = line;
    changed[at] = static_cast<char>(changed[at] ^ 0x01);
    WorkDir dir;
    dir.Write("pokopen.journal", kJournalHeader + JournalLine("drop 02") + changed);
    EXPECT_TRUE(ReadJournal().damaged);
  }
}

// A link at the journal's name is neither read nor written through.
TEST(Journal, ALinkAtItsNameIsNeverFollowed) {
  WorkDir dir;
  dir.Write("tatol.txt", kCatalogue);
  dir.Write("tango02.txt.aB3dE9.new", "x");
  dir.Write("elsewhere", kJournalHeader + Recorded(dir.path(), "new", "tango02.txt.aB3dE9.new") +
                             Recorded(dir.path(), "made", "tango02.txt.aB3dE9.new"));
  fs::create_symlink("elsewhere", dir.path() / "pokopen.journal");
  const Files before = faults::Snapshot(dir.path());

  const std::vector<std::string> notes = FinishInterruptedWrites();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("ファイル ./pokopen.journal "), std::string::npos) << notes[0];
  EXPECT_EQ(faults::Snapshot(dir.path()), before);

  RecordingScreen screen;
  SharedState state;
  RandomSource random{[] { return std::uint64_t{1}; }};
  TestReview review;
  Context context{state, screen, random, review};
  EXPECT_FALSE(Guarded(screen, [&] { CreateTitle(context, "Trees", ""); }));
  EXPECT_NE(faults::OnlyMessage(screen).find("ファイル ./pokopen.journal "), std::string::npos);
  EXPECT_EQ(faults::Snapshot(dir.path()), before);
}

// --- a kill at every system call ---

// What the folder holds, without the scratch file, which any run may leave or change.
Files State(const fs::path& folder) {
  Files files = faults::Snapshot(folder);
  files.erase("work.tmp");
  return files;
}

const std::string kHandPlaced = std::string(110, 'h') + "\r\n";

// A backup as a title deletion of Birds would have left it, of another
// Fruits: a restore of it replaces the catalogue and tango01.txt and removes tango02.txt.
const std::string kBackupFolder = "20270104-103015-1";

void PlaceBackup(const fs::path& folder) {
  const fs::path backup = folder / "backup" / kBackupFolder;
  fs::create_directories(backup);
  const std::string catalogue = "01Fruits                        \r\n";
  const std::string terms = std::string(50, 'f') + std::string(10, ' ') + std::string(50, 'g') + "\r\n";
  std::ofstream(backup / "tatol.txt", std::ios::binary) << catalogue;
  std::ofstream(backup / "tango01.txt", std::ios::binary) << terms;
  std::ofstream(backup / "backup.txt", std::ios::binary)
      << "pokopen-backup 1\nkind operation\nwhen 2027-01-04 10:30:15\noperation タイトルの削除\ntitle 02 "
         "Birds\n"
      << "file tatol.txt " << catalogue.size() << "\nfile tango01.txt " << terms.size()
      << "\nabsent tango02.txt\n";
}

void PrepareFolder(const fs::path& folder, bool handPlacedTermFile, bool withBackup = false) {
  if (withBackup) PlaceBackup(folder);
  std::ofstream(folder / "tatol.txt", std::ios::binary) << kCatalogue;
  // Two records, so that a record deletion leaves one to write.
  std::ofstream(folder / "tango01.txt", std::ios::binary) << std::string(110, '1') << "\r\n"
                                                          << std::string(110, 'o') << "\r\n";
  std::ofstream(folder / "tango02.txt", std::ios::binary) << std::string(110, '2') << "\r\n";
  // A term file no title lists: the import replaces it, title creation adopts it.
  if (handPlacedTermFile) std::ofstream(folder / "tango03.txt", std::ios::binary) << kHandPlaced;
  fs::create_directory(folder / "src");
  std::ofstream(folder / "src" / "source.csv", std::ios::binary) << "oak,kashi\r\npine,matsu\r\n";
}

struct CrashCase {
  const char* name;
  std::vector<std::string> operation;
  bool handPlacedTermFile;
  bool withBackup = false;
};

void PrintTo(const CrashCase& c, std::ostream* out) { *out << c.name; }

class KilledAtEveryCall : public testing::TestWithParam<CrashCase> {
 protected:
  std::vector<std::string> Traced(const std::vector<std::string>& options) const {
    return TracedProbe(options, GetParam().operation);
  }
};

TEST_P(KilledAtEveryCall, LeavesTheOldOrTheNewStateAfterTheNextStart) {
  const bool hand = GetParam().handPlacedTermFile;
  const bool withBackup = GetParam().withBackup;
  Files oldState, newState;
  std::vector<KillPoint> points;
  {
    WorkDir dir;
    PrepareFolder(dir.path(), hand, withBackup);
    oldState = State(dir.path());
    const fs::path trace = dir.path().string() + ".trace";
    ASSERT_TRUE(Succeeded(RunIn(dir.path(), Traced({"-o", trace.string()}))));
    ASSERT_TRUE(Succeeded(RunIn(dir.path(), Probe({"start"}))));
    newState = State(dir.path());
    points = CallsOf(trace, dir.path());
    fs::remove(trace);
  }
  ASSERT_NE(newState, oldState);
  // The write of a data file must be among the calls, or the trace was misread.
  ASSERT_TRUE(std::any_of(points.begin(), points.end(), [](const KillPoint& p) {
    return p.onFolderFile && (p.call == "pwrite64" || p.call == "write");
  }));

  for (const KillPoint& point : points) {
    SCOPED_TRACE("killed at " + point.call + " number " + std::to_string(point.ordinal));
    WorkDir dir;
    PrepareFolder(dir.path(), hand, withBackup);
    const std::string inject = point.call + ":signal=SIGKILL:when=" + std::to_string(point.ordinal);
    RunIn(dir.path(), Traced({"-o", "/dev/null", "-e", "trace=" + point.call, "-e", "inject=" + inject}));

    const Outcome start = RunIn(dir.path(), Probe({"start"}));
    EXPECT_TRUE(Succeeded(start)) << start.output;
    Files state = State(dir.path());
    if (state == oldState || state == newState) continue;
    // Killed after the title was written: the new state, and the file the
    // import replaced kept beside it, of which the start told.
    Files extra;
    for (const auto& [name, bytes] : state) {
      if (!newState.contains(name)) extra[name] = bytes;
    }
    ASSERT_EQ(extra.size(), 1u) << testing::PrintToString(state);
    const auto& [name, bytes] = *extra.begin();
    EXPECT_TRUE(name.starts_with("tango03.txt.") && name.ends_with(".old")) << name;
    EXPECT_EQ(bytes, kHandPlaced);
    EXPECT_NE(start.output.find("message ファイル ./" + name), std::string::npos) << start.output;
    state.erase(name);
    EXPECT_EQ(state, newState);
  }
}

// A full disk at each write the action makes to a file of the folder (not
// the sanitizer's own writes to pipes, nor the probe's report): the user is
// told, and the next start finds the files as they were.
TEST_P(KilledAtEveryCall, AFullDiskAtAnyWriteIsToldAndChangesNothing) {
  const bool hand = GetParam().handPlacedTermFile;
  const bool withBackup = GetParam().withBackup;
  Files oldState;
  std::vector<KillPoint> writes;
  {
    WorkDir dir;
    PrepareFolder(dir.path(), hand, withBackup);
    oldState = State(dir.path());
    const fs::path trace = dir.path().string() + ".trace";
    ASSERT_TRUE(Succeeded(RunIn(dir.path(), Traced({"-o", trace.string()}))));
    for (const KillPoint& point : CallsOf(trace, dir.path())) {
      if (point.onFolderFile && (point.call == "write" || point.call == "pwrite64")) writes.push_back(point);
    }
    fs::remove(trace);
  }
  // The catalogue's write at least, and for an import the term file's before it.
  ASSERT_FALSE(writes.empty());

  for (const KillPoint& point : writes) {
    SCOPED_TRACE("full disk at " + point.call + " number " + std::to_string(point.ordinal));
    WorkDir dir;
    PrepareFolder(dir.path(), hand, withBackup);
    const std::string inject = point.call + ":error=ENOSPC:when=" + std::to_string(point.ordinal);
    const Outcome run =
        RunIn(dir.path(), Traced({"-o", "/dev/null", "-e", "trace=" + point.call, "-e", "inject=" + inject}));
    EXPECT_FALSE(Succeeded(run)) << run.output;
    EXPECT_NE(run.output.find("ディスクの空きがありません"), std::string::npos) << run.output;

    const Outcome start = RunIn(dir.path(), Probe({"start"}));
    EXPECT_TRUE(Succeeded(start)) << start.output;
    EXPECT_EQ(State(dir.path()), oldState);
    // A backup the disk stopped half-way is gone; one made before the failure is whole.
    for (const Backup& backup : ListBackups()) {
      EXPECT_EQ(backup.problem, "") << backup.folder;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, KilledAtEveryCall,
                         testing::Values(CrashCase{"import_over_an_unlisted_term_file",
                                                   {"import", "Trees", "./src/source.csv"},
                                                   true},
                                         CrashCase{"import", {"import", "Trees", "./src/source.csv"}, false},
                                         CrashCase{"title_creation", {"create", "Trees"}, false},
                                         CrashCase{"record_deletion", {"delete"}, false},
                                         CrashCase{"title_rename", {"rename", "2", "Trees"}, false},
                                         // Title 02's term file is renamed down to tango01.txt; the
                                         // unlisted tango03.txt stays as it is.
                                         CrashCase{"deletion_of_the_first_title", {"drop", "1"}, true},
                                         CrashCase{"deletion_of_the_last_title", {"drop", "2"}, false},
                                         CrashCase{"restore", {"restore", kBackupFolder}, false, true}),
                         [](const testing::TestParamInfo<CrashCase>& info) {
                           return std::string(info.param.name);
                         });

const std::vector<std::string> kDropFirst{"drop", "1"};

// The calls of the first title's deletion that the predicate picks, and the
// state that deletion leaves after a start.
std::vector<KillPoint> CallsOfTheDeletion(const std::function<bool(const KillPoint&)>& picked,
                                          Files& newState) {
  WorkDir dir;
  PrepareFolder(dir.path(), false);
  const fs::path trace = dir.path().string() + ".trace";
  EXPECT_TRUE(Succeeded(RunIn(dir.path(), TracedProbe({"-o", trace.string()}, kDropFirst))));
  EXPECT_TRUE(Succeeded(RunIn(dir.path(), Probe({"start"}))));
  newState = State(dir.path());
  std::vector<KillPoint> points;
  for (const KillPoint& point : CallsOf(trace, dir.path())) {
    if (picked(point)) points.push_back(point);
  }
  fs::remove(trace);
  return points;
}

// The deletion run with the call failing with EIO, then a start.
struct FailedRun {
  Outcome run;
  Files settled;
};
FailedRun FailingAt(const KillPoint& point) {
  WorkDir dir;
  PrepareFolder(dir.path(), false);
  const std::string inject = point.call + ":error=EIO:when=" + std::to_string(point.ordinal);
  FailedRun failed;
  failed.run = RunIn(
      dir.path(),
      TracedProbe({"-o", "/dev/null", "-e", "trace=" + point.call, "-e", "inject=" + inject}, kDropFirst));
  const Outcome start = RunIn(dir.path(), Probe({"start"}));
  EXPECT_TRUE(Succeeded(start)) << start.output;
  failed.settled = State(dir.path());
  return failed;
}

// A title deletion marked ready cannot be taken back: a rename or removal
// that fails after the mark is told, and the next start finishes the deletion.
TEST(FailedStep, OfATitleDeletionIsToldAndFinishedAtTheNextStart) {
  Files newState;
  const std::vector<KillPoint> steps = CallsOfTheDeletion(
      [](const KillPoint& p) { return p.call == "rename" || p.call == "renameat2" || p.call == "unlink"; },
      newState);
  // The term files set aside and renamed down, the catalogue put in place,
  // the set-aside file and the journal removed.
  ASSERT_GE(steps.size(), 4u);

  int struck = 0;
  for (const KillPoint& point : steps) {
    SCOPED_TRACE(point.call + " number " + std::to_string(point.ordinal) + " fails");
    const FailedRun failed = FailingAt(point);
    if (!Succeeded(failed.run)) {
      ++struck;
      EXPECT_NE(
          failed.run.output.find("の削除を途中までしか終えられませんでした。次に起動したときに仕上げます"),
          std::string::npos)
          << failed.run.output;
    }
    EXPECT_EQ(failed.settled, newState);
  }
  EXPECT_GT(struck, 0) << "the fault never struck";
}

// A flush to disk that fails anywhere in a title deletion: after the next
// start the files are as before or as after, and as after whenever the
// deletion was told done; one told not done before its mark changed nothing.
TEST(FailedFlush, OfATitleDeletionLeavesTheOldOrTheNewStateAndIsToldTruly) {
  Files newState;
  const std::vector<KillPoint> flushes = CallsOfTheDeletion(
      [](const KillPoint& p) { return p.call == "fsync" || p.call == "fdatasync"; }, newState);
  WorkDir fresh;
  PrepareFolder(fresh.path(), false);
  const Files oldState = State(fresh.path());
  // The journal's lines, the staged catalogue, the folder after it, and the folder after each step.
  ASSERT_GE(flushes.size(), 6u);

  for (const KillPoint& point : flushes) {
    SCOPED_TRACE(point.call + " number " + std::to_string(point.ordinal) + " fails");
    const FailedRun failed = FailingAt(point);
    const std::string& told = failed.run.output;
    if (Succeeded(failed.run)) {
      EXPECT_EQ(failed.settled, newState);
    } else if (told.find("確かめられませんでした") != std::string::npos ||
               told.find("途中までしか終えられませんでした") != std::string::npos) {
      EXPECT_TRUE(failed.settled == oldState || failed.settled == newState)
          << testing::PrintToString(failed.settled);
    } else {
      EXPECT_NE(told.find("ディスクの読み書きに失敗しました"), std::string::npos) << told;
      EXPECT_EQ(failed.settled, oldState) << told;
    }
  }
}

// A deletion left half done is finished by the retry before the next write;
// the title in use follows its new number, and every window is told.
TEST(PendingWork, ARetryThatFinishesADeletionMovesTheStateAndTellsTheWindows) {
  WorkDir dir;
  PrepareFolder(dir.path(), false);
  // Killed after the first title's term file went aside, before the second moved down.
  RunIn(dir.path(), TracedProbe({"-o", "/dev/null", "-e", "trace=renameat2", "-e",
                                 "inject=renameat2:signal=SIGKILL:when=2"},
                                kDropFirst));
  ASSERT_TRUE(JournalExists());
  SharedState state;
  state.TermFileName = "tango02.txt";  // Birds in use
  RecordingScreen screen;
  RandomSource random{[] { return std::uint64_t{1}; }};
  TestReview review;
  Context context{state, screen, random, review};

  ASSERT_TRUE(Guarded(screen, [&] { RequireNoPendingWork(context); }));
  EXPECT_FALSE(JournalExists());
  EXPECT_EQ(dir.Read("tatol.txt"), "01Birds                         \r\n");
  EXPECT_EQ(state.TermFileName, "tango01.txt");  // Birds, one number down
  ASSERT_EQ(screen.changes.size(), 1u);
  EXPECT_EQ(screen.changes[0].of, DataChange::Of::kTitlesChanged);
  EXPECT_EQ(screen.changes[0].deletedTitle, 1);
  EXPECT_NE(faults::OnlyMessage(screen).find("タイトルの削除 (番号 01)を仕上げました"), std::string::npos);
}

// --- an import whose term file could not be put in place ---

const std::vector<std::string> kImport{"import", "Trees", "./src/source.csv"};
const char kPutNextTime[] = "ただし用語ファイルを置けなかったため、次に起動したときに置きます";

// The term file a successful import of the source gives.
std::string ImportedTermFile() {
  WorkDir dir;
  PrepareFolder(dir.path(), false);
  EXPECT_TRUE(Succeeded(RunIn(dir.path(), Probe(kImport))));
  return dir.Read("tango03.txt");
}

// The second rename of the import, of its staged term file into place, fails
// after the title is registered. A pick of the title in the same run first
// tries again, and so puts the records in place rather than making an empty
// term file at their name; the next start finds nothing left to do.
TEST(KeptImport, IsPutInPlaceByTheNextPickOfItsTitle) {
  const std::string imported = ImportedTermFile();
  WorkDir dir;
  PrepareFolder(dir.path(), false);
  std::vector<std::string> words = kImport;
  for (const char* word : {"then", "pick", "Trees"}) words.emplace_back(word);
  const Outcome run =
      RunIn(dir.path(), TracedProbe({"-o", "/dev/null", "-e", "inject=rename:error=EIO:when=2"}, words));
  ASSERT_NE(run.output.find(kPutNextTime), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("途中で終わっていた書き込みを仕上げ、用語ファイル tango03.txt を作りました"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(dir.Read("tango03.txt"), imported);

  const Outcome start = RunIn(dir.path(), Probe({"start"}));
  EXPECT_TRUE(Succeeded(start)) << start.output;
  EXPECT_EQ(start.output.find("message "), std::string::npos) << start.output;
  EXPECT_EQ(dir.Read("tango03.txt"), imported);
  const Files state = State(dir.path());
  EXPECT_EQ(std::count_if(state.begin(), state.end(),
                          [](const auto& file) { return file.first.starts_with("tango03.txt"); }),
            1)
      << testing::PrintToString(state);
  EXPECT_FALSE(dir.Exists("pokopen.journal"));
}

// Records written to the title's term file meanwhile are not replaced: both
// files stay, and the start names them.
TEST(KeptImport, BesideATermFileWithRecordsBothStayAndAreNamed) {
  const std::string imported = ImportedTermFile();
  WorkDir dir;
  PrepareFolder(dir.path(), false);
  const Outcome run =
      RunIn(dir.path(), TracedProbe({"-o", "/dev/null", "-e", "inject=rename:error=EIO:when=2"}, kImport));
  ASSERT_NE(run.output.find(kPutNextTime), std::string::npos) << run.output;
  dir.Write("tango03.txt", kHandPlaced);

  const Outcome start = RunIn(dir.path(), Probe({"start"}));
  EXPECT_TRUE(Succeeded(start)) << start.output;
  EXPECT_EQ(dir.Read("tango03.txt"), kHandPlaced);
  const Files state = State(dir.path());
  const auto staged = std::find_if(state.begin(), state.end(), [](const auto& file) {
    return file.first.starts_with("tango03.txt.") && file.first.ends_with(".new");
  });
  ASSERT_NE(staged, state.end()) << testing::PrintToString(state);
  EXPECT_EQ(staged->second, imported);
  EXPECT_NE(
      start.output.find("./" + staged->first + " に残しました。用語ファイル tango03.txt にもレコードがある"),
      std::string::npos)
      << start.output;
}

// --- file systems without hard links or without rename-without-replace ---

struct FileSystemCase {
  const char* name;
  std::vector<std::string> operation;
  bool handPlacedTermFile;
  const char* inject;
};

void PrintTo(const FileSystemCase& c, std::ostream* out) { *out << c.name; }

class FileSystemWithout : public testing::TestWithParam<FileSystemCase> {};

// vfat and some FUSE mounts refuse link(); some refuse renameat2's flag. The
// operations give the same files there as anywhere.
TEST_P(FileSystemWithout, GivesTheSameFiles) {
  const FileSystemCase& c = GetParam();
  Files expected;
  {
    WorkDir dir;
    PrepareFolder(dir.path(), c.handPlacedTermFile);
    ASSERT_TRUE(Succeeded(RunIn(dir.path(), Probe(c.operation))));
    expected = State(dir.path());
  }
  WorkDir dir;
  PrepareFolder(dir.path(), c.handPlacedTermFile);
  const Outcome run = RunIn(dir.path(), TracedProbe({"-o", "/dev/null", "-e", c.inject}, c.operation));
  EXPECT_TRUE(Succeeded(run)) << run.output;
  EXPECT_EQ(run.output.find(kPutNextTime), std::string::npos) << run.output;
  EXPECT_EQ(State(dir.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileSystemWithout,
    testing::Values(FileSystemCase{"hard_links_importing_over_an_unlisted_term_file", kImport, true,
                                   "inject=link,linkat:error=EPERM"},
                    FileSystemCase{"hard_links_creating_a_title",
                                   {"create", "Trees"},
                                   false,
                                   "inject=link,linkat:error=EPERM"},
                    FileSystemCase{"rename_without_replace_importing_over_an_unlisted_term_file", kImport,
                                   true, "inject=renameat2:error=EINVAL"},
                    FileSystemCase{"rename_without_replace_creating_a_title",
                                   {"create", "Trees"},
                                   false,
                                   "inject=renameat2:error=EINVAL"}),
    [](const testing::TestParamInfo<FileSystemCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pokopen
