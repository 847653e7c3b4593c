#pragma once

#include <cstddef>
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

// The longest prefix of CP932 bytes of at most width bytes that ends on a
// whole character (a lone lead byte is never kept).
std::string_view CutToWidth(std::string_view bytes, std::size_t width);

// Encode, cut to width at a whole character and fill with blanks to exactly
// width bytes: the bytes of one fixed-width text field.
std::string Field(std::string_view utf8, std::size_t width);

}  // namespace pokopen::cp932
