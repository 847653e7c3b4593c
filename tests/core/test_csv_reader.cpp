#include "core/text/csv_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/core/one_byte_source.h"

namespace pokopen {
namespace {

// The separator comes last and defaults to a comma, so only the cases for tab lists have to name
// it.
struct ReadCase {
  const char* name;
  std::string source;
  std::vector<std::string> fields;
  char separator = ',';
};

// GoogleTest finds this by the type's namespace and prints the case name on a failure instead of
// the raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> ReadAll(const std::string& source, char separator) {
  // A string buffer cannot be copied, so the reader works on this very object and must not outlive
  // it.
  std::stringbuf buffer(source);
  CsvReader reader(buffer, CsvReader::kFieldBytesKept, separator);
  // Rows are not kept apart: the fields of all lines go into one list. An empty field is an
  // optional holding an empty string and does not end the loop; only nullopt does.
  std::vector<std::string> fields;
  while (auto field = reader.NextField()) fields.push_back(*field);
  return fields;
}

// Every field with what the reader tells of it, and what it tells at the end.
std::vector<std::string> Trace(std::streambuf& source, std::size_t limit, char separator) {
  CsvReader reader(source, limit, separator);
  std::vector<std::string> trace;
  while (auto field = reader.NextField()) {
    trace.push_back(*field + " line " + std::to_string(reader.FieldLine()) + " row " +
                    std::to_string(reader.RowLine()) + (reader.FieldCut() ? " cut" : ""));
  }
  trace.push_back(std::string(reader.SeparatorRead() ? "separator read" : "no separator") +
                  (reader.CommaOutsideQuotes() ? ", comma outside quotes" : ""));
  return trace;
}

class CsvReaderFields : public testing::TestWithParam<ReadCase> {};

// An empty field counts when a separator stands beside it, while a line with nothing but blanks
// gives no field at all. So "a,,b," and ",c" on two lines give a, empty, b, empty, empty, c.
TEST_P(CsvReaderFields, SplitsAsWritten) {
  EXPECT_EQ(ReadAll(GetParam().source, GetParam().separator), GetParam().fields);
}

// A field found whole in the buffer is taken in one step; the same field
// met a byte at a time must come out the same, with the same lines and cuts,
// at limits that cut some fields and at the import's.
TEST_P(CsvReaderFields, ReadsTheSameWhenTheSourceComesAByteAtATime) {
  for (const std::size_t limit :
       {std::size_t{0}, std::size_t{1}, std::size_t{3}, CsvReader::kFieldBytesKept}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    std::stringbuf whole(GetParam().source);
    OneByteAtATime bytes(GetParam().source);
    EXPECT_EQ(Trace(whole, limit, GetParam().separator), Trace(bytes, limit, GetParam().separator));
  }
}

// "\x88\x9f" is 亜 and "\x83\x5c" is ソ in CP932: a trail byte that is a
// backslash must not disturb the reader.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvReaderFields,
    testing::Values(
        ReadCase{"crlf_lines", "a,b\r\nc,d\r\n", {"a", "b", "c", "d"}},
        ReadCase{"lf_and_cr_lines", "a,b\nc,d\re,f", {"a", "b", "c", "d", "e", "f"}},
        ReadCase{"last_line_without_line_end", "a,b\r\nc,d", {"a", "b", "c", "d"}},
        ReadCase{"pairs_split_across_lines", "a\r\nb,c\r\nd", {"a", "b", "c", "d"}},
        ReadCase{"quotes_removed", "\"a\",\"b\"\r\n", {"a", "b"}},
        ReadCase{"embedded_comma", "\"a,b\",c\r\n", {"a,b", "c"}},
        ReadCase{"embedded_line_end", "\"a\r\nb\",c\r\nd,e", {"a\r\nb", "c", "d", "e"}},
        ReadCase{"doubled_quote", "\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        ReadCase{"empty_quoted", "\"\",x", {"", "x"}},
        ReadCase{"blank_fields", "a,,b,\r\n,c", {"a", "", "b", "", "", "c"}},
        ReadCase{"blanks_before_and_after", "  a  ,   b \r\n", {"a", "b"}},
        ReadCase{"blanks_inside_quotes_kept", " \" a \" ,b", {" a ", "b"}},
        ReadCase{"text_after_closing_quote", "\"a\"b,c", {"ab", "c"}},
        ReadCase{"quote_inside_unquoted", "a\"b,c", {"a\"b", "c"}},
        ReadCase{"unclosed_quote_runs_to_end", "\"a,b\r\nc", {"a,b\r\nc"}},
        ReadCase{"empty_lines_skipped", "\r\na,b\r\n\r\n\n  \r\nc,d\r\n\r\n", {"a", "b", "c", "d"}},
        ReadCase{"comma_at_end_of_source", "a,", {"a", ""}}, ReadCase{"empty_source", "", {}},
        ReadCase{"cr_alone_inside_quotes", "\"a\r\",b\r\"c\rd\",e", {"a\r", "b", "c\rd", "e"}},
        ReadCase{"cr_alone_before_a_quote", "a\r\"b\",c", {"a", "b", "c"}},
        ReadCase{"cr_at_end_of_source", "a,b\r", {"a", "b"}}, ReadCase{"lf_alone", "\n", {}},
        ReadCase{"lf_then_cr_two_line_ends", "a\n\rb", {"a", "b"}},
        ReadCase{"blanks_after_closing_quote", "\"a\"  ,\"b\" \r\nc", {"a", "b", "c"}},
        ReadCase{"quoted_empty_ends_the_source", "a,\"\"", {"a", ""}},
        ReadCase{"quoted_field_ends_the_source", "a,\"b\"", {"a", "b"}},
        ReadCase{"one_byte_field_ends_the_source", "ab,c", {"ab", "c"}},
        ReadCase{"cp932_bytes_pass_through", "\x88\x9f,\x83\x5c\r\n", {"\x88\x9f", "\x83\x5c"}},
        ReadCase{"tabs_separate", "a\tb\r\nc\t\td\t", {"a", "b", "c", "", "d", ""}, '\t'},
        ReadCase{"tab_lists_keep_commas", "a,b\t\"c\td\",e\r\n", {"a,b", "c\td,e"}, '\t'},
        ReadCase{"blanks_around_tab_fields", "  a \t \" b \" \r\n", {"a", " b "}, '\t'},
        ReadCase{"tabs_are_text_in_comma_lists", "a\tb, \tc\r\n", {"a\tb", "\tc"}},
        ReadCase{"blanks_up_to_the_limit", "abc  ,\"ab \",\"abcd\"\r\nabcd", {"abc", "ab ", "abcd", "abcd"}},
        ReadCase{"quote_then_cr_lf", "\"a\"\r\n\"b\"\r\"\"", {"a", "b", ""}},
        ReadCase{"comma_outside_quotes_of_a_tab_list", "\"a,b\"\tc,d\r\n", {"a,b", "c,d"}, '\t'}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(CsvReader, NamesTheLineEachFieldBeginsOn) {
  // A CR alone ends a line inside quotes as outside, and a CR after it another.
  std::stringbuf buffer("a,b\r\n\"c\r\nc\",d\n\ne,\r\nf\r\"g\r\rg\",h");
  CsvReader reader(buffer);
  std::vector<std::int64_t> lines;
  while (reader.NextField()) lines.push_back(reader.FieldLine());
  EXPECT_EQ(lines, (std::vector<std::int64_t>{1, 1, 2, 3, 5, 5, 6, 7, 9}));
}

TEST(CsvReader, NamesTheLineEachRowBeginsOn) {
  // Line ends inside quotes do not end a row; blank lines hold no row.
  std::stringbuf buffer("a,b\r\n\"c\r\nc\",d\n\ne,\r\nf\r\"g\r\rg\",h");
  CsvReader reader(buffer);
  std::vector<std::int64_t> rows;
  while (reader.NextField()) rows.push_back(reader.RowLine());
  // Where FieldLine gives 3 for d and 9 for h, RowLine gives 2 and 7, the lines on which their
  // rows began.
  EXPECT_EQ(rows, (std::vector<std::int64_t>{1, 1, 2, 2, 5, 5, 6, 7, 7}));
}

// The whole source counts, not just its first line: a single comma outside quotes in the last line
// is enough to choose the comma. The comma is also the answer when neither separator is found.
TEST(ChooseSeparator, TakesTheTabOnlyWithoutACommaOutsideQuotes) {
  const std::vector<std::tuple<const char*, std::string, char>> cases = {
      {"commas", "a,b\r\n", ','},
      {"tabs", "a\tb\r\nc\td\r\n", '\t'},
      {"tabs, a comma in the last line", "a\tb\r\nc\td,e", ','},
      {"tabs, commas inside quotes", "\"a,b\"\tc\r\n\"d\r\n,\"\te", '\t'},
      {"a comma after a closing quote", "a\t\"b\" c,d", ','},
      {"a tab inside quotes only", "\"a\tb\"\r\nc\r\n", ','},
      {"one field", "abc", ','},
      {"empty", "", ','},
  };
  for (const auto& [name, source, separator] : cases) {
    std::stringbuf buffer(source);
    EXPECT_EQ(ChooseSeparator(buffer), separator) << name;
  }
}

// With a limit of 3 the field abcdef gives abc. The dropped bytes are still read up to the comma,
// so the next field is gh and not def.
TEST(CsvReader, CutsLongFieldsAndReadsPastTheRest) {
  std::stringbuf buffer("\"abcdef\",gh,ij");
  CsvReader reader(buffer, 3);
  EXPECT_EQ(reader.NextField(), "abc");
  EXPECT_TRUE(reader.FieldCut());
  EXPECT_EQ(reader.NextField(), "gh");
  // The note belongs to one field and is cleared for the next.
  EXPECT_FALSE(reader.FieldCut());
  EXPECT_EQ(reader.NextField(), "ij");
  EXPECT_EQ(reader.NextField(), std::nullopt);
}

// A field is noted as cut only when bytes past the limit were dropped: a
// field of exactly the limit is whole, whether its last byte comes in a run
// or on its own (a doubled quote, a line end inside quotes).
TEST(CsvReader, NotesACutOnlyPastTheLimit) {
  // The cases put the 50th or 51st byte in different ways: 49 letters and a doubled quote make 50
  // bytes and are whole, 50 letters and a doubled quote make 51 and are cut. A doubled quote
  // counts as the one byte it stands for.
  constexpr std::size_t kLimit = 50;
  const std::string full(kLimit, 'a');
  const std::string oneShort(kLimit - 1, 'a');
  const struct {
    const char* name;
    std::string source;
    std::string field;
    bool cut;
  } cases[] = {
      {"exactly the limit", full + ",x", full, false},
      {"exactly the limit in quotes", "\"" + full + "\",x", full, false},
      {"exactly the limit ending in a doubled quote", "\"" + oneShort + "\"\"\",x", oneShort + "\"", false},
      {"exactly the limit ending in a line end in quotes", "\"" + oneShort + "\n\",x", oneShort + "\n",
       false},
      {"one byte past the limit", full + "b,x", full, true},
      {"one doubled quote past the limit", "\"" + full + "\"\"\",x", full, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::stringbuf buffer(c.source);
    CsvReader reader(buffer, kLimit);
    EXPECT_EQ(reader.NextField(), c.field);
    EXPECT_EQ(reader.FieldCut(), c.cut);
    // Reading x shows that the long field was consumed up to its separator, closing quote
    // included.
    EXPECT_EQ(reader.NextField(), "x");
    EXPECT_FALSE(reader.FieldCut());
  }
}

// Blanks that end what a cut field keeps are dropped like blanks after a
// field, but never blanks inside quotes.
TEST(CsvReader, DropsBlanksThatEndACutField) {
  // With a limit of 4, "ab  cd" keeps "ab  ", which loses its blanks and becomes ab. In the third
  // case the blank inside the quotes stays and those after them go. Blanks past the limit count as
  // dropped bytes, so abcd followed by blanks is noted as cut, while ab with two blanks just fits
  // and is not.
  const std::vector<std::tuple<std::string, std::string, bool>> cases = {
      {"ab  cd,x", "ab", true},   {"ab cd,x", "ab c", true}, {"\"a \"  b,x", "a ", true},
      {"abcd  ,x", "abcd", true}, {"ab  ,x", "ab", false},
  };
  for (const auto& [source, field, cut] : cases) {
    std::stringbuf buffer(source);
    CsvReader reader(buffer, 4);
    EXPECT_EQ(reader.NextField(), field) << source;
    EXPECT_EQ(reader.FieldCut(), cut) << source;
    EXPECT_EQ(reader.NextField(), "x") << source;
  }
}

}  // namespace
}  // namespace pokopen
