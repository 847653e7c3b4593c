#include "core/files/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "core/errors.h"

namespace pokopen {
namespace {

constexpr const char* kWorkingDirectory = ".";

// The working directory's full name, for messages; "." when it has none.
std::string WorkingDirectoryName() {
  std::error_code failed;
  const std::filesystem::path path = std::filesystem::current_path(failed);
  return failed ? std::string(kWorkingDirectory) : path.string();
}

// Retries a call that a signal interrupted; gives its result.
template <typename Call>
int Uninterrupted(Call call) {
  int result;
  do {
    result = call();
  } while (result != 0 && errno == EINTR);
  return result;
}

// What stands at the lock file's name, for a message, when it is no regular
// file of one link: such a thing would let a second program in unseen (a
// link may lead where the lock never reaches this folder, a second name is
// another folder's lock too, a pipe or a folder takes no lock). Empty for a
// lock file.
std::string UnusableKind(const struct stat& status) {
  if (S_ISLNK(status.st_mode)) return "シンボリックリンク";
  if (S_ISDIR(status.st_mode)) return "フォルダー";
  if (S_ISFIFO(status.st_mode)) return "名前付きパイプ";
  if (!S_ISREG(status.st_mode)) return "通常のファイルではないもの";
  if (status.st_nlink != 1) return "ほかにも名前のあるファイル (ハードリンク)";
  return "";
}

// Throws Refusal unless status is that of a lock file.
void RequireLockFile(const struct stat& status) {
  const std::string kind = UnusableKind(status);
  if (kind.empty()) return;
  throw Refusal("作業フォルダー " + WorkingDirectoryName() + " のロックファイル " + kLockFileName + " が" +
                kind + "のため、別に起動している「ぽこぺんくいず」と同時に使うのを防げません。\n" +
                kLockFileName + " を削除してから起動して下さい。こちらは何も読み書きせずに終了します");
}

// The lock file, opened and locked whole for writing; -1 when it cannot be
// made or opened for writing (a read-only folder) or takes no such lock.
// Throws Refusal when another program holds it, or when something else
// stands at its name.
int LockedLockFile() {
  const int descriptor = ::open(kLockFileName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  struct stat status {};
  if (descriptor < 0) {
    if (::lstat(kLockFileName, &status) == 0) RequireLockFile(status);
    return -1;
  }
  if (::fstat(descriptor, &status) != 0) {
    ::close(descriptor);
    return -1;
  }
  try {
    RequireLockFile(status);
  } catch (...) {
    ::close(descriptor);
    throw;
  }
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (Uninterrupted([&] { return ::fcntl(descriptor, F_OFD_SETLK, &whole); }) == 0) return descriptor;
  const int reason = errno;
  ::close(descriptor);
  if (reason == EAGAIN || reason == EACCES) throw Refusal(DirectoryInUseMessage(WorkingDirectoryName()));
  return -1;
}

}  // namespace

std::string DirectoryInUseMessage(const std::string& directory) {
  return "作業フォルダー " + directory + " は、別に起動している「ぽこぺんくいず」が使っています。\n" +
         "先に起動した方を使って下さい。こちらは何も読み書きせずに終了します";
}

DirectoryLock::DirectoryLock() {
  descriptor_ = ::open(kWorkingDirectory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor_ < 0) throw FileError(WorkingDirectoryName(), FileAction::Open, errno);
  if (Uninterrupted([&] { return ::flock(descriptor_, LOCK_EX | LOCK_NB); }) != 0) {
    const int reason = errno;
    ::close(descriptor_);
    if (reason == EWOULDBLOCK) throw Refusal(DirectoryInUseMessage(WorkingDirectoryName()));
    throw FileError(WorkingDirectoryName(), FileAction::Open, reason);
  }
  try {
    lockFile_ = LockedLockFile();
  } catch (...) {
    ::close(descriptor_);
    throw;
  }
}

DirectoryLock::~DirectoryLock() {
  if (lockFile_ >= 0) ::close(lockFile_);
  ::close(descriptor_);
}

}  // namespace pokopen
