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

// The term and content of every record as 一覧 shows them: decoded, without
// the blanks that fill out their fields, held in one buffer of text (a list
// of a million records would spend more on a string per field than on its text).
class TermList {
 public:
  std::size_t size() const { return ends_.size() / 2; }
  bool empty() const { return ends_.empty(); }
  // The bytes of text every field together holds.
  std::size_t TextSize() const { return text_.size(); }
  std::string_view Term(std::size_t index) const { return Between(2 * index); }
  std::string_view Content(std::size_t index) const { return Between(2 * index + 1); }

  void Reserve(std::size_t records, std::size_t textBytes);
  // Adds a record; text is where its term and then its content go, each
  // ended by EndField(), or by EndFieldAt(end) while Text() holds room past
  // the end of what was written (cut off at last).
  std::string& Text() { return text_; }
  void EndField() { ends_.push_back(text_.size()); }
  void EndFieldAt(std::size_t end) { ends_.push_back(end); }

 private:
  std::string_view Between(std::size_t field) const {
    const std::size_t begin = field == 0 ? 0 : ends_[field - 1];
    return std::string_view(text_).substr(begin, ends_[field] - begin);
  }

  std::string text_;
  std::vector<std::size_t> ends_;  // where each field ends in text_, term and content by turns
};

struct ListedRecords;

// Every record of the term file, in file order (record n at index n - 1),
// and their search: each field decoded and folded for the search in the
// same pass. A missing file has none; a pipe, a device or a file too large
// to count is refused as every read of a term file is. Tells the progress
// of every record read; told to stop, it reads no further and says so
// (Cancelled).
ListedRecords ReadListedRecords(std::string_view termFileName, Progress& progress = Unwatched());

// The same records whole, their fields filled out with blanks as on disk.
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
  RecordSearch() = default;  // of no records
  explicit RecordSearch(const TermList& records);
  explicit RecordSearch(const std::vector<TermRecord>& records);

  // The indices of the records whose term or content holds the text, in
  // file order; every record for an empty text.
  std::vector<std::int32_t> Matching(std::string_view text) const;

  // The key of a record: its term and its content folded, joined by a line end.
  std::string_view Key(std::size_t index) const;

 private:
  friend ListedRecords ReadListedRecords(std::string_view termFileName, Progress& progress);

  // Term and content of each record, folded, without their trailing blanks,
  // joined by a line end (which no search text holds), one record after
  // another; a match never runs from one field or record into the next.
  std::string keys_;
  std::vector<std::size_t> keyEnds_;  // where each record's key ends in keys_
};

struct ListedRecords {
  TermList records;
  RecordSearch search;
};

}  // namespace pokopen
