#include "core/files/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <utility>

#include "core/errors.h"
#include "core/files/file_stream.h"
#include "core/files/intent_journal.h"
#include "core/text/numbers.h"

namespace pokopen::record_file {
namespace {

constexpr const char* kMaybePartlyWritten = "レコードの一部が書き込まれたかもしれません。";
constexpr const char* kRecordInTheFile =
    "新しいレコードはファイルに入っていますが、電源が切れると失われるおそれがあります。";
constexpr const char* kHandedToADevice = "レコードは装置に渡されただけで、ファイルには入っていません。";

using Purpose = OpenedFor;

// Opens for record access; a missing file is created empty (mode 0644),
// an existing one is never truncated. Reading may go through a symbolic link
// to a file that exists; writing never does, and nothing is ever created
// through a link. The open never waits: a named pipe or a socket at the name
// is refused at once, as is a folder. Gives the descriptor; status receives
// what fstat gave.
int OpenChecked(const std::string& path, Purpose purpose, struct stat& status) {
  const int access = purpose == Purpose::Write ? O_WRONLY | O_NOFOLLOW : O_RDONLY;
  const int flags = access | O_CLOEXEC | O_NONBLOCK;
  int descriptor = ::open(path.c_str(), flags);
  if (descriptor < 0 && errno == ENOENT) {
    // A name an unfinished operation may still need is never taken meanwhile
    // (a link that leads nowhere is refused below as it is at any time).
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 && errno == ENOENT && WorkIsPending()) {
      throw Refusal("ファイル " + path +
                    " がありません。途中で終わった書き込みが片付くまで、新しいファイルは" +
                    "作りません。\n次に起動したときに、もう一度試します");
    }
    descriptor = ::open(path.c_str(), flags | O_CREAT | O_NOFOLLOW, 0644);
  }
  if (descriptor < 0) {
    const int reason = OpenFailure(path, errno, purpose);
    if (purpose == Purpose::Write) throw FileError(path, FileAction::Write, reason, kNothingWritten);
    throw FileError(path, FileAction::Open, reason);
  }
  if (const int reason = UnusableReason(descriptor, Accepted::RegularFilesAndDevices, status); reason != 0) {
    ::close(descriptor);
    throw FileError(path, FileAction::Open, reason);
  }
  return descriptor;
}

// An open file descriptor, closed when the call that opened it ends.
class OpenFile {
 public:
  OpenFile(const std::string& path, Purpose purpose) {
    struct stat status {};
    descriptor_ = OpenChecked(path, purpose, status);
    length_ = static_cast<std::uint64_t>(status.st_size);
    regular_ = S_ISREG(status.st_mode);
  }
  ~OpenFile() { ::close(descriptor_); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  int descriptor() const { return descriptor_; }
  // The length when the file was opened.
  std::uint64_t Length() const { return length_; }
  // False for a device, which keeps nothing it is given as a file would.
  bool IsRegular() const { return regular_; }

 private:
  int descriptor_ = -1;
  std::uint64_t length_ = 0;
  bool regular_ = true;
};

off_t RecordOffset(std::size_t recordSize, std::int64_t n) {
  return static_cast<off_t>((n - 1) * static_cast<std::int64_t>(recordSize));
}

// Writes all of bytes at offset, going on after a short write so that the
// system names its reason (a full disk, say) for the part it did not take.
// Gives the count of bytes written and the reason it stopped, if it did.
struct Written {
  std::size_t count = 0;
  int reason = kWriteCutShort;
};
Written WriteAll(int descriptor, std::string_view bytes, off_t offset) {
  Written written;
  while (written.count < bytes.size()) {
    const ssize_t got = ::pwrite(descriptor, bytes.data() + written.count, bytes.size() - written.count,
                                 offset + static_cast<off_t>(written.count));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      written.reason = got < 0 ? errno : kWriteCutShort;
      return written;
    }
    written.count += static_cast<std::size_t>(got);
  }
  return written;
}

// A failed write that extended the file is taken away again, so no
// half-written record is left behind; true when the file is as it was. A
// file that cannot be shortened (a device, say) stays as it is.
bool TakeBack(const OpenFile& file, std::size_t written, off_t offset) {
  if (written == 0) return true;
  const auto lengthBefore = static_cast<off_t>(file.Length());
  return offset >= lengthBefore && ::ftruncate(file.descriptor(), lengthBefore) == 0;
}

}  // namespace

void EnsureExists(const std::string& path) { OpenFile file(path, Purpose::Read); }

std::uint64_t Length(const std::string& path) { return OpenFile(path, Purpose::Read).Length(); }

std::int64_t RecordCount(const std::string& path, std::size_t recordSize) {
  return DivideRoundHalfEven(static_cast<std::int64_t>(Length(path)), static_cast<std::int64_t>(recordSize));
}

RecordRead ReadRecord(const std::string& path, std::size_t recordSize, std::int64_t n) {
  return RecordReader(path, recordSize).Read(n);
}

RecordReader::RecordReader(std::string path, std::size_t recordSize)
    : path_(std::move(path)), recordSize_(recordSize) {}

RecordReader::~RecordReader() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

RecordRead RecordReader::Read(std::int64_t n) {
  if (descriptor_ < 0) {
    struct stat status {};
    descriptor_ = OpenChecked(path_, Purpose::Read, status);
  }
  // Record numbers below 1 name no record: nothing there to read.
  if (n < 1) return {"", true};
  std::string bytes(recordSize_, '\0');
  const ssize_t got = ::pread(descriptor_, bytes.data(), recordSize_, RecordOffset(recordSize_, n));
  if (got < 0) throw FileError(path_, FileAction::Read, errno);
  bytes.resize(static_cast<std::size_t>(got));
  const bool pastEnd = bytes.size() < recordSize_;
  return {std::move(bytes), pastEnd};
}

void WriteRecord(const std::string& path, std::size_t recordSize, std::int64_t n, std::string_view bytes) {
  if (n < 1) throw std::invalid_argument("record numbers start at 1");
  if (bytes.size() != recordSize) throw std::invalid_argument("a record must fill its size exactly");
  OpenFile file(path, Purpose::Write);
  const off_t offset = RecordOffset(recordSize, n);
  const Written written = WriteAll(file.descriptor(), bytes, offset);
  if (written.count == bytes.size()) {
    // A device at the name (a null device takes every byte and keeps none)
    // holds no record: the user is told where it went.
    if (!file.IsRegular()) throw FileError(path, FileAction::Write, kNotAFile, kHandedToADevice);
    if (::fsync(file.descriptor()) == 0) return;
    const int reason = errno;
    // A new record is taken back and the write failed; a replaced one cannot
    // be, and stays: the user is told it is there.
    if (!TakeBack(file, written.count, offset)) {
      throw FileError(path, FileAction::WrittenUnconfirmed, reason, kRecordInTheFile);
    }
    throw FileError(path, FileAction::Write, reason, kNothingWritten);
  }
  const bool asBefore = TakeBack(file, written.count, offset);
  throw FileError(path, FileAction::Write, written.reason, asBefore ? kNothingWritten : kMaybePartlyWritten);
}

}  // namespace pokopen::record_file
