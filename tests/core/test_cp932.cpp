/*
 * Pins down how text moves between UTF-8 and CP932, how CP932 bytes are cut or blank-filled to a
 * width, and which sequences the strict UTF-8 check takes. Tables of cases feed a one- or two-line
 * parameterised body, so a new case is a new row. Checks that need a refusal or its message stand
 * on their own.
 */
#include "core/text/cp932.h"
#include "core/text/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "core/errors.h"

namespace pokopen::cp932 {
namespace {

struct RoundTrip {
  // Becomes part of the test's name through the lambda below, so it must be unique in its table
  // and hold only letters, digits and underscores.
  const char* name;
  std::string utf8;
  std::string bytes;
};

class Cp932RoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(Cp932RoundTrip, EncodesAsWindowsDoesAndReadsBack) {
  EXPECT_EQ(Encode(GetParam().utf8), GetParam().bytes);
  EXPECT_EQ(Decode(GetParam().bytes), GetParam().utf8);
}

// Where a character has two codes, the row fixes the one to store: № must come out as 87 82 though
// the FA row has it too, and 髙 as FB FC, not as its twin in the EE row. Both trail bytes of ソ表 are
// 5C, the backslash.
INSTANTIATE_TEST_SUITE_P(Characters, Cp932RoundTrip,
                         testing::Values(RoundTrip{"ascii_backslash_tilde", "a\\~ ", "a\\~ "},
                                         RoundTrip{"hiragana_kanji", "あ亜", "\x82\xA0\x88\x9F"},
                                         RoundTrip{"nec_specials", "①㈱№Ⅰ",
                                                   "\x87\x40\x87\x8A\x87\x82\x87\x54"},
                                         RoundTrip{"ibm_extensions", "髙﨑", "\xFB\xFC\xFA\xB1"},
                                         RoundTrip{"half_width_katakana", "ｱｲ", "\xB1\xB2"},
                                         RoundTrip{"trail_byte_5c", "ソ表", "\x83\x5C\x95\x5C"},
                                         RoundTrip{"control_codes", "\x1A\x1C\x7F", "\x1A\x1C\x7F"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Cp932Encode, MapsLinuxInputTheWindowsWay) {
  // The wave dash shares the code 81 60 with the full-width tilde, and reading gives the tilde, so
  // this input cannot stand in the round-trip table.
  EXPECT_EQ(Encode("〜−"), "\x81\x60\x81\x7C");
  EXPECT_EQ(Decode("\x81\x60"), "～");
}

TEST(Cp932Encode, RefusesTheFirstCharacterItCannotStore) {
  for (const std::string bad : {"😀", "𠮷", "©", "\xEF\xBB\xBF", "\xE2\x80\x8B"}) {
    try {
      // The © at the end is refused too, so the message names the right character only if encoding
      // stops at the first one.
      Encode("あa" + bad + "©");
      ADD_FAILURE() << "accepted " << bad;
    } catch (const Refusal& refusal) {
      EXPECT_EQ(std::string(refusal.what()), "「" + bad + "」は保存できない文字です");
    }
  }
}

TEST(Cp932Encode, RefusesInvalidUtf8) {
  for (const std::string bad : {"a\xFF", "\xC3", "\xED\xA0\x80"}) {
    EXPECT_THROW(Encode(bad), Refusal) << testing::PrintToString(bad);
  }
}

TEST(Cp932Decode, ReplacesInvalidBytesAndKeepsTheRest) {
  const std::string replacement = "\xEF\xBF\xBD";
  // The literal is split because a hex escape takes in the hex digits after it: \x80b would be one
  // escape.
  EXPECT_EQ(Decode("a\x80"
                   "b"),
            "a" + replacement + "b");
  EXPECT_EQ(Decode("\xFF\xFD"), replacement + replacement);
  EXPECT_EQ(Decode("\x81 x"), replacement + " x");        // lead byte before a blank
  EXPECT_EQ(Decode("\x82\xA0\x88"), "あ" + replacement);  // lone lead byte at the end
  EXPECT_EQ(Decode(""), "");
}

struct Cut {
  const char* name;
  std::string bytes;
  std::size_t width;
  std::string kept;
};

class Cp932Cut : public testing::TestWithParam<Cut> {};

TEST_P(Cp932Cut, KeepsWholeCharactersOnly) {
  EXPECT_EQ(CutToWidth(GetParam().bytes, GetParam().width), GetParam().kept);
}

// The kept text may fall short of the width: of 61 82 A0 at width 2 only 61 stays. A lone lead
// byte at the end goes even if the text is shorter than the width.
INSTANTIATE_TEST_SUITE_P(
    Widths, Cp932Cut,
    testing::Values(
        Cut{"shorter_than_width", "ab", 5, "ab"}, Cut{"exact_fit", "\x82\xA0\x82\xA2", 4, "\x82\xA0\x82\xA2"},
        Cut{"cut_would_split_double_byte", "a\x82\xA0", 2, "a"},
        // 亜 is 88 9F: its trail byte is itself a lead byte, so the
        // byte before the cut alone does not tell where a character starts.
        Cut{"trail_byte_that_looks_like_lead", "\x88\x9F\x88\x9F", 3, "\x88\x9F"},
        // Lead-range bytes from the start up to the cut: only their count tells.
        Cut{"lead_run_from_the_start_ends_in_a_lone_lead", "\x88\x9F\x88\x9F\x88", 5, "\x88\x9F\x88\x9F"},
        Cut{"lead_run_from_the_start_cut_inside", "\x88\x9F\x88\x9F\x88\x9F", 5, "\x88\x9F\x88\x9F"},
        Cut{"cut_right_after_a_double_byte_at_the_start", "\x88\x9F\x88\x9F", 2, "\x88\x9F"},
        Cut{"cut_right_after_a_double_byte", "a\x88\x9F\x82\xA0", 3, "a\x88\x9F"},
        Cut{"half_width_katakana_single", "\xB1\xB2\xB3", 2, "\xB1\xB2"},
        Cut{"lone_lead_byte_at_end", "a\x82", 5, "a"}, Cut{"zero_width", "abc", 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cp932Field, BlankFillsOrCutsToExactlyTheWidth) {
  EXPECT_EQ(Field("ab", 5), "ab   ");
  EXPECT_EQ(Field("", 3), "   ");
  EXPECT_EQ(Field("aあい", 4), "a\x82\xA0 ");  // い would be split: dropped, blank-filled
  EXPECT_THROW(Field("😀", 5), Refusal);
}

struct Utf8Case {
  const char* name;
  std::string bytes;
  bool valid;
};

class Utf8Validity : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Validity, IsStrict) { EXPECT_EQ(IsValidUtf8(GetParam().bytes), GetParam().valid); }

// F4 8F BF BF is U+10FFFF, the last code point, and F4 90 80 80 would be the next. C3 BD is ý in
// UTF-8 but also two half-width katakana in CP932, so a true answer does not prove which encoding
// was meant.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Utf8Validity,
    testing::Values(
        Utf8Case{"ascii", "abc", true}, Utf8Case{"japanese", "日本語ｱ", true},
        Utf8Case{"four_byte", "😀", true}, Utf8Case{"largest", "\xF4\x8F\xBF\xBF", true},
        Utf8Case{"overlong_two", "\xC0\xAF", false}, Utf8Case{"overlong_three", "\xE0\x80\xAF", false},
        Utf8Case{"overlong_four", "\xF0\x80\x80\xAF", false}, Utf8Case{"surrogate", "\xED\xA0\x80", false},
        Utf8Case{"above_10ffff", "\xF4\x90\x80\x80", false}, Utf8Case{"stray_continuation", "a\x80", false},
        Utf8Case{"truncated", "\xE3\x81", false}, Utf8Case{"cp932_text", "\x82\xA0\x88\x9F", false},
        Utf8Case{"half_width_katakana_pair_passes", "\xC3\xBD", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pokopen::cp932
