// The separated-list reader on any bytes: it must end, keep every field
// within its limit, and count lines and rows forwards only. Its searches
// several bytes at a time find what the plain loops find, from every start.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "check.h"
#include "core/text/csv_reader.h"
#include "tests/core/one_byte_source.h"

namespace {

// Line ends as the reader counts them: CR LF, LF or CR alone.
std::int64_t LineCount(const std::string& text) {
  std::int64_t lines = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++lines;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the field limit (small limits reach the cutting)
  // and, by its top bit, the separator.
  const std::size_t limit = 1 + data[0] % 64;
  const char separator = (data[0] & 0x80) != 0 ? '\t' : ',';
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const bool quoted = text.find('"') != std::string::npos;
  const std::int64_t lines = LineCount(text);

  // Sixteen starts split the text into blocks in every way there is.
  for (std::size_t start = 0; start <= std::min<std::size_t>(text.size(), 16); ++start) {
    const char* from = text.data() + start;
    const char* end = text.data() + text.size();
    for (const char stop : {',', '\t', '"'}) {
      FUZZ_CHECK(pokopen::byte_scan::FindStopOrLineEnd(from, end, stop) ==
                 pokopen::byte_scan::FindStopOrLineEndPlain(from, end, stop));
    }
    const std::string_view rest(from, static_cast<std::size_t>(end - from));
    FUZZ_CHECK(pokopen::byte_scan::HoldsControlCodes(rest) ==
               pokopen::byte_scan::HoldsControlCodesPlain(rest));
  }

  std::stringbuf source(text);
  pokopen::CsvReader reader(source, limit, separator);
  // The same text met a byte at a time gives the same fields, lines and cuts.
  pokopen::OneByteAtATime bytes(text);
  pokopen::CsvReader byteReader(bytes, limit, separator);
  std::int64_t previousLine = 0;
  std::int64_t previousRow = 0;
  std::size_t fields = 0;
  while (const auto field = reader.NextField()) {
    const auto same = byteReader.NextField();
    FUZZ_CHECK(same == field);
    FUZZ_CHECK(byteReader.FieldLine() == reader.FieldLine() && byteReader.RowLine() == reader.RowLine());
    FUZZ_CHECK(byteReader.FieldCut() == reader.FieldCut());
    // Every field but a last empty one after a separator takes at least one byte.
    FUZZ_CHECK(++fields <= text.size() + 1);
    FUZZ_CHECK(field->size() <= limit);
    FUZZ_CHECK(reader.FieldLine() >= previousLine && reader.FieldLine() <= lines);
    previousLine = reader.FieldLine();
    // A field's row begins on its line or before, and rows follow each other.
    FUZZ_CHECK(reader.RowLine() >= previousRow && reader.RowLine() <= reader.FieldLine());
    previousRow = reader.RowLine();
    if (!quoted) {
      // Without quotes, separators never get into a field, nor blanks around
      // it, and every field begins on the line of its row.
      FUZZ_CHECK(field->find_first_of(std::string{separator, '\r', '\n'}) == std::string::npos);
      FUZZ_CHECK(reader.RowLine() == reader.FieldLine());
      FUZZ_CHECK(field->empty() || (field->front() != ' ' && field->back() != ' '));
    }
  }
  FUZZ_CHECK(!reader.NextField());  // the end stays the end
  FUZZ_CHECK(!byteReader.NextField());
  FUZZ_CHECK(byteReader.SeparatorRead() == reader.SeparatorRead() &&
             byteReader.CommaOutsideQuotes() == reader.CommaOutsideQuotes());
  return 0;
}
