#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The record of the files an operation is about to make in the working
// directory, so that the next start acts on those files and on nothing else.
// One operation at a time: the journal is made new by the operation's first
// line and never appended to by another. A line is written and flushed to
// disk before the step it announces, and the journal goes when none of the
// files it names is left. Plain ASCII lines, each ending in a blank and the
// CRC-32 of what stands before it, as eight hex digits:
//   pokopen-journal 2                 first line
//   new NAME                          a staged file is about to be created at NAME
//   replace NAME                      the same, for a file that replaces its target whole
//   made NAME DEVICE INODE            it was created, and is this file
//   aside NAME DEVICE INODE           the file DEVICE INODE is about to be moved to NAME
// NAME is target + "." + six letters or digits + ".new" (staged) or ".old"
// (set aside), the target being a term file, the scratch file or the catalogue.
// A title deletion writes its plan before it stages the new catalogue:
//   drop NUMBER                       title NUMBER leaves the catalogue
//   drop-aside NAME DEVICE INODE      its term file, DEVICE INODE, goes to NAME, then away
//   move FROM TO DEVICE INODE         the term file FROM, DEVICE INODE, becomes TO
// and, once the new catalogue is on disk beside the old one with its name:
//   sealed NAME SIZE CRC              the staged file NAME holds SIZE bytes of that CRC-32
//   ready                             every step of the plan is to be taken
// A restore of a backup writes its plan first, then stages the files it
// puts back (replace, made and sealed lines), then the removals, then ready:
//   restore FOLDER                    the backup backup/FOLDER is put back
//   remove NAME DEVICE INODE          NAME, DEVICE INODE, which the backup had not, goes
// A journal with a line that fails its check was not written by this
// program as it stands: it is set aside as pokopen.journal + "." + six
// letters or digits + ".damaged", acted on not at all, and named at every
// start until the user removes it.
namespace pokopen {

inline constexpr std::string_view kJournalFileName = "pokopen.journal";
inline constexpr std::string_view kDamagedEnding = ".damaged";

// The endings of the names a staged file and a set-aside file take beside
// their target: target + "." + six random letters or digits + ending.
inline constexpr std::string_view kStagedEnding = ".new";
inline constexpr std::string_view kSetAsideEnding = ".old";

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Makes a finished rename, link or removal durable: the folder's entries are
// flushed like a file.
void SyncFolderOf(const std::string& path);

// One operation's writes to the journal. Nothing is written until the first
// record; when the object goes, the journal is removed if none of the files
// it names is left (a staged file kept for the next start keeps it).
// What the staged files of one operation are: new files, which the next
// start may put in place, or whole replacements of existing files, which are
// either renamed into place in one step or never, so a leftover is removed.
enum class Staging { NewFiles, Replacements };

class IntentJournal {
 public:
  explicit IntentJournal(Staging staging = Staging::NewFiles) : staging_(staging) {}
  ~IntentJournal();
  IntentJournal(const IntentJournal&) = delete;
  IntentJournal& operator=(const IntentJournal&) = delete;

  // Each throws FileError naming the journal when it cannot be written.
  void StagingAt(const std::string& path);
  void Staged(const std::string& path, FileIdentity file);
  void SettingAsideAt(const std::string& path, FileIdentity file);

  // The plan of a title deletion, line by line, then the size and checksum
  // of the staged catalogue, then its mark that every step is to be taken.
  // Each throws FileError naming the catalogue when the journal cannot be written.
  void DeletingTitle(const std::string& number);
  void DroppingTermFile(const std::string& asidePath, FileIdentity file);
  void MovingTermFile(const std::string& from, const std::string& to, FileIdentity file);
  void SealedCatalogue(const std::string& stagedPath, std::uint64_t size, std::uint32_t checksum);
  void DeletionReady();
  // The plan of a restore: the backup put back, the size and checksum of each
  // file staged from it, the files it removes, then its mark. Each throws
  // FileError naming the journal's own file when the journal cannot be written.
  void RestoringBackup(const std::string& folder);
  void SealedRestoredFile(const std::string& stagedPath, std::uint64_t size, std::uint32_t checksum);
  void RemovingFile(const std::string& path, FileIdentity file);
  void RestoreReady();
  // The deletion or restore is finished: the journal goes now.
  void Done();

 private:
  // Adds the line, flushed to disk; a failure is told as one of writing told.
  void Append(const std::string& line, const std::string& told);

  Staging staging_;
  int descriptor_ = -1;
};

// The bytes a sealed staged file was recorded with.
struct SealedBytes {
  std::uint64_t size = 0;
  std::uint32_t checksum = 0;
  bool operator==(const SealedBytes&) const = default;
};

// What a journal names: a staged or a set-aside file, with the identity it
// was recorded with (none for a staged file announced but not yet made).
struct JournalEntry {
  bool setAside = false;
  bool replacement = false;  // a staged file that replaces its target whole
  std::string name;          // as written: "tango03.txt.aB3dE9.new"
  std::string target;        // the name it stands beside: "tango03.txt"
  std::optional<FileIdentity> identity;
  std::optional<SealedBytes> sealed;  // a title deletion's catalogue, once written out
};

// The plan of a title deletion, as its journal lines name it.
struct TermFileMove {
  std::string from;  // "tango05.txt"
  std::string to;    // "tango04.txt"
  FileIdentity identity;
};

struct TitleDeletion {
  std::string number;                   // of the title deleted
  std::optional<JournalEntry> dropped;  // its term file's set-aside name; none without a term file
  std::vector<TermFileMove> moves;      // in the order they are taken
  bool ready = false;                   // the new catalogue is sealed: finish, never take back
};

// The plan of a restore, as its journal lines name it; its staged files are
// the journal's sealed replacements.
struct FileRemoval {
  std::string name;  // "tango05.txt"
  FileIdentity identity;
};

struct Restoration {
  std::string backup;                 // the backup's folder: "20270104-103015-1"
  std::vector<FileRemoval> removals;  // files the backup had not
  bool ready = false;                 // every file is staged and sealed: finish, never take back
};

struct JournalContents {
  bool found = false;    // there is a journal
  bool damaged = false;  // a whole line of it fails its check or its form: nothing in it may be acted on
  std::vector<JournalEntry> entries;
  std::optional<TitleDeletion> deletion;
  std::optional<Restoration> restoration;
};

// One line as the journal writes it: the text, a blank, its CRC-32 and the line end.
std::string JournalLine(std::string_view text);

// Reads the working directory's journal, never through a link. A last line
// without its line end is a write that was cut off; what it announced was
// never begun, so it is passed over. Throws FileError naming the journal when
// it is there but cannot be read, is not a regular file or has another name
// (a hard link: what it holds may be another file's).
JournalContents ReadJournal();

// Removes the journal and makes that durable.
void RemoveJournal();

// The paths of the damaged journals set aside in the working directory ("./pokopen.journal.aB3dE9.damaged").
std::vector<std::string> DamagedJournals();

// Whether a journal stands in the working directory.
bool JournalExists();

// Whether an operation is left unfinished in the working directory: a journal
// or a damaged one set aside is there. While one is, no data file is made.
bool WorkIsPending();

// The target a staged or set-aside file's name stands beside ("tango03.txt"
// for "tango03.txt.aB3dE9.new"), or nothing when the name has not that shape.
std::optional<std::string> SiblingTarget(std::string_view name);

}  // namespace pokopen
