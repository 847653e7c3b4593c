#include "core/intent_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <sstream>

#include "core/errors.h"

namespace pokopen {
namespace {

constexpr std::string_view kHeader = "pokopen-journal 1\n";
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

void RequireRegularFile(int descriptor) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) throw FileError(kJournalPath, FileAction::Read, errno);
  if (!S_ISREG(status.st_mode)) throw FileError(kJournalPath, FileAction::Read, kNotAFile);
}

std::string Line(std::string_view word, const std::string& path, FileIdentity file) {
  return std::string(word) + " " + std::filesystem::path(path).filename().string() + " " +
         std::to_string(file.device) + " " + std::to_string(file.inode) + "\n";
}

// A plain file name of the working directory.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && !name.starts_with('.');
}

// The target a sibling's path stands beside, as a failure names it.
std::string TargetOf(const std::string& path) { return path.substr(0, path.size() - kSiblingTailLength); }

// A line of a title deletion's plan added to contents; false when it is none.
bool ParseDeletionLine(const std::string& kind, std::istringstream& words, JournalContents& contents) {
  std::string name, to, extra;
  if (kind == "drop") {
    if (contents.deletion || !(words >> name) || (words >> extra)) return false;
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
  if (kind == "drop-aside") {
    const bool read = static_cast<bool>(words >> name >> device >> inode) && !(words >> extra);
    const std::optional<std::string> target = SiblingTarget(name);
    if (!read || !target || !name.ends_with(kSetAsideEnding) || deletion.dropped) return false;
    deletion.dropped = JournalEntry{true, false, name, *target,
                                    FileIdentity{static_cast<dev_t>(device), static_cast<ino_t>(inode)}};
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

// One whole line of the journal added to contents; false when it is no line
// the journal's writer writes.
bool ParseLine(const std::string& line, JournalContents& contents) {
  std::istringstream words(line);
  std::string kind, name, extra;
  words >> kind;
  if (kind == "drop" || kind == "drop-aside" || kind == "move" || kind == "ready") {
    return ParseDeletionLine(kind, words, contents);
  }
  words >> name;
  const std::optional<std::string> target = SiblingTarget(name);
  if (!target) return false;
  const bool setAside = name.ends_with(kSetAsideEnding);
  if ((kind == "new" || kind == "replace") && !setAside && !(words >> extra)) {
    contents.entries.push_back({false, kind == "replace", name, *target, std::nullopt});
    return true;
  }
  unsigned long long device = 0, inode = 0;
  if (!(words >> device >> inode) || (words >> extra)) return false;
  const FileIdentity file{static_cast<dev_t>(device), static_cast<ino_t>(inode)};
  if (kind == "aside" && setAside) {
    contents.entries.push_back({true, false, name, *target, file});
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
    if (contents.damaged || (contents.deletion && contents.deletion->ready)) return;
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
  Append(std::string(word) + std::filesystem::path(path).filename().string() + "\n", TargetOf(path));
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
  Append("drop " + number + "\n", "./" + std::string(kCatalogueName));
}

void IntentJournal::DroppingTermFile(const std::string& asidePath, FileIdentity file) {
  Append(Line("drop-aside", asidePath, file), "./" + std::string(kCatalogueName));
}

void IntentJournal::MovingTermFile(const std::string& from, const std::string& to, FileIdentity file) {
  Append("move " + std::filesystem::path(from).filename().string() + " " + Line("", to, file).substr(1),
         "./" + std::string(kCatalogueName));
}

void IntentJournal::DeletionReady() { Append("ready\n", "./" + std::string(kCatalogueName)); }

void IntentJournal::Done() {
  if (descriptor_ < 0) return;
  ::close(descriptor_);
  descriptor_ = -1;
  RemoveJournal();
}

void IntentJournal::Append(const std::string& line, const std::string& told) {
  // A failure is told as one of writing the file the user's action writes:
  // the journal is only a step of that write.
  std::string text = line;
  if (descriptor_ < 0) {
    descriptor_ =
        ::open(kJournalPath.c_str(), O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    // A link planted at the journal's name is never written through.
    if (descriptor_ < 0 && errno == ELOOP) throw FileError(kJournalPath, FileAction::Write, kNotAFile);
    if (descriptor_ < 0) throw FileError(told, FileAction::Write, errno);
    RequireRegularFile(descriptor_);
    // A journal kept from before may end in a line cut off by a crash; the
    // next line must not be joined to it.
    const std::string kept = ReadAll(descriptor_);
    const std::size_t whole = kept.rfind('\n') == std::string::npos ? 0 : kept.rfind('\n') + 1;
    if (whole < kept.size() && ::ftruncate(descriptor_, static_cast<off_t>(whole)) != 0) {
      throw FileError(told, FileAction::Write, errno);
    }
    if (whole == 0) text = std::string(kHeader) + text;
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

JournalContents ReadJournal() {
  JournalContents contents;
  const int descriptor = ::open(kJournalPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    if (errno == ENOENT) return contents;
    throw FileError(kJournalPath, FileAction::Read, errno);
  }
  std::string text;
  try {
    RequireRegularFile(descriptor);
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
  if (!text.starts_with(kHeader)) {
    contents.damaged = true;
    return contents;
  }
  std::istringstream lines(text.substr(kHeader.size()));
  for (std::string line; std::getline(lines, line);) {
    if (!ParseLine(line, contents)) {
      contents.damaged = true;
      contents.entries.clear();
      return contents;
    }
  }
  return contents;
}

void RemoveJournal() {
  if (::unlink(kJournalPath.c_str()) != 0 && errno != ENOENT) {
    throw FileError(kJournalPath, FileAction::Write, errno);
  }
  SyncFolderOf(kJournalPath);
}

}  // namespace pokopen
