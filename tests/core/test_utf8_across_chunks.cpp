#include <gtest/gtest.h>

#include <string>

#include "core/maintenance/term_import.h"
#include "tests/core/work_dir.h"

namespace pokopen {
namespace {

constexpr std::size_t kChunk = 65536;  // the size the check reads at a time

struct AcrossCase {
  const char* name;
  std::size_t before;  // plain bytes ahead of the sequence
  std::string sequence;
  SourceEncoding encoding;
};

class Utf8AcrossChunks : public testing::TestWithParam<AcrossCase> {};

// A sequence that the end of a chunk cuts after each of its bytes must be
// judged as a whole, and one that the next chunk does not complete is not UTF-8.
TEST_P(Utf8AcrossChunks, JudgesTheSequenceWhole) {
  WorkDir dir;
  dir.Write("source.csv", std::string(GetParam().before, 'a') + GetParam().sequence);
  EXPECT_EQ(DetectEncoding("./source.csv").encoding, GetParam().encoding);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8AcrossChunks,
    testing::Values(
        AcrossCase{"two_bytes_cut_after_one", kChunk - 1, "é,x", SourceEncoding::Utf8},
        AcrossCase{"three_bytes_cut_after_two", kChunk - 2, "あ,x", SourceEncoding::Utf8},
        AcrossCase{"three_bytes_cut_after_one", kChunk - 1, "あ,x", SourceEncoding::Utf8},
        AcrossCase{"four_bytes_cut_after_one", kChunk - 1, "😀,x", SourceEncoding::Utf8},
        AcrossCase{"four_bytes_cut_after_two", kChunk - 2, "😀,x", SourceEncoding::Utf8},
        AcrossCase{"four_bytes_cut_after_three", kChunk - 3, "😀,x", SourceEncoding::Utf8},
        // Followed at once by another sequence: only the bytes the cut one lacks complete it.
        AcrossCase{"three_bytes_cut_after_two_before_another", kChunk - 2, "ああ", SourceEncoding::Utf8},
        AcrossCase{"four_bytes_cut_after_two_before_another", kChunk - 2, "😀😀", SourceEncoding::Utf8},
        AcrossCase{"lowest_three_byte_lead_cut_after_one", kChunk - 1, "\xE0\xA0\x80ああ",
                   SourceEncoding::Utf8},
        AcrossCase{"completed_by_a_plain_byte", kChunk - 1,
                   "\xE3"
                   "a,x",
                   SourceEncoding::Cp932},
        AcrossCase{"surrogate_completed_next_chunk", kChunk - 1, "\xED\xA0\x80", SourceEncoding::Cp932},
        AcrossCase{"file_ends_inside_it", kChunk - 1, "\xE3\x81", SourceEncoding::Cp932}),
    [](const testing::TestParamInfo<AcrossCase>& info) { return std::string(info.param.name); });

// Nothing of one import's check is carried into the next: the first source
// ends inside a sequence that the end of its first chunk cut, and the next
// one, UTF-8 from its first byte, is still read as UTF-8.
TEST(Utf8AcrossChunks, TheNextImportStartsWithNothingCarriedOver) {
  WorkDir dir;
  dir.Write("cut.csv", std::string(kChunk - 1, 'a') + "\xE3\x81");
  dir.Write("words.csv", "あ,い\r\n");
  ConvertCsv("./cut.csv");
  const Conversion words = ConvertCsv("./words.csv");
  EXPECT_EQ(words.records, 1);
  const std::string blanks48(48, ' ');
  EXPECT_EQ(dir.Read("work.tmp"),
            "\x82\xA0" + blanks48 + std::string(10, ' ') + "\x82\xA2" + blanks48 + "\r\n");
}

// A field longer than the reader keeps, whose limit (4096 bytes) falls
// before, inside or after a character: the character the limit cuts is
// dropped whole, even one CP932 cannot hold, the bytes read past it still
// count as UTF-8, and the list is read as UTF-8, its field cut to the
// record's width.
TEST(Utf8AcrossChunks, ACharacterTheFieldLimitCutsIsDroppedAndTheListStaysUtf8) {
  const std::string a = "\x82\xA0";  // あ in CP932
  std::string twentyFour;
  for (int n = 0; n < 24; ++n) twentyFour += a;
  std::string manyA;
  for (int n = 0; n < 1400; ++n) manyA += "あ";
  const struct {
    const char* name;
    std::string field;
    std::string term;  // as the record holds it
  } cases[] = {
      {"あ cut after one byte", manyA, twentyFour + a},
      {"cut between two characters", "a" + manyA, "a" + twentyFour + " "},
      {"あ cut after two bytes", "aa" + manyA, "aa" + twentyFour},
      {"an emoji cut after two bytes", std::string(4094, 'b') + "😀" + manyA, std::string(50, 'b')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WorkDir dir;
    dir.Write("long.csv", c.field + ",x\r\n");
    EXPECT_EQ(ConvertCsv("./long.csv").records, 1);
    EXPECT_EQ(dir.Read("work.tmp"), c.term + std::string(10, ' ') + "x" + std::string(49, ' ') + "\r\n");
  }
}

}  // namespace
}  // namespace pokopen
