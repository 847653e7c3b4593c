#include "core/files/intent_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "core/errors.h"
#include "core/files/checksum.h"

namespace pokopen {
namespace {

constexpr std::string_view kHeader = "pokopen-journal 2";
// " " + eight hex digits of the CRC-32 of the text before them.
constexpr std::size_t kCheckLength = 9;
constexpr std::size_t kRandomLength = 6;
// "." + six letters or digits + ".new" or ".old".
constexpr std::size_t kSiblingTailLength = 1 + kRandomLength + kStagedEnding.size();
const std::string kJournalPath = "./" + std::string(kJournalFileName);
// The catalogue's name; the journal stands below the catalogue's module.
constexpr std::string_view kCatalogueName = "tatol.txt";

bool IsLetterOrDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The whole journal open at descriptor.
std::string ReadAll(int descriptor) {
  std::string text;
  char buffer[4096];
  for (off_t offset = 0;;) {
    const ssize_t got = ::pread(descriptor, buffer, sizeof buffer, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw FileError(kJournalPath, FileAction::Read, errno);
    if (got == 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
    offset += got;
  }
}

// A regular file with no other name, so what it says is this folder's own.
void RequireOwnFile(int descriptor) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) throw FileError(kJournalPath, FileAction::Read, errno);
  if (!S_ISREG(status.st_mode)) throw FileError(kJournalPath, FileAction::Read, kNotAFile);
  if (status.st_nlink != 1) throw FileError(kJournalPath, FileAction::Read, kOtherNames);
}

std::string Hex(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(value));
  return text;
}

// The text of a line without its line end, when its check holds.
std::optional<std::string> CheckedText(const std::string& line) {
  if (line.size() <= kCheckLength || line[line.size() - kCheckLength] != ' ') return std::nullopt;
  const std::string text = line.substr(0, line.size() - kCheckLength);
  if (line.compare(line.size() - kCheckLength + 1, kCheckLength - 1, Hex(Crc32(text))) != 0)
    return std::nullopt;
  return text;
}

std::string NameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

std::string Identity(FileIdentity file) {
  return std::to_string(file.device) + " " + std::to_string(file.inode);
}

std::string Line(std::string_view word, const std::string& path, FileIdentity file) {
  return std::string(word) + " " + NameOf(path) + " " + Identity(file);
}

// A plain file name of the working directory.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && !name.starts_with('.');
}

// The target a sibling's path stands beside, as a failure names it.
std::string TargetOf(const std::string& path) { return path.substr(0, path.size() - kSiblingTailLength); }

// A data file's name: the catalogue or "tango" + two digits + ".txt".
bool IsDataFileName(std::string_view name) {
  const bool term = name.size() == 11 && name.starts_with("tango") && name.ends_with(".txt") &&
                    name[5] >= '0' && name[5] <= '9' && name[6] >= '0' && name[6] <= '9';
  return term || name == kCatalogueName;
}

// A backup folder's name: digits and dashes only.
bool IsBackupFolderName(std::string_view name) {
  return !name.empty() && name.size() <= 32 &&
         name.find_first_not_of("0123456789-") == std::string_view::npos;
}

std::optional<SealedBytes> ParseSealed(std::istringstream& words, std::string& name) {
  std::uint64_t size = 0;
  std::string checksum, extra;
  const bool read = static_cast<bool>(words >> name >> size >> checksum) && !(words >> extra);
  if (!read || checksum.size() != 8 || checksum.find_first_not_of("0123456789abcdef") != std::string::npos) {
    return std::nullopt;
  }
  return SealedBytes{size, static_cast<std::uint32_t>(std::stoul(checksum, nullptr, 16))};
}

// Gives the sealed bytes to the staged replacement of that name, once; false
// when there is no such entry, of a target accepted.
bool SealEntry(JournalContents& contents, const std::string& name, SealedBytes sealed,
               bool (*accepted)(std::string_view target)) {
  for (JournalEntry& entry : contents.entries) {
    if (entry.name == name && !entry.setAside && entry.replacement && accepted(entry.target) &&
        entry.identity && !entry.sealed) {
      entry.sealed = sealed;
      return true;
    }
  }
  return false;
}

// A line of a title deletion's plan added to contents; false when it is none.
bool ParseDeletionLine(const std::string& kind, std::istringstream& words, JournalContents& contents) {
  std::string name, to, extra;
  if (kind == "drop") {
    if (contents.deletion || !(words >> name) || (words >> extra)) return false;
    // A title's number, as the catalogue holds it: two digits.
    if (name.size() != 2 || name.find_first_not_of("0123456789") != std::string::npos) return false;
    contents.deletion.emplace().number = name;
    return true;
  }
  if (!contents.deletion || contents.deletion->ready) return false;
  TitleDeletion& deletion = *contents.deletion;
  if (kind == "ready") {
    deletion.ready = !(words >> extra);
    return deletion.ready;
  }
  unsigned long long device = 0, inode = 0;
  if (kind == "sealed") {
    const std::optional<SealedBytes> sealed = ParseSealed(words, name);
    return sealed && SealEntry(contents, name, *sealed,
                               [](std::string_view target) { return target == kCatalogueName; });
  }
  if (kind == "drop-aside") {
    const bool read = static_cast<bool>(words >> name >> device >> inode) && !(words >> extra);
    const std::optional<std::string> target = SiblingTarget(name);
    if (!read || !target || !name.ends_with(kSetAsideEnding) || deletion.dropped) return false;
    deletion.dropped = JournalEntry{true,
                                    false,
                                    name,
                                    *target,
                                    FileIdentity{static_cast<dev_t>(device), static_cast<ino_t>(inode)},
                                    std::nullopt};
    return true;
  }
  if (kind == "move") {
    const bool read = static_cast<bool>(words >> name >> to >> device >> inode) && !(words >> extra);
    if (!read || !IsPlainName(name) || !IsPlainName(to)) return false;
    deletion.moves.push_back({name, to, {static_cast<dev_t>(device), static_cast<ino_t>(inode)}});
    return true;
  }
  return false;
}

// A line of a restore's plan added to contents; false when it is none.
bool ParseRestoreLine(const std::string& kind, std::istringstream& words, JournalContents& contents) {
  std::string name, extra;
  if (kind == "restore") {
    if (contents.restoration || contents.deletion || !contents.entries.empty() || !(words >> name) ||
        (words >> extra) || !IsBackupFolderName(name)) {
      return false;
    }
    contents.restoration.emplace().backup = name;
    return true;
  }
  Restoration& restoration = *contents.restoration;
  if (restoration.ready) return false;
  if (kind == "ready") {
    restoration.ready = !(words >> extra);
    return restoration.ready;
  }
  if (kind == "sealed") {
    const std::optional<SealedBytes> sealed = ParseSealed(words, name);
    return sealed && SealEntry(contents, name, *sealed, IsDataFileName);
  }
  unsigned long long device = 0, inode = 0;
  if (kind == "remove" && (words >> name >> device >> inode) && !(words >> extra) && IsDataFileName(name)) {
    restoration.removals.push_back({name, {static_cast<dev_t>(device), static_cast<ino_t>(inode)}});
    return true;
  }
  return false;
}

// One whole line of the journal added to contents; false when it is no line
// the journal's writer writes.
bool ParseLine(const std::string& line, JournalContents& contents) {
  std::istringstream words(line);
  std::string kind, name, extra;
  words >> kind;
  if (kind == "restore" ||
      (contents.restoration && (kind == "remove" || kind == "sealed" || kind == "ready"))) {
    return ParseRestoreLine(kind, words, contents);
  }
  if (kind == "drop" || kind == "drop-aside" || kind == "move" || kind == "sealed" || kind == "ready") {
    return ParseDeletionLine(kind, words, contents);
  }
  words >> name;
  const std::optional<std::string> target = SiblingTarget(name);
  if (!target) return false;
  const bool setAside = name.ends_with(kSetAsideEnding);
  if ((kind == "new" || kind == "replace") && !setAside && !(words >> extra)) {
    contents.entries.push_back({false, kind == "replace", name, *target, std::nullopt, std::nullopt});
    return true;
  }
  unsigned long long device = 0, inode = 0;
  if (!(words >> device >> inode) || (words >> extra)) return false;
  const FileIdentity file{static_cast<dev_t>(device), static_cast<ino_t>(inode)};
  if (kind == "aside" && setAside) {
    contents.entries.push_back({true, false, name, *target, file, std::nullopt});
    return true;
  }
  if (kind != "made" || setAside) return false;
  // The identity of a file announced before.
  for (JournalEntry& entry : contents.entries) {
    if (!entry.setAside && entry.name == name && !entry.identity) {
      entry.identity = file;
      return true;
    }
  }
  return false;
}

}  // namespace

void SyncFolderOf(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  const std::filesystem::path folder = parent.empty() ? std::filesystem::path(".") : parent;
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

std::optional<std::string> SiblingTarget(std::string_view name) {
  const std::size_t tail = kSiblingTailLength;
  if (name.size() <= tail || name.find('/') != std::string_view::npos || name.starts_with('.')) {
    return std::nullopt;
  }
  const std::string_view end = name.substr(name.size() - kStagedEnding.size());
  if (end != kStagedEnding && end != kSetAsideEnding) return std::nullopt;
  const std::string_view random = name.substr(name.size() - tail + 1, kRandomLength);
  for (char c : random) {
    if (!IsLetterOrDigit(c)) return std::nullopt;
  }
  if (name[name.size() - tail] != '.') return std::nullopt;
  return std::string(name.substr(0, name.size() - tail));
}

IntentJournal::~IntentJournal() {
  if (descriptor_ < 0) return;
  ::close(descriptor_);
  // Done when none of the files it names is left; a file kept for the next
  // start, or one that could not be taken back, keeps the journal.
  try {
    const JournalContents contents = ReadJournal();
    // A deletion marked ready is finished from its plan, here or at the next start.
    if (contents.damaged || (contents.deletion && contents.deletion->ready) ||
        (contents.restoration && contents.restoration->ready)) {
      return;
    }
    for (const JournalEntry& entry : contents.entries) {
      struct stat status {};
      if (::lstat(("./" + entry.name).c_str(), &status) == 0 || errno != ENOENT) return;
    }
    RemoveJournal();
  } catch (const UserError&) {
    // Left for the next start, which reads it again.
  }
}

void IntentJournal::StagingAt(const std::string& path) {
  const std::string_view word = staging_ == Staging::Replacements ? "replace " : "new ";
  Append(std::string(word) + NameOf(path), TargetOf(path));
}

void IntentJournal::Staged(const std::string& path, FileIdentity file) {
  Append(Line("made", path, file), TargetOf(path));
}

void IntentJournal::SettingAsideAt(const std::string& path, FileIdentity file) {
  Append(Line("aside", path, file), TargetOf(path));
}

// A failure of the deletion's lines is told as one of writing the catalogue,
// which the deletion rewrites.
void IntentJournal::DeletingTitle(const std::string& number) {
  Append("drop " + number, "./" + std::string(kCatalogueName));
}

void IntentJournal::DroppingTermFile(const std::string& asidePath, FileIdentity file) {
  Append(Line("drop-aside", asidePath, file), "./" + std::string(kCatalogueName));
}

void IntentJournal::MovingTermFile(const std::string& from, const std::string& to, FileIdentity file) {
  Append("move " + NameOf(from) + " " + NameOf(to) + " " + Identity(file),
         "./" + std::string(kCatalogueName));
}

void IntentJournal::SealedCatalogue(const std::string& stagedPath, std::uint64_t size,
                                    std::uint32_t checksum) {
  Append("sealed " + NameOf(stagedPath) + " " + std::to_string(size) + " " + Hex(checksum),
         "./" + std::string(kCatalogueName));
}

void IntentJournal::DeletionReady() { Append("ready", "./" + std::string(kCatalogueName)); }

// A failure of the restore's lines is told as one of writing the journal itself.
void IntentJournal::RestoringBackup(const std::string& folder) { Append("restore " + folder, kJournalPath); }

void IntentJournal::SealedRestoredFile(const std::string& stagedPath, std::uint64_t size,
                                       std::uint32_t checksum) {
  Append("sealed " + NameOf(stagedPath) + " " + std::to_string(size) + " " + Hex(checksum), kJournalPath);
}

void IntentJournal::RemovingFile(const std::string& path, FileIdentity file) {
  Append(Line("remove", path, file), kJournalPath);
}

void IntentJournal::RestoreReady() { Append("ready", kJournalPath); }

void IntentJournal::Done() {
  if (descriptor_ < 0) return;
  ::close(descriptor_);
  descriptor_ = -1;
  RemoveJournal();
}

void IntentJournal::Append(const std::string& line, const std::string& told) {
  // A failure is told as one of writing the file the user's action writes:
  // the journal is only a step of that write.
  std::string text = JournalLine(line);
  if (descriptor_ < 0) {
    // Made new: a journal already there is another operation's, unfinished,
    // and its lines are never mixed with these; a link is never written through.
    descriptor_ =
        ::open(kJournalPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor_ < 0 && errno == EEXIST) throw FileError(kJournalPath, FileAction::Write, EEXIST);
    if (descriptor_ < 0) throw FileError(told, FileAction::Write, errno);
    text = JournalLine(kHeader) + text;
  }
  std::string_view rest = text;
  while (!rest.empty()) {
    const ssize_t written = ::write(descriptor_, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw FileError(told, FileAction::Write, written < 0 ? errno : kWriteCutShort);
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  // On disk, with its name, before the step it announces is taken.
  if (::fsync(descriptor_) != 0) throw FileError(told, FileAction::Write, errno);
  if (text.starts_with(kHeader)) SyncFolderOf(kJournalPath);
}

std::string JournalLine(std::string_view text) { return std::string(text) + " " + Hex(Crc32(text)) + "\n"; }

JournalContents ReadJournal() {
  JournalContents contents;
  const int descriptor = ::open(kJournalPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    if (errno == ENOENT) return contents;
    throw FileError(kJournalPath, FileAction::Read, errno);
  }
  std::string text;
  try {
    RequireOwnFile(descriptor);
    text = ReadAll(descriptor);
  } catch (...) {
    ::close(descriptor);
    throw;
  }
  ::close(descriptor);
  contents.found = true;
  // Only whole lines count: a last line without its end was cut off.
  text.resize(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
  if (text.empty()) return contents;
  std::istringstream lines(text);
  bool first = true;
  for (std::string line; std::getline(lines, line); first = false) {
    const std::optional<std::string> checked = CheckedText(line);
    const bool read = checked && (first ? *checked == kHeader : ParseLine(*checked, contents));
    if (!read) {
      contents.damaged = true;
      contents.entries.clear();
      contents.deletion.reset();
      contents.restoration.reset();
      return contents;
    }
  }
  return contents;
}

std::vector<std::string> DamagedJournals() {
  std::vector<std::string> paths;
  const std::string stem = std::string(kJournalFileName) + ".";
  DIR* folder = ::opendir(".");
  if (folder == nullptr) return paths;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view name = entry->d_name;
    const bool shaped = name.size() == stem.size() + kRandomLength + kDamagedEnding.size() &&
                        name.starts_with(stem) && name.ends_with(kDamagedEnding);
    if (shaped) paths.push_back("./" + std::string(name));
  }
  ::closedir(folder);
  std::sort(paths.begin(), paths.end());
  return paths;
}

bool JournalExists() {
  struct stat status {};
  return ::lstat(kJournalPath.c_str(), &status) == 0 || errno != ENOENT;
}

bool WorkIsPending() { return JournalExists() || !DamagedJournals().empty(); }

void RemoveJournal() {
  if (::unlink(kJournalPath.c_str()) != 0 && errno != ENOENT) {
    throw FileError(kJournalPath, FileAction::Write, errno);
  }
  SyncFolderOf(kJournalPath);
}

}  // namespace pokopen
