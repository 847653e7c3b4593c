#include "core/maintenance/csv_export.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/context.h"
#include "core/errors.h"
#include "core/files/backup.h"
#include "core/files/directory_lock.h"
#include "core/files/file_stream.h"
#include "core/files/intent_journal.h"
#include "core/quiz/quiz_run.h"
#include "core/quiz/shared_state.h"
#include "core/screen.h"
#include "core/text/cp932.h"
#include "core/text/numbers.h"
#include "core/text/text_checks.h"

namespace pokopen {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Records written between two looks at the progress.
constexpr std::int64_t kRecordsPerReport = 4096;

std::string TitleShown(const TitleRecord& title) { return std::string(WithoutTrailingBlanks(title.title)); }

// The names the program gives the files it keeps, a row per kind: what
// names it and what it holds, as a message says it.
struct KeptFile {
  bool (*names)(std::string_view name);
  std::string_view holds;
};
// clang-format off
constexpr std::array kKeptFiles{
    KeptFile{[](std::string_view name) { return name == CatalogueFileName; }, "タイトルの一覧"},
    KeptFile{IsTermFileName, "用語ファイル"},
    KeptFile{[](std::string_view name) { return name == kScratchFileName; }, "ファイル読込の作業ファイル"},
    KeptFile{[](std::string_view name) { return name == kRightPicture || name == kWrongPicture; },
             "正解と間違いの絵"},
    KeptFile{[](std::string_view name) { return name == kJournalFileName; }, "書き込み途中の記録"},
    KeptFile{[](std::string_view name) { return name == kLockFileName; }, "二重起動を防ぐロックファイル"},
    KeptFile{[](std::string_view name) { return name == kBackupFolderName; }, "バックアップのフォルダー"},
};
// clang-format on

// The files made beside a kept file while it is written or set aside: kept
// name + "." + six letters or digits + ending (a damaged journal only
// beside the journal).
struct KeptSibling {
  std::string_view ending;
  std::string_view is;
  bool (*beside)(std::string_view keptName);
};
constexpr auto kBesideAny = [](std::string_view) { return true; };
constexpr std::array kKeptSiblings{
    KeptSibling{kStagedEnding, "の書き込み途中のファイル", kBesideAny},
    KeptSibling{kSetAsideEnding, "の退避ファイル", kBesideAny},
    KeptSibling{kDamagedEnding, "の、壊れていて退避したもの",
                [](std::string_view keptName) { return keptName == kJournalFileName; }},
};

// What lies between a kept name and a sibling's ending: what the program
// puts there, or anything at all (nothing included, as the earlier
// version's "tango05.txt.old"), for the names that in the working folder
// would stand among the program's leftovers.
enum class Middle { SixLettersOrDigits, Anything };

std::optional<std::string> KeptFileHolding(std::string_view name) {
  for (const KeptFile& kept : kKeptFiles) {
    if (kept.names(name)) return std::string(kept.holds);
  }
  return std::nullopt;
}

bool IsLetterOrDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The kept name a sibling's stem (its name without the ending) stands beside.
std::optional<std::string_view> KeptNameBefore(std::string_view stem, Middle middle) {
  if (middle == Middle::SixLettersOrDigits) {
    constexpr std::size_t kTail = 7;  // "." + six letters or digits
    if (stem.size() <= kTail || stem[stem.size() - kTail] != '.') return std::nullopt;
    const std::string_view random = stem.substr(stem.size() - kTail + 1);
    if (!std::all_of(random.begin(), random.end(), IsLetterOrDigit)) return std::nullopt;
    const std::string_view kept = stem.substr(0, stem.size() - kTail);
    return KeptFileHolding(kept) ? std::optional(kept) : std::nullopt;
  }
  for (std::size_t dot = stem.find('.');; dot = stem.find('.', dot + 1)) {
    if (KeptFileHolding(stem.substr(0, dot))) return stem.substr(0, dot);
    if (dot == std::string_view::npos) return std::nullopt;
  }
}

// What the file of this name holds for the program, or nothing when the
// name is none the program gives the files it keeps.
std::optional<std::string> KeptFileKind(std::string_view name, Middle middle) {
  if (auto holds = KeptFileHolding(name)) return holds;
  for (const KeptSibling& sibling : kKeptSiblings) {
    if (!name.ends_with(sibling.ending)) continue;
    const auto kept = KeptNameBefore(name.substr(0, name.size() - sibling.ending.size()), middle);
    if (kept && sibling.beside(*kept)) return *KeptFileHolding(*kept) + std::string(sibling.is);
  }
  return std::nullopt;
}

std::optional<struct stat> StatusOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return status;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

Refusal KeptFileRefusal(const std::string& path, const std::string& why) {
  return Refusal(path + " には書き出せません。" + why + "別の名前か別のフォルダーを選んで下さい");
}

// Refuses a target in the folder of backups or below it, however the path
// leads there: what is in it is the program's own.
void RequireOutsideBackups(const std::string& path, const std::filesystem::path& parent) {
  const std::optional<struct stat> backups = StatusOf(WorkingPath(kBackupFolderName));
  if (!backups) return;
  std::error_code error;
  std::filesystem::path folder = std::filesystem::weakly_canonical(parent, error);
  for (; !error && !folder.empty(); folder = folder.parent_path()) {
    const std::optional<struct stat> status = StatusOf(folder.string());
    if (status && SameFile(*status, *backups)) {
      throw KeptFileRefusal(path, "バックアップのフォルダー " + WorkingPath(kBackupFolderName) +
                                      " とその中には、このプログラムのバックアップだけを置きます。");
    }
    if (folder == folder.parent_path()) break;
  }
}

// Refuses a target that is, or would become, a file the program keeps,
// however the path leads there. In any folder, a name the program gives its
// own files: a folder that is the working one on another device (a second
// view of it) cannot be told apart, and a CSV never needs those names. In
// the working folder (under any spelling, existing or not), also a name
// that would stand among the program's leftovers there, or whose temporary
// beside it would; anywhere, a file that is a kept file through a symbolic
// or a hard link.
void RequireNotAKeptFile(const std::string& path) {
  const std::filesystem::path target(path);
  const std::string name = target.filename().string();
  const std::filesystem::path parent = target.parent_path();
  RequireOutsideBackups(path, parent.empty() ? "." : parent);
  const std::optional<struct stat> folder = StatusOf(parent.empty() ? "." : parent.string());
  const std::optional<struct stat> workingFolder = StatusOf(".");
  if (folder && workingFolder && SameFile(*folder, *workingFolder)) {
    if (const auto kind = KeptFileKind(name, Middle::Anything)) {
      throw KeptFileRefusal(
          path, "作業フォルダーの " + name + " は、このプログラムが" + *kind + "に使う名前です。");
    }
    const std::string temporary = name + ".XXXXXX" + std::string(kStagedEnding);
    if (const auto kind = KeptFileKind(temporary, Middle::Anything)) {
      throw KeptFileRefusal(path, "書き出しの途中で作業フォルダーに置く " + temporary +
                                      " が、このプログラムが" + *kind + "に使う名前になります。");
    }
  } else if (const auto kind = KeptFileKind(name, Middle::SixLettersOrDigits)) {
    throw Refusal(path + " には書き出せません。" + name + " は、このプログラムが自分のファイル (" + *kind +
                  ") に使う名前です。どのフォルダーでも、この名前では書き出しません。別の名前を選んで下さい");
  }
  const std::optional<struct stat> file = StatusOf(path);
  if (!file) return;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(".", error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string keptName = entry->path().filename().string();
    const auto kind = KeptFileKind(keptName, Middle::Anything);
    if (!kind) continue;
    const std::optional<struct stat> kept = StatusOf(WorkingPath(keptName));
    if (kept && SameFile(*file, *kept)) {
      throw KeptFileRefusal(path, "作業フォルダーの " + keptName + " (このプログラムの" + *kind +
                                      ") と同じファイルです (リンク)。");
    }
  }
  if (error) throw FileError(".", FileAction::Read, error.value());
}

// Counts the exported fields whose bytes were not CP932 and so went out as
// U+FFFD (no CP932 character reads as U+FFFD), and where the first was.
struct UnreadableFields {
  std::int64_t count = 0;
  std::int64_t firstRecord = 0;
  std::string_view firstSide;

  void Check(std::string_view text, std::int64_t record, std::string_view side) {
    if (text.find(kReplacement) == std::string_view::npos) return;
    if (count++ == 0) {
      firstRecord = record;
      firstSide = side;
    }
  }
  // A line for the export's message, or nothing when every field was CP932.
  std::string Note() const {
    if (count == 0) return "";
    return "\nCP932 として読めないバイトを含む項目が" + BlankLedNumber(count) + " 個あり、そのバイトは「" +
           std::string(kReplacement) + "」にしました (最初はレコード" + BlankLedNumber(firstRecord) + " の" +
           std::string(firstSide) + ")。このファイルは、その文字を直すまでファイル読込で読み込めません";
  }
};

// The text without its trailing blanks, which the import fills in again; in
// double quotes, with quotes doubled, when it holds one of the bytes the
// reader would take otherwise or begins with a blank, which the reader skips.
// The bytes that put a field in double quotes, one flag for each byte.
using QuotingBytes = std::array<bool, 0x100>;

QuotingBytes QuotingBytesOf(std::string_view needingQuotes) {
  QuotingBytes quoting{};
  for (char c : needingQuotes) quoting[static_cast<unsigned char>(c)] = true;
  return quoting;
}

void AppendField(std::string_view text, const QuotingBytes& quoting, std::string& out) {
  const std::string_view kept = WithoutTrailingBlanks(text);
  const bool quoted = kept.starts_with(' ') || std::any_of(kept.begin(), kept.end(), [&](char c) {
                        return quoting[static_cast<unsigned char>(c)];
                      });
  if (!quoted) {
    out += kept;
    return;
  }
  out += '"';
  for (char c : kept) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string FieldOf(std::string_view text, std::string_view needingQuotes) {
  std::string field;
  AppendField(text, QuotingBytesOf(needingQuotes), field);
  return field;
}

constexpr std::string_view kCsvQuoted = ",\"\r\n";
constexpr std::string_view kTabsQuoted = "\t,\"\r\n";

// How a form begins and writes a record's two fields.
struct FormRules {
  std::string_view mark;
  char separator;
  QuotingBytes quoting;
};

FormRules RulesOf(ExportForm form) {
  switch (form) {
    case ExportForm::kCsv:
      return {kUtf8Mark, ',', QuotingBytesOf(kCsvQuoted)};
    case ExportForm::kTabs:
      return {"", '\t', QuotingBytesOf(kTabsQuoted)};
  }
  return {kUtf8Mark, ',', QuotingBytesOf(kCsvQuoted)};
}

}  // namespace

std::string CsvFileNameFor(const TitleRecord& title) {
  std::string name = TitleShown(title);
  std::replace(name.begin(), name.end(), '/', '_');
  return name + ".csv";
}

std::string CsvField(std::string_view text) { return FieldOf(text, kCsvQuoted); }

std::string TabField(std::string_view text) { return FieldOf(text, kTabsQuoted); }

std::int64_t ExportCsv(Context& context, const TitleRecord& title, const std::string& path, ExportForm form,
                       Progress& progress) {
  const FormRules rules = RulesOf(form);
  const std::optional<std::string> termFileName = TermFileNameOf(title);
  if (!termFileName) throw Refusal("タイトル [" + TitleShown(title) + "] には番号がないため、書き出せません");
  RequireNotAKeptFile(path);
  const std::string termPath = WorkingPath(*termFileName);
  const std::int64_t records = CountTerms(*termFileName);
  if (records == 0) {
    context.screen.ShowMessage(
        "タイトル [" + TitleShown(title) + "] には用語がありません。空のファイルを書き出します",
        kMessageTitle);
  }

  StagedFile file(path);
  if (records > 0) file.Write(rules.mark);
  InputFile terms(termPath);
  cp932::CharacterDecoder decode;
  // Many records are read at a time, a short last one filled out with
  // blanks; a field's blanks are dropped before it is decoded (the import
  // fills them in again), and the lines of those records written at once.
  constexpr std::int64_t kRecordsPerChunk = 512;
  std::string bytes(kRecordsPerChunk * kTermRecordSize, ' ');
  std::string term;
  std::string content;
  std::string lines;
  UnreadableFields unreadable;
  ProgressReport report(progress, records, kRecordsPerReport,
                        "書き出しを取り消しました。" + path + " には何も書き出していません");
  for (std::int64_t first = 1; first <= records; first += kRecordsPerChunk) {
    const std::int64_t count = std::min(kRecordsPerChunk, records - first + 1);
    const auto wanted = static_cast<std::streamsize>(static_cast<std::size_t>(count) * kTermRecordSize);
    const std::streamsize got = terms.sgetn(bytes.data(), wanted);
    std::fill(bytes.begin() + std::max<std::streamsize>(got, 0), bytes.begin() + wanted, ' ');
    lines.clear();
    for (std::int64_t i = 0; i < count; ++i) {
      const std::int64_t n = first + i;
      report.At(n - 1);
      const std::string_view record =
          std::string_view(bytes).substr(static_cast<std::size_t>(i) * kTermRecordSize, kTermRecordSize);
      term.clear();
      content.clear();
      decode.Append(cp932::WithoutFillingBlanks(record.substr(0, kTermWidth)), term);
      decode.Append(cp932::WithoutFillingBlanks(record.substr(kTermWidth + kReservedWidth, kTermWidth)),
                    content);
      unreadable.Check(term, n, "用語名");
      unreadable.Check(content, n, "内容");
      AppendField(term, rules.quoting, lines);
      lines += rules.separator;
      AppendField(content, rules.quoting, lines);
      lines += kLineEnd;
    }
    file.Write(lines);
  }
  report.Finished();
  file.Commit();
  context.screen.ShowMessage("タイトル [" + TitleShown(title) + "] の用語" + BlankLedNumber(records) +
                                 " 件を書き出しました。\n" + path + unreadable.Note(),
                             kMessageTitle);
  return records;
}

}  // namespace pokopen
