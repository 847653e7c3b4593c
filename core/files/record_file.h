#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// One file of fixed-size records. Every call opens the file, does one thing
// and closes it again; a RecordReader keeps one open for the reads of one
// event. Failures other than a missing file throw FileError with the path
// and the system's reason.
namespace pokopen::record_file {

// Opens the file for record access, creating it empty when it is missing.
void EnsureExists(const std::string& path);

// The file's length in bytes; a missing file is created empty first.
std::uint64_t Length(const std::string& path);

// Length / recordSize rounded to the nearest whole number, halves to even.
std::int64_t RecordCount(const std::string& path, std::size_t recordSize);

struct RecordRead {
  std::string bytes;     // the record's bytes; fewer than recordSize when past the end
  bool pastEnd = false;  // fewer bytes than a whole record were left to read
};

// Reads record n (counting from 1) of recordSize bytes.
RecordRead ReadRecord(const std::string& path, std::size_t recordSize, std::int64_t n);

// Reads records of one file through one open, for the reads of one event (a
// question's records): opened and checked as ReadRecord opens the file, at
// the first read, and closed with the object, so the next event sees the
// file as it is then. Each Read gives what ReadRecord would.
class RecordReader {
 public:
  RecordReader(std::string path, std::size_t recordSize);
  ~RecordReader();
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;

  RecordRead Read(std::int64_t n);

 private:
  std::string path_;
  std::size_t recordSize_;
  int descriptor_ = -1;
};

// Writes bytes (exactly recordSize of them) as record n: one positioned write
// of the whole record, checked for a short write, then flushed to disk.
void WriteRecord(const std::string& path, std::size_t recordSize, std::int64_t n, std::string_view bytes);

}  // namespace pokopen::record_file
