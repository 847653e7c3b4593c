/*
 * Holds the working directory through an flock on its open descriptor, which must stay open as
 * long as the lock is wanted. A directory already held ends in a Refusal, other failures in a
 * FileError.
 */
#include "core/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "core/errors.h"

namespace pokopen {
namespace {

constexpr const char* kWorkingDirectory = ".";

// The working directory's full name, for messages; "." when it has none.
std::string WorkingDirectoryName() {
  // The error_code form does not throw on failure, so the lock's own error is the one reported.
  std::error_code failed;
  const std::filesystem::path path = std::filesystem::current_path(failed);
  return failed ? std::string(kWorkingDirectory) : path.string();
}

}  // namespace

std::string DirectoryInUseMessage(const std::string& directory) {
  return "作業フォルダー " + directory + " は、別に起動している「ぽこぺんくいず」が使っています。\n" +
         "先に起動した方を使って下さい。こちらは何も読み書きせずに終了します";
}

DirectoryLock::DirectoryLock() {
  // Without O_CLOEXEC a program started from here would inherit the descriptor and could keep the
  // lock after this process ends.
  descriptor_ = ::open(kWorkingDirectory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor_ < 0) throw FileError(WorkingDirectoryName(), FileAction::Open, errno);
  int result;
  do {
    result = ::flock(descriptor_, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return;
  // Saved first, since close may change errno.
  const int reason = errno;
  ::close(descriptor_);
  if (reason == EWOULDBLOCK) throw Refusal(DirectoryInUseMessage(WorkingDirectoryName()));
  throw FileError(WorkingDirectoryName(), FileAction::Open, reason);
}

DirectoryLock::~DirectoryLock() { ::close(descriptor_); }

}  // namespace pokopen
