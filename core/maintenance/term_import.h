#pragma once

#include <string>
#include <string_view>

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
void ImportTermFile(Context& context, std::string_view title, const std::string& path,
                    Progress& progress = Unwatched());

}  // namespace pokopen
