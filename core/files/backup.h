#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/context.h"
#include "core/files/catalogue.h"
#include "core/files/intent_journal.h"

// Copies of the data files as they were before a change, kept in the
// working directory's folder "backup", one folder a backup, named by its
// time and a number that makes it unique: "backup/20270104-103015-1". Each
// holds the files byte for byte and, written last, "backup.txt": UTF-8 lines
//   pokopen-backup 1
//   kind operation                    or "daily": the first start of a day
//   when 2027-01-04 10:30:15
//   operation データ削除               what the backup was made for
//   title 03 英単語                   each title it was made for, if any
//   file tango03.txt 11200            a file held, with its size
//   absent tango05.txt                a file that was not there
// A backup without that file, or with a file of another size, is not
// complete: it is listed with what is wrong and never restored. Nothing is
// written through a symbolic link, over an existing folder, or read from a
// folder that is a link.
namespace pokopen {

inline constexpr std::string_view kBackupFolderName = "backup";
inline constexpr std::string_view kBackupManifestName = "backup.txt";
// What is kept: the newest operation backups, and the daily ones of the last days.
inline constexpr std::size_t kKeptOperationBackups = 50;
inline constexpr int kKeptDailyBackupDays = 7;

enum class BackupKind { kOperation, kDaily };

// A file a backup holds that is written by a copier of its own instead of
// copied byte for byte: the history database, whose live file only SQLite
// can copy consistently. write makes the copy at the path it is given and
// gives false when there is nothing to copy.
struct CopiedFile {
  std::string name;  // "pokopen-history.sqlite3"
  std::function<bool(const std::string& path)> write;
};

// What a backup is made of, and for what.
struct BackupRequest {
  BackupKind kind = BackupKind::kOperation;
  std::string operation;            // as the user reads it: "データ削除"
  std::vector<std::string> titles;  // "03 英単語"
  std::vector<std::string> files;   // data files of the working directory: "tango03.txt"
};

struct BackedUpFile {
  std::string name;                   // "tango03.txt"
  std::optional<std::uint64_t> size;  // none: the file was not there
  bool operator==(const BackedUpFile&) const = default;
};

struct Backup {
  std::string folder;  // "20270104-103015-1"
  BackupKind kind = BackupKind::kOperation;
  std::string when;  // "2027-01-04 10:30:15"
  std::string operation;
  std::vector<std::string> titles;
  std::vector<BackedUpFile> files;
  std::string problem;  // why it cannot be restored; empty when it can
};

// Copies the files into a new backup, complete and on disk before it
// returns; gives its folder's name. Throws FileError naming what could not
// be copied or written; a backup left half-made is removed.
// The copied files are written by their copiers after the files.
std::string MakeBackup(const BackupRequest& request, std::time_t now,
                       const std::vector<CopiedFile>& copied = {});

// The backups of the working directory, newest first; nothing without the folder.
std::vector<Backup> ListBackups();

// The backup in the folder of that name, with what is wrong with it.
Backup ReadBackup(const std::string& folder);

// The path of a file of a backup: "./backup/20270104-103015-1/tango03.txt".
std::string BackupPath(const std::string& folder, std::string_view file = {});

// Removes the operation backups past the newest kept ones and the daily
// ones older than the days kept; only complete backups of the program's own
// naming are removed.
void PruneBackups(std::time_t now);

// Whether a daily backup of the day of now is there.
bool HasDailyBackup(std::time_t now);

// At the first start of a day: a daily backup of the catalogue and every
// term file it lists, and the files copied (the history of answers), then
// the prune. Gives the new backup's folder, or
// nothing when the day has one already or there is no catalogue to keep.
// Throws as MakeBackup does.
std::optional<std::string> KeepDailyBackup(std::time_t now, const std::vector<CopiedFile>& copied = {});

// A change made in this run, which undo may take back: the backup made before it.
struct MadeBackup {
  std::string folder;
  std::string operation;
  std::vector<std::string> titles;
};

// The changes of this run, oldest first.
struct ChangeHistory {
  std::vector<MadeBackup> made;
};

// A title as a backup names it: "03 英単語".
std::string BackupTitle(const TitleRecord& title);

// The data files a journalled plan may change: what a backup made before
// finishing or taking it back holds. Nothing for a journal of new files only,
// whose settling replaces no data.
std::vector<std::string> FilesOfPlan(const JournalContents& journal);

// Backs up what a change is about to replace or remove, before anything of
// it is written: makes the backup, prunes the old ones, and adds it to the
// context's history of changes when there is one. Throws as MakeBackup does.
// A restore passes Pruning::kLater: the backup it puts back must not be
// pruned by its own backup, and it prunes once it is done.
enum class Pruning { kNow, kLater };
void BackUpBefore(Context& context, const BackupRequest& request, Pruning pruning = Pruning::kNow);

// Removes what the newest backups leave to remove; a failure changes no
// backup kept and is not told.
void PruneQuietly();

}  // namespace pokopen
