#include "core/maintenance/record_list.h"

#include <utf8proc.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <mutex>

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
// Records read from the file at once.
constexpr std::int32_t kRecordsPerChunk = 512;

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

// Whether a character whose fold is folded begins a piece of its own: its
// fold begins with a character that combines with nothing before it (no
// combining mark, no second of a composition, not left out), so neither
// reordering nor composition joins it to what comes before.
bool BeginsPiece(std::string_view folded) {
  if (folded.empty() || !IsValidUtf8(folded)) return false;  // left out: what is around it may join
  const char32_t first = DecodeUtf8(folded.substr(0, Utf8SequenceLength(folded[0]))).codePoint;
  if (first >= 0x1100 && first <= 0x11FF) return false;  // Hangul jamo compose by rule
  const utf8proc_property_t* property = utf8proc_get_property(static_cast<utf8proc_int32_t>(first));
  const bool second = property->comb_index != UINT16_MAX && property->comb_index >= 0x8000;
  return property->combining_class == 0 && !second;
}

// The fold of every character below U+10000 as utf8proc gives it, for the
// process, each block of 256 code points made from utf8proc's answers when a
// character of it is first met. An entry is 0 for a character that does not
// begin a piece, else its folded UTF-8 (up to three bytes) with its length
// in the top byte (and kSame when it is the character itself), or kLongFold
// when the fold is longer.
class FoldTable {
 public:
  static constexpr std::uint32_t kLongFold = 0x80000000;
  static constexpr std::uint32_t kSame = 0x04000000;  // with a short fold: the fold is the character itself
  static constexpr std::uint32_t kLengths = 0x03000000;

  static std::uint32_t Entry(char32_t codePoint) {
    static FoldTable table;
    const std::size_t block = codePoint >> 8;
    if (!table.ready_[block].load(std::memory_order_acquire)) table.Make(block);
    return table.entries_[block][codePoint & 0xFF];
  }

 private:
  void Make(std::size_t block) {
    const std::lock_guard<std::mutex> lock(making_);
    if (ready_[block].load(std::memory_order_relaxed)) return;
    std::vector<utf8proc_int32_t> codePoints;
    std::string character;
    std::string folded;
    for (std::size_t low = 0; low < 0x100; ++low) {
      const auto codePoint = static_cast<char32_t>(block << 8 | low);
      std::uint32_t& entry = entries_[block][low];
      entry = 0;
      if (codePoint >= 0xD800 && codePoint <= 0xDFFF) continue;  // surrogates are not UTF-8
      character.clear();
      AppendUtf8(character, codePoint);
      folded.clear();
      AppendFoldedWhole(character, codePoints, folded);
      if (!BeginsPiece(folded)) continue;
      if (folded.size() > 3) {
        entry = kLongFold;
        continue;
      }
      entry = static_cast<std::uint32_t>(folded.size()) << 24 | (folded == character ? kSame : 0);
      for (std::size_t i = 0; i < folded.size(); ++i)
        entry |= static_cast<std::uint32_t>(static_cast<unsigned char>(folded[i])) << (8 * i);
    }
    ready_[block].store(true, std::memory_order_release);
  }

  std::array<std::array<std::uint32_t, 0x100>, 0x100> entries_{};
  std::array<std::atomic<bool>, 0x100> ready_{};
  std::mutex making_;
};

// The character at the start of text when it is strictly valid UTF-8 of up
// to three bytes (below U+10000): its code point and length; length 0 for
// anything else.
[[gnu::always_inline]] inline Utf8Character ShortCharacter(const unsigned char* text, std::size_t left) {
  const unsigned char lead = text[0];
  if (lead < 0x80) return {lead, 1};
  const auto continues = [](unsigned char byte) { return (byte & 0xC0) == 0x80; };
  if (lead >= 0xC2 && lead <= 0xDF && left >= 2 && continues(text[1]))
    return {static_cast<char32_t>((lead & 0x1F) << 6 | (text[1] & 0x3F)), 2};
  if (lead >= 0xE0 && lead <= 0xEF && left >= 3 && continues(text[1]) && continues(text[2])) {
    const auto codePoint =
        static_cast<char32_t>((lead & 0x0F) << 12 | (text[1] & 0x3F) << 6 | (text[2] & 0x3F));
    if (codePoint >= 0x800 && (codePoint < 0xD800 || codePoint > 0xDFFF)) return {codePoint, 3};
  }
  return {};
}

// Folds texts as AppendFoldedWhole does. The text is folded as the pieces
// between the characters that begin a piece of their own (the fold never
// reaches across those), each piece of one such character taken from the
// table; texts of Japanese and Latin letters are mostly that. Only the
// other pieces (a letter with its combining marks, half-width katakana with
// a voiced mark) go through utf8proc.
class SearchFolder {
 public:
  void Append(std::string_view text, std::string& out) {
    const std::size_t start = out.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    // A fold from the table is at most three bytes, and one byte for a
    // character of one byte: the text written from any point takes at most
    // twice the bytes left there. Three bytes are written for every fold, so
    // one byte more is kept free. The room is cut to what was written.
    // Everything is kept in local variables, so that writing the text's
    // bytes does not make the compiler read them again.
    std::size_t written = start;
    out.resize(written + 2 * size + 1);
    char* base = out.data();
    std::size_t piece = kNone;       // where a piece waiting for utf8proc begins
    std::size_t starter = 0;         // where the last character that began a piece lies
    std::size_t starterWritten = 0;  // where its fold went
    std::size_t at = 0;
    while (at < size) {
      if (piece == kNone) {
        // Most text folds to itself: such a run is copied whole.
        std::size_t last = 0;
        const std::size_t run = SameRun(bytes, at, size, last);
        if (run != at) {
          std::memcpy(base + written, bytes + at, run - at);
          starter = last;
          starterWritten = written + (last - at);
          written += run - at;
          at = run;
          continue;
        }
      }
      Utf8Character character = ShortCharacter(bytes + at, size - at);
      std::uint32_t entry = 0;
      if (character.length != 0) {
        entry = FoldTable::Entry(character.codePoint);
      } else {
        character = DecodeUtf8(text.substr(at));  // from U+10000 up: never begins a piece
        if (character.length == 0) {
          // Not UTF-8: the text is compared byte for byte, as utf8proc leaves it.
          out.resize(start);
          AppendFoldedWhole(text, codePoints_, out);
          return;
        }
      }
      if (entry != 0) {
        if (piece != kNone) {
          written = FoldWhole(text.substr(piece, at - piece), written, size - at, out);
          base = out.data();
          piece = kNone;
        }
        starter = at;
        starterWritten = written;
        if (entry == FoldTable::kLongFold) {
          written = FoldWhole(text.substr(at, character.length), written, size - at, out);
          base = out.data();
        } else {
          base[written] = static_cast<char>(entry);
          base[written + 1] = static_cast<char>(entry >> 8);
          base[written + 2] = static_cast<char>(entry >> 16);
          written += (entry & FoldTable::kLengths) >> 24;
        }
      } else if (piece == kNone) {
        // A mark or the like joins the character before it into one piece.
        piece = at == 0 ? 0 : starter;
        if (at != 0) written = starterWritten;
      }
      at += character.length;
    }
    if (piece != kNone) written = FoldWhole(text.substr(piece), written, 0, out);
    out.resize(written);
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // Where the run of characters from at on that begin a piece and fold to
  // themselves ends; last is where the run's last character begins.
  static std::size_t SameRun(const unsigned char* bytes, std::size_t at, std::size_t size,
                             std::size_t& last) {
    std::size_t end = at;
    while (end < size) {
      const Utf8Character character = ShortCharacter(bytes + end, size - end);
      if (character.length == 0 || (FoldTable::Entry(character.codePoint) & FoldTable::kSame) == 0) break;
      last = end;
      end += character.length;
    }
    return end;
  }

  // Folds part through utf8proc at written, then makes room for the rest
  // bytes of the text still to come; gives where the text goes on.
  std::size_t FoldWhole(std::string_view part, std::size_t written, std::size_t rest, std::string& out) {
    out.resize(written);
    AppendFoldedWhole(part, codePoints_, out);
    written = out.size();
    out.resize(written + 2 * rest + 1);
    return written;
  }

  std::vector<utf8proc_int32_t> codePoints_;
};

// Bytes after the records handed on that may be read, and mean nothing: a
// look at 16 bytes at once may start at any byte of a record.
constexpr std::size_t kReadPadding = 16;

// Calls onRecord with the bytes of every record of the term file, a short
// last one filled out with blanks, telling the progress. At least
// kReadPadding bytes may be read after each record's.
template <typename OnRecord>
void ReadEachRecord(std::string_view termFileName, Progress& progress, OnRecord onRecord) {
  // The list only reads: a title whose term file was never made has no records, and gets no file.
  if (!TermFileExists(termFileName)) return;
  const std::int32_t count = CountTerms(termFileName);
  if (count == 0) return;
  InputFile file(WorkingPath(termFileName));
  // Read many records at a time, a short last one filled out with blanks.
  std::string bytes(kRecordsPerChunk * kTermRecordSize + kReadPadding, ' ');
  ProgressReport report(progress, count, kRecordsPerReport, "一覧の読み込みを取り消しました");
  for (std::int32_t first = 1; first <= count; first += kRecordsPerChunk) {
    const std::int32_t records = std::min(kRecordsPerChunk, count - first + 1);
    const auto wanted = static_cast<std::streamsize>(static_cast<std::size_t>(records) * kTermRecordSize);
    const std::streamsize got = file.sgetn(bytes.data(), wanted);
    std::fill(bytes.begin() + std::max<std::streamsize>(got, 0), bytes.begin() + wanted, ' ');
    for (std::int32_t i = 0; i < records; ++i) {
      report.At(first + i - 1);
      onRecord(count, std::string_view(bytes).substr(static_cast<std::size_t>(i) * kTermRecordSize,
                                                     kTermRecordSize));
    }
  }
  report.Finished();
}

}  // namespace

void TermList::Reserve(std::size_t records, std::size_t textBytes) {
  text_.reserve(textBytes);
  ends_.reserve(2 * records);
}

namespace {

// Decodes the fields of the records and folds them for the search in one
// pass, through a table by CP932 character of its UTF-8 and its fold (made
// from the decoder's and the fold table's answers when the character is
// first met). Texts are written through pointers into room kept past what
// was written, each character's bytes in one store of four whatever its
// length, and the room cut off at the end. A field with a character whose fold may reach
// across characters or is longer than three bytes (a half-width voiced
// mark, ㈱) is folded again from its decoded text, as SearchFolded folds it;
// one with a character decoded to more than three bytes is decoded whole
// by the decoder.
class ListedReader {
 public:
  ListedReader(TermList& list, std::string& keys, std::vector<std::size_t>& keyEnds)
      : list_(list),
        text_(list.Text()),
        keys_(keys),
        keyEnds_(keyEnds),
        table_(std::make_unique<std::uint64_t[]>(kSlots)) {}

  void Add(std::int32_t count, std::string_view record) {
    if (list_.empty()) {
      const auto records = static_cast<std::size_t>(count);
      list_.Reserve(records, records * kExpectedRecordBytes);
      keys_.reserve(records * (kExpectedRecordBytes + 1));
      keyEnds_.reserve(records);
    }
    AddField(WithoutBlanks(record.data()));
    keys_[keysAt_++] = '\n';
    AddField(WithoutBlanks(record.data() + kTermWidth + kReservedWidth));
    keyEnds_.push_back(keysAt_);
  }

  void Finish() {
    text_.resize(textAt_);
    keys_.resize(keysAt_);
  }

 private:
  // The decoded text, and the key, a record mostly takes: reserved for each
  // record at first.
  static constexpr std::size_t kExpectedRecordBytes = 64;
  // The room a field may write into: three bytes for each of its bytes, 16
  // for the last look at plain bytes, and the line end after a term.
  static constexpr std::size_t kFieldRoom = 3 * kTermWidth + 16 + 1;
  // The room made at once when it runs short.
  static constexpr std::size_t kRoomMade = 128 * kFieldRoom;

  // Single bytes, then pairs by lead and trail byte, as the decoder keeps them.
  static constexpr std::size_t kLeadBytes = (0x9F - 0x81 + 1) + (0xFC - 0xE0 + 1);
  static constexpr std::size_t kSlots = 0x100 + kLeadBytes * 0x100;

  // An entry, 0 until made: the character's UTF-8 in bits 0-23 and its
  // length in bits 24-25; its fold's bytes in bits 32-55 and their length in
  // bits 56-57; and the flags.
  static constexpr std::uint64_t kMade = 1ull << 31;
  static constexpr std::uint64_t kFoldedApart = 1ull << 30;   // the field's fold is made from its text
  static constexpr std::uint64_t kDecodedApart = 1ull << 29;  // the field is decoded whole
  static constexpr std::uint64_t kTakesOne = 1ull << 28;      // a pair that is not CP932: its first byte only
  static constexpr std::uint64_t kApart = kFoldedApart | kDecodedApart;

  // By byte, the slot of the first pair it leads (the slot of the pair is
  // that plus the trail byte); 0 for a byte that leads none.
  static constexpr std::array<std::uint16_t, 0x100> kPairRows = [] {
    std::array<std::uint16_t, 0x100> rows{};
    std::uint16_t next = 0x100;
    for (std::size_t byte = 0; byte < 0x100; ++byte) {
      if ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)) {
        rows[byte] = next;
        next += 0x100;
      }
    }
    return rows;
  }();

  // The field of kTermWidth bytes at field without the blanks that fill it
  // out, found 16 bytes at a time where the machine compares that many at
  // once: 64 bytes from field on are read.
  static std::string_view WithoutBlanks(const char* field) {
#ifdef __SSE2__
    static_assert(kTermWidth <= 64 && kTermRecordSize + kReadPadding >= kTermWidth + kReservedWidth + 64);
    const __m128i blanks = _mm_set1_epi8(' ');
    std::uint64_t others = 0;
    for (std::size_t block = 0; block < 4; ++block) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field + 16 * block));
      const auto same = static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, blanks)));
      others |= (same ^ 0xFFFF) << (16 * block);
    }
    others &= (std::uint64_t{1} << kTermWidth) - 1;
    return std::string_view(field, others == 0 ? 0 : static_cast<std::size_t>(64 - __builtin_clzll(others)));
#else
    return cp932::WithoutFillingBlanks(std::string_view(field, kTermWidth));
#endif
  }

  void MakeRoom() {
    if (text_.size() - textAt_ < kFieldRoom) text_.resize(textAt_ + kRoomMade);
    if (keys_.size() - keysAt_ < kFieldRoom) keys_.resize(keysAt_ + kRoomMade);
  }

  // Makes the entry of the character at bytes, whose slot is slot.
  [[gnu::noinline]] std::uint64_t Make(std::size_t slot, const unsigned char* bytes) {
    std::string text;
    const std::size_t taken = decoder_.AppendCharacter(
        std::string_view(reinterpret_cast<const char*>(bytes), slot < 0x100 ? 1 : 2), text);
    std::uint64_t entry = kMade | (slot >= 0x100 && taken == 1 ? kTakesOne : 0);
    const Utf8Character character = text.size() <= 3 ? DecodeUtf8(text) : Utf8Character{};
    if (character.length != text.size() || text.empty()) {
      entry |= kDecodedApart | kFoldedApart;
    } else {
      entry |= static_cast<std::uint64_t>(text.size()) << 24;
      for (std::size_t i = 0; i < text.size(); ++i)
        entry |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[i])) << (8 * i);
      const std::uint32_t fold = FoldTable::Entry(character.codePoint);
      if (fold == 0 || fold == FoldTable::kLongFold) {
        entry |= kFoldedApart;
      } else {
        entry |= static_cast<std::uint64_t>(fold & 0xFFFFFF) << 32 |
                 static_cast<std::uint64_t>((fold & FoldTable::kLengths) >> 24) << 56;
      }
    }
    table_[slot] = entry;
    return entry;
  }

  void AddField(std::string_view field) {
    MakeRoom();
    const auto* at = reinterpret_cast<const unsigned char*>(field.data());
    const unsigned char* const end = at + field.size();
    const std::uint64_t* const table = table_.get();  // kept in registers while the bytes are written
    char* const textStart = text_.data() + textAt_;
    char* const keysStart = keys_.data() + keysAt_;
    char* text = textStart;
    char* keys = keysStart;
    std::uint64_t flags = 0;
    while (at < end) {
#ifdef __SSE2__
      if (*at < 0x80) {
        // Printable plain bytes stand for themselves and fold to themselves
        // or, capitals, to small letters: a run of them is taken at once.
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const auto printable = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
            _mm_cmpgt_epi8(block, _mm_set1_epi8(0x1F)), _mm_cmplt_epi8(block, _mm_set1_epi8(0x7F)))));
        const std::size_t run = std::min<std::size_t>(static_cast<std::size_t>(__builtin_ctz(~printable)),
                                                      static_cast<std::size_t>(end - at));
        if (run != 0) {
          const __m128i capitals = _mm_and_si128(_mm_cmpgt_epi8(block, _mm_set1_epi8('A' - 1)),
                                                 _mm_cmplt_epi8(block, _mm_set1_epi8('Z' + 1)));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(text), block);
          _mm_storeu_si128(reinterpret_cast<__m128i*>(keys),
                           _mm_or_si128(block, _mm_and_si128(capitals, _mm_set1_epi8(0x20))));
          text += run;
          keys += run;
          at += run;
          continue;
        }
      }
#endif
      // The bytes a character takes follow from its first byte, so the next
      // character is found without waiting for the table; only a pair that
      // is not CP932 takes one byte less.
      const std::size_t row = kPairRows[*at];
      const bool pair = row != 0 && end - at >= 2;
      const std::size_t slot = pair ? row + at[1] : *at;
      std::uint64_t entry = table[slot];
      if (entry == 0) entry = Make(slot, at);
      at += pair ? 2 : 1;
      if ((entry & (kApart | kTakesOne)) != 0) [[unlikely]] {
        flags |= entry;
        if ((entry & kTakesOne) != 0) --at;
      }
      if constexpr (std::endian::native == std::endian::little) {
        const auto bytes = static_cast<std::uint32_t>(entry);
        const auto folded = static_cast<std::uint32_t>(entry >> 32);
        std::memcpy(text, &bytes, 4);
        std::memcpy(keys, &folded, 4);
      } else {
        text[0] = static_cast<char>(entry);
        text[1] = static_cast<char>(entry >> 8);
        text[2] = static_cast<char>(entry >> 16);
        keys[0] = static_cast<char>(entry >> 32);
        keys[1] = static_cast<char>(entry >> 40);
        keys[2] = static_cast<char>(entry >> 48);
      }
      text += (entry >> 24) & 3;
      keys += (entry >> 56) & 3;
    }
    const std::size_t textBegin = textAt_;
    textAt_ += static_cast<std::size_t>(text - textStart);
    if ((flags & kDecodedApart) != 0) {
      text_.resize(textBegin);
      decoder_.Append(field, text_);
      textAt_ = text_.size();
    }
    list_.EndFieldAt(textAt_);
    if ((flags & kFoldedApart) != 0) {
      keys_.resize(keysAt_);
      folder_.Append(std::string_view(text_).substr(textBegin, textAt_ - textBegin), keys_);
      keysAt_ = keys_.size();
      MakeRoom();
    } else {
      keysAt_ += static_cast<std::size_t>(keys - keysStart);
    }
  }

  TermList& list_;
  std::string& text_;
  std::size_t textAt_ = 0;  // where the text written ends in text_
  std::string& keys_;
  std::size_t keysAt_ = 0;  // where the keys written end in keys_
  std::vector<std::size_t>& keyEnds_;
  std::unique_ptr<std::uint64_t[]> table_;
  cp932::CharacterDecoder decoder_;
  SearchFolder folder_;
};

}  // namespace

ListedRecords ReadListedRecords(std::string_view termFileName, Progress& progress) {
  ListedRecords listed;
  ListedReader reader(listed.records, listed.search.keys_, listed.search.keyEnds_);
  ReadEachRecord(termFileName, progress,
                 [&](std::int32_t count, std::string_view bytes) { reader.Add(count, bytes); });
  reader.Finish();
  return listed;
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
  // Folded keys are mostly as long as the text, with a line end in each
  // and room for the fold's work on the last field.
  keys_.reserve(records.TextSize() + records.size() + 4 * kTermWidth);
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

namespace {

// Where wanted first lies in text from from on, or npos. Where the machine
// compares 16 bytes at once, the places where both wanted's first and last
// byte stand are found 16 at a time and only those compared whole: a search
// for digits among numbered keys stops far less often than a search for its
// first byte. Elsewhere, and for the last bytes, the library's own search.
std::size_t Find(std::string_view text, std::string_view wanted, std::size_t from) {
  if (from > text.size()) return std::string_view::npos;
  std::size_t at = from;
#ifdef __SSE2__
  const std::size_t length = wanted.size();
  if (length >= 2 && text.size() - from >= length + 15) {
    const char* data = text.data();
    const __m128i first = _mm_set1_epi8(wanted.front());
    const __m128i last = _mm_set1_epi8(wanted.back());
    const std::size_t end = text.size() - length - 15;  // the last place a step of 16 may begin
    for (; at <= end; at += 16) {
      const __m128i firsts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
      const __m128i lasts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + length - 1));
      auto both = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(firsts, first), _mm_cmpeq_epi8(lasts, last))));
      for (; both != 0; both &= both - 1) {
        const std::size_t place = at + static_cast<std::size_t>(__builtin_ctz(both));
        if (std::memcmp(data + place + 1, wanted.data() + 1, length - 2) == 0) return place;
      }
    }
  }
#endif
  return text.find(wanted, at);
}

}  // namespace

RecordSearch::RecordSearch(const std::vector<TermRecord>& records) : RecordSearch(ListOf(records)) {}

std::string_view RecordSearch::Key(std::size_t index) const {
  const std::size_t begin = index == 0 ? 0 : keyEnds_[index - 1];
  return std::string_view(keys_).substr(begin, keyEnds_[index] - begin);
}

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
  for (std::size_t at = Find(keys, wanted, 0); at != std::string_view::npos; at = Find(keys, wanted, at)) {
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
