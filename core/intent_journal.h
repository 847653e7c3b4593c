#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The record of the files an operation is about to make in the working
// directory, so that the next start acts on those files and on nothing else.
// A line is written and flushed to disk before the step it announces, and the
// journal goes when none of the files it names is left. Plain ASCII lines:
//   pokopen-journal 1                 first line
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
// and, once the new catalogue is sealed on disk beside the old one:
//   ready                             every step of the plan is to be taken
namespace pokopen {

inline constexpr std::string_view kJournalFileName = "pokopen.journal";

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

  // The plan of a title deletion, line by line, then its mark that the new
  // catalogue is sealed and every step is to be taken. Each throws FileError
  // naming the catalogue when the journal cannot be written.
  void DeletingTitle(const std::string& number);
  void DroppingTermFile(const std::string& asidePath, FileIdentity file);
  void MovingTermFile(const std::string& from, const std::string& to, FileIdentity file);
  void DeletionReady();
  // The deletion is finished: the journal goes now.
  void Done();

 private:
  // Adds the line, flushed to disk; a failure is told as one of writing told.
  void Append(const std::string& line, const std::string& told);

  Staging staging_;
  int descriptor_ = -1;
};

// What a journal names: a staged or a set-aside file, with the identity it
// was recorded with (none for a staged file announced but not yet made).
struct JournalEntry {
  bool setAside = false;
  bool replacement = false;  // a staged file that replaces its target whole
  std::string name;          // as written: "tango03.txt.aB3dE9.new"
  std::string target;        // the name it stands beside: "tango03.txt"
  std::optional<FileIdentity> identity;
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

struct JournalContents {
  bool found = false;    // there is a journal
  bool damaged = false;  // a whole line of it could not be read: nothing in it may be acted on
  std::vector<JournalEntry> entries;
  std::optional<TitleDeletion> deletion;
};

// Reads the working directory's journal, never through a link. A last line
// without its line end is a write that was cut off; what it announced was
// never begun, so it is passed over. Throws FileError when the journal is
// there but cannot be read, or is not a regular file.
JournalContents ReadJournal();

// Removes the journal and makes that durable.
void RemoveJournal();

// The target a staged or set-aside file's name stands beside ("tango03.txt"
// for "tango03.txt.aB3dE9.new"), or nothing when the name has not that shape.
std::optional<std::string> SiblingTarget(std::string_view name);

}  // namespace pokopen
