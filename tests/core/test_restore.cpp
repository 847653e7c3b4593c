/*
 * Changes a folder of three titles, then checks that the backups taken beforehand bring the old
 * files back byte for byte. Each test follows the same path: take a snapshot of the folder, make a
 * change through the maintenance operations, put it back with UndoLastChange or RestoreBackup, and
 * compare snapshots. The change history links the two halves, since it holds the name of the
 * backup folder each change made. Other tests cover what a restore tells the windows, which
 * damaged backups it refuses, and that a change is dropped when its backup cannot be written.
 */
#include "core/maintenance/restore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "core/errors.h"
#include "core/files/backup.h"
#include "core/guard.h"
#include "core/maintenance/record_list.h"
#include "core/maintenance/term_import.h"
#include "core/maintenance/title_management.h"
#include "core/progress.h"
#include "tests/core/quiz_fixture.h"
#include "tests/core/record_bytes.h"
#include "tests/core/test_faults_support.h"

namespace pokopen {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// Starts each test from Fruits (3 records), Birds (2) and Trees (4), stored as tango01.txt to
// tango03.txt, with Fruits in use.
class Restore : public testing::Test {
 public:
  void SetUp() override {
    // The last argument marks the records of each title, so a term such as bterm1 can be traced to
    // Birds.
    f.WriteTitle("Fruits", 3, "f");
    f.WriteTitle("Birds", 2, "b");
    f.WriteTitle("Trees", 4, "t");
    // The context and the record window share one history, so a change made through either can be
    // undone through the context.
    f.context.changes = &history;
    f.recordWindow.changes = &history;
    ASSERT_TRUE(f.Run(StartUp));
    // Drops whatever start-up recorded, so that tests counting messages or questions see only
    // their own.
    f.screen = RecordingScreen{};
  }

  // Undo leaves new folders under backup/, so the comparisons below hold only while the snapshot
  // leaves those out.
  Files Folder() const { return faults::Snapshot(f.dir.path()); }
  // Positions count from 1, so Listed(2) is Birds at the start. The index is not range-checked:
  // the title must exist.
  TitleRecord Listed(int position) const { return ListTitlesWithCounts()[position - 1].record; }
  // Runs the operation as a window's handler does, answering はい to its question.
  bool Confirmed(const std::function<bool(Context&)>& operation) {
    // Both results are needed: Guarded turns false when the operation fails with an error, and
    // done stays false when the operation itself reports that it did nothing.
    f.screen.answers = {true};
    bool done = false;
    const bool ran = Guarded(f.screen, [&] { done = operation(f.context); });
    return ran && done;
  }

  QuizFixture f;
  ChangeHistory history;
};

// What each change replaces is in its backup, byte for byte, before it writes.
TEST_F(Restore, EveryChangeIsBackedUpFirst) {
  // The operation text must match the one recorded in the backup, and files must be in the
  // backup's own order, because the names are compared as a whole list.
  struct Case {
    const char* operation;
    std::function<void(Restore&)> change;
    std::vector<std::string> files;
  };
  const std::vector<Case> cases{
      {"データ更新",
       [](Restore& t) {
         ShowTitleRecord(t.f.recordWindow, t.Listed(2).title, 1);
         EXPECT_TRUE(ReplaceRecord(t.f.recordWindow, t.f.Typed("owl", "fukurou")));
       },
       {"tango02.txt"}},
      {"データ削除",
       [](Restore& t) {
         ShowTitleRecord(t.f.recordWindow, t.Listed(2).title, 2);
         t.f.screen.answers = {true};
         EXPECT_TRUE(DeleteRecordOnShow(t.f.recordWindow, t.f.Typed("", "")));
       },
       {"tango02.txt"}},
      {"一覧の削除",
       [](Restore& t) {
         t.f.screen.answers = {true};
         // Takes the first and third of the four Trees records; the call returns how many went,
         // hence 2.
         const std::int32_t positions[] = {1, 3};
         EXPECT_EQ(DeleteListedRecords(t.f.context, t.Listed(3), positions), 2);
       },
       {"tango03.txt"}},
      {"タイトルの名前変更",
       [](Restore& t) { RenameTitle(t.f.context, t.Listed(2), "Owls"); },
       {"tatol.txt"}},
      {"タイトルの削除",
       [](Restore& t) {
         // Deleting the second of three titles saves its own term file and that of the title after
         // it, but not tango01.txt, which stays as it is.
         t.f.screen.answers = {true};
         EXPECT_TRUE(DeleteTitle(t.f.context, t.Listed(2)));
       },
       {"tatol.txt", "tango02.txt", "tango03.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    const Files before = Folder();
    // Counted anew in each round, because the undo at the end of the previous round also works on
    // the history.
    const std::size_t made = history.made.size();
    c.change(*this);
    // Without a real change the comparison after the undo would pass for nothing.
    ASSERT_NE(Folder(), before);
    ASSERT_EQ(history.made.size(), made + 1);
    const Backup backup = ReadBackup(history.made.back().folder);
    EXPECT_EQ(backup.problem, "");
    EXPECT_EQ(backup.operation, c.operation);
    std::vector<std::string> names;
    for (const BackedUpFile& file : backup.files) {
      names.push_back(file.name);
      // The saved copy is compared with the snapshot from before the change, so a backup made
      // after the write would fail here.
      EXPECT_EQ(f.dir.Read("backup/" + backup.folder + "/" + file.name), before.at(file.name)) << file.name;
    }
    EXPECT_EQ(names, c.files);
    // Put back, so that every case starts from the same three titles.
    ASSERT_TRUE(Confirmed([&](Context& context) { return UndoLastChange(context); }));
    EXPECT_EQ(Folder(), before);
  }
}

// An import over a term file no title lists keeps that file, and undo takes the title back.
TEST_F(Restore, AnImportOverAnUnlistedTermFileIsBackedUpAndUndone) {
  const std::string handPlaced = TermBytes("hand", "placed");
  // Three titles are listed, so the next import takes number 04 and lands on this file.
  f.dir.Write("tango04.txt", handPlaced);
  f.dir.Write("source.csv", "oak,kashi\r\n");
  const Files before = Folder();
  ASSERT_TRUE(f.Run([](Context& context) { ImportTermFile(context, "Oaks", "./source.csv", Unwatched()); }));
  // Proves that the import did overwrite the file; otherwise finding its old bytes after the undo
  // would mean nothing.
  ASSERT_NE(f.dir.Read("tango04.txt"), handPlaced);
  ASSERT_EQ(history.made.size(), 1u);
  EXPECT_EQ(f.dir.Read("backup/" + history.made[0].folder + "/tango04.txt"), handPlaced);

  ASSERT_TRUE(Confirmed([&](Context& context) { return UndoLastChange(context); }));
  Files after = Folder();
  after.erase("work.tmp");  // the import's scratch file stays, as after any import
  EXPECT_EQ(after, before);
}

TEST_F(Restore, PutsATitleDeletionBackAndCanItselfBeTakenBack) {
  const Files before = Folder();
  ASSERT_TRUE(Confirmed([&](Context& context) { return DeleteTitle(context, Listed(1)); }));
  const Files deleted = Folder();
  // Kept now, because the restore adds a backup of its own and the deletion's will no longer be
  // the latest.
  const std::string folder = history.made.back().folder;
  // The counts of questions and changes below must cover the restore alone, not the deletion
  // before it.
  f.screen = RecordingScreen{};

  ASSERT_TRUE(Confirmed([&](Context& context) { return RestoreBackup(context, folder); }));
  EXPECT_EQ(Folder(), before);
  ASSERT_EQ(f.screen.questions.size(), 1u);
  EXPECT_EQ(f.screen.defaultAnswers, std::vector<Answer>{Answer::kNo});
  EXPECT_NE(f.screen.questions[0].text.find("tatol.txt"), std::string::npos);
  // The title in use is Fruits again, with its records; every window hears of it.
  EXPECT_EQ(f.state.TermFileName, "tango01.txt");
  EXPECT_EQ(f.state.RecordCount, 3);
  // The notice about the catalogue comes first and the one for tango01.txt second, so a window
  // learns of the titles before their records.
  ASSERT_EQ(f.screen.changes.size(), 4u);
  EXPECT_TRUE(f.screen.changes[0].replaced);
  EXPECT_EQ(f.screen.changes[0].of, DataChange::Of::kTitlesChanged);
  EXPECT_EQ(f.screen.changes[1].termFileName, "tango01.txt");

  // The restore backed up what it replaced, so it is taken back the same way.
  const std::vector<Backup> listed = ListRestorableBackups();
  // One backup is from the deletion and one from the restore. The list runs from newest to oldest,
  // so the restore's own is at index 0.
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].operation, "バックアップから戻す (" + folder + ")");
  ASSERT_TRUE(Confirmed([&](Context& context) { return RestoreBackup(context, listed[0].folder); }));
  EXPECT_EQ(Folder(), deleted);
}

TEST_F(Restore, UndoGoesBackOneChangeAtATime) {
  const Files start = Folder();
  // A rename and then a deletion make two steps, with a snapshot between them to show that each
  // undo goes back just one.
  RenameTitle(f.context, Listed(2), "Owls");
  const Files renamed = Folder();
  ASSERT_TRUE(Confirmed([&](Context& context) { return DeleteTitle(context, Listed(1)); }));

  f.screen.answers = {false};
  EXPECT_FALSE(UndoLastChange(f.context));  // いいえ keeps the change, and it stays to be undone
  ASSERT_TRUE(Confirmed([&](Context& context) { return UndoLastChange(context); }));
  // The question names both the operation and the title it touched, so the user can tell which
  // step is about to go.
  EXPECT_NE(f.screen.questions.back().text.find("「タイトルの削除」「01 Fruits」を元に戻しますか"),
            std::string::npos)
      << f.screen.questions.back().text;
  EXPECT_EQ(Folder(), renamed);
  ASSERT_TRUE(Confirmed([&](Context& context) { return UndoLastChange(context); }));
  EXPECT_EQ(Folder(), start);
  // Clears the earlier questions and messages, as OnlyMessage expects a single one.
  f.screen = RecordingScreen{};
  EXPECT_FALSE(UndoLastChange(f.context));
  EXPECT_EQ(faults::OnlyMessage(f.screen), "元に戻せる変更はありません");
}

// A record put back under the record window is shown again before the window writes over it.
TEST_F(Restore, TheRecordWindowShowsARecordPutBackBeforeWritingOverIt) {
  // Passes each change notice on to the record window; without this link the window would not
  // learn that its record was put back.
  f.screen.onChange = [this](const DataChange& change) { FollowDataChange(f.recordWindow, change); };
  ShowTitleRecord(f.recordWindow, Listed(2).title, 1);
  ASSERT_TRUE(ReplaceRecord(f.recordWindow, f.Typed("owl", "fukurou")));
  ASSERT_TRUE(Confirmed([&](Context& context) { return UndoLastChange(context); }));
  // Read after the undo, so it holds the old record 1 that the refused replacement must leave
  // alone.
  const std::string putBack = f.dir.Read("tango02.txt");

  EXPECT_FALSE(Guarded(f.screen, [&] { ReplaceRecord(f.recordWindow, f.Typed("hawk", "taka")); }));
  EXPECT_EQ(f.dir.Read("tango02.txt"), putBack);
  // The window has loaded the restored term in place of the typed one and still stands on record
  // 1, so the user sees what a further replacement would overwrite.
  EXPECT_EQ(f.screen.Caption(maintenance_controls::txtEigo), "bterm1");
  EXPECT_EQ(f.editing.position, 1);
}

// A catalogue put back keeps the title in use when it still lists it.
TEST_F(Restore, TheTitleInUseStaysWhenTheCatalogueStillListsIt) {
  // Birds is chosen because it is not the first title: falling back to Fruits would show up as
  // tango01.txt with 3 records.
  ASSERT_TRUE(f.Run([](Context& context) { SelectTitle(context, "Birds"); }));
  RenameTitle(f.context, Listed(3), "Oaks");
  ASSERT_TRUE(Confirmed([&](Context& context) { return UndoLastChange(context); }));
  EXPECT_EQ(f.state.TermFileName, "tango02.txt");
  EXPECT_EQ(f.state.RecordCount, 2);
}

// The oldest backup kept can be put back: the backup the restore makes
// first must not prune it away.
TEST_F(Restore, PutsBackTheOldestBackupKept) {
  const Files before = Folder();
  RenameTitle(f.context, Listed(2), "Owls");
  const std::string oldest = history.made.back().folder;
  // The rename made one backup, so the loop starts at 1 and stops when the number kept is exactly
  // at the limit. With a limit of 3 it would add two.
  for (std::size_t n = 1; n < kKeptOperationBackups; ++n) {
    // Each backup is dated a minute after the one before, which leaves the rename's as the oldest.
    MakeBackup({BackupKind::kOperation, "データ更新", {}, {"tango01.txt"}}, std::time(nullptr) + 60 * n);
  }
  // Confirms that nothing has been pruned yet, so only the restore's own backup can push the
  // oldest out.
  ASSERT_EQ(ListBackups().back().folder, oldest);
  ASSERT_TRUE(Confirmed([&](Context& context) { return RestoreBackup(context, oldest); }));
  EXPECT_EQ(Folder(), before);
}

TEST_F(Restore, RefusesABackupThatIsIncompleteOrNotOfTheDataFilesForm) {
  RenameTitle(f.context, Listed(2), "Owls");
  const std::string folder = history.made.back().folder;
  const Files renamed = Folder();
  struct Case {
    const char* name;
    std::function<void()> spoil;
    const char* told;
  };
  const fs::path backup = f.dir.path() / "backup" / folder;
  // The damage adds up, as the cases spoil the same backup in turn. The cut file is also of the
  // wrong form and the last case still has the cut file, so the expected messages also fix the
  // order of checks: manifest, then size, then form.
  const std::vector<Case> cases{
      {"a catalogue of another form",
       [&] {
         // Of the size recorded, but no records ending in CR LF.
         const auto size = static_cast<std::size_t>(fs::file_size(backup / "tatol.txt"));
         std::ofstream(backup / "tatol.txt", std::ios::binary | std::ios::trunc) << std::string(size, 'x');
       },
       "tatol.txt がタイトル一覧か用語ファイルの形ではありません"},
      {"a file cut short", [&] { fs::resize_file(backup / "tatol.txt", 10); },
       "tatol.txt の大きさが記録と違います"},
      {"no manifest", [&] { fs::remove(backup / "backup.txt"); }, "backup.txt がないか読めません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.spoil();
    f.screen = RecordingScreen{};
    EXPECT_FALSE(Guarded(f.screen, [&] { RestoreBackup(f.context, folder); }));
    EXPECT_NE(faults::OnlyMessage(f.screen).find(c.told), std::string::npos) << faults::OnlyMessage(f.screen);
    // The backup is checked before the user is asked, so no question appears for one that cannot
    // be restored.
    EXPECT_TRUE(f.screen.questions.empty());
    EXPECT_EQ(Folder(), renamed);
  }
}

TEST_F(Restore, AChangeWhoseBackupCannotBeMadeIsNotMade) {
  // A privileged user is not held back by permission bits, so the backup would succeed and the
  // test would prove nothing.
  CONTINUE_AS_UNPRIVILEGED_USER();
  fs::create_directory(f.dir.path() / "backup");
  // Read and search rights without write: the folder can be listed and entered, but no new backup
  // can be created in it.
  fs::permissions(f.dir.path() / "backup", fs::perms::owner_read | fs::perms::owner_exec);
  const Files before = Folder();
  // The user agrees to the deletion, so only the failed backup can stop it.
  f.screen.answers = {true};
  EXPECT_FALSE(Guarded(f.screen, [&] { DeleteTitle(f.context, Listed(2)); }));
  const std::string told = faults::OnlyMessage(f.screen);
  EXPECT_NE(told.find("./backup/"), std::string::npos) << told;
  EXPECT_NE(told.find("バックアップを作れないため、何も変更していません"), std::string::npos) << told;
  EXPECT_EQ(Folder(), before);
  EXPECT_TRUE(history.made.empty());
}

}  // namespace
}  // namespace pokopen
