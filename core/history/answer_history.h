#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/files/catalogue.h"
#include "core/history/memory_model.h"

struct sqlite3;

namespace pokopen {
enum class FileAction;
}

// The history of every checked answer, kept beside the data files in an
// SQLite database of its own ("pokopen-history.sqlite3", write-ahead log,
// one short transaction a write). A record is known by its title and its
// two texts (without their trailing blanks), never by its position, so that
// deletions and renumbering never mix the histories of two records; a title
// renamed keeps its history, a title deleted keeps it too.
// The history never stops a test: when the database cannot be opened or
// written, nothing more is kept until the program ends, and the first failure
// of the run gives one message (TakeNotice); a symbolic link, a pipe or a
// device at its name is refused so. A damaged database is set aside under a
// name of its own and a new one begun, and the notice names both.
namespace pokopen {

// A record as the history knows it.
struct RecordKey {
  std::string term;
  std::string content;
  auto operator<=>(const RecordKey&) const = default;
};

struct TestStart {
  std::string title;
  bool askedTerm = true;  // the side asked: the term (用語名), or else the content
  std::int32_t questionCount = 0;
  std::int32_t choiceCount = 0;
  std::time_t when = 0;
};

struct CheckedAnswer {
  RecordKey record;  // the record asked
  bool right = false;
  bool firstCheck = false;  // the question's first check, which the memory model grades
  std::string picked;       // the text of the choice picked, without trailing blanks
  std::time_t when = 0;
};

// One test of a title, as the results window lists it.
struct TestResult {
  std::int64_t id = 0;
  std::time_t started = 0;
  std::int32_t questionCount = 0;
  std::optional<std::int32_t> right;       // the design's count; none for a test not ended
  std::optional<std::int32_t> firstRight;  // right at the first check
};

// A record missed at its first check, as the results window lists it.
struct MissedRecord {
  RecordKey record;
  std::int32_t misses = 0;
  std::time_t lastMissed = 0;
};

// What the memory model knows of a record: its memory after its last first
// check, and when that was.
struct RecordMemory {
  memory::Memory memory;
  std::time_t lastReview = 0;
};

class AnswerHistory {
 public:
  // The database at path, opened at its first use.
  explicit AnswerHistory(std::string path = "./" + std::string(kHistoryFileName));
  ~AnswerHistory();
  AnswerHistory(const AnswerHistory&) = delete;
  AnswerHistory& operator=(const AnswerHistory&) = delete;

  // A test begins: gives its number, nothing when it cannot be kept.
  std::optional<std::int64_t> BeginTest(const TestStart& start);
  // A check of a question of that test; a first check also updates the
  // record's memory (Good when right, Again when wrong).
  void RecordCheck(std::int64_t test, const std::string& title, const CheckedAnswer& answer);
  // The test's counts at its end.
  void EndTest(std::int64_t test, std::int32_t right, std::int32_t firstRight);

  // What the results window shows of a title, oldest test first; the most
  // missed records, most first, then the latest missed first.
  std::vector<TestResult> TestsOf(const std::string& title);
  std::vector<MissedRecord> MostMissed(const std::string& title, int limit);
  // Every record of the title the model has reviewed.
  std::map<RecordKey, RecordMemory> MemoriesOf(const std::string& title);

  // Removes the title's history (記録を消す); a rename moves it to the new
  // name, where the memory of a record the new name already knew gives way
  // to the moved one.
  void ClearTitle(const std::string& title);
  void RenameTitle(const std::string& from, const std::string& to);

  // Writes a consistent copy of the database to path through SQLite's
  // backup interface (never through a link at path); false when there is no
  // database yet, or it cannot be read or the copy written.
  bool CopyTo(const std::string& path);

  // What the user must be told of the history's failures, once a run; empty
  // when there is nothing (new) to tell. Taking it clears it.
  std::string TakeNotice();

 private:
  // The database, opened (and a damaged one set aside) at the first use;
  // null once a failure has switched the history off for this run.
  sqlite3* Database();
  // No database yet: nothing to change or copy, and none is made for it.
  bool Absent() const;
  bool OpenFresh();
  bool SetUp();
  bool SetAside();
  void Close();
  // Switches the history off for the run and keeps the notice of the first failure.
  void Fail(FileAction action, int errorNumber);
  void Tell(const std::string& message);

  std::string path_;
  sqlite3* database_ = nullptr;
  bool opened_ = false;    // tried to open already
  bool off_ = false;       // a failure switched the history off for this run
  bool told_ = false;      // the first failure was told
  bool setAside_ = false;  // a damaged file was set aside this run
  std::string notice_;
};

}  // namespace pokopen
