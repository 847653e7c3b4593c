#pragma once

#include <stdexcept>
#include <string>

namespace pokopen {

// Something the user must be told about, in Japanese; what() is the message
// shown as it stands. Operations throw it to stop; the handler that started
// the user action shows it (see Guarded in core/guard.h) and the program goes on.
class UserError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reasons of a FileError that are no error number of the system's.
inline constexpr int kWriteCutShort = 0;  // the system took fewer bytes and gave no reason
inline constexpr int kNotAFile = -1;      // a named pipe, a socket or a device stands at the name
inline constexpr int kSymbolicLink = -2;  // a data file to be written is a symbolic link
inline constexpr int kDanglingLink = -3;  // a symbolic link to nothing where a file is to be made
inline constexpr int kOtherNames = -4;    // a file of the program's own has a second name (a hard link)

// The reason, in Japanese, for an error number of the system's or one of the
// reasons above. Every error number has a text of its own or a plain one that
// names the number; the C library's English never reaches the user.
std::string ReasonFor(int errorNumber);

// What could not be done with a file, or was done without the system's word
// that the data reached the disk.
enum class FileAction {
  Open,                // "ファイル <path> を開けません。"
  Read,                // "ファイル <path> を読み込めません。"
  Write,               // "ファイル <path> に書き込めません。"
  WrittenUnconfirmed,  // "ファイル <path> に書き込みましたが、ディスクに保存されたか確かめられません。"
};

// A file-system failure other than a missing file: a folder where a file
// should be, no permission, a full disk, a short write. The message names the
// file and the system's reason, then, when given, what became of the data.
class FileError : public UserError {
 public:
  // The message reads the action's sentence on the file, then the reason,
  // then the outcome as a sentence of its own ("何も書き込まれていません。").
  FileError(const std::string& path, FileAction action, int errorNumber, const std::string& outcome = "");

  const std::string& path() const { return path_; }
  int errorNumber() const { return errorNumber_; }

 private:
  std::string path_;
  int errorNumber_;
};

// A refusal of the user's input (text the data files cannot hold, a full
// catalogue, ...); what() says why.
class Refusal : public UserError {
 public:
  using UserError::UserError;
};

}  // namespace pokopen
