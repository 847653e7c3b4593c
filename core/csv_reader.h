#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <streambuf>
#include <string>

namespace pokopen {

// Reads comma-separated text field by field, without regard to lines:
// - commas and line ends (CR LF, LF or CR) separate fields; an empty line
//   gives no field, a line end right after a comma ends an empty field;
// - blanks before a field are skipped, blanks after an unquoted field dropped;
// - a field in double quotes may hold commas and line ends and loses its
//   quotes; a doubled quote inside quotes is one quote; text after the
//   closing quote, up to the next separator, belongs to the field.
// Works on bytes: CP932 and UTF-8 never hold a blank, comma, quote, CR or LF
// inside a multi-byte character. Reads the source through a fixed buffer of
// its own and takes the bytes between separators as whole runs, so memory
// does not grow with the source.
class CsvReader {
 public:
  // Fields longer than maxFieldBytes keep their first maxFieldBytes bytes;
  // the rest is read past.
  explicit CsvReader(std::streambuf& source, std::size_t maxFieldBytes = 4096);
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;

  // The next field, or nothing at the end of the source.
  std::optional<std::string> NextField();

  // The line (from 1) on which the field given last began.
  std::int64_t FieldLine() const { return fieldLine_; }

  // True when the field given last was cut to maxFieldBytes.
  bool FieldCut() const { return fieldCut_; }

 private:
  int Take();
  int Peek();
  // Reads the next part of the source into the buffer; false at its end.
  bool Refill();
  // The position of the first byte from next_ on that is one of the stops,
  // or end_.
  template <typename IsStop>
  const char* FindStop(IsStop isStop) const;
  // Consumes a line end whose first byte (CR or LF) was just taken.
  void FinishLineEnd(int first);
  void Append(std::string& field, int byte);
  // Appends the bytes from next_ up to stop and moves next_ there.
  void AppendUpTo(std::string& field, const char* stop);

  std::streambuf& source_;
  std::size_t maxFieldBytes_;
  std::array<char, 1 << 14> buffer_{};
  const char* next_ = buffer_.data();  // the bytes not read yet: next_ to end_
  const char* end_ = buffer_.data();
  std::int64_t line_ = 1;
  std::int64_t fieldLine_ = 0;
  bool fieldCut_ = false;
  // A comma ended the last field, so the line holds one more, even if empty.
  bool fieldPending_ = false;
};

}  // namespace pokopen
