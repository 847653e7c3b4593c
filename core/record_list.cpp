/*
 * Reads a term file into memory, searches its records by text and deletes chosen ones. Searching
 * compares folded text: SearchFolded brings width, letter case and half-width kana to one form,
 * and RecordSearch applies it both to the records, once when built, and to each text looked for.
 * The search keeps its own keys, so it must be built again after the records change. Deletion asks
 * the user first, then updates the shared state before it tells the open windows.
 */
#include "core/record_list.h"

#include <algorithm>
#include <array>

#include "core/context.h"
#include "core/cp932.h"
#include "core/errors.h"
#include "core/file_stream.h"
#include "core/numbers.h"
#include "core/pending_work.h"
#include "core/record_maintenance.h"
#include "core/screen.h"
#include "core/shared_state.h"
#include "core/text_checks.h"
#include "core/utf8.h"

namespace pokopen {

namespace {

// U+FF61 to U+FF9D, the half-width katakana and signs, as full-width.
constexpr std::array<char32_t, 0x3D> kFullWidthKana{
    U'。', U'「', U'」', U'、', U'・', U'ヲ', U'ァ', U'ィ', U'ゥ', U'ェ', U'ォ', U'ャ', U'ュ',
    U'ョ', U'ッ', U'ー', U'ア', U'イ', U'ウ', U'エ', U'オ', U'カ', U'キ', U'ク', U'ケ', U'コ',
    U'サ', U'シ', U'ス', U'セ', U'ソ', U'タ', U'チ', U'ツ', U'テ', U'ト', U'ナ', U'ニ', U'ヌ',
    U'ネ', U'ノ', U'ハ', U'ヒ', U'フ', U'ヘ', U'ホ', U'マ', U'ミ', U'ム', U'メ', U'モ', U'ヤ',
    U'ユ', U'ヨ', U'ラ', U'リ', U'ル', U'レ', U'ロ', U'ワ', U'ン',
};
// Records read between two looks at the progress.
constexpr std::int32_t kRecordsPerReport = 4096;

constexpr char32_t kHalfWidthVoiced = U'\uFF9E';
constexpr char32_t kHalfWidthSemiVoiced = U'\uFF9F';

// Relies on the Unicode order, where a voiced kana directly follows its plain one. The small ッ
// sits between ヂ and ツ and shifts the parity, so カ to チ and ツ to ト are tested apart. From ハ on the
// kana come in threes (ハ, バ, パ).
bool TakesVoicedMark(char32_t kana) {
  if (kana == U'ウ') return true;
  if (kana >= U'カ' && kana <= U'チ') return (kana - U'カ') % 2 == 0;
  if (kana >= U'ツ' && kana <= U'ト') return (kana - U'ツ') % 2 == 0;
  return kana >= U'ハ' && kana <= U'ホ' && (kana - U'ハ') % 3 == 0;
}

bool TakesSemiVoicedMark(char32_t kana) { return kana >= U'ハ' && kana <= U'ホ' && (kana - U'ハ') % 3 == 0; }

// The kana with a mark joined, when it takes it; nothing changes otherwise.
bool JoinMark(char32_t& kana, char32_t mark) {
  if (mark == kHalfWidthVoiced && TakesVoicedMark(kana)) {
    // ヴ lies away from ウ in Unicode, so the step of one does not reach it.
    kana = kana == U'ウ' ? U'ヴ' : kana + 1;
    return true;
  }
  if (mark == kHalfWidthSemiVoiced && TakesSemiVoicedMark(kana)) {
    kana += 2;
    return true;
  }
  return false;
}

char32_t Folded(char32_t c) {
  // Runs before the lower-casing, so that a full-width letter passes through both steps: Ａ becomes
  // A here and then a.
  if (c >= U'！' && c <= U'～') c = c - U'！' + U'!';
  if (c == U'　') c = U' ';
  if (c >= U'A' && c <= U'Z') c = c - U'A' + U'a';
  if (c >= U'\uFF61' && c <= U'\uFF9D') c = kFullWidthKana[c - U'\uFF61'];
  if (c == kHalfWidthVoiced) c = U'゛';
  if (c == kHalfWidthSemiVoiced) c = U'゜';
  return c;
}

// The code point that starts at text[at], and its length. Text in memory is
// valid UTF-8; a stray byte stands for itself.
char32_t CodePointAt(std::string_view text, std::size_t at, std::size_t& length) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // Cut to the bytes left, so a sequence broken off at the end of the text is not read past it.
  length = std::min(Utf8SequenceLength(text[at]), text.size() - at);
  if (length == 1) return lead;
  // Keeps the payload bits of the lead byte: for a length of 3 the mask is 0x0F, so E3 82 AC gives
  // 3, then 0xC2, then 0x30AC (ガ).
  char32_t c = lead & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  return c;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::vector<TermRecord> ReadAllTerms(std::string_view termFileName, Progress& progress) {
  const std::int32_t count = CountTerms(termFileName);
  std::vector<TermRecord> records;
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
    // A negative count would turn into a huge size in the cast, so it is taken as 0.
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(got, 0)));
    records.push_back(DecodeTermRecord(bytes, decode));
    // Gives the buffer its full size back, since the next read writes that many bytes into it.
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
  if (!context.screen.Ask(question, kQuestionTitle)) return 0;
  const std::int32_t removed = DeleteTermRecords(*termFile, positions);
  // Takes the number actually removed, which may differ from the number asked for.
  const std::vector<std::int32_t> gone = RemovedPositions(positions, removed);
  // The records are counted again after the deletion, and the state is brought up to date before
  // DataChanged makes windows read again.
  NoteRecordsRemoved(context, *termFile, CountTerms(*termFile), gone);
  context.screen.DataChanged(RecordsChanged(*termFile, gone));
  return removed;
}

std::string SearchFolded(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  char32_t pending = 0;  // a folded kana that a following mark may join
  std::size_t length = 0;
  for (std::size_t at = 0; at < text.size(); at += length) {
    const char32_t raw = CodePointAt(text, at, length);
    // Half-width ｶ followed by ﾞ becomes the single ガ. After ｱ, which takes no mark, ア is written
    // out and the mark follows as ゛.
    if (pending != 0 && JoinMark(pending, raw)) {
      AppendUtf8(folded, pending);
      pending = 0;
      continue;
    }
    if (pending != 0) AppendUtf8(folded, pending);
    pending = 0;
    const char32_t c = Folded(raw);
    // Tests raw, not c: once folded, a half-width kana looks like a full-width one, and only the
    // half-width one waits for a mark.
    if (raw >= U'\uFF61' && raw <= U'\uFF9D') {
      pending = c;
    } else {
      AppendUtf8(folded, c);
    }
  }
  // A kana at the very end of the text is still waiting here and would otherwise be lost.
  if (pending != 0) AppendUtf8(folded, pending);
  return folded;
}

RecordSearch::RecordSearch(const std::vector<TermRecord>& records) {
  keys_.reserve(records.size());
  for (const TermRecord& record : records) {
    // The line feed between term and content keeps a search text without one from matching across
    // the two.
    keys_.push_back(SearchFolded(WithoutTrailingBlanks(record.term)) + '\n' +
                    SearchFolded(WithoutTrailingBlanks(record.content)));
  }
}

std::vector<std::int32_t> RecordSearch::Matching(std::string_view text) const {
  const std::string wanted = SearchFolded(text);
  std::vector<std::int32_t> found;
  found.reserve(keys_.size());
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    // A text that folds to nothing matches every record. The numbers given are indexes from 0, in
    // record order.
    if (wanted.empty() || keys_[i].find(wanted) != std::string::npos)
      found.push_back(static_cast<std::int32_t>(i));
  }
  return found;
}

}  // namespace pokopen
