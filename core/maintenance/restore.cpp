#include "core/maintenance/restore.h"

#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <list>
#include <set>

#include "core/context.h"
#include "core/data_change.h"
#include "core/errors.h"
#include "core/files/catalogue.h"
#include "core/files/file_stream.h"
#include "core/files/intent_journal.h"
#include "core/files/interrupted_writes.h"
#include "core/maintenance/list_conversion.h"
#include "core/quiz/quiz_log.h"
#include "core/quiz/shared_state.h"
#include "core/screen.h"

namespace pokopen {
namespace {

// Whether the file holds whole catalogue records, each ending in CR LF.
bool IsCatalogueForm(InputFile& file) {
  if (file.Size() % static_cast<std::int64_t>(kTitleRecordSize) != 0) return false;
  char record[kTitleRecordSize];
  while (file.sgetn(record, sizeof record) == static_cast<std::streamsize>(sizeof record)) {
    if (record[kTitleRecordSize - 2] != '\r' || record[kTitleRecordSize - 1] != '\n') return false;
  }
  return true;
}

// The backup without its copy of the history of answers: the running
// program holds the live database open, so a restore never puts it back;
// the copy stays in the backup for the user.
Backup WithoutHistory(Backup backup) {
  std::erase_if(backup.files, [](const BackedUpFile& file) { return file.name == kHistoryFileName; });
  return backup;
}

// What makes a backup's file other than a data file of its name, or "".
std::string FormProblem(const Backup& backup) {
  for (const BackedUpFile& file : WithoutHistory(backup).files) {
    if (!file.size || *file.size == 0) continue;
    InputFile held(BackupPath(backup.folder, file.name));
    const bool form = file.name == CatalogueFileName ? IsCatalogueForm(held) : IsFixedFormat(held);
    if (!form) return file.name + " がタイトル一覧か用語ファイルの形ではありません";
  }
  return "";
}

Backup Checked(Backup backup) {
  if (!backup.problem.empty()) return backup;
  try {
    backup.problem = FormProblem(backup);
  } catch (const UserError& error) {
    backup.problem = error.what();
  }
  return backup;
}

std::optional<struct stat> StatusOf(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) == 0) return status;
  if (errno == ENOENT) return std::nullopt;
  throw FileError(path, FileAction::Open, errno);
}

std::string Described(const Backup& backup) {
  std::string text = backup.when + " の「" + backup.operation + "」";
  for (const std::string& title : backup.titles) text += "「" + title + "」";
  return text;
}

// The question before a restore: what it puts back and what it removes.
std::string RestoreQuestion(const std::string& change, const Backup& backup) {
  std::string replaced, removed;
  for (const BackedUpFile& file : backup.files) (file.size ? replaced : removed) += "\n  " + file.name;
  std::string question =
      change + "\n次のファイルを、バックアップ " + backup.folder + " の内容に戻します:" + replaced;
  if (!removed.empty()) question += "\nバックアップのときになかった次のファイルは削除します:" + removed;
  return question + "\nいまの内容は、戻す前にバックアップします";
}

// The state and every window follow the files put back: a test on a term
// file put back, or on a title no longer listed, stops; the review of one
// goes; the counts are read again.
void FollowRestoredFiles(Context& context, const std::set<std::string>& files) {
  SharedState& state = context.state;
  const bool catalogue = files.contains(std::string(CatalogueFileName));
  if (context.review.last && (catalogue || files.contains(context.review.last->termFileName))) {
    context.review = TestReview{};
  }
  if (catalogue && !TitleOfTermFile(state.TermFileName)) {
    PutFirstTitleInUse(context);
  } else if (files.contains(state.TermFileName)) {
    if (state.TestState == test_state::kRunning) state.TestState = test_state::kMustStart;
    state.RecordCount = CountTerms(state.TermFileName);
  }
}

void TellWindows(Context& context, const std::set<std::string>& files) {
  if (files.contains(std::string(CatalogueFileName))) context.screen.DataChanged(CatalogueReplaced());
  for (const std::string& file : files) {
    if (file != CatalogueFileName) context.screen.DataChanged(TermFileReplaced(file));
  }
}

// Stages every file of the backup beside its target and records what the
// restore removes, then marks the plan ready and takes it.
void PutBack(const Backup& backup) {
  IntentJournal journal(Staging::Replacements);
  journal.RestoringBackup(backup.folder);
  std::list<StagedFile> staged;
  for (const BackedUpFile& file : backup.files) {
    if (!file.size) continue;
    StagedFile& copy =
        staged.emplace_back(WorkingPath(file.name), Durability::Flushed, &journal, Replacing::DataFile);
    InputFile source(BackupPath(backup.folder, file.name));
    copy.CopyFrom(source);
    if (static_cast<std::uint64_t>(source.Size()) != *file.size || !source.Unchanged()) {
      throw Refusal("バックアップの " + file.name + " が、戻すあいだに変わりました。何も変更していません");
    }
    copy.Seal();
    InputFile written(copy.StagingPath());
    journal.SealedRestoredFile(copy.StagingPath(), *file.size, ChecksumOf(written));
  }
  for (const BackedUpFile& file : backup.files) {
    if (file.size) continue;
    const std::string path = WorkingPath(file.name);
    if (const std::optional<struct stat> status = StatusOf(path)) {
      if (!S_ISREG(status->st_mode)) throw FileError(path, FileAction::Write, kNotAFile, kNothingWritten);
      journal.RemovingFile(path, {status->st_dev, status->st_ino});
    }
  }
  // From here on the staged files are the plan's: finished, or taken back by the next start.
  for (StagedFile& copy : staged) copy.Keep();
  try {
    journal.RestoreReady();
  } catch (const UserError& error) {
    throw UserError("バックアップ " + backup.folder +
                    " に戻せたか確かめられませんでした。次に起動したときに、" + "仕上げるか取り消します。\n" +
                    error.what());
  }
  try {
    const SettledPlan settled = SettleRestore(ReadJournal());
    if (settled.outcome != SettledPlan::Outcome::kFinished) throw UserError(settled.note);
  } catch (const UserError& error) {
    throw UserError("バックアップ " + backup.folder +
                    " に途中までしか戻せませんでした。次に起動したときに仕上げます。\n" + error.what());
  }
  try {
    journal.Done();
  } catch (const UserError&) {
    // Every step is taken; the next start finds nothing left to do and removes it.
  }
}

// Restores the backup after the question; the files as they are now are
// backed up first, as a change of this run when recorded.
bool Restore(Context& context, const std::string& folder, const std::string& change, bool recorded) {
  RequireNoPendingWork(context);
  const Backup backup = WithoutHistory(Checked(ReadBackup(folder)));
  if (!backup.problem.empty()) {
    throw Refusal("バックアップ " + folder + " は戻せません。" + backup.problem);
  }
  if (!context.screen.Ask(RestoreQuestion(change, backup), kQuestionTitle, Answer::kNo)) return false;
  std::set<std::string> files;
  BackupRequest before{BackupKind::kOperation, "バックアップから戻す (" + folder + ")", backup.titles, {}};
  for (const BackedUpFile& file : backup.files) {
    files.insert(file.name);
    before.files.push_back(file.name);
  }
  Context unrecorded = context;
  if (!recorded) unrecorded.changes = nullptr;
  BackUpBefore(unrecorded, before, Pruning::kLater);
  PutBack(backup);
  PruneQuietly();
  std::string note;
  try {
    FollowRestoredFiles(context, files);
  } catch (const UserError& error) {
    note =
        "\nただし、そのあとタイトル一覧か用語ファイルを読み直せませんでした。\n" + std::string(error.what());
  }
  TellWindows(context, files);
  context.screen.ShowMessage("バックアップ " + folder + " の内容に戻しました" + note, kMessageTitle);
  return true;
}

}  // namespace

std::vector<Backup> ListRestorableBackups() {
  std::vector<Backup> backups = ListBackups();
  for (Backup& backup : backups) backup = Checked(std::move(backup));
  return backups;
}

bool RestoreBackup(Context& context, const std::string& folder) {
  const Backup backup = ReadBackup(folder);
  return Restore(context, folder, Described(backup) + "の前に戻しますか", true);
}

bool UndoLastChange(Context& context) {
  if (!context.changes || context.changes->made.empty()) {
    context.screen.ShowMessage("元に戻せる変更はありません", kMessageTitle);
    return false;
  }
  const MadeBackup last = context.changes->made.back();
  std::string change = "「" + last.operation + "」";
  for (const std::string& title : last.titles) change += "「" + title + "」";
  if (!Restore(context, last.folder, change + "を元に戻しますか", false)) return false;
  context.changes->made.pop_back();
  return true;
}

}  // namespace pokopen
