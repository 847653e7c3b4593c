#include "core/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <utility>

#include "core/errors.h"
#include "core/numbers.h"

namespace pokopen::record_file {
namespace {

constexpr const char* kCannotOpen = "開けません";
constexpr const char* kCannotRead = "読み込めません";
constexpr const char* kCannotWrite = "書き込めません";

// An open file descriptor, closed when the call that opened it ends.
class OpenFile {
 public:
  // Opens for record access; a missing file is created empty (mode 0644),
  // an existing one is never truncated.
  OpenFile(const std::string& path, int access) : path_(path) {
    descriptor_ = ::open(path.c_str(), access | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor_ < 0) throw FileError(path, kCannotOpen, errno);
  }
  ~OpenFile() { ::close(descriptor_); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  int descriptor() const { return descriptor_; }

  std::uint64_t Length() const {
    struct stat status {};
    if (::fstat(descriptor_, &status) != 0) throw FileError(path_, kCannotRead, errno);
    return static_cast<std::uint64_t>(status.st_size);
  }

 private:
  std::string path_;
  int descriptor_ = -1;
};

off_t RecordOffset(std::size_t recordSize, std::int64_t n) {
  return static_cast<off_t>((n - 1) * static_cast<std::int64_t>(recordSize));
}

// A failed write that extended the file is taken away again, so no
// half-written record is left behind. A file that cannot be shortened (a
// device, say) stays as it is: the write error is what the user is told.
void TakeBackExtension(const OpenFile& file, std::uint64_t lengthBefore) {
  [[maybe_unused]] const int ignored = ::ftruncate(file.descriptor(), static_cast<off_t>(lengthBefore));
}

}  // namespace

void EnsureExists(const std::string& path) { OpenFile file(path, O_RDONLY); }

std::uint64_t Length(const std::string& path) { return OpenFile(path, O_RDONLY).Length(); }

std::int64_t RecordCount(const std::string& path, std::size_t recordSize) {
  return DivideRoundHalfEven(static_cast<std::int64_t>(Length(path)),
                             static_cast<std::int64_t>(recordSize));
}

RecordRead ReadRecord(const std::string& path, std::size_t recordSize, std::int64_t n) {
  OpenFile file(path, O_RDONLY);
  // Record numbers below 1 name no record: nothing there to read.
  if (n < 1) return {"", true};
  std::string bytes(recordSize, '\0');
  const ssize_t got = ::pread(file.descriptor(), bytes.data(), recordSize, RecordOffset(recordSize, n));
  if (got < 0) throw FileError(path, kCannotRead, errno);
  bytes.resize(static_cast<std::size_t>(got));
  const bool pastEnd = bytes.size() < recordSize;
  return {std::move(bytes), pastEnd};
}

void WriteRecord(const std::string& path, std::size_t recordSize, std::int64_t n,
                 std::string_view bytes) {
  if (n < 1) throw std::invalid_argument("record numbers start at 1");
  if (bytes.size() != recordSize) throw std::invalid_argument("a record must fill its size exactly");
  OpenFile file(path, O_WRONLY);
  const std::uint64_t lengthBefore = file.Length();
  const ssize_t written = ::pwrite(file.descriptor(), bytes.data(), bytes.size(), RecordOffset(recordSize, n));
  int error = written < 0 ? errno : 0;  // 0: the write was cut short
  if (written == static_cast<ssize_t>(bytes.size())) {
    if (::fsync(file.descriptor()) == 0) return;
    error = errno;
  }
  TakeBackExtension(file, lengthBefore);
  throw FileError(path, kCannotWrite, error);
}

}  // namespace pokopen::record_file
