#include "core/maintenance/record_list.h"

#include <utf8proc.h>

#include <algorithm>

#include "core/context.h"
#include "core/errors.h"
#include "core/files/backup.h"
#include "core/files/file_stream.h"
#include "core/files/pending_work.h"
#include "core/maintenance/record_maintenance.h"
#include "core/quiz/shared_state.h"
#include "core/screen.h"
#include "core/text/cp932.h"
#include "core/text/numbers.h"
#include "core/text/text_checks.h"

namespace pokopen {

namespace {

// Records read between two looks at the progress.
constexpr std::int32_t kRecordsPerReport = 4096;

// Appends the text as SearchFolded gives it. The code points are worked on
// in codePoints, which a caller folding many texts keeps from one to the next.
void AppendSearchFolded(std::string_view text, std::vector<utf8proc_int32_t>& codePoints, std::string& out) {
  // NFKC with case folding, and default-ignorable characters removed.
  constexpr auto kOptions = static_cast<utf8proc_option_t>(
      UTF8PROC_STABLE | UTF8PROC_COMPAT | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD | UTF8PROC_IGNORE);
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  const auto size = static_cast<utf8proc_ssize_t>(text.size());
  // A character can decompose into several: when the room is short, the
  // first try says how much is needed. The UTF-8 is then written over the
  // code points (four bytes each), followed by a NUL: one more slot.
  if (codePoints.size() < text.size() + 1) codePoints.resize(text.size() + 1);
  utf8proc_ssize_t length = 0;
  for (;;) {
    const auto room = static_cast<utf8proc_ssize_t>(codePoints.size() - 1);
    length = utf8proc_decompose(bytes, size, codePoints.data(), room, kOptions);
    if (length <= room) break;
    codePoints.resize(static_cast<std::size_t>(length) + 1);
  }
  if (length >= 0) length = utf8proc_reencode(codePoints.data(), length, kOptions);
  if (length < 0) {
    out += text;  // not UTF-8: compared byte for byte
    return;
  }
  out.append(reinterpret_cast<const char*>(codePoints.data()), static_cast<std::size_t>(length));
}

}  // namespace

std::vector<TermRecord> ReadAllTerms(std::string_view termFileName, Progress& progress) {
  std::vector<TermRecord> records;
  // The list only reads: a title whose term file was never made has no records, and gets no file.
  if (!TermFileExists(termFileName)) return records;
  const std::int32_t count = CountTerms(termFileName);
  if (count == 0) return records;
  records.reserve(static_cast<std::size_t>(count));
  InputFile file(WorkingPath(termFileName));
  cp932::Decoder decode;
  std::string bytes(kTermRecordSize, ' ');
  ProgressReport report(progress, count, kRecordsPerReport, "一覧の読み込みを取り消しました");
  for (std::int32_t n = 1; n <= count; ++n) {
    report.At(n - 1);
    // A short last record reads as its bytes filled out with blanks.
    const std::streamsize got = file.sgetn(bytes.data(), kTermRecordSize);
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(got, 0)));
    records.push_back(DecodeTermRecord(bytes, decode));
    bytes.resize(kTermRecordSize);
  }
  report.Finished();
  return records;
}

std::int32_t DeleteListedRecords(Context& context, const TitleRecord& title,
                                 std::span<const std::int32_t> positions) {
  const std::optional<std::string> termFile = TermFileNameOf(title);
  if (!termFile || positions.empty()) return 0;
  RequireNoPendingWork(context);
  const std::string question =
      "タイトル [" + std::string(WithoutTrailingBlanks(title.title)) + "] の選んだレコード" +
      BlankLedNumber(static_cast<std::int64_t>(positions.size())) + " 件を削除しますか";
  if (!context.screen.Ask(question, kQuestionTitle, Answer::kNo)) return 0;
  RequireReplaceable(WorkingPath(*termFile));
  BackUpBefore(context, {BackupKind::kOperation, "一覧の削除", {BackupTitle(title)}, {*termFile}});
  const std::int32_t removed = DeleteTermRecords(*termFile, positions);
  const std::vector<std::int32_t> gone = RemovedPositions(positions, removed);
  NoteRecordsRemoved(context, *termFile, CountTerms(*termFile), gone);
  return removed;
}

std::string SearchFolded(std::string_view text) {
  std::vector<utf8proc_int32_t> codePoints;
  std::string folded;
  AppendSearchFolded(text, codePoints, folded);
  return folded;
}

RecordSearch::RecordSearch(const std::vector<TermRecord>& records) {
  keys_.reserve(records.size());
  std::vector<utf8proc_int32_t> codePoints;
  for (const TermRecord& record : records) {
    std::string& key = keys_.emplace_back();
    AppendSearchFolded(WithoutTrailingBlanks(record.term), codePoints, key);
    key += '\n';
    AppendSearchFolded(WithoutTrailingBlanks(record.content), codePoints, key);
  }
}

std::vector<std::int32_t> RecordSearch::Matching(std::string_view text) const {
  const std::string wanted = SearchFolded(text);
  std::vector<std::int32_t> found;
  found.reserve(keys_.size());
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (wanted.empty() || keys_[i].find(wanted) != std::string::npos)
      found.push_back(static_cast<std::int32_t>(i));
  }
  return found;
}

}  // namespace pokopen
