#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/text/cp932.h"
#include "core/text/utf8.h"

namespace pokopen::cp932 {
namespace {

// Valid when the text decodes character by character to its end; each
// character decoded also encodes back to the bytes it was read from.
bool ValidByDecoding(std::string_view bytes) {
  while (!bytes.empty()) {
    const Utf8Character character = DecodeUtf8(bytes);
    if (character.length == 0) return false;
    std::string encoded;
    AppendUtf8(encoded, character.codePoint);
    EXPECT_EQ(encoded, bytes.substr(0, character.length)) << testing::PrintToString(std::string(bytes));
    bytes.remove_prefix(character.length);
  }
  return true;
}

void ExpectSameVerdict(const std::string& bytes) {
  ASSERT_EQ(IsValidUtf8(bytes), ValidByDecoding(bytes)) << testing::PrintToString(bytes);
  // The same sequence after plain text and cut short by one byte.
  ASSERT_EQ(IsValidUtf8("a" + bytes), ValidByDecoding("a" + bytes)) << testing::PrintToString(bytes);
  const std::string cut = bytes.substr(0, bytes.size() - 1);
  ASSERT_EQ(IsValidUtf8(cut), ValidByDecoding(cut)) << testing::PrintToString(cut);
}

// The validity check and the decoder are written apart (the decoder is the
// Unicode library's), so each checks the other. Every sequence of one and two
// bytes, every three-byte one, and four-byte ones with every second byte: the
// bytes that decide overlongs, surrogates and the top of the range all vary
// over their whole span.
TEST(IsValidUtf8, AgreesWithTheDecoder) {
  const unsigned char tails[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xE3, 0xFF};
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      const std::string two{static_cast<char>(first), static_cast<char>(second)};
      ExpectSameVerdict(two);
      if (first >= 0xE0 && first <= 0xEF) {
        for (int third = 0; third < 256; ++third) ExpectSameVerdict(two + static_cast<char>(third));
      }
      if (first >= 0xF0) {
        for (const unsigned char third : tails) {
          for (const unsigned char fourth : tails) {
            ExpectSameVerdict(two + static_cast<char>(third) + static_cast<char>(fourth));
          }
        }
      }
    }
  }
}

// The one-pass decoder against the validity check and the library's decoder
// on the same sequences: a code point exactly where both take the sequence
// whole, kNotUtf8 everywhere else.
TEST(DecodeUtf8Sequence, AgreesWithTheCheckAndTheDecoder) {
  const auto expectSame = [](const std::string& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t length = Utf8SequenceLength(bytes[0]);
    if (length != bytes.size()) return;
    const Utf8Character character = DecodeUtf8(bytes);
    const bool whole = IsValidUtf8(bytes) && character.length == bytes.size();
    ASSERT_EQ(DecodeUtf8Sequence(data, length), whole ? character.codePoint : kNotUtf8)
        << testing::PrintToString(bytes);
  };
  const unsigned char tails[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xE3, 0xFF};
  for (int first = 0; first < 256; ++first) {
    expectSame(std::string(1, static_cast<char>(first)));
    for (int second = 0; second < 256; ++second) {
      const std::string two{static_cast<char>(first), static_cast<char>(second)};
      expectSame(two);
      if (Utf8SequenceLength(two[0]) < 3) continue;
      for (int third = 0; third < 256; ++third) {
        const std::string three = two + static_cast<char>(third);
        expectSame(three);
        if (first < 0xF0 || (third != 0x80 && third != 0xBF && third != 0x41)) continue;
        for (const unsigned char fourth : tails) expectSame(three + static_cast<char>(fourth));
      }
    }
  }
}

// The copy of a plain run, 16 and 8 bytes at a time, against the plain loop:
// a byte from 0x80 up at every place of texts up to three blocks long, from
// every offset of a block; both stop at it and copy the same bytes before it.
TEST(CopyPlainRun, StopsWhereThePlainLoopStops) {
  const std::string filler(80, 'a');
  for (std::size_t start = 0; start < 16; ++start) {
    for (std::size_t size = 0; size <= 50; ++size) {
      for (std::size_t at = 0; at <= size; ++at) {
        std::string text = filler.substr(start, size);
        if (at < size) text[at] = static_cast<char>(0x80 + at % 0x80);
        const char* from = text.data();
        const char* end = from + text.size();
        std::string fast(size, '\0');
        std::string plain(size, '\0');
        const char* stop = CopyPlainRun(from, end, fast.data());
        ASSERT_EQ(CopyPlainRunPlain(from, end, plain.data()), from + at) << start << " " << size << " " << at;
        ASSERT_EQ(stop, from + at) << start << " " << size << " " << at;
        ASSERT_EQ(fast.substr(0, at), text.substr(0, at)) << start << " " << size << " " << at;
        ASSERT_EQ(plain.substr(0, at), text.substr(0, at)) << start << " " << size << " " << at;
      }
    }
  }
}

}  // namespace
}  // namespace pokopen::cp932

namespace pokopen {
namespace {

TEST(DecodeUtf8, GivesTheFirstCharactersCodePointAndLength) {
  const struct {
    const char* name;
    std::string text;
    char32_t codePoint;
    std::size_t length;
  } cases[] = {
      {"ascii", "Ab", U'A', 1},
      {"two_bytes", "\xC3\xA9x", 0xE9, 2},
      {"three_bytes", "あい", 0x3042, 3},
      {"half_width_katakana", "ｶﾞ", 0xFF76, 3},
      {"four_bytes", "😀", 0x1F600, 4},
      {"largest", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"nul", std::string(1, '\0'), 0, 1},
      {"empty", "", 0, 0},
      {"cut_short", "\xE3\x81", 0, 0},
      {"stray_continuation",
       "\x80"
       "a",
       0, 0},
      {"overlong", "\xC0\xAF", 0, 0},
      {"surrogate", "\xED\xA0\x80", 0, 0},
      {"cp932", "\x82\xA0", 0, 0},
  };
  for (const auto& row : cases) {
    const Utf8Character character = DecodeUtf8(row.text);
    EXPECT_EQ(character.length, row.length) << row.name;
    if (row.length != 0) {
      EXPECT_EQ(character.codePoint, row.codePoint) << row.name;
    }
  }
}

}  // namespace
}  // namespace pokopen
