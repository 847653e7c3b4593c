#include "core/text/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace pokopen {
namespace {

std::size_t SkipDigits(std::string_view text, std::size_t at) {
  while (at < text.size() && IsDigit(text[at])) ++at;
  return at;
}

// Each of these full-width characters takes three bytes in UTF-8.
constexpr std::size_t kFullWidthBytes = 3;

// The half-width form of the full-width character the text begins with, if
// it is one of those a number is written with: the digits ０ to ９, ＋, －
// and ．, and the ideographic blank U+3000 as a blank; 0 for any other text.
// In UTF-8 they are EF BC followed by 8B, 8D, 8E or 90 to 99, and E3 80 80.
char HalfWidthFormAt(std::string_view text) {
  if (text.starts_with("\xE3\x80\x80")) return ' ';
  if (text.size() < kFullWidthBytes || !text.starts_with("\xEF\xBC")) return 0;
  const auto last = static_cast<unsigned char>(text[2]);
  const bool numberForm = (last >= 0x90 && last <= 0x99) || last == 0x8B || last == 0x8D || last == 0x8E;
  // U+FF0B to U+FF19 lie 0xFEE0 above "+" to "9": their last bytes 0x60 above.
  return numberForm ? static_cast<char>(last - 0x60) : 0;
}

// The text with those full-width characters in their half-width forms; no
// other character's bytes become ASCII.
std::string NarrowNumberForms(std::string_view text) {
  std::string narrow;
  narrow.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const char form = HalfWidthFormAt(text.substr(at));
    if (form != 0) {
      narrow += form;
      at += kFullWidthBytes;
    } else {
      narrow += text[at++];
    }
  }
  return narrow;
}

}  // namespace

std::string PlainNumber(std::int64_t value) { return std::to_string(value); }

std::string MegabyteNumber(std::int64_t bytes) {
  constexpr std::int64_t kMegabyte = std::int64_t{1024} * 1024;
  // Whole megabytes and the rest apart, so no product can overflow.
  const std::int64_t tenths = bytes / kMegabyte * 10 + DivideRoundHalfEven(bytes % kMegabyte * 10, kMegabyte);
  return PlainNumber(tenths / 10) + "." + PlainNumber(tenths % 10);
}

std::string BlankLedNumber(std::int64_t value) {
  return value < 0 ? PlainNumber(value) : " " + PlainNumber(value);
}

double TextValue(std::string_view typed) {
  const std::string narrow = NarrowNumberForms(typed);
  const std::string_view text = narrow;
  std::size_t at = text.find_first_not_of(' ');
  if (at == std::string_view::npos) return 0;
  bool negative = false;
  if (text[at] == '+' || text[at] == '-') negative = text[at++] == '-';
  // The number is digits with an optional fraction (".5" and "5." count);
  // it must hold at least one digit.
  const std::size_t start = at;
  std::size_t end = SkipDigits(text, start);
  bool anyDigit = end > start;
  if (end < text.size() && text[end] == '.') {
    const std::size_t fractionEnd = SkipDigits(text, end + 1);
    anyDigit = anyDigit || fractionEnd > end + 1;
    end = fractionEnd;
  }
  if (!anyDigit) return 0;
  double magnitude = 0;
  const auto [stop, error] =
      std::from_chars(text.data() + start, text.data() + end, magnitude, std::chars_format::fixed);
  if (error == std::errc::result_out_of_range) {
    // Too large, or a fraction too small for a double: a nonzero digit
    // before the point tells the two apart.
    const std::string_view number = text.substr(start, end - start);
    const bool large = number.substr(0, number.find('.')).find_first_not_of('0') != std::string_view::npos;
    magnitude = large ? std::numeric_limits<double>::infinity() : 0;
  }
  return negative ? -magnitude : magnitude;
}

std::int64_t RoundHalfEven(double value) {
  // Values beyond the range of the result are held at its ends; not a number is 0.
  constexpr double kLimit = 9223372036854775807.0;
  if (std::isnan(value)) return 0;
  if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (value <= -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(std::nearbyint(value));
}

std::int64_t DivideRoundHalfEven(std::int64_t numerator, std::int64_t denominator) {
  std::int64_t quotient = numerator / denominator;
  std::int64_t remainder = numerator % denominator;
  if (remainder < 0) {  // floor the quotient so the remainder lies in [0, denominator)
    --quotient;
    remainder += denominator;
  }
  const std::int64_t rest = denominator - remainder;
  if (remainder > rest || (remainder == rest && quotient % 2 != 0)) ++quotient;
  return quotient;
}

}  // namespace pokopen
