#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

namespace pokopen {

// Takes the bytes of one field as the reader finds them, in runs that end
// wherever its buffer ends: the bytes the field keeps, and those past its
// limit that it reads past.
class FieldSink {
 public:
  virtual void Keep(std::string_view run) = 0;
  virtual void ReadPast(std::string_view run) = 0;

 protected:
  ~FieldSink() = default;
};

// Reads comma-separated (or tab-separated) text field by field, without
// regard to lines:
// - the separator (a comma unless told otherwise) and line ends (CR LF, LF or
//   CR) separate fields; an empty line gives no field, a line end right after
//   a separator ends an empty field;
// - blanks before a field are skipped, blanks after an unquoted field dropped;
// - a field in double quotes may hold separators and line ends and loses its
//   quotes; a doubled quote inside quotes is one quote; text after the
//   closing quote, up to the next separator, belongs to the field.
// A row of the list runs from one line end outside quotes to the next, so a
// quoted field that spans lines belongs to the row it began in.
// Works on bytes: CP932 and UTF-8 never hold a blank, comma, tab, quote, CR
// or LF inside a multi-byte character. Reads the source through a fixed
// buffer of its own and hands the bytes between separators on as whole runs,
// so memory does not grow with the source.
class CsvReader {
 public:
  static constexpr std::size_t kFieldBytesKept = 4096;

  // Fields longer than maxFieldBytes keep their first maxFieldBytes bytes;
  // the rest is read past.
  explicit CsvReader(std::streambuf& source, std::size_t maxFieldBytes = kFieldBytesKept,
                     char separator = ',');
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;

  // The next field, or nothing at the end of the source.
  std::optional<std::string> NextField();
  // The next field into field (its room used again); false at the end.
  bool NextField(std::string& field);
  // The next field as a view that holds until the next field is asked for:
  // into the reader's buffer where the field lies whole in it, else into
  // room, which then keeps its bytes. false at the end.
  bool NextField(std::string& room, std::string_view& field);
  // The next field's bytes handed to sink, trailing blanks already dropped;
  // false at the end.
  bool NextField(FieldSink& sink);

  // The line (from 1) on which the field given last began.
  std::int64_t FieldLine() const { return fieldLine_; }

  // The line on which the row of the field given last began: fields of one
  // row give the same line, fields of different rows different lines.
  std::int64_t RowLine() const { return rowLineOfField_; }

  // True when the field given last was cut to maxFieldBytes.
  bool FieldCut() const { return fieldCut_; }

  // True when some separator has ended a field so far.
  bool SeparatorRead() const { return separatorRead_; }

  // True when a comma has stood outside quotes in a field read so far, which
  // only happens when the separator is not the comma.
  bool CommaOutsideQuotes() const { return commaOutsideQuotes_; }

 private:
  // Where the next field stands once the blanks and blank lines before it
  // are passed: the end of the source, an empty field that a separator before
  // a line end (or the end) made, or the first byte of the field's text.
  enum class Start { kEnd, kEmptyField, kText };
  Start BeginNextField();
  // The same past blanks and line ends, where the field does not begin at once.
  Start SkipToNextField();
  // Takes a field that lies whole in the buffer, handing its kept bytes to
  // keep in one run, and leaves the buffer as it is; false, with nothing
  // taken, for any other.
  template <typename KeepText>
  bool TakeWholeField(KeepText keep);
  // Takes the field whose first byte is next, byte run by byte run.
  void TakeField(FieldSink& sink);
  int Take();
  int Peek();
  // Reads the next part of the source into the buffer; false at its end.
  bool Refill();
  // The position of the first byte from next_ on that is stop or a line
  // end, or end_.
  const char* FindStop(char stop) const;
  // Consumes a line end outside quotes whose first byte (CR or LF) was just
  // taken; it ends the row.
  void FinishLineEnd(int first);
  // A field begins here: takes its line and row, and clears its cut.
  void BeginField();
  // Hands bytes of the field on: those within the limit to be kept, the
  // rest to be read past.
  void Keep(std::string_view bytes);
  // Hands on the bytes from next_ up to stop of the part after any quotes,
  // holding back the blanks they end in (blanks after a field are dropped),
  // and moves next_ there.
  // Keeps the blanks held back, which text inside the field follows.
  void KeepHeldBlanks();
  void KeepUnquotedUpTo(const char* stop);

  std::streambuf& source_;
  std::size_t maxFieldBytes_;
  std::array<char, 1 << 14> buffer_{};
  const char* next_ = buffer_.data();  // the bytes not read yet: next_ to end_
  const char* end_ = buffer_.data();
  char separator_;
  std::int64_t line_ = 1;
  std::int64_t rowLine_ = 1;  // the line the row being read began on
  std::int64_t fieldLine_ = 0;
  std::int64_t rowLineOfField_ = 0;
  FieldSink* sink_ = nullptr;   // the sink of the field being read
  std::size_t kept_ = 0;        // bytes of the field within the limit so far
  std::size_t blanksHeld_ = 0;  // blanks after the field's text, not handed on yet
  bool fieldCut_ = false;
  // A separator ended the last field, so the line holds one more, even if empty.
  bool fieldPending_ = false;
  bool separatorRead_ = false;
  bool commaOutsideQuotes_ = false;
};

// The byte searches of the reader and of the import's check for control
// codes, several bytes at a time where the machine has SSE2 (chosen when
// compiled); the plain loops, byte by byte, serve every other machine and
// give the same results.
namespace byte_scan {

// The first byte from from up to end that is stop, CR or LF; end if none is.
const char* FindStopOrLineEnd(const char* from, const char* end, char stop);
const char* FindStopOrLineEndPlain(const char* from, const char* end, char stop);

// True when bytes hold a control code other than the tab, the line ends
// (LF, CR), the form feed and the end-of-file mark 0x1A.
bool HoldsControlCodes(std::string_view bytes);
bool HoldsControlCodesPlain(std::string_view bytes);

}  // namespace byte_scan

// The separator a list is written with: the tab when the list, read with the
// tab as separator, has a tab between fields and no comma outside quotes;
// otherwise the comma. Reads the source from where it stands, up to its end
// or its first comma outside quotes.
char ChooseSeparator(std::streambuf& source);

}  // namespace pokopen
