/*
 * Turns a title's fixed-size CP932 records into a CSV file in UTF-8. The titles are read by
 * number, with the one in use put first, and the file name is built from the title's text. The
 * export finds the title's term file, counts its records, then reads, decodes and writes them one
 * at a time. The staged file is committed after the last record, and the closing message follows
 * the commit.
 */
#include "core/csv_export.h"

#include <algorithm>
#include <optional>

#include "core/context.h"
#include "core/cp932.h"
#include "core/errors.h"
#include "core/file_stream.h"
#include "core/numbers.h"
#include "core/record_file.h"
#include "core/screen.h"
#include "core/shared_state.h"
#include "core/text_checks.h"

namespace pokopen {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";

std::string TitleShown(const TitleRecord& title) { return std::string(WithoutTrailingBlanks(title.title)); }

}  // namespace

std::vector<TitleRecord> ExportableTitles(const SharedState& state) {
  std::vector<TitleRecord> titles;
  for (int n = 1; n <= kTitleListLimit; ++n) {
    TitleRecord record = ReadTitle(n);
    if (IsEndMarker(record)) break;
    titles.push_back(std::move(record));
  }
  // A title without a number has no term file name, and an empty optional never equals the name in
  // use.
  const auto inUse = std::find_if(titles.begin(), titles.end(), [&](const TitleRecord& record) {
    return !state.TermFileName.empty() && TermFileNameOf(record) == state.TermFileName;
  });
  // Moves that one title to the front and keeps the order of the rest: A B C D with C in use
  // becomes C A B D.
  if (inUse != titles.end()) std::rotate(titles.begin(), inUse, inUse + 1);
  return titles;
}

std::string CsvFileNameFor(const TitleRecord& title) {
  std::string name = TitleShown(title);
  std::replace(name.begin(), name.end(), '/', '_');
  return name + ".csv";
}

std::string CsvField(std::string_view text) {
  const std::string_view kept = WithoutTrailingBlanks(text);
  // CsvReader skips blanks before a field, so a leading blank survives only inside quotes. A quote
  // in the text is doubled below: a"b becomes "a""b".
  const bool quoted = kept.starts_with(' ') || kept.find_first_of(",\"\r\n") != std::string_view::npos;
  if (!quoted) return std::string(kept);
  std::string field = "\"";
  for (char c : kept) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + '"';
}

std::int64_t ExportCsv(Context& context, const TitleRecord& title, const std::string& path) {
  const std::optional<std::string> termFileName = TermFileNameOf(title);
  if (!termFileName) throw Refusal("タイトル [" + TitleShown(title) + "] には番号がないため、書き出せません");
  const std::string termPath = WorkingPath(*termFileName);
  const std::int64_t records = record_file::RecordCount(termPath, kTermRecordSize);
  if (records == 0) {
    context.screen.ShowMessage(
        "タイトル [" + TitleShown(title) + "] には用語がありません。空のファイルを書き出します",
        kMessageTitle);
  }

  StagedFile file(path);
  // Without records not even the mark is written, so the file has no bytes at all.
  if (records > 0) file.Write(kUtf8Mark);
  InputFile terms(termPath);
  cp932::Decoder decode;
  std::string bytes(kTermRecordSize, ' ');
  for (std::int64_t n = 1; n <= records; ++n) {
    // A short last record reads as its bytes filled out with blanks.
    bytes.resize(
        static_cast<std::size_t>(std::max<std::streamsize>(terms.sgetn(bytes.data(), kTermRecordSize), 0)));
    const TermRecord record = DecodeTermRecord(bytes, decode);
    file.Write(CsvField(record.term) + "," + CsvField(record.content) + std::string(kLineEnd));
    // sgetn writes straight into the string's storage, which must have its full size again before
    // the next read.
    bytes.resize(kTermRecordSize);
  }
  file.Commit();
  context.screen.ShowMessage("タイトル [" + TitleShown(title) + "] の用語" + BlankLedNumber(records) +
                                 " 件を書き出しました。\n" + path,
                             kMessageTitle);
  return records;
}

}  // namespace pokopen
