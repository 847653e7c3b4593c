#pragma once

#include <array>
#include <streambuf>
#include <string>
#include <string_view>

// Streaming access to whole files, for sources of any size. Failures throw
// FileError naming the file and the system's reason.
namespace pokopen {

// A file opened for reading, read through a small buffer. A folder or a file
// that cannot be opened is refused when it is opened; a read error throws
// from whichever call meets it.
class InputFile final : public std::streambuf {
 public:
  explicit InputFile(std::string path);
  ~InputFile() override;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  const std::string& path() const { return path_; }

 protected:
  int_type underflow() override;

 private:
  std::string path_;
  int descriptor_ = -1;
  std::array<char, 1 << 16> buffer_{};
};

// Whether a staged file is flushed to disk before it replaces its target. A
// scratch file, which a crash may lose without harm because nothing depends
// on it once the operation that wrote it has ended, is only renamed.
enum class Durability { Flushed, Scratch };

// A file that replaces its target in one step: written to target + ".new"
// beside it, flushed to disk, then renamed over the target by Commit(). Until
// then the target is untouched; dropped without Commit(), the new file is removed.
class StagedFile {
 public:
  explicit StagedFile(std::string target, Durability durability = Durability::Flushed);
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  void Write(std::string_view bytes);
  // Appends everything the source still holds.
  void CopyFrom(InputFile& source);
  void Commit();

 private:
  void Flush();

  std::string target_;
  std::string stagingPath_;
  Durability durability_;
  int descriptor_ = -1;
  std::string pending_;
};

}  // namespace pokopen
