/*
 * Checks the conversions between numbers and the texts shown or typed, and the rounding to whole
 * numbers. Formatting covers plain numbers, numbers led by a blank and byte counts in megabytes.
 * Reading takes the number a text begins with, in half or full width, and gives 0 when there is
 * none. Both rounding functions send ties to the even neighbour, one from a double and the other
 * from an integer quotient.
 */
#include "core/text/numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace pokopen {
namespace {

TEST(Numbers, PlainAndBlankLed) {
  EXPECT_EQ(PlainNumber(0), "0");
  EXPECT_EQ(PlainNumber(-3), "-3");
  EXPECT_EQ(PlainNumber(1234), "1234");
  // The blank stands where a minus sign would, so zero and positive numbers get it and -3 does
  // not.
  EXPECT_EQ(BlankLedNumber(0), " 0");
  EXPECT_EQ(BlankLedNumber(20), " 20");
  EXPECT_EQ(BlankLedNumber(-3), "-3");
}

TEST(Numbers, MegabytesToOneDecimal) {
  constexpr std::int64_t kMegabyte = 1024 * 1024;
  struct Case {
    std::int64_t bytes;
    const char* text;
  };
  // The rounding to a tenth turns at 0.05 MB, which is 52428.8 bytes: 52427 still gives 0.0 and
  // 52429 gives 0.1. One byte short of a megabyte rounds up to 1.0.
  for (const Case c : {Case{0, "0.0"}, Case{85, "0.0"}, Case{kMegabyte / 20 - 1, "0.0"},
                       Case{kMegabyte / 20 + 1, "0.1"}, Case{kMegabyte - 1, "1.0"}, Case{kMegabyte, "1.0"},
                       Case{kMegabyte * 123 / 10 + 1, "12.3"}, Case{kMegabyte * 20000, "20000.0"},
                       // The largest count: a product of it with 10 would overflow.
                       Case{std::numeric_limits<std::int64_t>::max(), "8796093022208.0"}}) {
    EXPECT_EQ(MegabyteNumber(c.bytes), c.text) << c.bytes;
  }
}

struct TextValueCase {
  const char* name;
  std::string text;
  double value;
};

class TextValueOf : public testing::TestWithParam<TextValueCase> {};

// Reading stops at the first character that cannot continue the number, so "1.2.3" gives 1.2 and
// "2e3" gives 2. Blanks may lead, but one after the sign leaves no number, and "- 5" gives 0.
TEST_P(TextValueOf, IsTheNumberTheTextBeginsWith) {
  EXPECT_DOUBLE_EQ(TextValue(GetParam().text), GetParam().value);
}

// The last argument makes each case's name part of its test name; GoogleTest wants these unique
// and made of letters, digits and underscores, hence no blanks.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextValueOf,
    testing::Values(
        TextValueCase{"digits", "20", 20}, TextValueCase{"leading_blanks", "   7", 7},
        TextValueCase{"plus_sign", "+5", 5}, TextValueCase{"minus_sign", "-3", -3},
        TextValueCase{"trailing_text", " 12abc", 12}, TextValueCase{"fraction", "20.4", 20.4},
        TextValueCase{"fraction_only", ".5", 0.5}, TextValueCase{"trailing_point", "5.", 5},
        TextValueCase{"second_point_ends_it", "1.2.3", 1.2}, TextValueCase{"letters", "abc", 0},
        TextValueCase{"empty", "", 0}, TextValueCase{"blanks_only", "   ", 0},
        TextValueCase{"sign_only", "-", 0}, TextValueCase{"point_only", ".", 0},
        TextValueCase{"blank_after_sign", "- 5", 0}, TextValueCase{"blank_inside_number", "1 2", 1},
        TextValueCase{"exponent_not_read", "2e3", 2},
        // Full width, as a Japanese keyboard types unless switched.
        TextValueCase{"full_width_digits", "１５", 15},
        TextValueCase{"full_width_blank_and_trailing_text", "　１５問", 15},
        TextValueCase{"half_width_blank_before_full_width", " １５問", 15},
        TextValueCase{"mixed_widths", "1５", 15}, TextValueCase{"mixed_widths_other_way", "１5", 15},
        TextValueCase{"all_ten_full_width_digits", "９８７６５４３２１０", 9876543210},
        TextValueCase{"full_width_minus", "－３", -3}, TextValueCase{"full_width_plus", "＋５", 5},
        TextValueCase{"full_width_point", "２０．４", 20.4},
        TextValueCase{"full_width_blank_after_sign", "－　５", 0},
        TextValueCase{"full_width_blank_inside_number", "１　２", 1},
        TextValueCase{"full_width_comma_ends_it", "１，０００", 1},
        TextValueCase{"full_width_letters", "ａｂｃ", 0},
        // The prolonged sound mark a kana keyboard types for "-" is no minus.
        TextValueCase{"prolonged_sound_mark", "ー３", 0}, TextValueCase{"kanji_numeral", "十五", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Numbers, TextValueOfHugeNumberIsInfiniteNotZero) {
  // A 1 with 400 zeros is far beyond the largest double, about 1.8e308. The sign must survive the
  // overflow.
  EXPECT_EQ(TextValue("1" + std::string(400, '0')), std::numeric_limits<double>::infinity());
  EXPECT_EQ(TextValue("-1" + std::string(400, '0')), -std::numeric_limits<double>::infinity());
}

TEST(Numbers, RoundHalfEven) {
  struct Case {
    double value;
    std::int64_t rounded;
  };
  for (const Case c : {Case{20.5, 20}, Case{21.5, 22}, Case{0.5, 0}, Case{1.5, 2}, Case{-0.5, 0},
                       Case{-1.5, -2}, Case{-2.5, -2}, Case{2.4999, 2}, Case{2.5001, 3}, Case{7, 7}}) {
    EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
  }
  // Values outside the 64-bit range stop at its nearest end, and NaN gives 0; in C++ a plain cast
  // of any of these to an integer is undefined.
  EXPECT_EQ(RoundHalfEven(1e300), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(RoundHalfEven(-1e300), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(RoundHalfEven(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(Numbers, DivideRoundHalfEvenIsExact) {
  struct Case {
    std::int64_t numerator, denominator, quotient;
  };
  // With 112 as denominator, 952 is 8.5 and goes down to 8, while 392 is 3.5 and goes up to 4.
  // Negative ties follow the same rule: -3/2 and -5/2 both give -2. In the last case, adding half
  // the denominator to the numerator before dividing would overflow.
  for (const Case c :
       {Case{1000, 112, 9}, Case{952, 112, 8}, Case{56, 112, 0}, Case{168, 112, 2}, Case{280, 112, 2},
        Case{392, 112, 4}, Case{0, 34, 0}, Case{34 * 12, 34, 12}, Case{-3, 2, -2}, Case{-5, 2, -2},
        Case{-7, 4, -2},
        // Values a double cannot hold exactly.
        Case{9007199254740993, 2, 4503599627370496}, Case{9007199254740995, 2, 4503599627370498},
        Case{std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(), 1}}) {
    EXPECT_EQ(DivideRoundHalfEven(c.numerator, c.denominator), c.quotient)
        << c.numerator << " / " << c.denominator;
  }
}

}  // namespace
}  // namespace pokopen
