#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "core/text/cp932.h"

namespace pokopen::cp932 {
namespace {

// The plain definition: walk the characters from the start, a lead byte
// taking two bytes, and keep those that fit whole.
std::string_view CutScanningForwards(std::string_view bytes, std::size_t width) {
  const auto lead = [](unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
  };
  const std::size_t limit = std::min(bytes.size(), width);
  std::size_t kept = 0;
  while (kept < limit) {
    const std::size_t length = lead(static_cast<unsigned char>(bytes[kept])) ? 2 : 1;
    if (kept + length > limit) break;
    kept += length;
  }
  return bytes.substr(0, kept);
}

// Random texts built from the bytes that matter: plain ones, lead bytes at
// both ends of their ranges, trail bytes that are lead bytes too (亜 88 9F),
// half-width katakana and the bytes no character starts with. Every width
// from 0 to past the end must cut where the forward walk does.
TEST(Cp932CutToWidth, CutsWhereTheForwardWalkDoes) {
  const unsigned char pool[] = {0x20, 0x41, 0x5C, 0x7E, 0x80, 0x81, 0x88, 0x9F, 0xA0,
                                0xA1, 0xB1, 0xDF, 0xE0, 0xEA, 0xFC, 0xFD, 0xFF, 0x40};
  std::mt19937 generator(20261220);
  std::uniform_int_distribution<std::size_t> pick(0, sizeof pool - 1);
  std::uniform_int_distribution<std::size_t> length(0, 24);
  for (int sample = 0; sample < 5000; ++sample) {
    std::string text(length(generator), '\0');
    for (char& byte : text) byte = static_cast<char>(pool[pick(generator)]);
    for (std::size_t width = 0; width <= text.size() + 1; ++width) {
      ASSERT_EQ(CutToWidth(text, width), CutScanningForwards(text, width))
          << "width " << width << " of " << testing::PrintToString(text);
    }
  }
}

}  // namespace
}  // namespace pokopen::cp932
