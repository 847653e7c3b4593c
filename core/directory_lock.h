#pragma once

#include <string>

namespace pokopen {

// What a second program on the directory says before it ends.
std::string DirectoryInUseMessage(const std::string& directory);

// The working directory, held for this process alone: an exclusive flock on
// the directory itself, which the kernel drops when the process ends however
// it ends, so a killed program leaves nothing that blocks the next start and
// no lock file is made. Closed when the object goes.
class DirectoryLock {
 public:
  // Takes the lock on the working directory without waiting. Throws Refusal
  // with DirectoryInUseMessage when another process holds it, and FileError
  // when the directory cannot be opened or locked; both name the directory.
  DirectoryLock();
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

 private:
  int descriptor_ = -1;
};

}  // namespace pokopen
