#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/progress.h"

namespace pokopen {

struct Context;

inline constexpr std::string_view kNoFileMessage =
    "読み込むファイルが選ばれていません。「参照」でファイルを選んで下さい";
inline constexpr std::string_view kUtf16Message =
    "UTF-16 (Unicode テキスト) のファイルは読み込めません。"
    "UTF-8 か Shift_JIS のカンマ区切りテキストで保存し直して下さい";
inline constexpr std::string_view kChooseTextMessage =
    "カンマ区切りのテキストファイルか用語ファイルを選んで下さい";
inline constexpr std::string_view kImportCancelledMessage = "読込を取り消しました。何も登録していません";
inline constexpr std::string_view kLastTermAloneNote =
    "最後の用語には対になる内容がないため、内容を空白にして登録しました";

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
  bool lastTermAlone = false;     // an odd number of fields: the last term has an empty content
  std::int64_t cutFields = 0;     // fields longer than a record's 50 bytes, cut to fit
  std::int64_t firstCutLine = 0;  // the line the first of them began on
};

// Converts a comma-separated source, two fields to a term record, into
// "work.tmp", which is replaced only once the conversion is complete. A
// source with tabs between its fields and no comma outside quotes is read
// with the tab as separator instead. Text CP932 cannot hold (in a UTF-8
// source) is refused naming its line.
Conversion ConvertCsv(const std::string& path);

// "登録" of the import dialog: registers title with the records of the file
// at path (term-record form or comma-separated), then requires a restart.
// When the pairs of a separated list cross a line end (a line other than the
// last holds an odd number of fields), it asks first, and registers nothing
// when the user says no.
// The new term file is staged and flushed before the title is added to the
// catalogue, and renamed into place after; a failure before the title is
// registered leaves the catalogue and every term file as they were, and a
// crash leaves nothing the next start cannot finish or take back.
// The conversion or copy tells the progress how many bytes of the source it
// has read. Told to stop, which it may be until the source is read through,
// it removes what it staged, registers nothing and says so (Cancelled);
// work.tmp keeps what it held before.
void ImportTermFile(Context& context, std::string_view title, const std::string& path,
                    Progress& progress = Unwatched());

}  // namespace pokopen
