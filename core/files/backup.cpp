/*
 * Makes, lists, checks and prunes dated copies of the data files. MakeBackup opens its sources
 * before it creates anything, claims a new folder, copies into it and writes the manifest last, so
 * ReadBackupAt can take a folder without a readable manifest for an unfinished one. Reading runs
 * through ParseManifest and then FileProblem, and what they find ends up in Backup::problem, which
 * pruning and the daily check consult. Sorting, the daily check and the age limit go by the local
 * time in the folder's name, not by the times of the files.
 */
#include "core/files/backup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <list>
#include <set>
#include <sstream>
#include <utility>

#include "core/errors.h"
#include "core/files/catalogue.h"
#include "core/files/file_stream.h"
#include "core/text/text_checks.h"

namespace pokopen {
namespace {

constexpr std::string_view kManifestHeader = "pokopen-backup 1";
constexpr const char* kNotMade = "バックアップを作れないため、何も変更していません。";

// A descriptor closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int descriptor = -1) : descriptor_(descriptor) {}
  ~Descriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  // Leaves -1 in the moved-from object, so the descriptor is closed once, by its last owner.
  Descriptor(Descriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return descriptor_; }
  explicit operator bool() const { return descriptor_ >= 0; }

 private:
  int descriptor_;
};

std::string RootPath() { return WorkingPath(kBackupFolderName); }

// The backup folder, never through a link; made when asked for and missing.
// Gives no descriptor when it is missing and not to be made.
Descriptor OpenRoot(bool make) {
  const std::string path = RootPath();
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int descriptor = ::open(path.c_str(), kFlags);
  if (descriptor < 0 && errno == ENOENT && make) {
    // EEXIST is accepted because another process may have made the folder since the open above;
    // the second open then judges what stands there.
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
      throw FileError(path, FileAction::Write, errno, kNotMade);
    }
    SyncFolderOf(path);
    descriptor = ::open(path.c_str(), kFlags);
  }
  if (descriptor < 0 && errno == ENOENT && !make) return Descriptor();
  if (descriptor < 0) {
    // Saved because lstat may overwrite errno. The lstat is needed since opening a link with both
    // O_DIRECTORY and O_NOFOLLOW can fail with ENOTDIR instead of ELOOP, and the user should be
    // told of the link.
    const int error = errno;
    struct stat status {};
    const bool link = error == ELOOP || (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode));
    const int reason = link ? kSymbolicLink : error;
    throw FileError(path, make ? FileAction::Write : FileAction::Read, reason, make ? kNotMade : "");
  }
  return Descriptor(descriptor);
}

std::string TimeText(std::time_t now, const char* format) {
  std::tm local{};
  ::localtime_r(&now, &local);
  // The longest format used here gives 19 characters, as in "2027-01-04 10:30:15", and strftime
  // adds the closing null.
  char text[32];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

// "20270104-103015-1": eight digits, a dash, six digits, a dash, a number from 1.
bool IsBackupName(std::string_view name) {
  // The shortest name has 8 + 1 + 6 + 1 + 1 = 17 characters. The length is tested first, so the
  // fixed positions after it exist. A number may not start with 0, which leaves one spelling for
  // each.
  if (name.size() < 17 || name[8] != '-' || name[15] != '-' || name[16] == '0') return false;
  for (std::size_t n = 0; n < name.size(); ++n) {
    if (n != 8 && n != 15 && (name[n] < '0' || name[n] > '9')) return false;
  }
  // 22 characters leave six digits for the number, up to 999999, so the std::stoul in Newer cannot
  // overflow.
  return name.size() <= 22;
}

// Newest first: by time, then by the number within the same second.
bool Newer(const Backup& a, const Backup& b) {
  // The first 15 characters, "20270104-103015", have a fixed width, so comparing them as text
  // compares the times. The number has no fixed width and is compared by value: 10 is newer than
  // 9, though "10" sorts before "9" as text. Both folders must have passed IsBackupName.
  const std::string_view stampA = std::string_view(a.folder).substr(0, 15);
  const std::string_view stampB = std::string_view(b.folder).substr(0, 15);
  if (stampA != stampB) return stampA > stampB;
  return std::stoul(a.folder.substr(16)) > std::stoul(b.folder.substr(16));
}

// A file a backup may hold: the catalogue, a term file or the history of answers.
bool IsDataFileName(std::string_view name) {
  return name == CatalogueFileName || IsTermFileName(name) || name == kHistoryFileName;
}

void WriteAll(int descriptor, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // errno says something only after a negative result; a write of 0 bytes is reported as cut
    // short, since trying again might never end.
    if (written <= 0)
      throw FileError(path, FileAction::Write, written < 0 ? errno : kWriteCutShort, kNotMade);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Copies size bytes from one descriptor to the other: within the kernel
// (a reflink where the file system shares blocks), or through a buffer where
// it cannot.
void CopyBytes(int from, int to, std::uint64_t size, const std::string& source, const std::string& copy) {
  std::uint64_t copied = 0;
  while (copied < size) {
    // The null offsets make the kernel use and advance the positions of both descriptors. The
    // fallback below can therefore take over in the middle of a file and continue where the kernel
    // stopped. A size of 0 skips the loop and leaves an empty copy.
    const ssize_t moved = ::copy_file_range(from, nullptr, to, nullptr, size - copied, 0);
    if (moved > 0) {
      copied += static_cast<std::uint64_t>(moved);
      continue;
    }
    if (moved < 0 && errno == EINTR) continue;
    // Nothing moved while bytes are still due means the source ended before its recorded size. The
    // four error numbers named here say that the kernel cannot copy between these two files, and
    // they lead to the buffer; other errors end the backup.
    if (moved == 0 || (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL)) {
      throw FileError(copy, FileAction::Write, moved == 0 ? kWriteCutShort : errno, kNotMade);
    }
    char buffer[1 << 16];
    // When the kernel cannot copy, a file of 100,000 bytes may go through in two rounds, 65,536
    // bytes and then 34,464. Each round tries the kernel first again.
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw FileError(source, FileAction::Read, got < 0 ? errno : kWriteCutShort, kNotMade);
    WriteAll(to, std::string_view(buffer, static_cast<std::size_t>(got)), copy);
    copied += static_cast<std::uint64_t>(got);
  }
}

void Flush(int descriptor, const std::string& path) {
  // Without a successful fsync the copy may exist in memory only, so the backup counts as not made
  // and the change it was meant to precede does not start.
  if (::fsync(descriptor) != 0) throw FileError(path, FileAction::WrittenUnconfirmed, errno, kNotMade);
}

// A data file to be backed up, opened before anything is made: one that
// cannot be read stops the backup with nothing made.
struct Source {
  std::string name;
  Descriptor file;
  std::optional<std::uint64_t> size;  // none: there is no such file
};

void OpenSource(const std::string& name, std::list<Source>& sources) {
  const std::string path = WorkingPath(name);
  // O_NONBLOCK keeps the open from waiting when a named pipe stands at the name; UnusableReason
  // then looks at what was opened.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  const int error = errno;  // before anything else may set it
  Source& source = sources.emplace_back(Source{name, std::move(file), std::nullopt});
  // A missing file is no failure: its source stays in the list without a size, and the manifest
  // gets an "absent" line for it.
  if (!source.file && error == ENOENT) return;
  if (!source.file)
    throw FileError(path, FileAction::Open, OpenFailure(path, error, OpenedFor::Read), kNotMade);
  struct stat status {};
  if (const int reason = UnusableReason(source.file.get(), Accepted::RegularFiles, status); reason != 0) {
    throw FileError(path, FileAction::Open, reason, kNotMade);
  }
  // Taken from the open descriptor. The same number tells CopyBytes how much to copy and goes into
  // the manifest, where FileProblem later compares it with the copy.
  source.size = static_cast<std::uint64_t>(status.st_size);
}

// Copies the source into the folder, flushed.
void CopyInto(int folder, const std::string& folderPath, const Source& source) {
  // This path serves the error messages; the file itself is made relative to the open folder.
  // O_EXCL refuses a name that is already there, so a request must not name an existing file
  // twice. The source must have a size.
  const std::string copy = folderPath + "/" + source.name;
  Descriptor to(
      ::openat(folder, source.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!to) throw FileError(copy, FileAction::Write, errno, kNotMade);
  CopyBytes(source.file.get(), to.get(), *source.size, WorkingPath(source.name), copy);
  Flush(to.get(), copy);
}

// The size of a file a copier wrote, once it is on disk.
std::uint64_t FlushedSize(const std::string& path) {
  // The copier has written and closed the file by its path, so it is opened again here. A
  // read-only descriptor is enough for fsync and fstat.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat status {};
  if (!file || ::fstat(file.get(), &status) != 0) throw FileError(path, FileAction::Write, errno, kNotMade);
  Flush(file.get(), path);
  return static_cast<std::uint64_t>(status.st_size);
}

// Writes the lines ParseManifest reads back, such as "file tango03.txt 11200". The operation and
// the titles must hold no line break, because the rest would be read as a line of its own.
std::string ManifestText(const BackupRequest& request, std::time_t now,
                         const std::vector<BackedUpFile>& files) {
  std::string text = std::string(kManifestHeader) + "\n";
  text += request.kind == BackupKind::kDaily ? "kind daily\n" : "kind operation\n";
  text += "when " + TimeText(now, "%Y-%m-%d %H:%M:%S") + "\n";
  text += "operation " + request.operation + "\n";
  for (const std::string& title : request.titles) text += "title " + title + "\n";
  for (const BackedUpFile& file : files) {
    text += file.size ? "file " + file.name + " " + std::to_string(*file.size) + "\n"
                      : "absent " + file.name + "\n";
  }
  return text;
}

// Removes a backup folder's files of the given names and then the folder,
// which stays when anything else is left in it.
void RemoveFolder(int root, const std::string& folder, const std::vector<std::string>& names) {
  {
    Descriptor into(::openat(root, folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!into) return;
    // Names are removed in the order given, which PruneBackups relies on. Failures are passed over
    // here: a file that stays makes the removal of the folder below fail, and the folder stays
    // too.
    for (const std::string& name : names) ::unlinkat(into.get(), name.c_str(), 0);
  }
  ::unlinkat(root, folder.c_str(), AT_REMOVEDIR);
}

// The whole of a small file of the folder, never through a link.
std::optional<std::string> ReadSmallFile(int folder, const std::string& name) {
  Descriptor file(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file) return std::nullopt;
  struct stat status {};
  // More than 1 MiB (1,048,576 bytes) is refused before memory is set aside for it.
  if (UnusableReason(file.get(), Accepted::RegularFiles, status) != 0 || status.st_size > (1 << 20)) {
    return std::nullopt;
  }
  std::string text(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t read = ::read(file.get(), text.data() + got, text.size() - got);
    if (read < 0 && errno == EINTR) continue;
    // A read of 0 means the file became shorter after its size was taken; a partial text is not
    // handed on.
    if (read <= 0) return std::nullopt;
    got += static_cast<std::size_t>(read);
  }
  return text;
}

// The manifest's lines into backup; false at the first line that is none of its own.
bool ParseManifest(const std::string& text, Backup& backup) {
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != kManifestHeader) return false;
  // Each of these three lines must occur exactly once. A second "when", for example, fails the
  // test on its flag, matches no later branch and ends in the refusal at the bottom. Titles and
  // files may occur any number of times, and the order after the header is free. On a refusal,
  // backup keeps what was read up to then.
  bool kind = false, when = false, operation = false;
  while (std::getline(lines, line)) {
    const std::size_t blank = line.find(' ');
    const std::string word = line.substr(0, blank);
    const std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
    if (word == "kind" && (rest == "daily" || rest == "operation") && !kind) {
      backup.kind = rest == "daily" ? BackupKind::kDaily : BackupKind::kOperation;
      kind = true;
    } else if (word == "when" && !when) {
      backup.when = rest;
      when = true;
    } else if (word == "operation" && !operation) {
      backup.operation = rest;
      operation = true;
    } else if (word == "title") {
      backup.titles.push_back(rest);
    } else if (word == "absent" && IsDataFileName(rest)) {
      backup.files.push_back({rest, std::nullopt});
    } else if (word == "file") {
      // For "file tango03.txt 11200", rest is "tango03.txt 11200" and gap is 11, which gives the
      // name "tango03.txt" and the size "11200". At most 15 digits are taken, so std::stoull
      // cannot overflow.
      const std::size_t gap = rest.find(' ');
      const std::string name = rest.substr(0, gap);
      const std::string size = gap == std::string::npos ? "" : rest.substr(gap + 1);
      if (!IsDataFileName(name) || size.empty() || size.size() > 15 ||
          size.find_first_not_of("0123456789") != std::string::npos) {
        return false;
      }
      backup.files.push_back({name, std::stoull(size)});
    } else {
      return false;
    }
  }
  return kind && when && operation;
}

// What is wrong with the files the manifest names: a file missing, of
// another size, or not a plain file.
std::string FileProblem(int folder, const Backup& backup) {
  // Gives the first problem found, or an empty text. Only presence, type and size are compared,
  // not the contents; files recorded as absent are passed over.
  for (const BackedUpFile& file : backup.files) {
    if (!file.size) continue;
    struct stat status {};
    if (::fstatat(folder, file.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      return file.name + " がありません";
    }
    if (!S_ISREG(status.st_mode)) return file.name + " がファイルではありません";
    if (static_cast<std::uint64_t>(status.st_size) != *file.size) {
      return file.name + " の大きさが記録と違います (途中までしか写されていません)";
    }
  }
  return "";
}

// Reports trouble in problem instead of throwing, so one damaged folder does not keep ListBackups
// from showing the others. When the manifest cannot be read, kind stays at its default,
// kOperation.
Backup ReadBackupAt(int root, const std::string& folder) {
  Backup backup;
  backup.folder = folder;
  Descriptor into(::openat(root, folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!into) {
    backup.problem =
        errno == ELOOP || errno == ENOTDIR ? "フォルダーではなく、リンクかファイルです" : ReasonFor(errno);
    return backup;
  }
  const std::optional<std::string> manifest = ReadSmallFile(into.get(), std::string(kBackupManifestName));
  if (!manifest) {
    backup.problem = std::string(kBackupManifestName) + " がないか読めません (作りかけのバックアップです)";
  } else if (!ParseManifest(*manifest, backup)) {
    backup.problem = std::string(kBackupManifestName) + " の書き方が違います";
  } else {
    backup.problem = FileProblem(into.get(), backup);
  }
  return backup;
}

// The day a backup was made, "20270104", from its folder's name.
std::string DayOf(const Backup& backup) { return backup.folder.substr(0, 8); }

}  // namespace

// An empty file gives the path of the backup's folder itself.
std::string BackupPath(const std::string& folder, std::string_view file) {
  std::string path = RootPath() + "/" + folder;
  if (!file.empty()) path += "/" + std::string(file);
  return path;
}

std::string MakeBackup(const BackupRequest& request, std::time_t now, const std::vector<CopiedFile>& copied) {
  std::list<Source> sources;
  // Every source is opened before the backup folder is touched, so an unreadable one throws while
  // there is nothing to clear away.
  for (const std::string& name : request.files) OpenSource(name, sources);
  struct stat status {};
  // Looked up before OpenRoot(true) may create the folder; the handler below needs to know whether
  // this call made it.
  const bool rootWasThere = ::lstat(RootPath().c_str(), &status) == 0;
  Descriptor root = OpenRoot(true);
  const std::string stamp = TimeText(now, "%Y%m%d-%H%M%S");
  std::string folder;
  std::vector<std::string> made;
  try {
    for (int number = 1; folder.empty(); ++number) {
      const std::string name = stamp + "-" + std::to_string(number);
      // Making the folder is also the test whether its name is free, so two backups in the same
      // second cannot share one. When "20270104-103015-1" exists, EEXIST leads on to
      // "20270104-103015-2".
      if (::mkdirat(root.get(), name.c_str(), 0777) == 0) {
        folder = name;
      } else if (errno != EEXIST) {
        throw FileError(BackupPath(name), FileAction::Write, errno, kNotMade);
      }
    }
    const std::string folderPath = BackupPath(folder);
    Descriptor into(::openat(root.get(), folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!into) throw FileError(folderPath, FileAction::Write, errno, kNotMade);
    std::vector<BackedUpFile> files;
    for (const Source& source : sources) {
      if (source.size) {
        CopyInto(into.get(), folderPath, source);
        made.push_back(source.name);
      }
      files.push_back({source.name, source.size});
    }
    for (const CopiedFile& file : copied) {
      const std::string path = folderPath + "/" + file.name;
      // A copier with nothing to copy leaves no trace in the manifest, not even an "absent" line.
      if (!file.write(path)) continue;
      made.push_back(file.name);
      files.push_back({file.name, FlushedSize(path)});
    }
    // Written last: a backup with it is complete.
    const std::string manifestPath = folderPath + "/" + std::string(kBackupManifestName);
    Descriptor manifest(::openat(into.get(), std::string(kBackupManifestName).c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!manifest) throw FileError(manifestPath, FileAction::Write, errno, kNotMade);
    // Noted as soon as the file exists, before anything is written, so that a failed write or
    // flush still has it removed.
    made.emplace_back(kBackupManifestName);
    WriteAll(manifest.get(), ManifestText(request, now, files), manifestPath);
    // The manifest's bytes are flushed first, then the folder that lists the files, then the root
    // that lists the folder. Without the last two, a crash could lose the entries although the
    // files' own data had reached the disk.
    Flush(manifest.get(), manifestPath);
    Flush(into.get(), folderPath);
    Flush(root.get(), RootPath());
  } catch (...) {
    if (!folder.empty()) RemoveFolder(root.get(), folder, made);
    // Only a root that was missing before this call is taken away again, and rmdir refuses one
    // that still holds something.
    if (!rootWasThere) ::rmdir(RootPath().c_str());
    throw;
  }
  return folder;
}

std::vector<Backup> ListBackups() {
  std::vector<Backup> backups;
  Descriptor root = OpenRoot(false);
  if (!root) return backups;
  // closedir closes the descriptor the stream was given. The duplicate keeps root open for
  // ReadBackupAt.
  DIR* folder = ::fdopendir(::dup(root.get()));
  if (folder == nullptr) throw FileError(RootPath(), FileAction::Read, errno);
  while (const dirent* entry = ::readdir(folder)) {
    if (IsBackupName(entry->d_name)) backups.push_back(ReadBackupAt(root.get(), entry->d_name));
  }
  ::closedir(folder);
  std::sort(backups.begin(), backups.end(), Newer);
  return backups;
}

Backup ReadBackup(const std::string& folder) {
  Descriptor root = OpenRoot(false);
  // A name not of the program's own form, such as "..", is answered like a missing backup and
  // never reaches openat.
  if (!root || !IsBackupName(folder)) {
    Backup missing;
    missing.folder = folder;
    missing.problem = "ありません";
    return missing;
  }
  return ReadBackupAt(root.get(), folder);
}

void PruneBackups(std::time_t now) {
  // Today counts as one of the seven days, so 6 x 86,400 seconds are taken off: at noon on 10
  // January the oldest day kept is "20270104", and a daily backup of "20270103" goes.
  const std::string oldestDay =
      TimeText(now - static_cast<std::time_t>(kKeptDailyBackupDays - 1) * 86400, "%Y%m%d");
  std::size_t operations = 0;
  Descriptor root = OpenRoot(false);
  if (!root) return;
  for (const Backup& backup : ListBackups()) {
    // Backups with a problem are neither removed nor counted among the newest operation backups.
    if (!backup.problem.empty()) continue;
    // Relies on ListBackups giving the newest first. The counter moves only for operation backups:
    // the 50th still passes and the 51st is removed. Daily ones are judged by their day alone,
    // compared as text of eight digits.
    const bool kept = backup.kind == BackupKind::kDaily ? DayOf(backup) >= oldestDay
                                                        : ++operations <= kKeptOperationBackups;
    if (kept) continue;
    std::vector<std::string> names{std::string(kBackupManifestName)};
    for (const BackedUpFile& file : backup.files) {
      if (file.size) names.push_back(file.name);
    }
    // The manifest goes first: a removal cut short leaves a backup listed as incomplete.
    RemoveFolder(root.get(), backup.folder, names);
  }
}

bool HasDailyBackup(std::time_t now) {
  const std::string today = TimeText(now, "%Y%m%d");
  const std::vector<Backup> backups = ListBackups();
  return std::any_of(backups.begin(), backups.end(), [&](const Backup& backup) {
    // A daily backup with a problem does not count, so KeepDailyBackup makes another on the same
    // day.
    return backup.kind == BackupKind::kDaily && backup.problem.empty() && DayOf(backup) == today;
  });
}

std::optional<std::string> KeepDailyBackup(std::time_t now, const std::vector<CopiedFile>& copied) {
  // Without a catalogue there are no titles to follow, so the day gets no backup.
  if (HasDailyBackup(now) || !TermFileExists(CatalogueFileName)) return std::nullopt;
  BackupRequest request{BackupKind::kDaily, "毎日のバックアップ", {}, {std::string(CatalogueFileName)}};
  // The list ends at the end marker or at kTitleListLimit, whichever comes first. A term file that
  // is listed but missing does not stop the backup; OpenSource has it recorded as absent.
  for (int n = 1; n <= kTitleListLimit; ++n) {
    const TitleRecord title = ReadTitle(n);
    if (IsEndMarker(title)) break;
    if (std::optional<std::string> termFile = TermFileNameOf(title)) request.files.push_back(*termFile);
  }
  const std::string folder = MakeBackup(request, now, copied);
  // Runs only after the new backup is complete. Unlike in BackUpBefore, a failure to prune reaches
  // the caller here, although the backup has been made.
  PruneBackups(now);
  return folder;
}

std::string BackupTitle(const TitleRecord& title) {
  return title.number + " " + std::string(WithoutTrailingBlanks(title.title));
}

std::vector<std::string> FilesOfPlan(const JournalContents& journal) {
  // A set, because a name can turn up more than once: moves from 05 to 04 and from 04 to 03 both
  // name 04. MakeBackup needs each name once, since CopyInto refuses a copy that already exists.
  std::set<std::string> files;
  if (journal.deletion) {
    files.insert(std::string(CatalogueFileName));
    if (journal.deletion->dropped) files.insert(journal.deletion->dropped->target);
    // Both ends of a move are backed up: the file that goes away and the one that may be replaced.
    for (const TermFileMove& move : journal.deletion->moves) files.insert({move.from, move.to});
  }
  if (journal.restoration) {
    for (const JournalEntry& entry : journal.entries) files.insert(entry.target);
    for (const FileRemoval& removal : journal.restoration->removals) files.insert(removal.name);
  }
  return {files.begin(), files.end()};
}

// Swallows UserError, which includes FileError; anything else, such as running out of memory,
// still passes through.
void PruneQuietly() {
  // What is left of older backups changes nothing of the newest.
  try {
    PruneBackups(std::time(nullptr));
  } catch (const UserError&) {
  }
}

void BackUpBefore(Context& context, const BackupRequest& request, Pruning pruning) {
  // When this throws, nothing is added to the history, and the caller must not begin its change.
  // No copiers are passed, so the backup holds just the files the request names.
  const std::string folder = MakeBackup(request, std::time(nullptr));
  if (pruning == Pruning::kNow) PruneQuietly();
  // The folder's name is what links the change to its backup; a context without a history is
  // accepted.
  if (context.changes) context.changes->made.push_back({folder, request.operation, request.titles});
}

}  // namespace pokopen
