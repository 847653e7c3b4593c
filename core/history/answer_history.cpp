/*
 * Keeps tests, checked answers and a memory state for each record in an SQLite database. Calls
 * reach it through Database(), which opens it at first need: OpenFresh checks the names and opens,
 * SetUp prepares the log and the schema, and SetAside moves a damaged file away and goes back to
 * OpenFresh. Each write runs in one InTransaction. A failure outside CopyTo ends in Fail, which
 * closes the database and switches the history off, so later calls do nothing or give empty
 * results. Messages wait in notice_ until TakeNotice collects them.
 */
#include "core/history/answer_history.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "core/errors.h"
#include "core/text/text_checks.h"

namespace pokopen {
namespace {

// Raised by PRAGMA user_version when the tables change.
constexpr int kSchemaVersion = 1;

// right_count and first_right stay NULL until EndTest fills them, which marks a test as
// unfinished. checks gains a row for each check, while memories holds a single row for a title,
// term and content, replaced at each review.
constexpr const char* kSchema = R"sql(
CREATE TABLE tests(
  id INTEGER PRIMARY KEY,
  title TEXT NOT NULL,
  started INTEGER NOT NULL,
  asked_term INTEGER NOT NULL,
  question_count INTEGER NOT NULL,
  choice_count INTEGER NOT NULL,
  right_count INTEGER,
  first_right INTEGER);
CREATE INDEX tests_by_title ON tests(title, started);
CREATE TABLE checks(
  id INTEGER PRIMARY KEY,
  test INTEGER NOT NULL,
  title TEXT NOT NULL,
  term TEXT NOT NULL,
  content TEXT NOT NULL,
  first_check INTEGER NOT NULL,
  right INTEGER NOT NULL,
  picked TEXT NOT NULL,
  checked INTEGER NOT NULL);
CREATE INDEX checks_by_record ON checks(title, term, content);
CREATE INDEX checks_by_test ON checks(test);
CREATE TABLE memories(
  title TEXT NOT NULL,
  term TEXT NOT NULL,
  content TEXT NOT NULL,
  stability REAL NOT NULL,
  difficulty REAL NOT NULL,
  last_review INTEGER NOT NULL,
  PRIMARY KEY(title, term, content)) WITHOUT ROWID;
)sql";

constexpr std::string_view kOffNote =
    "テストはそのまま続けられますが、終了するまで成績の履歴は記録しません。";

// Text keys pass through here both when stored and when looked up. The SQL compares them exactly,
// so a key bound untrimmed could miss its rows.
std::string Trimmed(std::string_view text) { return std::string(WithoutTrailingBlanks(text)); }

// The system's reason for a failure of SQLite's, or the nearest one where the
// system gave none (SQLite's own English never reaches the user).
int ErrorNumberOf(sqlite3* database, int code) {
  const int system = database != nullptr ? sqlite3_system_errno(database) : 0;
  if (system != 0) return system;
  // An extended code carries its primary code in the low byte: SQLITE_IOERR_READ is 266, and 266 &
  // 0xff is 10, SQLITE_IOERR, which falls to the default and gives EIO.
  switch (code & 0xff) {
    case SQLITE_FULL:
      return ENOSPC;
    case SQLITE_READONLY:
      return EROFS;
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return EACCES;
    case SQLITE_NOMEM:
      return ENOMEM;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return EBUSY;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return EBADMSG;
    default:
      return EIO;
  }
}

// Only these two codes let SetUp set the file aside; a full disk or a lock leaves it where it is.
bool IsDamage(int code) { return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB; }

// A prepared statement, finalised when it goes.
class Statement {
 public:
  // When the prepare fails, statement_ is null, which sqlite3_finalize accepts, so the destructor
  // needs no test.
  Statement(sqlite3* database, const char* sql) {
    code_ = sqlite3_prepare_v2(database, sql, -1, &statement_, nullptr);
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // The first failure sticks: later Binds and Step then do nothing, so a whole chain can be
  // checked once at its end through code(). Parameters count from 1, while the columns of the
  // getters below count from 0.
  Statement& Bind(int i, std::int64_t value) {
    if (ok()) code_ = sqlite3_bind_int64(statement_, i, value);
    return *this;
  }
  Statement& Bind(int i, double value) {
    if (ok()) code_ = sqlite3_bind_double(statement_, i, value);
    return *this;
  }
  // SQLITE_TRANSIENT makes SQLite take its own copy. It is needed because callers bind
  // temporaries: in TestsOf the string from Trimmed(title) is gone before Step runs.
  Statement& Bind(int i, const std::string& value) {
    if (ok())
      code_ =
          sqlite3_bind_text(statement_, i, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // True while a row is there; code() tells an error from the end.
  bool Step() {
    if (!ok()) return false;
    const int result = sqlite3_step(statement_);
    code_ = result == SQLITE_ROW || result == SQLITE_DONE ? SQLITE_OK : result;
    return result == SQLITE_ROW;
  }
  std::int64_t Integer(int column) const { return sqlite3_column_int64(statement_, column); }
  double Real(int column) const { return sqlite3_column_double(statement_, column); }
  bool IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
  std::string Text(int column) const {
    // The text is fetched before its byte count, since fetching may convert the value and change
    // its length. A NULL column gives an empty string; IsNull tells the two apart.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text != nullptr
               ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
               : std::string();
  }
  bool ok() const { return code_ == SQLITE_OK; }
  int code() const { return code_; }

 private:
  sqlite3_stmt* statement_ = nullptr;
  int code_ = SQLITE_OK;
};

int Execute(sqlite3* database, const char* sql) {
  return sqlite3_exec(database, sql, nullptr, nullptr, nullptr);
}

// One short transaction: BEGIN IMMEDIATE, the work, COMMIT; ROLLBACK when the
// work or the commit fails. Gives SQLite's code of the first failure.
template <typename Work>
int InTransaction(sqlite3* database, Work work) {
  // IMMEDIATE takes the write lock at the start, so any wait for another connection happens before
  // the work has read anything. RecordCheck relies on this to read a memory and replace it with no
  // other writer in between.
  int code = Execute(database, "BEGIN IMMEDIATE");
  if (code != SQLITE_OK) return code;
  code = work();
  if (code == SQLITE_OK) code = Execute(database, "COMMIT");
  // The result of the ROLLBACK is dropped so that code keeps the first failure.
  if (code != SQLITE_OK) Execute(database, "ROLLBACK");
  return code;
}

// lstat does not follow links, so a link that leads nowhere still counts as present.
std::optional<struct stat> LinkStatus(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return std::nullopt;
  return status;
}

// SQLite tries a file it cannot make again read-only, and reports what that
// second try met: a file missing. What kept it from making the file is the
// folder's.
int OpeningError(const std::string& path, int errorNumber) {
  if (errorNumber != ENOENT || LinkStatus(path)) return errorNumber;
  const std::string::size_type slash = path.rfind('/');
  // For history.db the folder is ".", for /history.db it is "/", and for /data/history.db it is
  // "/data".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  // Making a file takes both write and search permission on its folder. If both are there, the
  // first error stands.
  return ::access(folder.c_str(), W_OK | X_OK) != 0 ? errno : errorNumber;
}

}  // namespace

// Opens nothing yet; the file is touched only when a call needs it.
AnswerHistory::AnswerHistory(std::string path) : path_(std::move(path)) {}

AnswerHistory::~AnswerHistory() { Close(); }

void AnswerHistory::Close() {
  // sqlite3_close_v2 puts off the real close until the last statement is finalised. TestsOf,
  // MostMissed and MemoriesOf depend on that, as they call Fail while their Statement is still
  // alive.
  if (database_ != nullptr) sqlite3_close_v2(database_);
  database_ = nullptr;
}

void AnswerHistory::Tell(const std::string& message) {
  if (!notice_.empty()) notice_ += "\n";
  notice_ += message;
}

// Callers work out errorNumber before this runs, because Close gives up the handle it is read
// from. Nothing here sets off_ back, so the history stays off as long as this object lives.
void AnswerHistory::Fail(FileAction action, int errorNumber) {
  Close();
  off_ = true;
  if (told_) return;
  told_ = true;
  Tell(FileError(path_, action, errorNumber, std::string(kOffNote)).what());
}

sqlite3* AnswerHistory::Database() {
  if (off_) return nullptr;
  if (!opened_) {
    // Set before the try, so a failed open is not repeated at each call. Absent reads it too.
    opened_ = true;
    if (!OpenFresh()) return nullptr;
  }
  return database_;
}

bool AnswerHistory::OpenFresh() {
  // Never through a link: SQLite would write the file it points to (and its
  // -wal and -shm beside that one). Nor into a pipe or a device.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::optional<struct stat> status = LinkStatus(path_ + suffix);
    // A missing file is fine, as at the first start: SQLite makes it.
    if (!status) continue;
    if (S_ISLNK(status->st_mode) || !S_ISREG(status->st_mode)) {
      Fail(FileAction::Write, S_ISLNK(status->st_mode) ? kSymbolicLink : kNotAFile);
      return false;
    }
  }
  const int code = sqlite3_open_v2(
      path_.c_str(), &database_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
  if (code != SQLITE_OK) {
    // SQLite usually gives a handle even when the open fails. ErrorNumberOf reads the reason from
    // it, then Fail closes it.
    Fail(FileAction::Open, OpeningError(path_, ErrorNumberOf(database_, code)));
    return false;
  }
  sqlite3_extended_result_codes(database_, 1);
  // Another connection's lock is waited for up to 2000 milliseconds before SQLITE_BUSY comes back.
  sqlite3_busy_timeout(database_, 2000);
  return SetUp();
}

// The first queries: the write-ahead log, then the schema by its version. A
// file that is no database, or a damaged one, is set aside once and a new
// database begun in its place.
bool AnswerHistory::SetUp() {
  int version = -1;
  bool foreign = false;
  int code = Execute(database_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
  if (code == SQLITE_OK) {
    // Both numbers come from one query, and the block finalises the statement before the file may
    // be closed and renamed below.
    Statement read(database_, "SELECT (SELECT user_version FROM pragma_user_version), "
                              "(SELECT count(*) FROM sqlite_schema)");
    if (read.Step()) {
      version = static_cast<int>(read.Integer(0));
      // A new database has version 0 and no tables, and gets the schema below. Version 0 with
      // tables, say 3 of them, is a database made by something else and is handled as if it were
      // none. Version 1 is used as it stands, and 2 would be refused.
      foreign = version == 0 && read.Integer(1) != 0;
    }
    code = read.code();
  }
  if (code == SQLITE_OK && (foreign || version > kSchemaVersion)) {
    if (foreign)
      code = SQLITE_NOTADB;
    else {
      // Written by a later version of the program: left as it is.
      Close();
      // Set by hand, since Fail would want a system error number and there is none for this case.
      off_ = true;
      told_ = true;
      Tell("成績の履歴のファイル " + path_ + " は、新しい版のプログラムで作られたため使えません。" +
           std::string(kOffNote));
      return false;
    }
  }
  // setAside_ ends the circle SetUp, SetAside, OpenFresh, SetUp: damage met a second time goes to
  // Fail below.
  if (IsDamage(code) && !setAside_) {
    Close();
    return SetAside();
  }
  if (code == SQLITE_OK && version == 0) {
    // Tables and version number are committed together. Tables left with version 0 after an
    // interruption would look foreign at the next start, and the file would be set aside.
    code = InTransaction(database_, [this] {
      const int made = Execute(database_, kSchema);
      if (made != SQLITE_OK) return made;
      return Execute(database_, ("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
    });
  }
  if (code != SQLITE_OK) {
    Fail(FileAction::Write, ErrorNumberOf(database_, code));
    return false;
  }
  return true;
}

// Moves the damaged file (with its -wal and -shm) to a name of its own beside
// it, then begins a new database; the notice names both.
bool AnswerHistory::SetAside() {
  // Set before OpenFresh is called below, as that leads back into SetUp.
  setAside_ = true;
  std::string aside = path_ + ".XXXXXX.damaged";
  std::vector<char> name(aside.begin(), aside.end());
  name.push_back('\0');
  // mkstemps replaces the XXXXXX and creates the file, which reserves the name, so the rename
  // below replaces only this empty file. The 8 is the length of ".damaged", the part after the
  // pattern.
  const int made = ::mkstemps(name.data(), 8);
  if (made < 0) {
    Fail(FileAction::Write, errno);
    return false;
  }
  ::close(made);
  aside = name.data();
  if (::rename(path_.c_str(), aside.c_str()) != 0) {
    // Kept at once, because unlink may change errno.
    const int error = errno;
    ::unlink(aside.c_str());
    Fail(FileAction::Write, error);
    return false;
  }
  // The log files belong to the damaged database. Left under the old name, they would lie beside
  // the new one as if they were its own.
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string from = path_ + suffix;
    if (LinkStatus(from)) ::rename(from.c_str(), (aside + suffix).c_str());
  }
  Tell("成績の履歴のファイル " + path_ + " は壊れていたため、" + aside +
       " に移して、新しい履歴を始めました。");
  // A failure of the new database is told with it; later ones are not.
  const bool opened = OpenFresh();
  // Set only after OpenFresh, since Fail stays silent once told_ is true.
  told_ = true;
  return opened;
}

// The id given back ties the later RecordCheck and EndTest calls to this test; nothing is given
// when the history is off or the insert fails.
std::optional<std::int64_t> AnswerHistory::BeginTest(const TestStart& start) {
  sqlite3* database = Database();
  if (database == nullptr) return std::nullopt;
  std::int64_t id = 0;
  const int code = InTransaction(database, [&] {
    Statement insert(database, "INSERT INTO tests(title, started, asked_term, question_count, choice_count) "
                               "VALUES (?, ?, ?, ?, ?)");
    insert.Bind(1, Trimmed(start.title))
        .Bind(2, std::int64_t{start.when})
        .Bind(3, std::int64_t{start.askedTerm})
        .Bind(4, std::int64_t{start.questionCount})
        .Bind(5, std::int64_t{start.choiceCount})
        .Step();
    // Read before any other insert on this connection can change it. After a failed insert the
    // value is not used, as the code then leads to nullopt.
    id = sqlite3_last_insert_rowid(database);
    return insert.code();
  });
  if (code != SQLITE_OK) {
    Fail(FileAction::Write, ErrorNumberOf(database, code));
    return std::nullopt;
  }
  return id;
}

// The check and the memory it changes are stored in one transaction, so neither is kept without
// the other.
void AnswerHistory::RecordCheck(std::int64_t test, const std::string& title, const CheckedAnswer& answer) {
  sqlite3* database = Database();
  if (database == nullptr) return;
  const std::string titleKey = Trimmed(title);
  const std::string term = Trimmed(answer.record.term);
  const std::string content = Trimmed(answer.record.content);
  const int code = InTransaction(database, [&] {
    Statement insert(database,
                     "INSERT INTO checks(test, title, term, content, first_check, right, picked, checked) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    insert.Bind(1, test)
        .Bind(2, titleKey)
        .Bind(3, term)
        .Bind(4, content)
        .Bind(5, std::int64_t{answer.firstCheck})
        .Bind(6, std::int64_t{answer.right})
        .Bind(7, Trimmed(answer.picked))
        .Bind(8, std::int64_t{answer.when})
        .Step();
    // Only the first check of an answer counts as a review; later checks are kept in checks but
    // leave the memory alone.
    if (!insert.ok() || !answer.firstCheck) return insert.code();

    Statement read(database, "SELECT stability, difficulty, last_review FROM memories "
                             "WHERE title = ? AND term = ? AND content = ?");
    read.Bind(1, titleKey).Bind(2, term).Bind(3, content);
    std::optional<memory::Memory> before;
    double elapsedDays = 0;
    if (read.Step()) {
      before = memory::Memory{read.Real(0), read.Real(1)};
      // Seconds to days: a review 129600 seconds after the last one gives 1.5.
      elapsedDays = static_cast<double>(answer.when - read.Integer(2)) / 86400.0;
    }
    // Step gives false both for no row and for an error. Without this test a failed read would
    // pass for a record never reviewed, and its memory would be overwritten.
    if (!read.ok()) return read.code();
    const memory::Memory after =
        memory::AfterReview(before, elapsedDays, answer.right ? memory::Grade::kGood : memory::Grade::kAgain);
    // The primary key makes this replace the earlier row. last_review becomes the time of this
    // answer, from which the next interval is counted.
    Statement write(
        database, "INSERT OR REPLACE INTO memories(title, term, content, stability, difficulty, last_review) "
                  "VALUES (?, ?, ?, ?, ?, ?)");
    write.Bind(1, titleKey)
        .Bind(2, term)
        .Bind(3, content)
        .Bind(4, after.stability)
        .Bind(5, after.difficulty)
        .Bind(6, std::int64_t{answer.when})
        .Step();
    return write.code();
  });
  if (code != SQLITE_OK) Fail(FileAction::Write, ErrorNumberOf(database, code));
}

void AnswerHistory::EndTest(std::int64_t test, std::int32_t right, std::int32_t firstRight) {
  sqlite3* database = Database();
  if (database == nullptr) return;
  const int code = InTransaction(database, [&] {
    // An id that matches no test changes no row and is not an error.
    Statement update(database, "UPDATE tests SET right_count = ?, first_right = ? WHERE id = ?");
    update.Bind(1, std::int64_t{right}).Bind(2, std::int64_t{firstRight}).Bind(3, test).Step();
    return update.code();
  });
  if (code != SQLITE_OK) Fail(FileAction::Write, ErrorNumberOf(database, code));
}

std::vector<TestResult> AnswerHistory::TestsOf(const std::string& title) {
  std::vector<TestResult> tests;
  sqlite3* database = Database();
  if (database == nullptr) return tests;
  // The id settles the order of tests started in the same second.
  Statement read(database, "SELECT id, started, question_count, right_count, first_right FROM tests "
                           "WHERE title = ? ORDER BY started, id");
  read.Bind(1, Trimmed(title));
  while (read.Step()) {
    TestResult test{read.Integer(0), static_cast<std::time_t>(read.Integer(1)),
                    static_cast<std::int32_t>(read.Integer(2)), std::nullopt, std::nullopt};
    if (!read.IsNull(3)) test.right = static_cast<std::int32_t>(read.Integer(3));
    if (!read.IsNull(4)) test.firstRight = static_cast<std::int32_t>(read.Integer(4));
    tests.push_back(test);
  }
  // A failure part of the way leaves the rows read so far in the result.
  if (!read.ok()) Fail(FileAction::Read, ErrorNumberOf(database, read.code()));
  return tests;
}

std::vector<MissedRecord> AnswerHistory::MostMissed(const std::string& title, int limit) {
  std::vector<MissedRecord> missed;
  sqlite3* database = Database();
  if (database == nullptr) return missed;
  // Only wrong first checks count, so a record put right at a second try still has its miss. Of
  // two records with 3 misses each, the one missed more recently comes first. SQLite takes a
  // negative limit as no limit.
  Statement read(database, "SELECT term, content, count(*) AS misses, max(checked) AS last FROM checks "
                           "WHERE title = ? AND first_check = 1 AND right = 0 GROUP BY term, content "
                           "ORDER BY misses DESC, last DESC LIMIT ?");
  read.Bind(1, Trimmed(title)).Bind(2, std::int64_t{limit});
  while (read.Step()) {
    missed.push_back({{read.Text(0), read.Text(1)},
                      static_cast<std::int32_t>(read.Integer(2)),
                      static_cast<std::time_t>(read.Integer(3))});
  }
  if (!read.ok()) Fail(FileAction::Read, ErrorNumberOf(database, read.code()));
  return missed;
}

// The keys hold the trimmed term and content, so a caller must trim a record's text in the same
// way to find it here.
std::map<RecordKey, RecordMemory> AnswerHistory::MemoriesOf(const std::string& title) {
  std::map<RecordKey, RecordMemory> memories;
  sqlite3* database = Database();
  if (database == nullptr) return memories;
  Statement read(database,
                 "SELECT term, content, stability, difficulty, last_review FROM memories WHERE title = ?");
  read.Bind(1, Trimmed(title));
  while (read.Step()) {
    memories[{read.Text(0), read.Text(1)}] = {{read.Real(2), read.Real(3)},
                                              static_cast<std::time_t>(read.Integer(4))};
  }
  if (!read.ok()) Fail(FileAction::Read, ErrorNumberOf(database, read.code()));
  return memories;
}

// Lets ClearTitle, RenameTitle and CopyTo return without creating a database that would have
// nothing for them. Once an open has been tried, this is false whatever is on the disk.
bool AnswerHistory::Absent() const { return !opened_ && !LinkStatus(path_); }

void AnswerHistory::ClearTitle(const std::string& title) {
  if (Absent()) return;
  sqlite3* database = Database();
  if (database == nullptr) return;
  const std::string key = Trimmed(title);
  const int code = InTransaction(database, [&] {
    // All three tables are cleared in one transaction, so a failure leaves the title's history
    // whole.
    for (const char* sql : {"DELETE FROM checks WHERE title = ?", "DELETE FROM tests WHERE title = ?",
                            "DELETE FROM memories WHERE title = ?"}) {
      Statement remove(database, sql);
      remove.Bind(1, key).Step();
      if (!remove.ok()) return remove.code();
    }
    return SQLITE_OK;
  });
  if (code != SQLITE_OK) Fail(FileAction::Write, ErrorNumberOf(database, code));
}

void AnswerHistory::RenameTitle(const std::string& from, const std::string& to) {
  const std::string oldKey = Trimmed(from);
  const std::string newKey = Trimmed(to);
  if (oldKey == newKey || Absent()) return;
  sqlite3* database = Database();
  if (database == nullptr) return;
  const int code = InTransaction(database, [&] {
    // If the new title already has a memory for the same term and content, OR REPLACE lets the
    // moved row take its place; a plain UPDATE would break the primary key and undo the whole
    // rename. The other two tables have no such key, so their rows simply join those of the new
    // title.
    for (const char* sql :
         {"UPDATE checks SET title = ?1 WHERE title = ?2", "UPDATE tests SET title = ?1 WHERE title = ?2",
          "UPDATE OR REPLACE memories SET title = ?1 WHERE title = ?2"}) {
      Statement update(database, sql);
      update.Bind(1, newKey).Bind(2, oldKey).Step();
      if (!update.ok()) return update.code();
    }
    return SQLITE_OK;
  });
  if (code != SQLITE_OK) Fail(FileAction::Write, ErrorNumberOf(database, code));
}

// The backup interface also copies committed changes that are still in the -wal file, which a copy
// of the main file alone would miss. A failure only gives false: no notice is left and the history
// stays on.
bool AnswerHistory::CopyTo(const std::string& path) {
  if (Absent()) return false;
  sqlite3* database = Database();
  if (database == nullptr) return false;
  sqlite3* copy = nullptr;
  int code = sqlite3_open_v2(path.c_str(), &copy,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
  if (code == SQLITE_OK) {
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", database, "main");
    if (backup == nullptr) {
      // sqlite3_backup_init leaves its error in the destination connection.
      code = sqlite3_errcode(copy);
    } else {
      // -1 copies all pages in one call. Success is SQLITE_DONE here, not SQLITE_OK, so only then
      // does the result of the finish count; otherwise the code of the step is kept.
      code = sqlite3_backup_step(backup, -1);
      const int finished = sqlite3_backup_finish(backup);
      code = code == SQLITE_DONE ? finished : code;
    }
  }
  // Runs after a failed open too, as the handle must still be released; the first error is kept
  // over one from the close.
  if (sqlite3_close(copy) != SQLITE_OK && code == SQLITE_OK) code = SQLITE_IOERR;
  return code == SQLITE_OK;
}

// Hands the text over and empties it, so a notice is given once; the result is empty when there is
// nothing to tell.
std::string AnswerHistory::TakeNotice() { return std::exchange(notice_, {}); }

}  // namespace pokopen
