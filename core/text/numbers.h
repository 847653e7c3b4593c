#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pokopen {

// An ASCII digit, 0 to 9.
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits, with a minus sign when negative ("7", "-3"). Every count
// the program shows (records, questions, bytes) is written so, without
// digit grouping ("100000"), as the design's own messages write theirs.
std::string PlainNumber(std::int64_t value);

// A count of bytes in megabytes of 1024 × 1024 bytes, to one decimal, the
// nearest tenth ("0.0", "12.3"); bytes must not be negative.
std::string MegabyteNumber(std::int64_t bytes);

// The plain number preceded by one blank when zero or positive (" 7", "-3").
std::string BlankLedNumber(std::int64_t value);

// The number a UTF-8 text begins with: leading blanks skipped, an optional
// sign, digits and an optional decimal fraction ("20.4" is 20.4); 0 when the
// text does not begin with a number. Full-width digits, signs and points
// count as their half-width forms and the full-width blank as a blank, in any
// mix ("　１５問" and "1５" are 15), as a Japanese keyboard types them.
double TextValue(std::string_view text);

// The nearest whole number, halves to the even neighbour (20.5 -> 20, 21.5 -> 22).
std::int64_t RoundHalfEven(double value);

// numerator / denominator rounded as above, in exact integer arithmetic.
// denominator must be positive.
std::int64_t DivideRoundHalfEven(std::int64_t numerator, std::int64_t denominator);

}  // namespace pokopen
