#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/csv_reader.h"

namespace pokopen {
namespace {

struct Expected {
  std::string text;
  std::int64_t line;
};

// A source far longer than any read buffer, with lines of every length, so
// that commas, both bytes of CR LF, quotes and doubled quotes each fall on
// a buffer boundary somewhere; every field and its line must come out whole.
TEST(CsvReaderLongSource, ReadsFieldsThatCrossBufferBoundaries) {
  const char* lineEnds[] = {"\r\n", "\n", "\r"};
  std::string source;
  std::vector<Expected> expected;
  std::int64_t line = 1;
  for (int i = 0; i < 6000; ++i) {
    const std::string term = std::string(static_cast<std::size_t>(i % 37), 'a') + std::to_string(i);
    const std::string padding(static_cast<std::size_t>(i % 11), 'b');
    source += (i % 3 == 0 ? "  " : "") + term + ",\"q" + padding + ",\r\n\"\"x\" " + lineEnds[i % 3];
    expected.push_back({term, line});
    expected.push_back({"q" + padding + ",\r\n\"x", line});
    line += 2;  // the content holds a line end of its own
  }

  // Read into a string, and as views, which must hold their field when
  // given, though a CR at the end of a read makes the reader look at the
  // next read for an LF.
  for (const bool views : {false, true}) {
    SCOPED_TRACE(views ? "as views" : "into a string");
    std::stringbuf buffer(source);
    CsvReader reader(buffer);
    std::vector<Expected> read;
    std::string room;
    std::string_view view;
    while (views ? reader.NextField(room, view) : reader.NextField(room)) {
      read.push_back({views ? std::string(view) : room, reader.FieldLine()});
    }
    ASSERT_EQ(read.size(), expected.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
      ASSERT_EQ(read[i].text, expected[i].text) << "field " << i;
      ASSERT_EQ(read[i].line, expected[i].line) << "field " << i;
    }
  }
}

// A field given as a view still shows its bytes when the line end after it
// ends a read of 16 KiB, so the reader reads on to look for an LF: unquoted
// and quoted, before a CR LF split between reads and before a CR alone.
TEST(CsvReaderLongSource, GivesAViewOfAFieldWhoseLineEndEndsARead) {
  std::string rest;
  for (int i = 0; i < 5000; ++i) rest += "xy\r\n";
  for (const std::string field : {"ab", "\"ab\""}) {
    for (const std::string lineEnd : {"\r\n", "\r"}) {
      std::stringbuf buffer(std::string((1 << 14) - field.size() - 1, '\n') + field + lineEnd + rest);
      CsvReader reader(buffer);
      std::string room;
      std::string_view view;
      ASSERT_TRUE(reader.NextField(room, view));
      EXPECT_EQ(view, "ab") << field << " before " << (lineEnd.size() == 2 ? "CR LF" : "CR");
      std::vector<std::string> more;
      while (reader.NextField(room, view)) more.emplace_back(view);
      EXPECT_EQ(more, std::vector<std::string>(5000, "xy"));
    }
  }
}

// Blanks inside a field are kept and blanks after it dropped, wherever a
// read of the source ends among them: the field starts after empty lines
// (which give no field) at every place around the end of the first 16 KiB.
TEST(CsvReaderLongSource, TellsBlanksInsideAFieldFromBlanksAfterItAcrossReads) {
  for (std::size_t start = (1 << 14) - 45; start <= (1 << 14) + 5; ++start) {
    for (const std::size_t count : {1, 2, 40}) {
      const std::string blanks(count, ' ');
      for (const bool inside : {true, false}) {
        const std::string field = inside ? "x" + blanks + "y" : "x" + blanks;
        std::stringbuf buffer(std::string(start, '\n') + field + ",z");
        CsvReader reader(buffer);
        std::vector<std::string> fields;
        while (auto read = reader.NextField()) fields.push_back(*read);
        const std::vector<std::string> expected{inside ? field : "x", "z"};
        ASSERT_EQ(fields, expected) << "start " << start << ", " << count << " blanks";
      }
    }
  }
}

// Blanks held back at the end of a read, before text that begins at the
// field's limit: they would end what the field keeps, so they are dropped
// and the field is noted as cut.
// What a field cut to its limit keeps does not depend on where a read of
// the source ends: before, among or after the blanks before the cut.
TEST(CsvReaderLongSource, CutsAFieldTheSameWhereverAReadEndsInIt) {
  for (std::size_t end = 0; end <= 6; ++end) {
    SCOPED_TRACE("the first read of 16 KiB ends " + std::to_string(end) + " bytes into \"ab  cd\"");
    std::stringbuf buffer(std::string((1 << 14) - end, '\n') + "ab  cd,z");
    CsvReader reader(buffer, 4);
    EXPECT_EQ(reader.NextField(), "ab");
    EXPECT_TRUE(reader.FieldCut());
    EXPECT_EQ(reader.NextField(), "z");
  }
}

}  // namespace
}  // namespace pokopen
