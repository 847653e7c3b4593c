/*
 * Checks how backups are made, read back, listed and pruned, working on real files in a directory
 * set up for each test. The fixture writes a small catalogue and one term file, MakeBackup copies
 * the files a request names into a folder under backup and returns that folder's name, and
 * ReadBackup or ListBackups then reports what the folder holds, with an empty problem text for a
 * sound one. Times are passed in rather than taken from the clock, so folder names and the age
 * limits of the prune can be checked exactly. Several tests damage the folders or their
 * permissions between the two steps.
 */
#include "core/files/backup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "core/errors.h"
#include "tests/core/test_faults_support.h"
#include "tests/core/work_dir.h"

namespace pokopen {
namespace {

namespace fs = std::filesystem;

// 2027-01-04 10:30:15 in the zone the test runs in.
std::time_t At(int day, int hour, int minute, int second) {
  std::tm local{};
  // tm counts years from 1900 and months from 0. mktime also normalises days outside the month,
  // which a test below uses: day -3 of January 2027 becomes 2026-12-28.
  local.tm_year = 2027 - 1900;
  local.tm_mon = 0;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // -1 lets mktime work out whether daylight saving time applies; a fixed 0 could shift the hour
  // in some zones, and folder names with it.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

const std::time_t kMorning = At(4, 10, 30, 15);

// Names three files although SetUp writes just two, so each backup made from it also covers a file
// that does not exist, tango05.txt.
BackupRequest DeletionOf03() {
  return {BackupKind::kOperation, "データ削除", {"03 英単語"}, {"tatol.txt", "tango03.txt", "tango05.txt"}};
}

class Backups : public testing::Test {
 protected:
  void SetUp() override {
    // 13 bytes in UTF-8: 2 digits, 3 characters of 3 bytes each and the line end. The manifest
    // checks below rely on this size.
    dir.Write("tatol.txt", "01英単語\r\n");
    // The explicit length 4 keeps the NUL, which would otherwise end the literal at once. With 112
    // letters before it the file has 116 bytes, and the NUL, 0xFF and CR LF would show up a copy
    // made as text.
    dir.Write("tango03.txt", std::string(112, 'a') + std::string("\0\xff\r\n", 4));
  }
  WorkDir dir;
};

TEST_F(Backups, HoldTheFilesByteForByteWithWhatTheyWereMadeFor) {
  const std::string folder = MakeBackup(DeletionOf03(), kMorning);
  EXPECT_EQ(folder, "20270104-103015-1");
  const fs::path made = dir.path() / "backup" / folder;
  EXPECT_EQ(dir.Read("backup/" + folder + "/tatol.txt"), dir.Read("tatol.txt"));
  EXPECT_EQ(dir.Read("backup/" + folder + "/tango03.txt"), dir.Read("tango03.txt"));
  EXPECT_FALSE(fs::exists(made / "tango05.txt"));
  EXPECT_EQ(dir.Read("backup/" + folder + "/backup.txt"),
            "pokopen-backup 1\nkind operation\nwhen 2027-01-04 10:30:15\noperation データ削除\n"
            "title 03 英単語\nfile tatol.txt 13\nfile tango03.txt 116\nabsent tango05.txt\n");

  const Backup read = ReadBackup(folder);
  EXPECT_EQ(read.problem, "");
  EXPECT_EQ(read.operation, "データ削除");
  EXPECT_EQ(read.when, "2027-01-04 10:30:15");
  EXPECT_EQ(read.titles, std::vector<std::string>{"03 英単語"});
  // The absent file comes back in its place in the list with no size, which keeps it distinct from
  // a file of size 0.
  EXPECT_EQ(read.files,
            (std::vector<BackedUpFile>{{"tatol.txt", 13}, {"tango03.txt", 116}, {"tango05.txt", {}}}));
}

// Ten backups share 10:30:15 and get the numbers 1 to 10; the one of 09:00:00 is made second but
// listed last, so the order follows the time in the name and not the order of making. Number 10
// must come before 9, which a plain text comparison of the names would get wrong.
TEST_F(Backups, InTheSameSecondTakeTheNextNumberAndListNewestFirst) {
  MakeBackup(DeletionOf03(), kMorning);
  MakeBackup(DeletionOf03(), At(4, 9, 0, 0));
  for (int n = 0; n < 9; ++n) MakeBackup(DeletionOf03(), kMorning);
  std::vector<std::string> listed;
  for (const Backup& backup : ListBackups()) listed.push_back(backup.folder);
  ASSERT_EQ(listed.size(), 11u);
  EXPECT_EQ(listed.front(), "20270104-103015-10");
  EXPECT_EQ(listed[1], "20270104-103015-9");
  EXPECT_EQ(listed[9], "20270104-103015-1");
  EXPECT_EQ(listed.back(), "20270104-090000-1");
}

TEST_F(Backups, NoFolderMeansNoBackups) { EXPECT_TRUE(ListBackups().empty()); }

// A backup is listed as usable only when its manifest is there, reads as
// the program writes it, and every file it names has its size.
TEST_F(Backups, IncompleteOnesAreListedWithWhatIsWrong) {
  // spoil damages a finished backup in the folder it is given; problem is a part of the message
  // expected afterwards, not the whole of it.
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> spoil;
    const char* problem;
  };
  const std::vector<Case> cases{
      {"no manifest", [](const fs::path& f) { fs::remove(f / "backup.txt"); },
       "backup.txt がないか読めません"},
      {"file cut short", [](const fs::path& f) { fs::resize_file(f / "tango03.txt", 50); },
       "tango03.txt の大きさ"},
      {"file missing", [](const fs::path& f) { fs::remove(f / "tatol.txt"); }, "tatol.txt がありません"},
      {"file is a link",
       [](const fs::path& f) {
         // The copy has to go first, as create_symlink fails on a path that exists.
         fs::remove(f / "tatol.txt");
         fs::create_symlink("/etc/passwd", f / "tatol.txt");
       },
       "tatol.txt がファイルではありません"},
      {"foreign line",
       [](const fs::path& f) {
         // The temporary stream closes at the end of the statement, so the line is on disk before
         // ReadBackup runs.
         std::ofstream(f / "backup.txt", std::ios::app) << "file ../../etc/passwd 12\n";
       },
       "書き方が違います"},
      // Lines of no word of its own, before the time and after it.
      {"unknown line before the time",
       [](const fs::path& f) {
         std::ofstream(f / "backup.txt", std::ios::trunc)
             << "pokopen-backup 1\nkind operation\nnote x\nwhen 2027-01-04 10:30:15\noperation x\n";
       },
       "書き方が違います"},
      {"unknown word before a file's name",
       [](const fs::path& f) { std::ofstream(f / "backup.txt", std::ios::app) << "gone tatol.txt\n"; },
       "書き方が違います"},
      {"another program's manifest",
       [](const fs::path& f) {
         std::ifstream in(f / "backup.txt");
         std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
         in.close();
         // Only the first line is exchanged. The rest stays a valid manifest, so the refusal can
         // come from nothing but the header.
         text.replace(0, text.find('\n'), "other-backup 1");
         std::ofstream(f / "backup.txt", std::ios::trunc) << text;
       },
       "書き方が違います"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every round makes a new backup in the same second, which takes the next free number, so the
    // damage of earlier cases does not reach it.
    const std::string folder = MakeBackup(DeletionOf03(), kMorning);
    c.spoil(dir.path() / "backup" / folder);
    EXPECT_NE(ReadBackup(folder).problem.find(c.problem), std::string::npos) << ReadBackup(folder).problem;
  }
}

TEST_F(Backups, AreNeverWrittenOrReadThroughALink) {
  const fs::path elsewhere = dir.path() / "elsewhere";
  fs::create_directory(elsewhere);
  fs::create_directory_symlink(elsewhere, dir.path() / "backup");
  // ADD_FAILURE does not leave the test, so the check that the link's target stayed empty runs
  // whether or not the error was thrown.
  try {
    MakeBackup(DeletionOf03(), kMorning);
    ADD_FAILURE() << "a backup was written through a link";
  } catch (const FileError& error) {
    EXPECT_EQ(error.path(), "./backup");
    EXPECT_NE(std::string(error.what()).find("何も変更していません"), std::string::npos);
  }
  EXPECT_TRUE(fs::is_empty(elsewhere));

  // Removes the link itself, not the directory it points to, so that the next backup can create a
  // real backup folder.
  fs::remove(dir.path() / "backup");
  MakeBackup(DeletionOf03(), kMorning);
  // The moved backup is complete, and the link gives it back its old name. The one thing wrong
  // with it is that it is reached through a link.
  fs::rename(dir.path() / "backup" / "20270104-103015-1", elsewhere / "copy");
  fs::create_directory_symlink(elsewhere / "copy", dir.path() / "backup" / "20270104-103015-1");
  const std::vector<Backup> listed = ListBackups();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].problem, "フォルダーではなく、リンクかファイルです");
}

TEST_F(Backups, AFolderOfTheSameNameIsNeverWrittenInto) {
  fs::create_directories(dir.path() / "backup" / "20270104-103015-1");
  dir.Write("backup/20270104-103015-1/tatol.txt", "mine");
  // Number 1 is taken by a folder that is no finished backup, yet the number counts as used and
  // the next one is chosen.
  EXPECT_EQ(MakeBackup(DeletionOf03(), kMorning), "20270104-103015-2");
  EXPECT_EQ(dir.Read("backup/20270104-103015-1/tatol.txt"), "mine");
}

TEST_F(Backups, ThatCannotBeWrittenAreRemovedAndSaySoNamingTheFolder) {
  // Root ignores permission bits, so the errors expected below would not occur for it.
  CONTINUE_AS_UNPRIVILEGED_USER();
  fs::create_directory(dir.path() / "backup");
  // Without write permission on backup, creating a folder inside it fails with EACCES, while
  // listing it still works.
  fs::permissions(dir.path() / "backup", fs::perms::owner_read | fs::perms::owner_exec);
  try {
    MakeBackup(DeletionOf03(), kMorning);
    ADD_FAILURE() << "no error";
  } catch (const FileError& error) {
    EXPECT_EQ(error.errorNumber(), EACCES);
    EXPECT_NE(std::string(error.what()).find("./backup/20270104-103015-1"), std::string::npos);
  }
  // Write permission must be back before the second half, which is to fail on reading a data file
  // and not on creating the folder.
  fs::permissions(dir.path() / "backup", fs::perms::owner_all);
  EXPECT_TRUE(fs::is_empty(dir.path() / "backup"));

  // An unreadable data file stops the backup; nothing half-made stays.
  fs::permissions(dir.path() / "tango03.txt", fs::perms::none);
  EXPECT_THROW(MakeBackup(DeletionOf03(), kMorning), FileError);
  EXPECT_TRUE(fs::is_empty(dir.path() / "backup"));
}

TEST_F(Backups, ThePruneKeepsTheNewestFiftyAndTheDailyOnesOfAWeek) {
  // One more than the limit of fifty, a minute apart from 08:00 to 08:50, so exactly the 08:00 one
  // has to go.
  for (int n = 0; n < 51; ++n) MakeBackup(DeletionOf03(), At(4, 8, n, 0));
  for (int day = 1; day <= 4; ++day) {
    MakeBackup({BackupKind::kDaily, "毎日のバックアップ", {}, {"tatol.txt"}}, At(day, 7, 0, 0));
  }
  // A backup cut short is not the program's to remove.
  fs::create_directories(dir.path() / "backup" / "20270101-000000-1");
  PruneBackups(At(8, 12, 0, 0));
  std::vector<std::string> listed;
  for (const Backup& backup : ListBackups()) listed.push_back(backup.folder);
  // 50 operation backups, the daily ones of the 2nd, 3rd and 4th, and the folder without a
  // manifest, which stays although it is older than the daily ones kept.
  ASSERT_EQ(listed.size(), 50u + 3u + 1u);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "20270104-080000-1"), 0);  // the oldest operation one
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "20270104-080100-1"), 1);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "20270101-070000-1"), 0);  // eight days old
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "20270102-070000-1"), 1);  // seven days, today counted
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "20270101-000000-1"), 1);
  EXPECT_FALSE(fs::exists(dir.path() / "backup" / "20270104-080000-1"));

  // The day counts, not the last 24 hours: the backup of 07:00 on the 4th serves until midnight,
  // and one second into the 5th there is none.
  EXPECT_TRUE(HasDailyBackup(At(4, 23, 0, 0)));
  EXPECT_FALSE(HasDailyBackup(At(5, 0, 0, 1)));
}

TEST_F(Backups, TheDailyOneHoldsTheCatalogueAndEveryTermFileOnceADay) {
  // Replaces the text from SetUp with two real records, because the term files to back up are
  // found through the catalogue's numbers. tango05.txt still does not exist and must be noted as
  // absent.
  dir.Write("tatol.txt", EncodeTitleRecord({"03", "英単語"}) + EncodeTitleRecord({"05", "数学"}));
  MakeBackup({BackupKind::kDaily, "毎日のバックアップ", {}, {"tatol.txt"}}, At(-3, 7, 0, 0));  // 2026-12-28

  const std::optional<std::string> folder = KeepDailyBackup(kMorning);
  ASSERT_TRUE(folder);
  const Backup kept = ReadBackup(*folder);
  EXPECT_EQ(kept.problem, "");
  EXPECT_EQ(kept.kind, BackupKind::kDaily);
  EXPECT_EQ(kept.files, (std::vector<BackedUpFile>{{"tatol.txt", dir.Read("tatol.txt").size()},
                                                   {"tango03.txt", 116},
                                                   {"tango05.txt", std::nullopt}}));
  EXPECT_EQ(dir.Read("backup/" + *folder + "/tango03.txt"), dir.Read("tango03.txt"));
  // The week-old daily one went with the prune.
  EXPECT_FALSE(fs::exists(dir.path() / "backup" / "20261228-070000-1"));

  // An hour later is still the 4th, so nothing is made. Just after midnight a new one is, which
  // gives the two backups counted below.
  EXPECT_EQ(KeepDailyBackup(kMorning + 3600), std::nullopt);
  EXPECT_TRUE(KeepDailyBackup(At(5, 0, 0, 1)));
  EXPECT_EQ(ListBackups().size(), 2u);
}

TEST_F(Backups, NoDailyOneWithoutACatalogue) {
  // tango03.txt is still there, so a term file alone is not enough to cause a daily backup.
  fs::remove(dir.path() / "tatol.txt");
  EXPECT_EQ(KeepDailyBackup(kMorning), std::nullopt);
  EXPECT_TRUE(ListBackups().empty());
}

}  // namespace
}  // namespace pokopen
