#include "core/maintenance/record_list.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <memory>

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
#include "core/text/utf8.h"

namespace pokopen {

namespace {

// Records read between two looks at the progress.
constexpr std::int32_t kRecordsPerReport = 4096;

constexpr auto kFoldOptions = static_cast<utf8proc_option_t>(
    UTF8PROC_STABLE | UTF8PROC_COMPAT | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD | UTF8PROC_IGNORE);

// Appends the text as SearchFolded gives it, through utf8proc. The code
// points are worked on in codePoints, which a caller folding many texts
// keeps from one to the next.
void AppendFoldedWhole(std::string_view text, std::vector<utf8proc_int32_t>& codePoints, std::string& out) {
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  const auto size = static_cast<utf8proc_ssize_t>(text.size());
  // A character can decompose into several: when the room is short, the
  // first try says how much is needed. The UTF-8 is then written over the
  // code points (four bytes each), followed by a NUL: one more slot.
  if (codePoints.size() < text.size() + 1) codePoints.resize(text.size() + 1);
  utf8proc_ssize_t length = 0;
  for (;;) {
    const auto room = static_cast<utf8proc_ssize_t>(codePoints.size() - 1);
    length = utf8proc_decompose(bytes, size, codePoints.data(), room, kFoldOptions);
    if (length <= room) break;
    codePoints.resize(static_cast<std::size_t>(length) + 1);
  }
  if (length >= 0) length = utf8proc_reencode(codePoints.data(), length, kFoldOptions);
  if (length < 0) {
    out += text;  // not UTF-8: compared byte for byte
    return;
  }
  out.append(reinterpret_cast<const char*>(codePoints.data()), static_cast<std::size_t>(length));
}

// Folds texts as AppendFoldedWhole does, remembering the fold of each
// character below U+10000 that begins a piece of its own. Before such a
// character the fold never reaches across: its folded form begins with a
// character that combines with nothing before it (no combining mark, no
// second of a composition, not left out), so neither reordering nor
// composition joins it to what comes before. The text is folded as the
// pieces between those characters, each piece of one character taken from
// what is remembered; texts of Japanese and Latin letters are mostly that.
class SearchFolder {
 public:
  void Append(std::string_view text, std::string& out) {
    if (!IsValidUtf8(text)) return AppendFoldedWhole(text, codePoints_, out);
    std::size_t piece = 0;  // where the piece being gathered begins
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t length = Utf8SequenceLength(text[at]);
      const Known* known = Starter(text.substr(at, length));
      if (known != nullptr) {
        AppendPiece(text.substr(piece, at - piece), out);
        piece = at;
        if (at + length == text.size() ||
            Starter(text.substr(at + length, Utf8SequenceLength(text[at + length])))) {
          out.append(folds_, known->begin, known->length);
          piece = at + length;
        }
      }
      at += length;
    }
    AppendPiece(text.substr(piece), out);
  }

 private:
  struct Known {
    std::uint32_t begin = 0;
    std::uint8_t length = 0;
    std::uint8_t state = kNotAsked;
  };
  static constexpr std::uint8_t kNotAsked = 0;
  static constexpr std::uint8_t kStarter = 1;
  static constexpr std::uint8_t kOther = 2;

  void AppendPiece(std::string_view piece, std::string& out) {
    if (!piece.empty()) AppendFoldedWhole(piece, codePoints_, out);
  }

  // The remembered fold of character when it begins a piece, else nothing.
  const Known* Starter(std::string_view character) {
    if (character.size() > 3) return nullptr;
    const char32_t codePoint = DecodeUtf8(character).codePoint;
    // Kept in blocks of 256 code points, made as they are first met.
    std::unique_ptr<Known[]>& block = known_[codePoint >> 8];
    if (!block) block = std::make_unique<Known[]>(0x100);
    Known& known = block[codePoint & 0xFF];
    if (known.state == kNotAsked) {
      std::string folded;
      AppendFoldedWhole(character, codePoints_, folded);
      known.state = BeginsPiece(folded) && folded.size() <= 0xFF ? kStarter : kOther;
      known.begin = static_cast<std::uint32_t>(folds_.size());
      known.length = static_cast<std::uint8_t>(known.state == kStarter ? folded.size() : 0);
      folds_ += known.state == kStarter ? folded : "";
    }
    return known.state == kStarter ? &known : nullptr;
  }

  static bool BeginsPiece(std::string_view folded) {
    if (folded.empty() || !IsValidUtf8(folded)) return false;  // left out: what is around it may join
    const char32_t first = DecodeUtf8(folded.substr(0, Utf8SequenceLength(folded[0]))).codePoint;
    if (first >= 0x1100 && first <= 0x11FF) return false;  // Hangul jamo compose by rule
    const utf8proc_property_t* property = utf8proc_get_property(static_cast<utf8proc_int32_t>(first));
    const bool second = property->comb_index != UINT16_MAX && property->comb_index >= 0x8000;
    return property->combining_class == 0 && !second;
  }

  std::array<std::unique_ptr<Known[]>, 0x100> known_;
  std::string folds_;
  std::vector<utf8proc_int32_t> codePoints_;
};

// Calls onRecord with the bytes of every record of the term file, a short
// last one filled out with blanks, telling the progress.
template <typename OnRecord>
void ReadEachRecord(std::string_view termFileName, Progress& progress, OnRecord onRecord) {
  // The list only reads: a title whose term file was never made has no records, and gets no file.
  if (!TermFileExists(termFileName)) return;
  const std::int32_t count = CountTerms(termFileName);
  if (count == 0) return;
  InputFile file(WorkingPath(termFileName));
  std::string bytes(kTermRecordSize, ' ');
  ProgressReport report(progress, count, kRecordsPerReport, "一覧の読み込みを取り消しました");
  for (std::int32_t n = 1; n <= count; ++n) {
    report.At(n - 1);
    const std::streamsize got = file.sgetn(bytes.data(), kTermRecordSize);
    std::fill(bytes.begin() + std::max<std::streamsize>(got, 0), bytes.end(), ' ');
    onRecord(count, std::string_view(bytes));
  }
  report.Finished();
}

}  // namespace

void TermList::Reserve(std::size_t records, std::size_t textBytes) {
  text_.reserve(textBytes);
  ends_.reserve(2 * records);
}

TermList ReadTermList(std::string_view termFileName, Progress& progress) {
  TermList list;
  cp932::CharacterDecoder decode;
  ReadEachRecord(termFileName, progress, [&](std::int32_t count, std::string_view bytes) {
    if (list.empty()) list.Reserve(static_cast<std::size_t>(count), static_cast<std::size_t>(count) * 64);
    decode.Append(WithoutTrailingBlanks(bytes.substr(0, kTermWidth)), list.Text());
    list.EndField();
    decode.Append(WithoutTrailingBlanks(bytes.substr(kTermWidth + kReservedWidth, kTermWidth)), list.Text());
    list.EndField();
  });
  return list;
}

std::vector<TermRecord> ReadAllTerms(std::string_view termFileName, Progress& progress) {
  std::vector<TermRecord> records;
  cp932::Decoder decode;
  ReadEachRecord(termFileName, progress, [&](std::int32_t count, std::string_view bytes) {
    records.reserve(static_cast<std::size_t>(count));
    records.push_back(DecodeTermRecord(bytes, decode));
  });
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
  std::string folded;
  SearchFolder().Append(text, folded);
  return folded;
}

RecordSearch::RecordSearch(const TermList& records) {
  keyEnds_.reserve(records.size());
  SearchFolder fold;
  for (std::size_t i = 0; i < records.size(); ++i) {
    fold.Append(records.Term(i), keys_);
    keys_ += '\n';
    fold.Append(records.Content(i), keys_);
    keyEnds_.push_back(keys_.size());
  }
}

namespace {

TermList ListOf(const std::vector<TermRecord>& records) {
  TermList list;
  for (const TermRecord& record : records) {
    list.Text() += WithoutTrailingBlanks(record.term);
    list.EndField();
    list.Text() += WithoutTrailingBlanks(record.content);
    list.EndField();
  }
  return list;
}

}  // namespace

RecordSearch::RecordSearch(const std::vector<TermRecord>& records) : RecordSearch(ListOf(records)) {}

std::vector<std::int32_t> RecordSearch::Matching(std::string_view text) const {
  const std::string wanted = SearchFolded(text);
  std::vector<std::int32_t> found;
  if (wanted.empty()) {
    found.resize(keyEnds_.size());
    for (std::size_t i = 0; i < found.size(); ++i) found[i] = static_cast<std::int32_t>(i);
    return found;
  }
  // One scan over all the keys; a match found is kept when it lies within
  // one record's key, and the scan goes on from the next record.
  const std::string_view keys = keys_;
  std::size_t record = 0;
  for (std::size_t at = keys.find(wanted); at != std::string_view::npos; at = keys.find(wanted, at)) {
    record = static_cast<std::size_t>(
        std::upper_bound(keyEnds_.begin() + static_cast<std::ptrdiff_t>(record), keyEnds_.end(), at) -
        keyEnds_.begin());
    if (at + wanted.size() <= keyEnds_[record]) {
      found.push_back(static_cast<std::int32_t>(record));
      at = keyEnds_[record];
    } else {
      ++at;
    }
  }
  return found;
}

}  // namespace pokopen
