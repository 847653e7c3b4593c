#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8, the text of the program in memory: the facts about its byte
// sequences that the code page conversion, the catalogue and the import use,
// and the one decoder and encoder of single characters.
namespace pokopen {

// A byte from 0x80 up: part of a multi-byte character in UTF-8 and in CP932.
inline bool IsHighByte(char byte) { return static_cast<unsigned char>(byte) >= 0x80; }

// A byte that goes on a UTF-8 sequence rather than starting one.
inline bool IsUtf8Continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The length a UTF-8 sequence announces by its lead byte; 1 for bytes that
// cannot lead one (the validity check refuses those).
inline std::size_t Utf8SequenceLength(char lead) {
  const auto byte = static_cast<unsigned char>(lead);
  if (byte >= 0xF0) return 4;
  if (byte >= 0xE0) return 3;
  if (byte >= 0xC0) return 2;
  return 1;
}

// True when the bytes are strictly valid UTF-8 (no overlongs, no surrogates,
// nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// The character a text starts with: its code point and the number of bytes
// it takes; length 0 when the text is empty or does not start with a
// strictly valid sequence.
struct Utf8Character {
  char32_t codePoint = 0;
  std::size_t length = 0;
};
Utf8Character DecodeUtf8(std::string_view text);

// What DecodeUtf8Sequence gives for bytes that are not a strictly valid
// sequence.
inline constexpr char32_t kNotUtf8 = 0xFFFFFFFF;

// The code point of the sequence of length bytes at bytes, length being what
// its lead byte announces (Utf8SequenceLength), or kNotUtf8 when they are not
// strictly valid UTF-8: the check and the decoding in one pass over the
// bytes, for the encoding of each character of an import.
inline char32_t DecodeUtf8Sequence(const unsigned char* bytes, std::size_t length) {
  const char32_t lead = bytes[0];
  const auto tail = [&](std::size_t i) { return static_cast<char32_t>(bytes[i] ^ 0x80); };
  switch (length) {
    case 1:
      return lead < 0x80 ? lead : kNotUtf8;
    case 2: {
      // C0 and C1 lead overlongs only.
      if (lead < 0xC2 || tail(1) > 0x3F) return kNotUtf8;
      return (lead & 0x1F) << 6 | tail(1);
    }
    case 3: {
      if ((tail(1) | tail(2)) > 0x3F) return kNotUtf8;
      const char32_t point = (lead & 0x0F) << 12 | tail(1) << 6 | tail(2);
      // Overlongs and surrogates.
      if (point < 0x800 || (point >= 0xD800 && point <= 0xDFFF)) return kNotUtf8;
      return point;
    }
    case 4: {
      // A lead from F8 up would lose its top bits below, so it is ruled out first.
      if (lead > 0xF4 || (tail(1) | tail(2) | tail(3)) > 0x3F) return kNotUtf8;
      const char32_t point = (lead & 0x07) << 18 | tail(1) << 12 | tail(2) << 6 | tail(3);
      if (point < 0x10000 || point > 0x10FFFF) return kNotUtf8;
      return point;
    }
    default:
      return kNotUtf8;
  }
}

// Copies the run of bytes below 0x80 that from..end starts with to to and
// gives the end of that run in from..end. to must have room for all of
// from..end: the fast copy writes 16 bytes at a time where the machine has
// SSE2 (chosen when compiled), so the room after the run's copy may be
// written too and holds nothing to keep. The plain loop, byte by byte,
// serves every other machine and copies the same run.
const char* CopyPlainRun(const char* from, const char* end, char* to);
const char* CopyPlainRunPlain(const char* from, const char* end, char* to);

// Appends the UTF-8 bytes of a code point up to U+10FFFF that is not a
// surrogate.
void AppendUtf8(std::string& out, char32_t codePoint);

// Tells whether a file read chunk by chunk needs UTF-8 to be read: the
// import's test of a source's encoding. Each chunk is checked where it lies;
// only a sequence cut by the end of a chunk is carried over, to be completed
// by the first bytes of the next.
class Utf8Check {
 public:
  void Feed(std::string_view bytes);

  // True when the text holds bytes from 0x80 up, all of them in whole,
  // valid sequences.
  bool IsUtf8() const { return high_ && valid_ && carry_.empty(); }

 private:
  std::string carry_;
  bool valid_ = true;
  bool high_ = false;
};

}  // namespace pokopen
