#include "core/term_import.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/catalogue.h"
#include "core/context.h"
#include "core/cp932.h"
#include "core/csv_reader.h"
#include "core/errors.h"
#include "core/file_stream.h"
#include "core/numbers.h"
#include "core/screen.h"
#include "core/shared_state.h"
#include "core/text_checks.h"
#include "core/title_creation.h"
#include "core/utf8.h"

namespace pokopen {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigMark = "\xFE\xFF";
constexpr std::size_t kChunk = 1 << 16;
// Bytes of the source read between two looks at the progress.
constexpr std::int64_t kBytesPerReport = 1 << 16;

// Text never holds control codes other than tabs, line ends, form feeds and
// the end-of-file mark old editors wrote; a file that does is binary. Neither
// CP932 nor UTF-8 uses these bytes inside a character.
bool HoldsControlCodes(std::string_view bytes) {
  // Counted with comparisons only, which the compiler runs on many bytes at
  // once: each byte adds 1 when it is a control code other than the five.
  std::size_t controls = 0;
  for (char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    controls += static_cast<std::size_t>((code < 0x20) - (code == '\t') - (code == '\n') - (code == '\f') -
                                         (code == '\r') - (code == 0x1A));
  }
  return controls != 0;
}

// Appends one 50-byte field of a term record made from CP932 bytes.
void AppendTermField(std::string& record, std::string_view cp932) {
  const std::string_view kept = cp932::CutToWidth(cp932, kTermWidth);
  record.append(kept);
  record.append(kTermWidth - kept.size(), ' ');
}

// Counts a field that its record cannot hold whole, remembering the line of the first.
void NoteIfCut(Conversion& conversion, std::string_view cp932, std::int64_t line) {
  if (cp932.size() <= kTermWidth) return;
  if (conversion.cutFields++ == 0) conversion.firstCutLine = line;
}

// The CP932 bytes of a field as the source holds it; encode is the
// conversion of the whole source, opened once.
std::string FieldBytes(std::string field, const CsvReader& reader, SourceEncoding encoding,
                       cp932::Encoder& encode, const std::string& path) {
  if (encoding == SourceEncoding::Cp932) return field;
  try {
    return encode(reader.FieldCut() ? WholeUtf8(field) : std::string_view(field));
  } catch (const Refusal& refusal) {
    throw Refusal("ファイル " + path + " の" + BlankLedNumber(reader.FieldLine()) +
                  " 行目は登録できません。\n" + refusal.what());
  }
}

// Moves a file of the term file's name (one no title lists) aside to a fresh
// name beside it, never over another file, and gives that name. It stays
// there until the new term file is in place, so the next start can put it
// back after a crash that left the title unregistered. The move is recorded
// in the journal first and is a rename, which every file system can do.
std::optional<std::string> SetAside(const std::string& termPath, IntentJournal& journal) {
  struct stat status {};
  if (::lstat(termPath.c_str(), &status) != 0) {
    if (errno == ENOENT) return std::nullopt;
    throw FileError(termPath, FileAction::Write, errno);
  }
  const std::string backup = MakeUniqueSibling(termPath, kSetAsideEnding, [&](const std::string& name) {
    journal.SettingAsideAt(name, {status.st_dev, status.st_ino});
    const int reason = RenameUnlessTaken(termPath, name);
    if (reason == 0) return true;
    if (reason == EEXIST) return false;
    throw FileError(termPath, FileAction::Write, reason);
  });
  SyncFolderOf(termPath);
  return backup;
}

// Registers the title and then puts its sealed term file in place. Until the
// catalogue holds the title, a file the new one replaces is only set aside,
// and a failure puts it back; once the title is there, a term file that
// cannot be renamed into place stays staged for the next start to finish.
// Gives what to add to the message that the title was registered.
std::string RegisterAndInstall(StagedFile& termFile, const std::string& termPath, const TitleRecord& record,
                               IntentJournal& journal) {
  const std::optional<std::string> backup = SetAside(termPath, journal);
  try {
    AppendTitle(record);
  } catch (...) {
    if (backup && RenameUnlessTaken(*backup, termPath) == 0) SyncFolderOf(termPath);
    throw;
  }
  return RunAfterRegistration([&] {
    CommitOrKeepForNextStart(termFile, &StagedFile::Commit);
    if (backup) ::unlink(backup->c_str());
  });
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
    if (HoldsControlCodes(chunk)) {
      throw Refusal("ファイル " + source.path() + " はテキストファイルではありません。\n" +
                    std::string(kChooseTextMessage));
    }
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

// How a separated list is written, found before it is converted.
struct ListForm {
  EncodingFound found;
  char separator = ',';
};

// A row of a list whose fields do not pair up within it: the line it
// begins on and its number of fields.
struct OddRow {
  std::int64_t line = 0;
  std::int64_t fields = 0;
};

// Back to the first byte of the text, past a byte-order mark.
void ReadFromStart(InputFile& source, const EncodingFound& found) {
  source.Rewind();
  for (std::size_t skipped = 0; skipped < found.markLength; ++skipped) source.sbumpc();
}

ListForm LookAtList(InputFile& source) {
  ListForm form{DetectEncoding(source)};
  ReadFromStart(source, form.found);
  form.separator = ChooseSeparator(source);
  return form;
}

// The first row holding an odd number of fields that another row holding
// fields follows: there, pairs taken two fields at a time cross a line end.
// Rows without fields (blank lines) do not count.
std::optional<OddRow> FindPairsAcrossLines(InputFile& source, const ListForm& form) {
  ReadFromStart(source, form.found);
  CsvReader reader(source, 0, form.separator);  // counts fields, keeping none of their bytes
  OddRow row;
  while (reader.NextField()) {
    if (reader.RowLine() != row.line) {
      if (row.fields % 2 != 0) return row;
      row = {reader.RowLine(), 0};
    }
    ++row.fields;
  }
  return std::nullopt;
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

Conversion ConvertCsv(InputFile& source, const ListForm& form, IntentJournal& journal,
                      ProgressReport& report) {
  const std::string& path = source.path();
  const SourceEncoding encoding = form.found.encoding;
  ReadFromStart(source, form.found);

  // The scratch file is read back at once to be copied; only that copy must reach the disk.
  StagedFile scratch(WorkingPath(kScratchFileName), Durability::Scratch, &journal);
  CsvReader reader(source, CsvReader::kFieldBytesKept, form.separator);
  cp932::Encoder encode;
  Conversion conversion;
  std::string record;  // one record's bytes, its room used again for every record
  record.reserve(kTermRecordSize);
  const auto appendField = [&](std::string_view cp932) {
    NoteIfCut(conversion, cp932, reader.FieldLine());
    AppendTermField(record, cp932);
  };
  while (std::optional<std::string> term = reader.NextField()) {
    report.At(source.Position());
    record.clear();
    appendField(FieldBytes(std::move(*term), reader, encoding, encode, path));
    record.append(kReservedWidth, ' ');
    std::optional<std::string> content = reader.NextField();
    conversion.lastTermAlone = !content;
    appendField(content ? FieldBytes(std::move(*content), reader, encoding, encode, path) : "");
    record += "\r\n";
    scratch.Write(record);
    ++conversion.records;
  }
  if (conversion.records == 0) throw Refusal("ファイル " + path + " には用語がありません。");
  report.Finished();  // the last point to stop at: work.tmp is replaced next
  scratch.Commit();
  return conversion;
}

}  // namespace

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
  ProgressReport unwatched(Unwatched(), source.Size(), kBytesPerReport, "");
  return ConvertCsv(source, form, journal, unwatched);
}

void FileChosen(Context& context, std::string path) { context.state.ChosenFile = std::move(path); }

void ImportTermFile(Context& context, std::string_view title, const std::string& path, Progress& progress) {
  if (IsBlank(title)) throw Refusal(std::string(kNoTitleMessage));
  if (!IsEndMarker(FindTitle(title))) return;
  if (path.empty()) throw Refusal(std::string(kNoFileMessage));

  const TitleRecord record = MakeTitleRecord(title);
  RequireNumberFree(record);
  const std::string termFileName = TermFileNameOf(record).value();
  const std::string termPath = WorkingPath(termFileName);

  InputFile source(path);
  const bool fixed = IsFixedFormat(source);
  source.Rewind();
  // Every file the import stages or sets aside is recorded here first.
  IntentJournal journal;
  Conversion conversion;
  std::optional<ListForm> form;
  if (!fixed) {
    form = LookAtList(source);
    const std::optional<OddRow> odd = FindPairsAcrossLines(source, *form);
    if (odd && !context.screen.Ask(PairsAcrossLinesQuestion(*odd), kQuestionTitle)) return;
  }
  // A stop is taken until the source is read through: until then nothing
  // the import made is in place, so everything can be taken back.
  ProgressReport report(progress, source.Size(), kBytesPerReport, std::string(kImportCancelledMessage));
  if (!fixed) conversion = ConvertCsv(source, *form, journal, report);
  StagedFile termFile(termPath, Durability::Flushed, &journal);
  if (fixed) {
    termFile.CopyFrom(source, &report);
    report.Finished();
  } else {
    InputFile converted(WorkingPath(kScratchFileName));
    termFile.CopyFrom(converted);
  }
  // Written to meanwhile, the source may have given bytes its check never saw.
  if (!source.Unchanged()) {
    throw Refusal("ファイル " + path + " は読み込んでいる間に書き換えられたため、登録しませんでした。\n" +
                  "保存が終わってから、もう一度「登録」して下さい");
  }
  termFile.Seal();
  const std::string note = RegisterAndInstall(termFile, termPath, record, journal);

  std::string registered = TitleRegisteredMessage(title);
  if (conversion.cutFields > 0) registered += "\n" + CutFieldsNote(conversion);
  if (conversion.lastTermAlone) registered += "\n" + std::string(kLastTermAloneNote);
  context.screen.ShowMessage(registered + note, kMessageTitle);
  SwitchTermFile(context.state, termFileName);
  context.state.RestartRequired = restart_required::kRequired;
  context.state.TestState = test_state::kMustStart;
  context.screen.ShowMessage(kRestartMessage, kMessageTitle);
}

}  // namespace pokopen
