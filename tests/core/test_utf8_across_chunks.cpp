#include <gtest/gtest.h>

#include <string>

#include "core/term_import.h"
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
    testing::Values(AcrossCase{"two_bytes_cut_after_one", kChunk - 1, "é,x", SourceEncoding::Utf8},
                    AcrossCase{"three_bytes_cut_after_two", kChunk - 2, "あ,x", SourceEncoding::Utf8},
                    AcrossCase{"four_bytes_cut_after_one", kChunk - 1, "😀,x", SourceEncoding::Utf8},
                    AcrossCase{"four_bytes_cut_after_three", kChunk - 3, "😀,x", SourceEncoding::Utf8},
                    AcrossCase{"completed_by_a_plain_byte", kChunk - 1, "\xE3" "a,x", SourceEncoding::Cp932},
                    AcrossCase{"surrogate_completed_next_chunk", kChunk - 1, "\xED\xA0\x80", SourceEncoding::Cp932},
                    AcrossCase{"file_ends_inside_it", kChunk - 1, "\xE3\x81", SourceEncoding::Cp932}),
    [](const testing::TestParamInfo<AcrossCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pokopen
