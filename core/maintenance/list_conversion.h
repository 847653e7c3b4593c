#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/files/catalogue.h"
#include "core/files/file_stream.h"
#include "core/progress.h"

// Reading a comma- or tab-separated list, or a term file, and converting a
// list into term records: what an import registers, before it is staged.
namespace pokopen {

inline constexpr std::string_view kUtf16Message =
    "UTF-16 (Unicode テキスト) のファイルは読み込めません。"
    "UTF-8 か Shift_JIS のカンマ区切りテキストで保存し直して下さい";
inline constexpr std::string_view kChooseTextMessage =
    "カンマ区切りのテキストファイルか用語ファイルを選んで下さい";
inline constexpr std::string_view kLastTermAloneNote =
    "最後の用語には対になる内容がないため、内容を空白にして登録しました";
// Bytes of the source read between two looks at the progress.
inline constexpr std::int64_t kBytesPerReport = 1 << 16;

enum class SourceEncoding { Cp932, Utf8 };

struct EncodingFound {
  SourceEncoding encoding = SourceEncoding::Cp932;
  std::size_t markLength = 0;  // bytes of a UTF-8 byte-order mark to skip
};

// How a comma-separated source is written: a UTF-8 byte-order mark means
// UTF-8; a UTF-16 one is refused; otherwise the file is UTF-8 when it holds
// bytes from 0x80 up and all of it is strictly valid UTF-8, else CP932.
// Japanese CP932 text is practically never valid UTF-8, so UTF-8 is tried first.
// A file with control codes (NUL and the like) is not text and is refused.
EncodingFound DetectEncoding(const std::string& path);

// True when the file is already in term-record form: its length is a whole
// number (at least one) of 112-byte records, and every record has blanks in
// its reserved bytes 50-59 and ends in CR LF. Anything else is read as
// comma-separated text.
bool IsFixedFormat(const std::string& path);

struct Conversion {
  std::int64_t records = 0;
  bool lastTermAlone = false;       // an odd number of fields: the last term has an empty content
  std::int64_t cutFields = 0;       // fields longer than a record's 50 bytes, cut to fit
  std::int64_t firstCutLine = 0;    // the line the first of them began on
  std::int64_t emptySides = 0;      // records with an empty (or blank) term or content
  std::int64_t firstEmptyLine = 0;  // the line the first of them began on
};

// Converts a comma-separated source, two fields to a term record, into
// "work.tmp", which is replaced only once the conversion is complete. A
// source with tabs between its fields and no comma outside quotes is read
// with the tab as separator instead. Text CP932 cannot hold (in a UTF-8
// source) is refused naming its line.
Conversion ConvertCsv(const std::string& path);

// Whether the source, read from where it stands, has every property a term
// file has: whole 112-byte records (at least one), each with blanks in its
// reserved bytes and CR LF at its end.
bool IsFixedFormat(InputFile& source);

// How a separated list is written, found before it is converted: its
// byte-order mark, if any, and its separator.
struct ListForm {
  EncodingFound found;
  char separator = ',';
};

// A row of a list whose fields do not pair up within it: the line it
// begins on and its number of fields.
struct OddRow {
  std::int64_t line = 0;
  std::int64_t fields = 0;
};

// How the list is written: its byte-order mark, if any, and its separator.
// Throws Refusal for a UTF-16 file.
ListForm LookAtList(InputFile& source);

// The import's question when pairs would cross a line end at the row.
std::string PairsAcrossLinesQuestion(const OddRow& row);
// The line of the import's message on fields cut to fit.
std::string CutFieldsNote(const Conversion& conversion);

// Where converted records go: the scratch file and, in an import, the
// staged term file too. Both are made when the first records are written,
// so a conversion that starts over before that costs no file, and one that
// starts over later drops what it wrote.
class RecordOutput {
 public:
  RecordOutput(IntentJournal& journal, std::optional<std::string> termPath)
      : journal_(journal), termPath_(std::move(termPath)) {}

  void Write(std::string_view records) {
    if (!scratch_) {
      // The scratch file is never read back: only the term file must reach the disk.
      scratch_.emplace(WorkingPath(kScratchFileName), Durability::Scratch, &journal_);
      if (termPath_) {
        term_.emplace(*termPath_, Durability::Flushed, &journal_, Replacing::DataFile);
        // Sent to disk while the rest is converted, so its flush waits for little.
        term_->SendToDiskWhileWritten();
      }
    }
    scratch_->Write(records);
    if (term_) term_->Write(records);
  }
  void StartOver() {
    scratch_.reset();
    term_.reset();
  }
  StagedFile& Scratch() { return *scratch_; }
  StagedFile& Term() { return *term_; }

 private:
  IntentJournal& journal_;
  std::optional<std::string> termPath_;
  std::optional<StagedFile> scratch_;
  std::optional<StagedFile> term_;
};

// Whether the fields of a list's line 1 are registered, or read past as the
// list's heading (column names a spreadsheet wrote).
enum class HeadingLine { Registered, Skipped };

struct ListReading {
  HeadingLine heading = HeadingLine::Registered;
  std::int64_t recordLimit = 0;  // records to read at most; 0: all of them
};

struct Converted {
  Conversion conversion;
  std::optional<OddRow> oddRow;
};

// Converts the list into records written to output, telling the report how
// far the source is read; a CP932 list read as UTF-8 at first is read again.
Converted ConvertList(InputFile& source, const ListForm& form, RecordOutput& output, ProgressReport& report,
                      HeadingLine heading);

// The first records of the list, exactly as a conversion writes them, read
// no further than they need (and than a refusal the conversion would give
// needs): a CP932 list that passes as UTF-8 beyond them is shown as UTF-8.
struct ListPreview {
  std::string records;  // whole term records, at most the number asked for
  bool readAsUtf8 = false;
};
ListPreview PreviewList(InputFile& source, const ListForm& form, HeadingLine heading, std::int64_t records);

}  // namespace pokopen
