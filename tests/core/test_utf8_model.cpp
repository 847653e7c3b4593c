#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/cp932.h"
#include "core/utf8.h"

namespace pokopen::cp932 {
namespace {

// The plain definition: put each code point together and reject overlongs,
// surrogates and anything above U+10FFFF.
bool ValidByCodePoints(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 1;
    char32_t codePoint = lead;
    if (lead >= 0x80) {
      if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, codePoint = lead & 0x1F;
      } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, codePoint = lead & 0x0F;
      } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, codePoint = lead & 0x07;
      } else {
        return false;
      }
    }
    if (i + length > bytes.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (length > 1 && codePoint < kSmallest[length]) return false;
    if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) return false;
    i += length;
  }
  return true;
}

void ExpectSameVerdict(const std::string& bytes) {
  ASSERT_EQ(IsValidUtf8(bytes), ValidByCodePoints(bytes)) << testing::PrintToString(bytes);
  // The same sequence after plain text and cut short by one byte.
  ASSERT_EQ(IsValidUtf8("a" + bytes), ValidByCodePoints("a" + bytes)) << testing::PrintToString(bytes);
  const std::string cut = bytes.substr(0, bytes.size() - 1);
  ASSERT_EQ(IsValidUtf8(cut), ValidByCodePoints(cut)) << testing::PrintToString(cut);
}

// Every sequence of one and two bytes, every three-byte one, and four-byte
// ones with every second byte: the bytes that decide overlongs, surrogates
// and the top of the range all vary over their whole span.
TEST(IsValidUtf8, AgreesWithTheCodePointDefinition) {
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

}  // namespace
}  // namespace pokopen::cp932
