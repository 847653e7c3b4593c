#include "core/maintenance/list_conversion.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/context.h"
#include "core/errors.h"
#include "core/files/catalogue.h"
#include "core/files/file_stream.h"
#include "core/files/pending_work.h"
#include "core/maintenance/title_creation.h"
#include "core/quiz/shared_state.h"
#include "core/screen.h"
#include "core/text/cp932.h"
#include "core/text/csv_reader.h"
#include "core/text/numbers.h"
#include "core/text/text_checks.h"
#include "core/text/utf8.h"
#include "core/text/utf8_field_encoder.h"

namespace pokopen {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigMark = "\xFE\xFF";
constexpr std::size_t kChunk = 1 << 16;

// Text never holds control codes other than tabs, line ends, form feeds and
// the end-of-file mark old editors wrote; a file that does is binary. Neither
// CP932 nor UTF-8 uses these bytes inside a character.
bool HoldsControlCodes(std::string_view bytes) { return byte_scan::HoldsControlCodes(bytes); }

Refusal NotText(const std::string& path) {
  return Refusal("ファイル " + path + " はテキストファイルではありません。\n" +
                 std::string(kChooseTextMessage));
}

// A term record of blanks, into which the fields are put.
constexpr std::string_view kBlankRecord = "                                                  "
                                          "          "
                                          "                                                  "
                                          "\r\n";
static_assert(kBlankRecord.size() == kTermRecordSize);

// Puts the CP932 bytes of one field, cut to its 50 bytes, over the blanks at field.
void PutTermField(char* field, std::string_view cp932) {
  const std::string_view kept = cp932::CutToWidth(cp932, kTermWidth);
  std::copy(kept.begin(), kept.end(), field);
}

// Counts a field that its record cannot hold whole, remembering the line of the first.
void NoteIfCut(Conversion& conversion, std::string_view cp932, std::int64_t line) {
  if (cp932.size() <= kTermWidth) return;
  if (conversion.cutFields++ == 0) conversion.firstCutLine = line;
}

// The reads of a source go through one open file, so that what is checked
// is what is converted or copied even when an editor saves a new file under
// its name meanwhile.
EncodingFound DetectEncoding(InputFile& source) {
  std::string chunk(kChunk, '\0');
  chunk.resize(static_cast<std::size_t>(source.sgetn(chunk.data(), kChunk)));
  if (chunk.starts_with(kUtf16LittleMark) || chunk.starts_with(kUtf16BigMark)) {
    throw Refusal(std::string(kUtf16Message));
  }
  const bool marked = chunk.starts_with(kUtf8Mark);
  Utf8Check check;
  while (!chunk.empty()) {
    if (HoldsControlCodes(chunk)) throw NotText(source.path());
    if (!marked) check.Feed(chunk);
    chunk.resize(kChunk);
    chunk.resize(static_cast<std::size_t>(source.sgetn(chunk.data(), kChunk)));
  }
  if (marked) return {SourceEncoding::Utf8, kUtf8Mark.size()};
  return {check.IsUtf8() ? SourceEncoding::Utf8 : SourceEncoding::Cp932, 0};
}

// What every record of a term file has, whoever wrote it: blanks in the
// reserved bytes and CR LF at its end. A comma-separated line that happens to
// end where a record would end has text where the reserved blanks stand.
bool HasTermRecordShape(std::string_view record) {
  return IsBlank(record.substr(kTermWidth, kReservedWidth)) && record.ends_with("\r\n");
}

}  // namespace

bool IsFixedFormat(InputFile& source) {
  std::string record(kTermRecordSize, '\0');
  bool anyRecord = false;
  for (;;) {
    const auto read = static_cast<std::size_t>(source.sgetn(record.data(), kTermRecordSize));
    if (read == 0) return anyRecord;
    if (read != kTermRecordSize || !HasTermRecordShape(record)) return false;
    anyRecord = true;
  }
}

namespace {

// Finds, field by field, the first row holding an odd number of fields that
// another row holding fields follows: there, pairs taken two fields at a time
// cross a line end. Rows without fields (blank lines) do not count.
class OddRowFinder {
 public:
  void Field(std::int64_t rowLine) {
    if (rowLine != row_.line) {
      if (row_.fields % 2 != 0 && !first_) first_ = row_;
      row_ = {rowLine, 0};
    }
    ++row_.fields;
  }
  const std::optional<OddRow>& First() const { return first_; }

 private:
  OddRow row_;
  std::optional<OddRow> first_;
};

// Back to the first byte of the text, past a byte-order mark.
void ReadFromStart(InputFile& source, const EncodingFound& found) {
  source.Rewind();
  for (std::size_t skipped = 0; skipped < found.markLength; ++skipped) source.sbumpc();
}

}  // namespace

// Only the first bytes tell a byte-order mark; whether a list without one is
// UTF-8 is found while it is converted.
ListForm LookAtList(InputFile& source) {
  std::string start(kUtf8Mark.size(), '\0');
  start.resize(
      static_cast<std::size_t>(source.sgetn(start.data(), static_cast<std::streamsize>(start.size()))));
  if (start.starts_with(kUtf16LittleMark) || start.starts_with(kUtf16BigMark)) {
    throw Refusal(std::string(kUtf16Message));
  }
  ListForm form;
  if (start.starts_with(kUtf8Mark)) form.found = {SourceEncoding::Utf8, kUtf8Mark.size()};
  ReadFromStart(source, form.found);
  form.separator = ChooseSeparator(source);
  return form;
}

std::string PairsAcrossLinesQuestion(const OddRow& row) {
  return PlainNumber(row.line) + " 行目の項目は" + BlankLedNumber(row.fields) +
         " 個です。2 個ずつ組にすると、行をまたいで組になります。このまま登録しますか";
}

std::string CutFieldsNote(const Conversion& conversion) {
  return "長すぎるため" + BlankLedNumber(static_cast<std::int64_t>(kTermWidth)) + " バイトに縮めた項目が" +
         BlankLedNumber(conversion.cutFields) + " 個あります (最初は" +
         BlankLedNumber(conversion.firstCutLine) + " 行目)";
}

namespace {

// The source as the reader takes it, chunk by chunk: each chunk is looked at
// for control codes on its way, so the pass that converts also finds a file
// that is not text.
class TextChecked final : public std::streambuf {
 public:
  explicit TextChecked(InputFile& source) : source_(source) {}

 protected:
  std::streamsize xsgetn(char* into, std::streamsize count) override {
    const std::streamsize read = source_.sgetn(into, count);
    if (read > 0 && HoldsControlCodes(std::string_view(into, static_cast<std::size_t>(read)))) {
      throw NotText(source_.path());
    }
    return read;
  }

 private:
  InputFile& source_;
};

// Thrown when a list read as UTF-8 turns out not to be: it is read again as CP932.
struct NotUtf8 {};

// The records written at once: more than a staged file's write, so each
// staged file writes them from the one buffer, without a copy of its own.
constexpr std::size_t kRecordsPerWrite = 1024;

// Refuses a field of a UTF-8 reading that cannot be registered, why naming
// the reason, once the whole file is known to be UTF-8; else the list is
// read again as CP932. Kept out of the reading's loop, which seldom comes here.
[[noreturn, gnu::cold, gnu::noinline]] void RefuseField(InputFile& source, std::int64_t line,
                                                        const std::string& why) {
  const Refusal refusal("ファイル " + source.path() + " の" + BlankLedNumber(line) +
                        " 行目は登録できません。\n" + why);
  source.Rewind();
  if (DetectEncoding(source).encoding != SourceEncoding::Utf8) throw NotUtf8{};
  throw refusal;
}

// One reading of a list from its first byte: as UTF-8 or as CP932 bytes.
// Without a byte-order mark, a UTF-8 reading gives up (NotUtf8) at the first
// damaged sequence; a character it cannot store is refused only when the
// whole file is valid UTF-8, and a file that is not text is refused first,
// as a check of the whole file before the conversion would. The fields of
// line 1 are read past unregistered when it is a heading. With a limit, the
// reading ends after that many records (a preview); output takes the records
// in runs.
template <typename Output>
Converted ConvertOnce(InputFile& source, const ListForm& form, const ListReading& reading, bool utf8,
                      Output& output, ProgressReport& report) {
  const bool marked = form.found.encoding == SourceEncoding::Utf8;
  ReadFromStart(source, form.found);
  TextChecked text(source);
  CsvReader reader(text, CsvReader::kFieldBytesKept, form.separator);
  cp932::CharacterEncoder characters;
  Utf8FieldEncoder encoder(characters);
  const auto heading = [&] { return reading.heading == HeadingLine::Skipped && reader.RowLine() == 1; };
  std::string room;  // a field's CP932 bytes where the reader's buffer does not hold them
  const auto nextUtf8Field = [&](std::string_view& bytes) {
    for (;;) {
      encoder.Begin();
      if (!reader.NextField(encoder)) return false;
      encoder.Finish(reader.FieldCut());
      if (encoder.Damaged() && !marked) throw NotUtf8{};
      if (heading()) continue;
      if (!encoder.Refusal().empty()) RefuseField(source, reader.FieldLine(), encoder.Refusal());
      bytes = encoder.Field();
      return true;
    }
  };
  // The CP932 bytes of the next field to register, as a view that holds until
  // the next field is read; false at the end. A CP932 field is seen where
  // the reader holds it, uncopied. The UTF-8 reading is kept apart, so that
  // this stays small enough to be inlined into the loop below.
  const auto nextField = [&](std::string_view& bytes) {
    if (utf8) {
      return nextUtf8Field(bytes);
    } else {
      for (;;) {
        if (!reader.NextField(room, bytes)) return false;
        if (!heading()) return true;
      }
    }
  };

  Converted converted;
  Conversion& conversion = converted.conversion;
  OddRowFinder rows;
  // The records not written yet: a fixed room, used again after each write.
  std::string records(kRecordsPerWrite * kTermRecordSize, ' ');
  std::size_t held = 0;  // records in it
  // Each field is put into its record at once: the record is made of blanks
  // first, which every field shorter than 50 bytes ends in.
  const auto putField = [&](std::size_t at, std::string_view bytes) {
    rows.Field(reader.RowLine());
    NoteIfCut(conversion, bytes, reader.FieldLine());
    PutTermField(records.data() + at, bytes);
  };
  std::string_view term;
  std::string_view content;
  while ((reading.recordLimit == 0 || conversion.records < reading.recordLimit) && nextField(term)) {
    report.At(source.Position());
    const std::int64_t termLine = reader.FieldLine();
    const std::size_t record = held * kTermRecordSize;
    std::copy(kBlankRecord.begin(), kBlankRecord.end(),
              records.begin() + static_cast<std::ptrdiff_t>(record));
    putField(record, term);
    // Reading the content ends the view of the term.
    const bool termBlank = IsBlank(term);
    const bool paired = nextField(content);
    if (paired) putField(record + kTermWidth + kReservedWidth, content);
    if (termBlank || !paired || IsBlank(content)) {
      if (conversion.emptySides++ == 0) conversion.firstEmptyLine = termLine;
    }
    conversion.lastTermAlone = !paired;
    ++conversion.records;
    if (++held == kRecordsPerWrite) {
      output.Write(records);
      held = 0;
    }
  }
  if (conversion.records == 0) throw Refusal("ファイル " + source.path() + " には用語がありません。");
  output.Write(std::string_view(records).substr(0, held * kTermRecordSize));
  converted.oddRow = rows.First();
  return converted;
}

// Keeps the records a preview reads, in memory.
struct KeptRecords {
  std::string records;
  void Write(std::string_view more) { records.append(more); }
  void StartOver() { records.clear(); }
};

// The first reading as UTF-8, and a second as CP932 bytes when the first
// gives up.
template <typename Output>
Converted ConvertEitherWay(InputFile& source, const ListForm& form, const ListReading& reading,
                           Output& output, ProgressReport& report, bool& readAsUtf8) {
  try {
    readAsUtf8 = true;
    return ConvertOnce(source, form, reading, true, output, report);
  } catch (const NotUtf8&) {
    output.StartOver();
    readAsUtf8 = false;
    return ConvertOnce(source, form, reading, false, output, report);
  }
}

}  // namespace

// Converts a separated list in one reading when it is UTF-8, CP932 without
// bytes from 0x80 up, or CP932 whose first such bytes show it is not UTF-8;
// a CP932 list that passes as UTF-8 further on is read a second time.
Converted ConvertList(InputFile& source, const ListForm& form, RecordOutput& output, ProgressReport& report,
                      HeadingLine heading) {
  bool readAsUtf8 = false;
  return ConvertEitherWay(source, form, ListReading{.heading = heading}, output, report, readAsUtf8);
}

ListPreview PreviewList(InputFile& source, const ListForm& form, HeadingLine heading, std::int64_t records) {
  KeptRecords kept;
  ProgressReport unwatched(Unwatched(), source.Size(), kBytesPerReport, "");
  ListPreview preview;
  bool readAsUtf8 = false;
  ConvertEitherWay(source, form, ListReading{.heading = heading, .recordLimit = records}, kept, unwatched,
                   readAsUtf8);
  preview.records = std::move(kept.records);
  preview.readAsUtf8 = readAsUtf8;
  return preview;
}

EncodingFound DetectEncoding(const std::string& path) {
  InputFile source(path);
  return DetectEncoding(source);
}

bool IsFixedFormat(const std::string& path) {
  InputFile source(path);
  return IsFixedFormat(source);
}

Conversion ConvertCsv(const std::string& path) {
  InputFile source(path);
  const ListForm form = LookAtList(source);
  IntentJournal journal;
  RecordOutput output(journal, std::nullopt);
  ProgressReport unwatched(Unwatched(), source.Size(), kBytesPerReport, "");
  const Conversion conversion =
      ConvertList(source, form, output, unwatched, HeadingLine::Registered).conversion;
  output.Scratch().Commit();
  return conversion;
}

}  // namespace pokopen
