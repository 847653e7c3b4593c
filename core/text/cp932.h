#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Text is UTF-8 in memory and CP932 (Windows Shift_JIS) in the data files;
// these functions are the only crossing between the two.
namespace pokopen::cp932 {

// UTF-8 to CP932. Throws Refusal naming the first character CP932 cannot hold
// (emoji, characters outside the code page) or invalid UTF-8.
std::string Encode(std::string_view utf8);

// CP932 to UTF-8. Bytes that are not valid CP932 become U+FFFD; never throws.
std::string Decode(std::string_view bytes);

class Converter;

// Why a text cannot be encoded: a character CP932 cannot hold, or bytes that
// are not valid UTF-8.
std::string UnstorableMessage(std::string_view character);
inline constexpr std::string_view kDamagedMessage = "文字コードが正しくない文字が含まれています";

// Encode and Decode for a run of texts within one operation (the fields of a
// record, every field of an import): the conversion is opened once, which
// costs more than converting a field, and each text is still converted on
// its own, exactly as the functions above do.
class Encoder {
 public:
  Encoder();
  ~Encoder();
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
  std::string operator()(std::string_view utf8);

 private:
  std::unique_ptr<Converter> converter_;
};

class Decoder {
 public:
  Decoder();
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  std::string operator()(std::string_view bytes);

 private:
  std::unique_ptr<Converter> converter_;
};

// Encodes UTF-8 one character at a time, as a long text is encoded piece by
// piece: iconv's answer for each character below U+10000 is remembered in a
// table by code point, so every distinct character is converted once and
// then found without decoding it again. Gives the bytes Encode gives.
class CharacterEncoder {
 public:
  // Answers of Bytes besides a double-byte character's two bytes (lead
  // byte high), which are never below 0x8100.
  static constexpr std::uint16_t kUnstorable = 1;
  static constexpr std::uint16_t kOtherLength = 2;     // Append gives it
  static constexpr std::uint16_t kSingleByte = 0x100;  // + the byte

  CharacterEncoder();
  ~CharacterEncoder();
  CharacterEncoder(const CharacterEncoder&) = delete;
  CharacterEncoder& operator=(const CharacterEncoder&) = delete;

  // Appends the CP932 bytes of character, one whole and strictly valid UTF-8
  // sequence of two to four bytes; false, appending nothing, when CP932
  // cannot hold it.
  bool Append(std::string_view character, std::string& out);

  // The CP932 bytes of the character of codePoint, below U+10000, whose
  // UTF-8 sequence is character: iconv is asked the first time only.
  std::uint16_t Bytes(char32_t codePoint, std::string_view character) {
    return Bytes(Known(), codePoint, character);
  }
  // The same through the table Known gives, by Slot, which stays where it
  // is for the encoder's life: a loop over many characters reads it without
  // going through the encoder for each.
  const std::uint16_t* Known() const { return known_.get(); }
  std::uint16_t Bytes(const std::uint16_t* known, char32_t codePoint, std::string_view character) {
    const std::uint16_t bytes = known[Slot(codePoint)];
    return bytes != kNotAsked ? bytes : Ask(codePoint, character);
  }
  // Where the table holds a code point's answer: the code points of three
  // UTF-8 bytes (from U+0800) at their own number, those of one or two after
  // all of them. The slots below 0x800 are never filled, so a three-byte
  // overlong, read at the code point it spells, finds kNotAsked there and
  // no character's answer.
  static constexpr std::size_t Slot(char32_t codePoint) {
    return codePoint < kFirstThreeByte ? kThreeByteSlots + codePoint : codePoint;
  }

 private:
  static constexpr std::uint16_t kNotAsked = 0;
  static constexpr char32_t kFirstThreeByte = 0x800;
  static constexpr std::size_t kThreeByteSlots = 0x10000;
  static constexpr std::size_t kSlots = kThreeByteSlots + kFirstThreeByte;

  std::uint16_t Ask(char32_t codePoint, std::string_view character);

  std::unique_ptr<Converter> converter_;
  // By Slot, what Bytes answers; kNotAsked until iconv is asked.
  std::unique_ptr<std::uint16_t[]> known_;
};

// Decodes CP932 through a table of iconv's answers, asked once for each
// distinct character met (a text of many records meets few): gives the text
// Decode gives, an invalid byte becoming U+FFFD and decoding going on after
// it, at a small part of the cost of a conversion per field.
class CharacterDecoder {
 public:
  CharacterDecoder();
  ~CharacterDecoder();
  CharacterDecoder(const CharacterDecoder&) = delete;
  CharacterDecoder& operator=(const CharacterDecoder&) = delete;

  // Appends Decode(bytes) to out.
  void Append(std::string_view bytes, std::string& out);
  std::string operator()(std::string_view bytes);

  // Appends the UTF-8 of the one character bytes (not empty) begins with, as
  // Append decodes it there, and gives the bytes it takes: a lead byte and
  // the byte after it, or one byte (an invalid byte becomes U+FFFD alone).
  std::size_t AppendCharacter(std::string_view bytes, std::string& out);

 private:
  std::uint32_t Known(std::string_view character, std::uint32_t& known);

  std::unique_ptr<Converter> converter_;
  // By single byte, then by lead and trail byte: 0 not asked yet, or the
  // answer's length in the low byte (or kInvalid, kLong) and its UTF-8
  // bytes above it.
  std::unique_ptr<std::uint32_t[]> known_;
};

// A fixed-width field's bytes without the blanks that fill it out (a blank
// is never part of a double-byte character), looked at eight bytes at a time.
std::string_view WithoutFillingBlanks(std::string_view field);

// The longest prefix of CP932 bytes of at most width bytes that ends on a
// whole character (a lone lead byte is never kept).
std::string_view CutToWidth(std::string_view bytes, std::size_t width);

// Encode, cut to width at a whole character and fill with blanks to exactly
// width bytes: the bytes of one fixed-width text field.
std::string Field(std::string_view utf8, std::size_t width);

}  // namespace pokopen::cp932
