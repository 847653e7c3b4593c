#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "core/text/csv_reader.h"

namespace pokopen {
namespace {

// Texts up to three 16-byte blocks long, starting at every offset of a
// block, so that a byte the searches look for stands at every place within
// a block, at block edges and in the bytes after the last whole block.
constexpr std::size_t kLongest = 50;
constexpr std::size_t kStarts = 16;

// What stands around the bytes looked for: plain letters, and bytes from
// 0x80 up, which a signed comparison would take for control codes.
constexpr std::string_view kFillers[] = {"a", "\x88\x9f", "\xff\x80"};

std::string Filled(std::size_t size, std::string_view filler) {
  std::string text;
  while (text.size() < size) text += filler;
  text.resize(size);
  return text;
}

struct Placed {
  char byte;
  bool stopsQuoted;  // a quote or a line end
  bool stopsComma;   // a comma or a line end
  bool stopsTab;     // a tab or a line end
  bool controlCode;  // a control code a text never holds
};

constexpr Placed kPlaced[] = {
    {',', false, true, false, false},     {'\t', false, false, true, false},
    {'"', true, false, false, false},     {'\r', true, true, true, false},
    {'\n', true, true, true, false},      {'\0', false, false, false, true},
    {'\x01', false, false, false, true},  {'\x0b', false, false, false, true},
    {'\x0c', false, false, false, false}, {'\x1a', false, false, false, false},
    {'\x1b', false, false, false, true},  {'\x1f', false, false, false, true},
    {' ', false, false, false, false},    {'\x7f', false, false, false, false},
    {'\x80', false, false, false, false},
};

struct Stop {
  char byte;
  bool Placed::*stops;
};

constexpr Stop kStops[] = {{'"', &Placed::stopsQuoted},
                           {',', &Placed::stopsComma},
                           {'\t', &Placed::stopsTab}};

// Each byte at each place of each text: the fast search and the plain loop
// both find it exactly where it stands, or both run to the end.
TEST(ByteScan, FindsEveryStopWhereThePlainLoopDoes) {
  for (std::string_view filler : kFillers) {
    const std::string buffer = Filled(kStarts + kLongest, filler);
    for (std::size_t start = 0; start < kStarts; ++start) {
      for (std::size_t size = 0; size <= kLongest; ++size) {
        for (std::size_t at = 0; at < size; ++at) {
          for (const Placed& placed : kPlaced) {
            std::string text = buffer.substr(start, size);
            text[at] = placed.byte;
            // A second byte of the same kind further on must not be found first.
            if (at + 17 < size) text[at + 17] = placed.byte;
            const char* from = text.data();
            const char* end = from + text.size();
            for (const Stop& stop : kStops) {
              SCOPED_TRACE(testing::Message()
                           << "filler " << testing::PrintToString(filler) << " start " << start << " size "
                           << size << " at " << at << " byte " << int{static_cast<unsigned char>(placed.byte)}
                           << " stop " << stop.byte);
              const char* expected = placed.*stop.stops ? from + at : end;
              ASSERT_EQ(byte_scan::FindStopOrLineEndPlain(from, end, stop.byte), expected);
              ASSERT_EQ(byte_scan::FindStopOrLineEnd(from, end, stop.byte), expected);
            }
            SCOPED_TRACE(testing::Message() << "size " << size << " at " << at << " byte "
                                            << int{static_cast<unsigned char>(placed.byte)});
            ASSERT_EQ(byte_scan::HoldsControlCodesPlain(text), placed.controlCode);
            ASSERT_EQ(byte_scan::HoldsControlCodes(text), placed.controlCode);
          }
        }
      }
    }
  }
}

// Every byte value alone in a block and in the bytes after it: the control
// codes are exactly those below 0x20 but the tab, LF, FF, CR and 0x1A.
TEST(ByteScan, TellsEveryByteValueAsThePlainLoopDoes) {
  for (int value = 0; value < 256; ++value) {
    const char byte = static_cast<char>(value);
    const bool control =
        value < 0x20 && value != 0x09 && value != 0x0A && value != 0x0C && value != 0x0D && value != 0x1A;
    for (const std::size_t at : {0U, 7U, 15U, 16U, 20U}) {
      std::string text(21, 'x');
      text[at] = byte;
      SCOPED_TRACE(testing::Message() << "byte " << value << " at " << at);
      EXPECT_EQ(byte_scan::HoldsControlCodes(text), control);
      EXPECT_EQ(byte_scan::HoldsControlCodesPlain(text), control);
      // A form feed or an end-of-file mark elsewhere, in the block or after
      // it, changes nothing.
      for (const char allowed : {'\f', '\x1A'}) {
        std::string marked = text;
        marked[(at + 9) % marked.size()] = allowed;
        EXPECT_EQ(byte_scan::HoldsControlCodes(marked), control) << "beside " << int{allowed};
      }
      const bool stops = byte == ',' || byte == '\r' || byte == '\n';
      EXPECT_EQ(byte_scan::FindStopOrLineEnd(text.data(), text.data() + text.size(), ','),
                text.data() + (stops ? at : text.size()));
    }
  }
}

}  // namespace
}  // namespace pokopen
