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
std::size_t Utf8SequenceLength(char lead);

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
