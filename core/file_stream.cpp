/*
 * Reads and replaces whole files through plain descriptors, so that a failure can carry the
 * system's error number. InputFile feeds the streambuf interface from one buffer of 64 KiB.
 * StagedFile gathers bytes in pending_, writes them to a file beside the target and renames that
 * file in Commit(); CopyFrom() joins the two. A descriptor_ that is not negative marks a staging
 * file the destructor still has to remove.
 */
#include "core/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "core/errors.h"

namespace pokopen {
namespace {

constexpr const char* kCannotRead = "読み込めません";
constexpr const char* kCannotWrite = "書き込めません";
constexpr std::size_t kWriteChunk = 1 << 16;

// Makes a finished rename durable: the folder's entry is flushed like the file.
void SyncFolderOf(const std::string& path) {
  // A bare name such as "a.txt" has an empty parent, so the current folder is opened instead. A
  // failure in here is not reported: the rename has already taken effect.
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  const std::filesystem::path folder = parent.empty() ? std::filesystem::path(".") : parent;
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

}  // namespace

InputFile::InputFile(std::string path) : path_(std::move(path)) {
  descriptor_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor_ < 0) {
    if (errno == ENOENT) throw Refusal("ファイル " + path_ + " が見つかりません。");
    throw FileError(path_, kCannotRead, errno);
  }
  struct stat status {};
  const bool folder = ::fstat(descriptor_, &status) == 0 && S_ISDIR(status.st_mode);
  // Opening a folder read-only succeeds, so it is told apart here. The destructor does not run
  // when a constructor throws, which is why the descriptor is closed by hand.
  if (folder) {
    ::close(descriptor_);
    throw FileError(path_, kCannotRead, EISDIR);
  }
}

InputFile::~InputFile() { ::close(descriptor_); }

InputFile::int_type InputFile::underflow() {
  ssize_t count;
  do {
    count = ::read(descriptor_, buffer_.data(), buffer_.size());
  } while (count < 0 && errno == EINTR);
  if (count < 0) throw FileError(path_, kCannotRead, errno);
  if (count == 0) return traits_type::eof();
  setg(buffer_.data(), buffer_.data(), buffer_.data() + count);
  return traits_type::to_int_type(buffer_[0]);
}

StagedFile::StagedFile(std::string target, Durability durability)
    : target_(std::move(target)), stagingPath_(target_ + ".new"), durability_(durability) {
  descriptor_ = ::open(stagingPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (descriptor_ < 0) throw FileError(target_, kCannotWrite, errno);
  pending_.reserve(kWriteChunk);
}

StagedFile::~StagedFile() {
  if (descriptor_ >= 0) {
    ::close(descriptor_);
    ::unlink(stagingPath_.c_str());
  }
}

void StagedFile::Write(std::string_view bytes) {
  pending_.append(bytes);
  // With 65,000 bytes pending, another 1,000 make 66,000, past the 65,536 of kWriteChunk, and all
  // of them are written out.
  if (pending_.size() >= kWriteChunk) Flush();
}

void StagedFile::CopyFrom(InputFile& source) {
  std::array<char, kWriteChunk> chunk;
  for (;;) {
    const std::streamsize count = source.sgetn(chunk.data(), chunk.size());
    if (count <= 0) return;
    Write(std::string_view(chunk.data(), static_cast<std::size_t>(count)));
  }
}

void StagedFile::Flush() {
  std::string_view rest = pending_;
  while (!rest.empty()) {
    const ssize_t written = ::write(descriptor_, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) throw FileError(target_, kCannotWrite, errno);
    if (written == 0) throw FileError(target_, kCannotWrite, 0);
    // The system may take only part of the bytes; the loop goes on with the remainder.
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  pending_.clear();
}

void StagedFile::Commit() {
  Flush();
  const bool flushed = durability_ == Durability::Flushed;
  if (flushed && ::fsync(descriptor_) != 0) throw FileError(target_, kCannotWrite, errno);
  const int closed = ::close(descriptor_);
  // Cleared even when close failed, so the destructor neither closes the number again nor removes
  // a file by the staging name.
  descriptor_ = -1;
  if (closed != 0 || std::rename(stagingPath_.c_str(), target_.c_str()) != 0) {
    // Kept before unlink, which may overwrite errno.
    const int reason = errno;
    ::unlink(stagingPath_.c_str());
    throw FileError(target_, kCannotWrite, reason);
  }
  if (flushed) SyncFolderOf(target_);
}

}  // namespace pokopen
