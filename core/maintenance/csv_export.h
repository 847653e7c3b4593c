#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/catalogue.h"
#include "core/progress.h"

// Takes a title out as UTF-8 text, one record a line with CR LF line ends,
// in one of two forms: comma-separated with a byte-order mark, as
// spreadsheets read it, or tab-separated without a mark, as other drill
// programs read it. The import reads either back into the same term file,
// byte for byte.
namespace pokopen {

enum class ExportForm {
  kCsv,   // "term,content"
  kTabs,  // "term<TAB>content"
};

struct Context;
struct SharedState;

// The file name a title is suggested under: the title without its trailing
// blanks and ".csv"; a "/", which no file name can hold, becomes "_".
std::string CsvFileNameFor(const TitleRecord& title);

// One field: trailing blanks dropped; in double quotes, with quotes doubled,
// when it holds a comma, a quote or a line end or begins with a blank.
std::string CsvField(std::string_view text);

// One field of the tab form: trailing blanks dropped; in double quotes, with
// quotes doubled, when it holds a tab, a line end or a quote or begins with a
// blank, and also when it holds a comma: the import reads a list with a comma
// outside quotes as comma-separated.
std::string TabField(std::string_view text);

// Writes every record of the title to path in the given form, through a new file beside it
// that replaces the file at path only when complete. A title without
// records writes an empty file after saying so. Ends with a message of what
// was written, which also counts the fields whose bytes are not CP932 (they
// go out as U+FFFD, which the import cannot take back); gives the number of
// records. Refuses, writing nothing, a name the program gives its own files
// (the catalogue, a term file, work.tmp, the pictures, the journal, the
// lock, their staged and set-aside files) in any folder, a path that leads
// to such a file in its working directory by another spelling or through a
// link, and a title of more records than a read takes (kMaxTermRecords). Tells
// the progress of every record written; told to stop, it removes what it
// wrote, leaves the file at path as it was and says so (Cancelled).
std::int64_t ExportCsv(Context& context, const TitleRecord& title, const std::string& path,
                       ExportForm form = ExportForm::kCsv, Progress& progress = Unwatched());

}  // namespace pokopen
