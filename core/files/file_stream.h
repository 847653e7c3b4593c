#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

#include "core/files/intent_journal.h"
#include "core/progress.h"

// Streaming access to whole files, for sources of any size. Failures throw
// FileError naming the file and the system's reason.
namespace pokopen {

// The kinds of file a name opened without blocking may stand for. Import
// sources are regular files; data files may also be devices, which never
// wait once opened so (a link to /dev/full is a full disk).
enum class Accepted { RegularFiles, RegularFilesAndDevices };

// Why the file open at descriptor cannot be used, or 0 when it can: the
// error of fstat, EISDIR for a folder, kNotAFile for a named pipe, a socket
// or another kind not accepted. status receives what fstat gave.
int UnusableReason(int descriptor, Accepted accepted, struct stat& status);

// What a refused write says became of the data.
inline constexpr const char* kNothingWritten = "何も書き込まれていません。";

enum class OpenedFor { Read, Write };

// Why open failed on path with error, as a FileError reason: a named pipe
// that no one reads, a symbolic link where a write follows none, a link that
// leads nowhere, or the error itself.
int OpenFailure(const std::string& path, int error, OpenedFor purpose);

// Throws the FileError a write in place would give (a symbolic link, a file
// the user may not write, a folder, a pipe; anything but a regular file)
// when the data file at path may not be replaced; gives its permission bits,
// or nothing when there is no file at path. Opens the file for writing
// without changing it.
std::optional<mode_t> RequireReplaceable(const std::string& path);

// A regular file opened for reading, read through a small buffer; a read of
// many bytes at once (sgetn) goes straight into the caller's room, past the
// buffer, once what the buffer holds is taken. The open
// never waits (a named pipe would wait for a writer): a pipe, a device, a
// folder or a file that cannot be opened is refused when it is opened; a
// read error throws from whichever call meets it.
class InputFile final : public std::streambuf {
 public:
  explicit InputFile(std::string path);
  ~InputFile() override;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  const std::string& path() const { return path_; }

  // Back to the first byte, to read the same file again.
  void Rewind();
  // The file's size when it was opened, and how far it has been read since
  // the last rewind: the progress of work that reads it through.
  std::int64_t Size() const { return opened_.size; }
  std::int64_t Position() const { return bytesRead_ - (egptr() - gptr()); }
  // True when the file has the size and modification time it had when it
  // was opened: nobody wrote to it meanwhile.
  bool Unchanged() const;

 protected:
  int_type underflow() override;
  std::streamsize xsgetn(char* into, std::streamsize count) override;

 private:
  struct Stamp {
    off_t size = 0;
    timespec modified{};
  };

  // Reads up to count bytes of the file into into, retrying a read the
  // system broke off; 0 at the end.
  std::size_t ReadInto(char* into, std::size_t count);

  std::string path_;
  int descriptor_ = -1;
  Stamp opened_;
  std::int64_t bytesRead_ = 0;
  std::array<char, 1 << 16> buffer_{};
};

// The CRC-32 of what the file still holds from where it stands.
std::uint32_t ChecksumOf(InputFile& file);

// Whether a staged file is flushed to disk before it replaces its target. A
// scratch file, which a crash may lose without harm because nothing depends
// on it once the operation that wrote it has ended, is only renamed.
enum class Durability { Flushed, Scratch };

// What the file a StagedFile replaces may be. A data file is replaced only
// where it could be written in place (see RequireReplaceable), and the new
// file takes the old one's permissions. Any other target (a user's export, a
// name a new file takes only when it is free) is replaced as it stands.
enum class Replacing { AnyFile, DataFile };

// Gives a fresh name target + "." + random + ending for which make(name)
// succeeded; make returns false when the name is taken (EEXIST) and throws
// for any other failure.
std::string MakeUniqueSibling(const std::string& target, std::string_view ending,
                              const std::function<bool(const std::string&)>& make);

// Renames from to to unless to exists (EEXIST then); gives 0 or the reason.
// Where the file system cannot do that in one step, the name is looked at
// first: only another program could take it meanwhile, and the directory
// lock keeps them out.
int RenameUnlessTaken(const std::string& from, const std::string& to);

// A file that replaces its target in one step: written to a file of its own
// beside the target, created exclusively and never through a link, flushed to
// disk, then renamed over the target by Commit(). Until then the target is
// untouched; dropped without Commit() or Keep(), the new file is removed.
// Given a journal, the staged file is recorded in it before it is created
// and once it is there, so that the next start finishes or removes it.
// Replacing a data file, the target is checked before anything is made, and
// the staged file is given its permissions at once, so that whichever rename
// puts it in place (Commit, or a journal's plan finished later) keeps them.
class StagedFile {
 public:
  explicit StagedFile(std::string target, Durability durability = Durability::Flushed,
                      IntentJournal* journal = nullptr, Replacing replacing = Replacing::AnyFile);
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // The staged file's own name beside the target.
  const std::string& StagingPath() const { return stagingPath_; }

  void Write(std::string_view bytes);
  // Appends everything the source still holds, telling the report, when
  // given one, how far the source is read.
  void CopyFrom(InputFile& source, ProgressReport* report = nullptr);
  // Writes out and closes the staged file: complete on disk under its own name.
  void Seal();
  // Seals, then renames the staged file over the target.
  void Commit();
  // Seals, then gives the staged file the target's name only when the target
  // is missing; an existing target is left untouched. The staged name goes.
  void CommitUnlessTargetExists();
  // Leaves the sealed staged file where it is, for the next start to finish.
  void Keep() { kept_ = true; }
  // Has what is written of a file flushed when sealed sent to disk every
  // MiB, while the work that writes it goes on, so that the flush waits only
  // for the last of it. For large files written by work that takes time
  // between its writes (an import's conversion).
  void SendToDiskWhileWritten() { sentEarly_ = durability_ == Durability::Flushed; }

 private:
  void Flush();
  // Writes all of bytes to the file itself.
  void WriteOut(std::string_view bytes);
  // Throws unless the staging name still holds the file this object created.
  void CheckStillOurs() const;

  std::string target_;
  std::string stagingPath_;
  Durability durability_;
  int descriptor_ = -1;
  bool sealed_ = false;
  bool done_ = false;
  bool kept_ = false;
  bool sentEarly_ = false;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  std::string pending_;
  off_t written_ = 0;        // bytes written to the file so far
  off_t startedToDisk_ = 0;  // of them, those whose writing to disk was started
};

// Runs commit (Commit or CommitUnlessTargetExists) on a staged file whose
// title is already registered; when it fails, the staged file is kept so the
// next start puts it in place, and the error goes on to the caller.
void CommitOrKeepForNextStart(StagedFile& file, void (StagedFile::*commit)());

}  // namespace pokopen
