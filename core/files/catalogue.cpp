/*
 * Stores the titles and their terms as fixed-size CP932 records on disk and hands them out as
 * UTF-8 text. The position of a record gives its place in its file, while the number field of a
 * title names its term file, so the two can disagree. Nothing is cached: title lookups read the
 * catalogue again, record by record. For a new title, MakeTitleRecord only works out the record,
 * RequireNumberFree checks it, and CreateTermFile and AppendTitle do the writing. Encoding and
 * decoding at the end of the file fix the layout the rest relies on.
 */
#include "core/files/catalogue.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "core/errors.h"
#include "core/files/record_file.h"
#include "core/text/cp932.h"
#include "core/text/numbers.h"
#include "core/text/utf8.h"

namespace pokopen {
namespace {

constexpr std::size_t kNumberWidth = 2;
// Counted in code points, not bytes, unlike the field widths.
constexpr std::size_t kTitleIdentityLength = 20;
constexpr std::string_view kLineEnd = "\r\n";

// Byte offsets of the fields within their records.
constexpr std::size_t kTitleOffset = kNumberWidth;
constexpr std::size_t kReservedOffset = kTermWidth;
// 50 + 10 = 60, so the content fills bytes 60 to 109 and CR LF takes the last two of the 112.
constexpr std::size_t kContentOffset = kReservedOffset + kReservedWidth;

std::string CataloguePath() { return WorkingPath(CatalogueFileName); }

// The term file in use, or nothing when no title has given one yet.
std::optional<std::string> TermPath(std::string_view termFileName) {
  // Without this an empty name would give "./", the directory itself.
  if (termFileName.empty()) return std::nullopt;
  return WorkingPath(termFileName);
}

TitleRecord NotFound() { return {"", std::string(EndMarker)}; }

// The bytes a record of the given size would hold, filled out with blanks
// where the file ended early.
std::string FilledOut(std::string_view bytes, std::size_t recordSize) {
  // Bytes beyond the record are dropped and missing ones become blanks, so the decoders can cut at
  // fixed offsets without running past the end.
  std::string filled(bytes.substr(0, recordSize));
  filled.resize(recordSize, ' ');
  return filled;
}

// The first length characters (code points) of UTF-8 text, filled out with
// blanks when it is shorter.
std::string FirstCharacters(std::string_view text, std::size_t length) {
  std::size_t end = 0;
  std::size_t characters = 0;
  while (end < text.size()) {
    const bool startsCharacter = !IsUtf8Continuation(text[end]);
    // Stops at the lead byte of the character after the last one wanted, so continuation bytes
    // stay with their character.
    if (startsCharacter && characters++ == length) break;
    ++end;
  }
  std::string first(text.substr(0, end));
  // After an early stop characters is length + 1; without the min the unsigned subtraction would
  // wrap round.
  first.append(length - std::min(characters, length), ' ');
  return first;
}

}  // namespace

TermRecord BlankTermRecord() {
  return {std::string(kTermWidth, ' '), std::string(kReservedWidth, ' '), std::string(kTermWidth, ' ')};
}

bool IsEndMarker(const TitleRecord& record) { return record.title == EndMarker; }

std::string WorkingPath(std::string_view fileName) { return "./" + std::string(fileName); }

bool IsTermFileName(std::string_view name) {
  // The size test comes first and keeps the indexes in range. "tango00.txt" passes here, although
  // TermFileNameOf gives that name to no title.
  return name.size() == 11 && name.starts_with("tango") && IsDigit(name[5]) && IsDigit(name[6]) &&
         name.substr(7) == ".txt";
}

std::optional<std::string> TermFileNameOf(const TitleRecord& record) {
  const std::string& number = record.number;
  const bool twoDigits = number.size() == kNumberWidth && std::all_of(number.begin(), number.end(), IsDigit);
  if (IsEndMarker(record) || !twoDigits || number == "00") return std::nullopt;
  return "tango" + number + ".txt";
}

TitleRecord ReadTitle(std::int32_t n) {
  const record_file::RecordRead read = record_file::ReadRecord(CataloguePath(), kTitleRecordSize, n);
  if (read.pastEnd) return NotFound();
  return DecodeTitleRecord(read.bytes);
}

std::vector<std::string> TitleList() {
  std::vector<std::string> titles;
  for (int n = 1; n <= kTitleListLimit; ++n) {
    TitleRecord record = ReadTitle(n);
    // A stored end marker and the end of the file look alike here, and either ends the list.
    if (IsEndMarker(record)) break;
    titles.push_back(std::move(record.title));
  }
  return titles;
}

// "abc" equals "abc" with trailing blanks, and titles that differ only from the 21st character on
// count as the same.
int TitlePrefixDiffers(std::string_view a, std::string_view b) {
  // Blank-filling to 30 characters and then taking the first 20 is the same
  // as filling out the first 20.
  return FirstCharacters(a, kTitleIdentityLength) == FirstCharacters(b, kTitleIdentityLength) ? 0 : 1;
}

namespace {

// The title in the characters the catalogue would hold ("〜" is stored as
// what reads back as "～"), so a typed title matches its stored twin; text
// the catalogue cannot hold is compared as it is.
std::string AsCatalogueHoldsIt(std::string_view title) {
  try {
    return cp932::Decode(cp932::Encode(title));
  } catch (const Refusal&) {
    return std::string(title);
  }
}

// The first of records 1 to 500 that is a title (a stored end marker names
// none) and satisfies matches.
template <typename Matches>
std::optional<TitleRecord> FirstTitleWhere(Matches matches) {
  for (int n = 1; n <= kTitleLookupLimit; ++n) {
    const record_file::RecordRead read = record_file::ReadRecord(CataloguePath(), kTitleRecordSize, n);
    if (read.pastEnd) break;
    const TitleRecord record = DecodeTitleRecord(read.bytes);
    // A stored end marker is skipped rather than ending the search, so titles behind it are still
    // found.
    if (!IsEndMarker(record) && matches(record)) return record;
  }
  return std::nullopt;
}

}  // namespace

TitleRecord FindTitle(std::string_view given) {
  const std::string title = AsCatalogueHoldsIt(given);
  return FirstTitleWhere(
             [&](const TitleRecord& record) { return TitlePrefixDiffers(record.title, title) == 0; })
      .value_or(NotFound());
}

std::optional<TitleRecord> TitleWithTermFile(std::string_view termFileName) {
  // A title without a usable number gives an empty optional, which equals no name, not even an
  // empty one.
  return FirstTitleWhere([&](const TitleRecord& record) { return TermFileNameOf(record) == termFileName; });
}

void RequireNumberFree(const TitleRecord& record) {
  const std::optional<std::string> name = TermFileNameOf(record);
  if (!name) return;
  const std::optional<TitleRecord> holder = TitleWithTermFile(*name);
  if (!holder) return;
  const std::string_view title = holder->title;
  throw Refusal("番号 " + record.number + " はタイトル [" +
                std::string(title.substr(0, title.find_last_not_of(' ') + 1)) +
                "] が使っているため、登録できません。\nタイトル一覧 tatol.txt の番号を確かめて下さい");
}

std::string TitleFieldText(std::string_view title) {
  // The marker test follows the cut to 30 bytes, so 31 nines are refused as well.
  std::string normalised = cp932::Decode(cp932::Field(title, kTitleWidth));
  if (normalised == EndMarker) throw Refusal("「9」を30個並べたタイトル名は使えません");
  return normalised;
}

std::string TitleNumber(std::int64_t position) {
  return std::string(position < 10 ? "0" : "") + PlainNumber(position);
}

TitleRecord MakeTitleRecord(std::string_view title) {
  const std::string normalised = TitleFieldText(title);
  const std::int64_t count = record_file::RecordCount(CataloguePath(), kTitleRecordSize);
  // With 98 records the new title gets "99"; with 99 it is refused, as "100" would not fit the
  // two-byte number field.
  if (count >= kMaxTitles) {
    throw Refusal("タイトルは" + BlankLedNumber(kMaxTitles) + "個までしか登録できません");
  }
  return {TitleNumber(count + 1), normalised};
}

void AppendTitle(const TitleRecord& record) {
  // Encoded before the catalogue is touched, so text that CP932 refuses leaves it unchanged.
  const std::string bytes = EncodeTitleRecord(record);
  const std::string path = CataloguePath();
  record_file::WriteRecord(path, kTitleRecordSize, record_file::RecordCount(path, kTitleRecordSize) + 1,
                           bytes);
}

std::string CreateTermFile(const TitleRecord& record) {
  std::optional<std::string> name = TermFileNameOf(record);
  if (!name) throw Refusal("このタイトルには番号がないため、用語ファイルを作れません");
  record_file::EnsureExists(WorkingPath(*name));
  return std::move(*name);
}

// Unlike TitleWithTermFile, this stops at the first end marker, stored or not.
std::optional<TitleRecord> TitleOfTermFile(std::string_view termFileName) {
  for (int n = 1; n <= kTitleListLimit; ++n) {
    TitleRecord record = ReadTitle(n);
    if (IsEndMarker(record)) break;
    if (TermFileNameOf(record) == termFileName) return record;
  }
  return std::nullopt;
}

std::string TermFileNameOfNumber(int number) { return "tango" + TitleNumber(number) + ".txt"; }

// With title 3 deleted, "tango10.txt" becomes "tango09.txt", "tango02.txt" stays and "tango03.txt"
// gives false. A name of another shape, the empty one included, is kept and gives true.
bool FollowDeletedTitle(std::string& termFileName, int deleted) {
  if (!IsTermFileName(termFileName)) return true;
  const int number = (termFileName[5] - '0') * 10 + (termFileName[6] - '0');
  if (number == deleted) return false;
  if (number > deleted) termFileName = TermFileNameOfNumber(number - 1);
  return true;
}

bool TermFileExists(std::string_view termFileName) {
  struct stat status {};
  // lstat does not follow links, so a dangling link counts as existing, and so does a name that
  // cannot be examined for a reason other than ENOENT.
  return ::lstat(WorkingPath(termFileName).c_str(), &status) == 0 || errno != ENOENT;
}

std::int32_t CountTerms(std::string_view termFileName) {
  const std::optional<std::string> path = TermPath(termFileName);
  if (!path) return 0;
  const std::int64_t count = record_file::RecordCount(*path, kTermRecordSize);
  if (count > kMaxTermRecords) {
    throw Refusal("ファイル " + *path + " はレコードが多すぎるため使えません。\nレコードは" +
                  BlankLedNumber(kMaxTermRecords) + "件までです");
  }
  // The limit checked above makes this narrowing lossless.
  return static_cast<std::int32_t>(count);
}

TermRecord ReadTerm(std::string_view termFileName, std::int32_t n) {
  return TermReader(termFileName).Read(n);
}

TermReader::TermReader(std::string_view termFileName) {
  if (const std::optional<std::string> path = TermPath(termFileName)) file_.emplace(*path, kTermRecordSize);
}

TermRecord TermReader::Read(std::int32_t n) {
  if (!file_) return BlankTermRecord();
  // The end of the file needs no test here, since missing bytes are decoded as blanks.
  return DecodeTermRecord(file_->Read(n).bytes, decode_);
}

// An empty name reads as blank records but cannot be written. Each refusal, that of the encoding
// included, comes before WriteRecord is called.
void WriteTerm(std::string_view termFileName, std::int32_t n, const TermRecord& record) {
  const std::optional<std::string> path = TermPath(termFileName);
  if (!path) throw Refusal("タイトルが選ばれていないため、書き込めません");
  if (n < 1) throw Refusal("レコード番号 " + PlainNumber(n) + " には書き込めません");
  if (n > kMaxTermRecords) {
    throw Refusal("レコードは" + BlankLedNumber(kMaxTermRecords) + "件までしか書き込めません");
  }
  record_file::WriteRecord(*path, kTermRecordSize, n, EncodeTermRecord(record));
}

std::string EncodeTitleRecord(const TitleRecord& record) {
  return cp932::Field(record.number, kNumberWidth) + cp932::Field(record.title, kTitleWidth) +
         std::string(kLineEnd);
}

std::string EncodeTermRecord(const TermRecord& record) {
  // The reserved text of the record is not written: the field goes to disk blank whatever it
  // holds.
  return cp932::Field(record.term, kTermWidth) + std::string(kReservedWidth, ' ') +
         cp932::Field(record.content, kTermWidth) + std::string(kLineEnd);
}

TitleRecord DecodeTitleRecord(std::string_view bytes) {
  const std::string filled = FilledOut(bytes, kTitleRecordSize);
  // The view points into filled, which must live until the fields are decoded. The two line-end
  // bytes are neither decoded nor checked.
  const std::string_view view = filled;
  cp932::Decoder decode;
  return {decode(view.substr(0, kNumberWidth)), decode(view.substr(kTitleOffset, kTitleWidth))};
}

TermRecord DecodeTermRecord(std::string_view bytes) {
  cp932::Decoder decode;
  return DecodeTermRecord(bytes, decode);
}

TermRecord DecodeTermRecord(std::string_view bytes, cp932::Decoder& decode) {
  const std::string filled = FilledOut(bytes, kTermRecordSize);
  const std::string_view view = filled;
  return {decode(view.substr(0, kTermWidth)), decode(view.substr(kReservedOffset, kReservedWidth)),
          decode(view.substr(kContentOffset, kTermWidth))};
}

}  // namespace pokopen
