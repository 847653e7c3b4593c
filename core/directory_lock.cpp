#include "core/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/errors.h"

namespace pokopen {
namespace {

constexpr const char* kWorkingDirectory = ".";

}  // namespace

DirectoryLock::DirectoryLock() {
  descriptor_ = ::open(kWorkingDirectory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor_ < 0) throw FileError(kWorkingDirectory, "開けません", errno);
  int result;
  do {
    result = ::flock(descriptor_, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return;
  const int reason = errno;
  ::close(descriptor_);
  if (reason == EWOULDBLOCK) throw Refusal(std::string(kDirectoryInUseMessage));
  throw FileError(kWorkingDirectory, "開けません", reason);
}

DirectoryLock::~DirectoryLock() { ::close(descriptor_); }

}  // namespace pokopen
