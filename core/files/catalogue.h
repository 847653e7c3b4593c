#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/record_file.h"
#include "core/text/cp932.h"

namespace pokopen {

inline constexpr std::string_view EndMarker = "999999999999999999999999999999";
inline constexpr std::string_view CatalogueFileName = "tatol.txt";
// Scratch file of the comma-separated import, in the working directory: holds
// the converted source until it is copied, and stays in place afterwards.
inline constexpr std::string_view kScratchFileName = "work.tmp";
// The history of answers, an SQLite database beside the data files; its
// name stands here, as backups hold a copy of it.
inline constexpr std::string_view kHistoryFileName = "pokopen-history.sqlite3";

inline constexpr std::size_t kTitleRecordSize = 34;
inline constexpr std::size_t kTitleWidth = 30;
inline constexpr std::size_t kTermRecordSize = 112;
inline constexpr std::size_t kTermWidth = 50;
inline constexpr std::size_t kReservedWidth = 10;
inline constexpr int kTitleListLimit = 100;
inline constexpr int kTitleLookupLimit = 500;
inline constexpr int kMaxTitles = 99;
// The most records a term file may hold: record numbers, and the free
// position after the last record, are 32-bit values.
inline constexpr std::int32_t kMaxTermRecords = INT32_MAX - 1;

// One record of the catalogue, as UTF-8 in memory. The title holds the whole
// 30-byte field as decoded, trailing blanks included.
struct TitleRecord {
  std::string number;  // two ASCII digits on disk; see TermFileNameOf
  std::string title;
  bool operator==(const TitleRecord&) const = default;
};

// One record of a term file; each text holds its whole field as decoded.
struct TermRecord {
  std::string term;      // 50 bytes on disk
  std::string reserved;  // 10 blanks on disk
  std::string content;   // 50 bytes on disk
  bool operator==(const TermRecord&) const = default;
};

// A record of blank fields (50, 10 and 50 blanks).
TermRecord BlankTermRecord();

bool IsEndMarker(const TitleRecord& record);

// "./" + name: every data file is opened relative to the working directory.
std::string WorkingPath(std::string_view fileName);

// "tango" + number + ".txt", or nothing when the record carries no usable
// number: not found (EndMarker), or a number that is not two ASCII digits 01-99.
std::optional<std::string> TermFileNameOf(const TitleRecord& record);

// The title of records 1 to 100 of the catalogue whose term file is the one
// named, nothing when none is.
std::optional<TitleRecord> TitleOfTermFile(std::string_view termFileName);

// "tango07.txt" for 7.
std::string TermFileNameOfNumber(int number);

// A term file's name after title number deleted left the catalogue and
// every later title moved down one number with its term file: false when it
// was the deleted title's; renamed down one when it came after.
bool FollowDeletedTitle(std::string& termFileName, int deleted);

// Whether the name has the shape of a term file's, "tango" + two digits +
// ".txt", whether a title lists it or not.
bool IsTermFileName(std::string_view name);

// Whether anything stands at the term file's name in the working directory;
// nothing is made.
bool TermFileExists(std::string_view termFileName);

// Record n of the catalogue (created empty when missing); EndMarker as title
// when the read went past the end.
TitleRecord ReadTitle(std::int32_t n);

// The titles of records 1 to 100, up to the first EndMarker.
std::vector<std::string> TitleList();

// 1 when the two titles differ by the title-identity rule (first 20
// characters after blank-filling to 30), 0 when they are the same title.
int TitlePrefixDiffers(std::string_view a, std::string_view b);

// The first of records 1 to 500 that is the same title; EndMarker when none.
TitleRecord FindTitle(std::string_view title);

// The text normalised to what the 30-byte title field will hold (cut at a
// whole character). Throws Refusal for text CP932 cannot hold and for the
// end marker itself.
std::string TitleFieldText(std::string_view title);

// The record a new title would get: the next number and TitleFieldText.
// Throws Refusal as TitleFieldText does, and when no two-digit number is left.
TitleRecord MakeTitleRecord(std::string_view title);

// The number of the title at a position of the catalogue: two digits, with a
// leading zero below 10 ("07").
std::string TitleNumber(std::int64_t position);

// The first of records 1 to 500 whose number names the given term file
// ("tango03.txt"); nothing when no title carries that number.
std::optional<TitleRecord> TitleWithTermFile(std::string_view termFileName);

// Throws Refusal, naming the number and the title that holds it, when a
// title of the catalogue already carries the record's number: a catalogue
// edited by hand can hold numbers that are not their positions, and a new
// title must never share or replace another title's term file.
void RequireNumberFree(const TitleRecord& record);

// Writes the record as record (record count + 1) of the catalogue.
void AppendTitle(const TitleRecord& record);

// Creates the term file the record's number names, empty when it is
// missing, leaving an existing one untouched; gives the file's name.
std::string CreateTermFile(const TitleRecord& record);

// The term file functions take the name of a term file ("tango03.txt"); an
// empty name means that no term file is in use.

// The number of 112-byte records of the term file (created empty when
// missing). Throws Refusal for a file of more than kMaxTermRecords records.
std::int32_t CountTerms(std::string_view termFileName);

// Record n of the term file. Past the end: an all-blank record; a
// partial last record: its bytes filled out with blanks.
TermRecord ReadTerm(std::string_view termFileName, std::int32_t n);

// Reads the records of one event (a question's 21, a review's) from one term
// file, each as ReadTerm gives it, through one open of the file made at the
// first read and one conversion, both ended with the object: opening the
// file and the conversion costs more than reading and decoding a record.
class TermReader {
 public:
  explicit TermReader(std::string_view termFileName);
  TermRecord Read(std::int32_t n);

 private:
  std::optional<record_file::RecordReader> file_;  // none when no term file is in use
  cp932::Decoder decode_;
};

// Writes the record as record n of the term file. Throws Refusal for
// text CP932 cannot hold and for n past kMaxTermRecords (the file is
// unchanged).
void WriteTerm(std::string_view termFileName, std::int32_t n, const TermRecord& record);

// The bytes of a record as written to disk, CR LF included.
std::string EncodeTitleRecord(const TitleRecord& record);
std::string EncodeTermRecord(const TermRecord& record);
TitleRecord DecodeTitleRecord(std::string_view bytes);
TermRecord DecodeTermRecord(std::string_view bytes);
TermRecord DecodeTermRecord(std::string_view bytes, cp932::Decoder& decode);

}  // namespace pokopen
