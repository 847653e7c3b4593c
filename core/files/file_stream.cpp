#include "core/files/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>

#include "core/errors.h"
#include "core/files/checksum.h"

namespace pokopen {
namespace {

constexpr std::size_t kWriteChunk = 1 << 16;
// Bytes of a flushed file written between two starts of its writing to disk.
constexpr off_t kSentToDiskEvery = 1 << 20;

constexpr std::string_view kNameLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int kNameAttempts = 100;

std::string RandomLetters(std::size_t count) {
  static std::random_device source;
  std::uniform_int_distribution<std::size_t> pick(0, kNameLetters.size() - 1);
  std::string letters;
  for (std::size_t n = 0; n < count; ++n) letters += kNameLetters[pick(source)];
  return letters;
}

}  // namespace

std::string MakeUniqueSibling(const std::string& target, std::string_view ending,
                              const std::function<bool(const std::string&)>& make) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string name = target + "." + RandomLetters(6) + std::string(ending);
    if (make(name)) return name;
  }
  throw FileError(target, FileAction::Write, EEXIST);
}

int OpenFailure(const std::string& path, int error, OpenedFor purpose) {
  // ENXIO: a named pipe opened for writing that no one reads.
  if (error == ENXIO) return kNotAFile;
  struct stat status {};
  const bool link = ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
  if (!link || error != ELOOP) return error;
  if (::stat(path.c_str(), &status) != 0 && errno == ENOENT) return kDanglingLink;
  return purpose == OpenedFor::Write ? kSymbolicLink : error;
}

std::optional<mode_t> RequireReplaceable(const std::string& path) {
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0) {
    if (errno == ENOENT) return std::nullopt;
    throw FileError(path, FileAction::Write, errno, kNothingWritten);
  }
  // Only a file or a link is opened: opening a pipe or a device could stir
  // whatever is at its other end.
  if (S_ISDIR(named.st_mode)) throw FileError(path, FileAction::Write, EISDIR, kNothingWritten);
  if (!S_ISREG(named.st_mode) && !S_ISLNK(named.st_mode))
    throw FileError(path, FileAction::Write, kNotAFile, kNothingWritten);
  // Opened as a write in place opens it, so that what refuses one refuses
  // the other with the same words.
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0)
    throw FileError(path, FileAction::Write, OpenFailure(path, errno, OpenedFor::Write), kNothingWritten);
  struct stat opened {};
  const int reason = UnusableReason(descriptor, Accepted::RegularFiles, opened);
  ::close(descriptor);
  if (reason != 0) throw FileError(path, FileAction::Write, reason, kNothingWritten);
  return opened.st_mode & 0777;
}

int UnusableReason(int descriptor, Accepted accepted, struct stat& status) {
  if (::fstat(descriptor, &status) != 0) return errno;
  if (S_ISDIR(status.st_mode)) return EISDIR;
  const bool device = accepted == Accepted::RegularFilesAndDevices && S_ISCHR(status.st_mode);
  return S_ISREG(status.st_mode) || device ? 0 : kNotAFile;
}

InputFile::InputFile(std::string path) : path_(std::move(path)) {
  descriptor_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor_ < 0) {
    if (errno == ENOENT) throw Refusal("ファイル " + path_ + " が見つかりません。");
    throw FileError(path_, FileAction::Read, errno);
  }
  struct stat status {};
  if (const int reason = UnusableReason(descriptor_, Accepted::RegularFiles, status); reason != 0) {
    ::close(descriptor_);
    throw FileError(path_, FileAction::Read, reason);
  }
  opened_ = {status.st_size, status.st_mtim};
}

InputFile::~InputFile() { ::close(descriptor_); }

void InputFile::Rewind() {
  if (::lseek(descriptor_, 0, SEEK_SET) != 0) throw FileError(path_, FileAction::Read, errno);
  setg(nullptr, nullptr, nullptr);
  bytesRead_ = 0;
}

bool InputFile::Unchanged() const {
  struct stat now {};
  if (::fstat(descriptor_, &now) != 0) throw FileError(path_, FileAction::Read, errno);
  return now.st_size == opened_.size && now.st_mtim.tv_sec == opened_.modified.tv_sec &&
         now.st_mtim.tv_nsec == opened_.modified.tv_nsec;
}

std::size_t InputFile::ReadInto(char* into, std::size_t count) {
  ssize_t got;
  do {
    got = ::read(descriptor_, into, count);
  } while (got < 0 && errno == EINTR);
  if (got < 0) throw FileError(path_, FileAction::Read, errno);
  bytesRead_ += got;
  return static_cast<std::size_t>(got);
}

InputFile::int_type InputFile::underflow() {
  const std::size_t got = ReadInto(buffer_.data(), buffer_.size());
  if (got == 0) return traits_type::eof();
  setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
  return traits_type::to_int_type(buffer_[0]);
}

std::streamsize InputFile::xsgetn(char* into, std::streamsize count) {
  // What the buffer holds goes first; then a rest as large as this is read
  // straight into the caller's room, saving the copy out of the buffer,
  // and a smaller one through the buffer, saving reads.
  constexpr std::streamsize kReadInPlace = 1 << 12;
  std::streamsize taken = std::min<std::streamsize>(count, egptr() - gptr());
  if (taken > 0) {
    std::memcpy(into, gptr(), static_cast<std::size_t>(taken));
    gbump(static_cast<int>(taken));
  }
  while (taken < count) {
    const std::streamsize wanted = count - taken;
    if (wanted >= kReadInPlace) {
      const std::size_t got = ReadInto(into + taken, static_cast<std::size_t>(wanted));
      if (got == 0) break;
      taken += static_cast<std::streamsize>(got);
    } else {
      if (traits_type::eq_int_type(underflow(), traits_type::eof())) break;
      const std::streamsize more = std::min<std::streamsize>(wanted, egptr() - gptr());
      std::memcpy(into + taken, gptr(), static_cast<std::size_t>(more));
      gbump(static_cast<int>(more));
      taken += more;
    }
  }
  return taken;
}

int RenameUnlessTaken(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  struct stat status {};
  if (::lstat(to.c_str(), &status) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

StagedFile::StagedFile(std::string target, Durability durability, IntentJournal* journal, Replacing replacing)
    : target_(std::move(target)), durability_(durability) {
  const std::optional<mode_t> replaced =
      replacing == Replacing::DataFile ? RequireReplaceable(target_) : std::nullopt;
  const mode_t permissions = replaced.value_or(0);
  // Exclusive and never through a link: a name planted beforehand, a link
  // included, is passed over for another.
  stagingPath_ = MakeUniqueSibling(target_, kStagedEnding, [&](const std::string& name) {
    if (journal) journal->StagingAt(name);
    descriptor_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor_ >= 0) return true;
    if (errno == EEXIST) return false;
    throw FileError(target_, FileAction::Write, errno);
  });
  const auto abandon = [&](int reason) {
    ::close(descriptor_);
    ::unlink(stagingPath_.c_str());
    throw FileError(target_, FileAction::Write, reason);
  };
  struct stat status {};
  if (::fstat(descriptor_, &status) != 0) abandon(errno);
  // Changed only where it differs: a file system whose files all have one
  // mode (vfat) refuses any change.
  if (replaced && (status.st_mode & 0777) != permissions && ::fchmod(descriptor_, permissions) != 0)
    abandon(errno);
  device_ = status.st_dev;
  inode_ = status.st_ino;
  if (journal) {
    try {
      journal->Staged(stagingPath_, {device_, inode_});
    } catch (...) {
      ::close(descriptor_);
      ::unlink(stagingPath_.c_str());
      throw;
    }
  }
  pending_.reserve(kWriteChunk);
}

StagedFile::~StagedFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
  if (!done_ && !kept_) ::unlink(stagingPath_.c_str());
}

void StagedFile::Write(std::string_view bytes) {
  // A run as large as a write goes out from the caller's buffer, uncopied.
  if (pending_.empty() && bytes.size() >= kWriteChunk) return WriteOut(bytes);
  pending_.append(bytes);
  if (pending_.size() >= kWriteChunk) Flush();
}

void StagedFile::CopyFrom(InputFile& source, ProgressReport* report) {
  std::array<char, kWriteChunk> chunk;
  for (;;) {
    if (report) report->At(source.Position());
    const std::streamsize count = source.sgetn(chunk.data(), chunk.size());
    if (count <= 0) return;
    Write(std::string_view(chunk.data(), static_cast<std::size_t>(count)));
  }
}

void StagedFile::Flush() {
  WriteOut(pending_);
  pending_.clear();
}

void StagedFile::WriteOut(std::string_view rest) {
  while (!rest.empty()) {
    const ssize_t written = ::write(descriptor_, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) throw FileError(target_, FileAction::Write, errno);
    if (written == 0) throw FileError(target_, FileAction::Write, 0);
    rest.remove_prefix(static_cast<std::size_t>(written));
    written_ += written;
  }
  // Only a hint: the flush at the seal reports whatever fails, so what this
  // call gives is not looked at.
  if (sentEarly_ && written_ - startedToDisk_ >= kSentToDiskEvery) {
    ::sync_file_range(descriptor_, startedToDisk_, written_ - startedToDisk_, SYNC_FILE_RANGE_WRITE);
    startedToDisk_ = written_;
  }
}

void StagedFile::Seal() {
  if (sealed_) return;
  Flush();
  if (durability_ == Durability::Flushed && ::fsync(descriptor_) != 0) {
    throw FileError(target_, FileAction::Write, errno);
  }
  const int closed = ::close(descriptor_);
  descriptor_ = -1;
  if (closed != 0) throw FileError(target_, FileAction::Write, errno);
  sealed_ = true;
}

void StagedFile::CheckStillOurs() const {
  struct stat status {};
  if (::lstat(stagingPath_.c_str(), &status) != 0) throw FileError(target_, FileAction::Write, errno);
  const bool ours = S_ISREG(status.st_mode) && status.st_dev == device_ && status.st_ino == inode_;
  if (!ours) throw FileError(target_, FileAction::Write, EEXIST);
}

void StagedFile::Commit() {
  Seal();
  // What the rename installs is the regular file written here, never a link
  // put in its place.
  CheckStillOurs();
  if (std::rename(stagingPath_.c_str(), target_.c_str()) != 0)
    throw FileError(target_, FileAction::Write, errno);
  done_ = true;
  if (durability_ == Durability::Flushed) SyncFolderOf(target_);
}

void StagedFile::CommitUnlessTargetExists() {
  Seal();
  CheckStillOurs();
  // A rename, not a second name: file systems without hard links (vfat,
  // some FUSE mounts) can do it too.
  const int reason = RenameUnlessTaken(stagingPath_, target_);
  if (reason != 0 && reason != EEXIST) throw FileError(target_, FileAction::Write, reason);
  if (reason == EEXIST) ::unlink(stagingPath_.c_str());
  SyncFolderOf(target_);
  done_ = true;
}

void CommitOrKeepForNextStart(StagedFile& file, void (StagedFile::*commit)()) {
  try {
    (file.*commit)();
  } catch (...) {
    file.Keep();
    throw;
  }
}

std::uint32_t ChecksumOf(InputFile& file) {
  std::uint32_t checksum = 0;
  char buffer[1 << 14];
  for (std::streamsize got; (got = file.sgetn(buffer, sizeof buffer)) > 0;) {
    checksum = Crc32(std::string_view(buffer, static_cast<std::size_t>(got)), checksum);
  }
  return checksum;
}

}  // namespace pokopen
