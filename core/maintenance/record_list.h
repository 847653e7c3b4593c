#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/catalogue.h"
#include "core/progress.h"

// A whole title at a glance: every record of a term file, and a search over
// them that a user typing in either width and either case expects.
namespace pokopen {

struct Context;

// Every record of the term file, in file order (record n at index n - 1).
// A missing file has none; a pipe, a device or a file too large to count is
// refused as every read of a term file is. Tells the progress of every
// record read; told to stop, it reads no further and says so (Cancelled).
std::vector<TermRecord> ReadAllTerms(std::string_view termFileName, Progress& progress = Unwatched());

// Asks, saying how many, whether to delete the records at the given
// positions (counting from 1) of the title's term file; on はい removes them
// in one staged write (the records after them move up). A running test on
// that file stops and the counts follow. Gives how many were removed, 0 when
// the answer was いいえ or nothing was selected.
std::int32_t DeleteListedRecords(Context& context, const TitleRecord& title,
                                 std::span<const std::int32_t> positions);

// The text as a search compares it: Unicode's compatibility normalisation
// with case folding (NFKC_Casefold). Full-width letters, digits and signs
// become their half-width forms, half-width katakana full-width (a voiced or
// semi-voiced mark joined to the letter before it), the ideographic blank a
// blank, capitals small letters; so do other compatibility forms (① as 1,
// ㈱ as (株)). Text that is not valid UTF-8 stays as it is.
std::string SearchFolded(std::string_view text);

// The records' search keys, folded once, so that each keystroke only scans.
class RecordSearch {
 public:
  explicit RecordSearch(const std::vector<TermRecord>& records);

  // The indices of the records whose term or content holds the text, in
  // file order; every record for an empty text.
  std::vector<std::int32_t> Matching(std::string_view text) const;

 private:
  // Term and content of each record, folded, without their trailing blanks,
  // joined by a line end (which no search text holds) so that a match never
  // runs from one into the other.
  std::vector<std::string> keys_;
};

}  // namespace pokopen
