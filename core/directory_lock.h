#pragma once

#include <string_view>

namespace pokopen {

inline constexpr std::string_view kDirectoryInUseMessage =
    "この作業フォルダーは、別に起動している「ぽこぺんくいず」が使っています。\n"
    "先に起動した方を使って下さい。こちらは何も書き込まずに終了します";

// The working directory, held for this process alone: an exclusive flock on
// the directory itself, which the kernel drops when the process ends however
// it ends, so a killed program leaves nothing that blocks the next start and
// no lock file is made. Closed when the object goes.
class DirectoryLock {
 public:
  // Takes the lock on the working directory without waiting. Throws Refusal
  // with kDirectoryInUseMessage when another process holds it, and
  // FileError when the directory cannot be opened or locked.
  DirectoryLock();
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

 private:
  int descriptor_ = -1;
};

}  // namespace pokopen
