#pragma once

#include <string>

namespace pokopen {

// What a second program on the directory says before it ends.
std::string DirectoryInUseMessage(const std::string& directory);

// The lock file beside the data files: empty, made once and never removed
// (removing it would let two programs lock two different files).
inline constexpr const char* kLockFileName = ".pokopen-quiz.lock";

// The working directory, held for this process alone by two locks that the
// kernel drops when the process ends however it ends, so a killed program
// leaves nothing that blocks the next start:
// - an exclusive flock on the directory itself, which holds for every way to
//   the same folder on this machine (a link, a bind mount, a relative path);
// - an exclusive lock of the open file description (F_OFD_SETLK) on the lock
//   file, which a network file system and a FUSE view that forwards locks
//   pass on to the folder's own file system, where a lock on a directory
//   stays in the view it was taken through. Where the lock file cannot be
//   made or locked (a read-only folder, no such locks), the flock holds
//   alone; anything but a regular file of one link at its name (a symbolic
//   link, a hard link, a named pipe, a folder) is refused.
// Closed when the object goes.
class DirectoryLock {
 public:
  // Takes the lock on the working directory without waiting. Throws Refusal
  // with DirectoryInUseMessage when another process holds it, Refusal naming
  // the lock file when it is no lock file, and FileError when the directory
  // cannot be opened or locked; all name the directory.
  DirectoryLock();
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

 private:
  int descriptor_ = -1;
  int lockFile_ = -1;
};

}  // namespace pokopen
