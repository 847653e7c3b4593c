#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/text/cp932.h"
#include "core/text/utf8.h"

namespace pokopen::cp932 {
namespace {

// One decoder used for a run of texts gives each text what Decode gives it
// alone: a lone lead byte at the end of one text is not joined to the next.
TEST(Cp932Decoder, DecodesEachTextOnItsOwn) {
  const std::vector<std::string> texts = {"\x82\xA0", "\x88", "\x9F", "abc ", "\x88\x9F"};
  Decoder decode;
  for (const std::string& text : texts) EXPECT_EQ(decode(text), Decode(text)) << text;
  EXPECT_EQ(Decode("\x88"), "\xEF\xBF\xBD");
}

// Plain text before the first double-byte character and the blanks that fill
// out a field are read as they stand, whatever lies between them.
TEST(Cp932Decoder, ReadsPlainTextAndFillingBlanksAroundOtherBytes) {
  Decoder decode;
  EXPECT_EQ(decode("ab \x88\x9F  "), "ab 亜  ");
  EXPECT_EQ(decode("a\\~\x88  "), "a\\~\xEF\xBF\xBD  ");
  EXPECT_EQ(decode("\x83\x5C "), "ソ ");
  EXPECT_EQ(decode("x\xB1"), "xｱ");
  EXPECT_EQ(decode("   "), "   ");
  EXPECT_EQ(decode(""), "");
}

// Plain text reads the same in both encodings; what follows it is converted
// and refused as Encode refuses it.
TEST(Cp932Encoder, KeepsPlainTextAndConvertsTheRest) {
  Encoder encode;
  EXPECT_EQ(encode("apple"), "apple");
  EXPECT_EQ(encode("a\\~ 亜b"), "a\\~ \x88\x9F"
                                "b");
  EXPECT_EQ(encode(""), "");
  EXPECT_THROW(encode("ok \x80"), Refusal);
  EXPECT_THROW(encode("ok 😀"), Refusal);
}

TEST(Cp932Encoder, GoesOnAfterARefusedText) {
  Encoder encode;
  EXPECT_EQ(encode("亜"), "\x88\x9F");
  EXPECT_THROW(encode("a😀"), Refusal);
  EXPECT_EQ(encode("あa"), "\x82\xA0"
                           "a");
}

// The UTF-8 bytes of a code point.
std::string Utf8Of(char32_t point) {
  std::string bytes;
  AppendUtf8(bytes, point);
  return bytes;
}

// Every character from U+0080 to U+FFFF (the surrogates excepted) and a few
// above, asked twice: the second answer, remembered, is Encode's too, and a
// refused character appends nothing.
TEST(Cp932CharacterEncoder, GivesEncodesBytesForEveryCharacterAskedTwice) {
  std::vector<char32_t> points;
  for (char32_t point = 0x80; point < 0x10000; ++point) {
    if (point < 0xD800 || point > 0xDFFF) points.push_back(point);
  }
  for (char32_t point : {0x10000, 0x1F600, 0x20BB7, 0x10FFFF}) points.push_back(point);
  CharacterEncoder characters;
  int stored = 0;
  for (int round = 0; round < 2; ++round) {
    for (char32_t point : points) {
      const std::string character = Utf8Of(point);
      std::string expected = "<";
      try {
        expected += Encode(character);
        ++stored;
      } catch (const Refusal&) {
        expected += "refused";
      }
      std::string out = "<";
      if (!characters.Append(character, out)) out += "refused";
      ASSERT_EQ(out, expected) << "U+" << std::hex << static_cast<std::uint32_t>(point) << " round " << round;
    }
  }
  EXPECT_GT(stored, 2 * 7000);  // the code page's characters came through, not only refusals
}

// The table decode against iconv's over every single byte and every pair of
// bytes: the pairs iconv takes, and all others, which must follow the rule
// for invalid bytes (U+FFFD for the first byte, decoding going on after it).
TEST(Cp932CharacterDecoder, GivesIconvsAnswerForEveryByteAndEveryPair) {
  CharacterDecoder table;
  int characters = 0;
  for (int first = 0; first < 0x100; ++first) {
    const std::string single(1, static_cast<char>(first));
    ASSERT_EQ(table(single), Decode(single)) << first;
    for (int second = 0; second < 0x100; ++second) {
      const std::string pair{static_cast<char>(first), static_cast<char>(second)};
      const std::string expected = Decode(pair);
      ASSERT_EQ(table(pair), expected) << first << " " << second;
      ASSERT_EQ(table(pair), expected) << "asked again: " << first << " " << second;
      if (IsHighByte(pair[0]) && expected.find("\xEF\xBF\xBD") == std::string::npos &&
          Utf8SequenceLength(expected[0]) == expected.size())
        ++characters;
    }
  }
  // JIS X 0208, the NEC and IBM extensions and the user-defined area.
  EXPECT_GT(characters, 9000);
}

TEST(Cp932CharacterDecoder, ReplacesInvalidBytesAsDecodeDoes) {
  const std::string bad = "\xEF\xBF\xBD";
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"a\x80"
       "b",
       "a" + bad + "b"},
      {"\xFF\xFD", bad + bad},
      {"\x81 x", bad + " x"},                // lead byte before a blank
      {"\x82\xA0\x88", "あ" + bad},          // lone lead byte at the end
      {"\x85\x82\xA0", bad + "あ"},          // an unassigned pair: its trail byte is read again as a lead
      {"\x88\x9F\x81", "亜" + bad},          // a trail byte in the lead range
      {"\x81\x7F\x83\x5C", bad + "\x7Fソ"},  // 7F is no trail byte; 5C is one
      {"", ""},
  };
  CharacterDecoder table;
  for (const auto& row : cases) {
    EXPECT_EQ(table(row.bytes), row.text) << testing::PrintToString(row.bytes);
    EXPECT_EQ(Decode(row.bytes), row.text) << testing::PrintToString(row.bytes);
  }
}

// Texts of field length, mostly bytes from 0x80 up, decoded one after another
// by the same table: every one as Decode gives it.
TEST(Cp932CharacterDecoder, DecodesRunsOfTextAsDecodeDoes) {
  std::mt19937 random(20270104);
  CharacterDecoder table;
  std::string out = "kept";
  for (int n = 0; n < 20000; ++n) {
    std::string bytes(random() % 61, ' ');
    for (char& byte : bytes) {
      const unsigned kind = random() % 4;
      byte = static_cast<char>(kind == 0 ? random() % 0x80 : 0x80 + random() % 0x80);
    }
    ASSERT_EQ(table(bytes), Decode(bytes)) << testing::PrintToString(bytes);
    const std::string before = out;
    table.Append(bytes, out);
    ASSERT_EQ(out, before + Decode(bytes));
    if (out.size() > 4096) out = "kept";
  }
}

// A text that takes three bytes of UTF-8 for each of its bytes (half-width
// katakana, invalid bytes) is appended whole after what the text held.
TEST(Cp932CharacterDecoder, AppendsTextsThreeTimesTheirSize) {
  CharacterDecoder table;
  std::string out = "前";
  table.Append(std::string(50, '\xB1'), out);
  table.Append(std::string(3, '\x80') + "\x82", out);
  std::string expected = "前";
  for (int i = 0; i < 50; ++i) expected += "ｱ";
  for (int i = 0; i < 4; ++i) expected += "\xEF\xBF\xBD";
  EXPECT_EQ(out, expected);
}

// Only the blanks at the end go, however many there are.
TEST(Cp932WithoutFillingBlanks, DropsTheBlanksAtTheEndOnly) {
  for (std::size_t text = 0; text <= 20; ++text) {
    for (std::size_t blanks = 0; blanks <= 20; ++blanks) {
      const std::string kept =
          std::string(text / 2, 'x') + (text % 2 ? " \x83\x5C" : "") + std::string(text / 2, 'y');
      const std::string field = kept + std::string(blanks, ' ');
      EXPECT_EQ(WithoutFillingBlanks(field), kept) << text << " " << blanks;
    }
  }
  EXPECT_EQ(WithoutFillingBlanks(std::string(50, ' ')), "");
  EXPECT_EQ(WithoutFillingBlanks(" a" + std::string(48, ' ')), " a");
}

}  // namespace
}  // namespace pokopen::cp932
