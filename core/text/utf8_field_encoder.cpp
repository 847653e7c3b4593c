#include "core/text/utf8_field_encoder.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/text/utf8.h"

namespace pokopen {

void Utf8FieldEncoder::Keep(std::string_view run) {
  // The common case, a run taken whole in one pass, without Feed's steps.
  if (pendingWanted_ == 0 && refusal_.empty()) {
    run.remove_prefix(EncodeWhole(run));
    if (run.empty()) return;
  }
  Feed(run, true);
}

void Utf8FieldEncoder::ReadPast(std::string_view run) {
  // A sequence the limit cut is not kept, but its bytes are still checked.
  pendingKept_ = false;
  Feed(run, false);
}

void Utf8FieldEncoder::FinishInside(bool cut) {
  // A cut drops the character the field ends inside, and without one the
  // text is damaged.
  pendingWanted_ = 0;
  if (cut) pendingKept_ = false;
  Fault(pendingKept_);
}

void Utf8FieldEncoder::Fault(bool kept) {
  damaged_ = true;
  if (kept && refusal_.empty()) refusal_ = cp932::kDamagedMessage;
}

void Utf8FieldEncoder::Sequence(std::string_view bytes, bool kept) {
  if (DecodeUtf8Sequence(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) == kNotUtf8) {
    Fault(kept);
  } else if (kept && refusal_.empty()) {
    character_.clear();
    if (!characters_.Append(bytes, character_)) {
      refusal_ = cp932::UnstorableMessage(bytes);
      return;
    }
    Reserve(character_.size());
    std::copy(character_.begin(), character_.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(size_));
    size_ += character_.size();
  }
}

void Utf8FieldEncoder::Grow(std::size_t count) {
  bytes_.resize(std::max(2 * bytes_.size(), size_ + count + CsvReader::kFieldBytesKept));
}

namespace {

using Encoder = cp932::CharacterEncoder;

// The lowest answer of the table that is a double-byte character; only
// those have the top bit set (their lead byte is from 0x81 up).
constexpr std::uint16_t kDoubleByte = 0x8100;
constexpr std::uint16_t kDoubleByteBit = 0x8000;

// A three-byte sequence in the low three bytes of a word read from memory on
// a little-endian machine: the lead byte E0-EF and two continuation bytes
// (the mask is that of two such sequences side by side, for a word of eight
// bytes). Overlongs and surrogates need no check of their own: the table
// holds no answer at the code points they spell, and the slot of every
// other code point read here is the code point itself.
static_assert(Encoder::Slot(0x800) == 0x800 && Encoder::Slot(0xFFFF) == 0xFFFF);
constexpr std::uint64_t kThreeByteMask = 0xC0C0F0;
constexpr std::uint64_t kThreeByteForm = 0x8080E0;
constexpr std::uint64_t kTwoThreeByteMask = kThreeByteMask << 24 | kThreeByteMask;
constexpr std::uint64_t kTwoThreeByteForm = kThreeByteForm << 24 | kThreeByteForm;

char32_t ThreeByteCodePoint(std::uint64_t word) {
  return static_cast<char32_t>((word & 0x0F) << 12 | (word & 0x3F00) >> 2 | (word & 0x3F0000) >> 16);
}

// The code points of two such sequences side by side in the low six bytes
// of word, put together in one pass over both: each sequence's six bits of
// its second byte stay where they are, those of its third byte move down
// and the four of its lead byte up next to them, so that the first code
// point stands at bits 2-17 and the second at bits 26-41.
std::pair<char32_t, char32_t> TwoThreeByteCodePoints(std::uint64_t word) {
  const std::uint64_t middle = word & 0x3F00003F00;
  const std::uint64_t last = static_cast<std::uint32_t>(word >> 14) & 0xFC0000FC;
  const std::uint64_t lead = (word & 0x0F00000F) << 14;
  const std::uint64_t both = middle | last | lead;
  return {static_cast<char32_t>(both >> 2 & 0xFFFF), static_cast<char32_t>(both >> 26 & 0xFFFF)};
}

// Writes a double-byte answer of the table, its lead byte first.
char* PutPair(char* to, std::uint16_t cp932) {
  to[0] = static_cast<char>(cp932 >> 8);
  to[1] = static_cast<char>(cp932 & 0xFF);
  return to + 2;
}

constexpr std::uint64_t kHighBits = 0x8080808080808080;

// The number of bytes below 0x80 that the size bytes at from, one to seven,
// start with; copies them to to, which has room for all size bytes, whose
// bytes past the plain ones are written too. The bytes are read as one
// word, from two overlapping reads of four (or three single bytes for the
// shortest), on a little-endian machine.
std::size_t CopyShortPlainRun(const char* from, std::size_t size, char* to) {
  std::uint64_t word;
  if (size >= 4) {
    std::uint32_t head;
    std::uint32_t tail;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + size - 4, sizeof tail);
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + size - 4, &tail, sizeof tail);
    word = head | std::uint64_t{tail} << (8 * (size - 4));
  } else {
    const std::size_t middle = size / 2;
    const auto first = static_cast<unsigned char>(from[0]);
    const auto second = static_cast<unsigned char>(from[middle]);
    const auto last = static_cast<unsigned char>(from[size - 1]);
    to[0] = static_cast<char>(first);
    to[middle] = static_cast<char>(second);
    to[size - 1] = static_cast<char>(last);
    word = first | std::uint64_t{second} << (8 * middle) | std::uint64_t{last} << (8 * (size - 1));
  }
  const std::uint64_t high = word & kHighBits;
  return high == 0 ? size : static_cast<std::size_t>(__builtin_ctzll(high)) / 8;
}

}  // namespace

std::size_t Utf8FieldEncoder::EncodeWhole(std::string_view run) {
  // No character encoded here takes more bytes in CP932 than in UTF-8 (one
  // for one below 0x80, at most two for two or three), so the room left
  // after the bytes written is never less than the bytes left to read, and
  // plain bytes are copied into it by whole words.
  Reserve(run.size());
  char* const start = bytes_.data();
  char* to = start + size_;
  const char* from = run.data();
  const char* const end = from + run.size();
  const std::uint16_t* const known = characters_.Known();
  constexpr bool kLittleEndian = std::endian::native == std::endian::little;
  while (from != end) {
    if (!IsHighByte(*from)) {
      // The plain runs between characters are mostly short: the first eight
      // bytes, or all of a shorter rest, are looked at as one word, and only
      // a longer run goes on to be copied 16 bytes at a time.
      std::size_t plain = 0;
      if (!kLittleEndian) {
        plain = static_cast<std::size_t>(CopyPlainRun(from, end, to) - from);
      } else if (end - from >= 8) {
        std::uint64_t word;
        std::memcpy(&word, from, sizeof word);
        std::memcpy(to, &word, sizeof word);
        if (const std::uint64_t high = word & kHighBits; high != 0) {
          plain = static_cast<std::size_t>(__builtin_ctzll(high)) / 8;
        } else {
          plain = static_cast<std::size_t>(CopyPlainRun(from + 8, end, to + 8) - from);
        }
      } else {
        plain = CopyShortPlainRun(from, static_cast<std::size_t>(end - from), to);
      }
      from += plain;
      to += plain;
      continue;
    }
    if constexpr (kLittleEndian) {
      // Japanese text is mostly three-byte sequences one after another: two
      // of them are checked, decoded and looked up together, as long as
      // both are double-byte characters already in the table, and their four
      // bytes written at once.
      while (end - from >= 8) {
        std::uint64_t word;
        std::memcpy(&word, from, sizeof word);
        if ((word & kTwoThreeByteMask) != kTwoThreeByteForm) break;
        const auto [first, second] = TwoThreeByteCodePoints(word);
        const std::uint16_t firstBytes = known[first];
        const std::uint16_t secondBytes = known[second];
        if ((firstBytes & secondBytes & kDoubleByteBit) == 0) break;
        const std::uint32_t both = __builtin_bswap32(std::uint32_t{firstBytes} << 16 | secondBytes);
        std::memcpy(to, &both, sizeof both);
        to += sizeof both;
        from += 6;
      }
      // One such sequence alone: the last of an odd run, or at the run's end.
      if (end - from >= 3) {
        std::uint32_t word;
        if (end - from >= 4) {
          std::memcpy(&word, from, sizeof word);
        } else {
          const auto byte = [&](int i) {
            return std::uint32_t{static_cast<unsigned char>(from[i])} << (8 * i);
          };
          word = byte(0) | byte(1) | byte(2);
        }
        if ((word & kThreeByteMask) == kThreeByteForm) {
          const std::uint16_t bytes = known[ThreeByteCodePoint(word)];
          if (bytes >= kDoubleByte) {
            to = PutPair(to, bytes);
            from += 3;
            continue;
          }
        }
      }
      if (from == end || !IsHighByte(*from)) continue;
    }
    const std::size_t length = Utf8SequenceLength(*from);
    if (length > static_cast<std::size_t>(end - from)) break;
    const char32_t point = DecodeUtf8Sequence(reinterpret_cast<const unsigned char*>(from), length);
    if (point >= 0x10000) break;  // kNotUtf8 included
    const std::uint16_t cp932 = characters_.Bytes(known, point, std::string_view(from, length));
    if (cp932 < Encoder::kSingleByte) break;  // refused, or an answer Append gives
    if (cp932 < Encoder::kSingleByte + 0x100) {
      *to++ = static_cast<char>(cp932 - Encoder::kSingleByte);
    } else {
      to = PutPair(to, cp932);
    }
    from += length;
  }
  size_ = static_cast<std::size_t>(to - start);
  return static_cast<std::size_t>(from - run.data());
}

void Utf8FieldEncoder::Feed(std::string_view run, bool kept) {
  while (!run.empty()) {
    if (pendingWanted_ != 0) {
      // A byte that does not go on the pending sequence ends it damaged and
      // is looked at again on its own.
      if (!IsUtf8Continuation(run.front())) {
        pendingWanted_ = 0;
        Fault(pendingKept_);
        continue;
      }
      pending_[pendingHave_++] = run.front();
      run.remove_prefix(1);
      if (pendingHave_ == pendingWanted_) {
        pendingWanted_ = 0;
        Sequence(std::string_view(pending_.data(), pendingHave_), pendingKept_);
      }
      continue;
    }
    if (kept && refusal_.empty()) {
      // The common case in one pass; it stops before the first sequence it
      // cannot finish, which is taken on below.
      run.remove_prefix(EncodeWhole(run));
    } else {
      run.remove_prefix(
          static_cast<std::size_t>(std::find_if(run.begin(), run.end(), IsHighByte) - run.begin()));
    }
    if (run.empty()) return;
    const std::size_t length = Utf8SequenceLength(run.front());
    if (length > run.size()) {
      std::copy(run.begin(), run.end(), pending_.begin());
      pendingHave_ = run.size();
      pendingWanted_ = length;
      pendingKept_ = kept;
      return;
    }
    Sequence(run.substr(0, length), kept);
    run.remove_prefix(length);
  }
}

}  // namespace pokopen
