#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/maintenance/list_conversion.h"
#include "core/progress.h"

// Registering a title with the records of a file: the list converted (see
// core/maintenance/list_conversion.h) or the term file copied, staged, then put in place.
namespace pokopen {

struct Context;

inline constexpr std::string_view kNoFileMessage =
    "読み込むファイルが選ばれていません。「参照」でファイルを選んで下さい";
inline constexpr std::string_view kImportCancelledMessage = "読込を取り消しました。何も登録していません";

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
// A list's heading line, when skipped, is read past unregistered; a term
// file has none and is copied whole.
// The registration message tells how many records have an empty term or
// content, which the record window would refuse, and the line of the first.
void ImportTermFile(Context& context, std::string_view title, const std::string& path,
                    Progress& progress = Unwatched(), HeadingLine heading = HeadingLine::Registered);

// The records the import dialog shows before anything is registered.
inline constexpr std::int64_t kPreviewRecords = 10;

// What an import of the file would register first, read the way the import
// reads it, and how the file was found to be written.
struct ImportPreview {
  bool termFile = false;  // already in term-record form: copied unchanged
  char separator = ',';
  // How the text was read: UTF-8, or CP932 bytes; with neither a mark nor a
  // byte from 0x80 up in what was read, both readings give the same records.
  bool readAsUtf8 = false;
  bool marked = false;     // a UTF-8 byte-order mark
  bool onlyAscii = false;  // no byte from 0x80 up in the records read
  // Term and content of each record as UTF-8, without the blanks that fill
  // the fields out.
  std::vector<std::pair<std::string, std::string>> records;
};

// Reads the first records of the file at path as ImportTermFile would
// register them, and no more of a list than they need. Throws what the import
// would throw for a file it cannot read.
ImportPreview PreviewImport(const std::string& path, HeadingLine heading);

// The line that tells the form found: 「区切り: カンマ / 文字コード: UTF-8」.
std::string PreviewFormNote(const ImportPreview& preview);

// The line of the registration message on records with an empty side.
std::string EmptySidesNote(const Conversion& conversion);

}  // namespace pokopen
