/*
 * Runs the sample sources through the tool's parser and writer and checks the resulting catalogue
 * and term files at byte level. The round trip cuts every record into its fixed fields, decodes
 * them from CP932 and rebuilds the source text for comparison. The remaining tests probe the
 * limits: fields filled to the last byte, sources refused with the number of the offending line,
 * folders that already hold data, and titles too much alike.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/files/catalogue.h"
#include "core/maintenance/term_import.h"
#include "core/quiz/shared_state.h"
#include "core/text/cp932.h"
#include "tests/core/work_dir.h"
#include "tools/sample_titles.h"

namespace pokopen {
namespace {

// Directory order is unspecified, so the paths are sorted: a source's place in the list becomes
// its title number and its term file's name.
std::vector<std::filesystem::path> SampleSources() {
  std::vector<std::filesystem::path> sources;
  for (const auto& entry : std::filesystem::directory_iterator(SAMPLE_SOURCES_DIR)) {
    if (entry.path().extension() == ".tsv") sources.push_back(entry.path());
  }
  std::sort(sources.begin(), sources.end());
  return sources;
}

// Binary mode keeps line ends as they are, which the comparison with the rebuilt text needs.
std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A field read back from disk, without the blanks that filled it out.
std::string FieldText(std::string_view bytes) {
  std::string text = cp932::Decode(bytes);
  // For a field of blanks alone the search gives npos, and adding 1 wraps to 0, so the whole text
  // is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string Repeat(std::string_view text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// The shipped samples, written by the tool's code into an empty directory,
// must be whole CR LF records whose text reads back as the source, line for line.
TEST(SampleTitles, WrittenFilesReadBackAsTheirSources) {
  const auto sources = SampleSources();
  // With no sources the loops below would check nothing and still pass.
  ASSERT_FALSE(sources.empty());
  std::vector<samples::SampleTitle> titles;
  for (const auto& source : sources) titles.push_back(samples::ReadSampleTitle(source));

  // The writer is given no folder and writes to the working directory, so the empty one must be
  // set up first.
  WorkDir dir;
  samples::WriteSampleTitles(titles);

  const std::string catalogue = dir.Read("tatol.txt");
  ASSERT_EQ(catalogue.size(), kTitleRecordSize * sources.size());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    SCOPED_TRACE(sources[i].filename().string());
    const std::string_view title = std::string_view(catalogue).substr(i * kTitleRecordSize, kTitleRecordSize);
    // Two digits: index 0 gives 01, index 8 gives 09 and index 9 gives 10.
    const std::string number = (i < 9 ? "0" : "") + std::to_string(i + 1);
    EXPECT_EQ(title.substr(0, 2), number);
    // A title record is two digits, 30 bytes of title and CR LF at byte 32.
    EXPECT_EQ(title.substr(32), "\r\n");

    const std::string terms = dir.Read("tango" + number + ".txt");
    ASSERT_EQ(terms.size() % kTermRecordSize, 0u);
    // Picked for an import, a sample is copied as the term file it is.
    EXPECT_TRUE(IsFixedFormat("./tango" + number + ".txt"));
    // Enough records for a test with the default number of choices.
    EXPECT_GE(terms.size() / kTermRecordSize, static_cast<std::size_t>(kDefaultChoiceCount));

    std::string readBack = FieldText(title.substr(2, kTitleWidth)) + "\n";
    for (std::size_t at = 0; at < terms.size(); at += kTermRecordSize) {
      // Layout of a term record: term in bytes 0 to 49, ten blanks, content in bytes 60 to 109,
      // then CR LF at 110.
      const std::string_view record = std::string_view(terms).substr(at, kTermRecordSize);
      EXPECT_EQ(record.substr(50, 10), std::string(10, ' ')) << "record at byte " << at;
      EXPECT_EQ(record.substr(110), "\r\n") << "record at byte " << at;
      readBack += FieldText(record.substr(0, 50)) + "\t" + FieldText(record.substr(60, 50)) + "\n";
    }
    EXPECT_EQ(readBack, FileText(sources[i]));
  }
}

TEST(SampleTitles, TextsThatFillTheirFieldsExactlyAreKept) {
  // Each of these characters takes two bytes in CP932, so 25 fill a 50-byte field and 15 fill the
  // 30-byte title.
  const std::string fiftyBytes = Repeat("語", 25);
  const std::string thirtyBytes = Repeat("題", 15);

  const auto sample =
      samples::ParseSampleTitle(thirtyBytes + "\n" + fiftyBytes + "\t" + fiftyBytes + "\n", "full");
  WorkDir dir;
  samples::WriteSampleTitles({sample});

  // With full fields there is no filling blank before the CR LF, and the only blanks in the term
  // record are the ten between its fields.
  EXPECT_EQ(dir.Read("tatol.txt"), "01" + cp932::Encode(thirtyBytes) + "\r\n");
  EXPECT_EQ(dir.Read("tango01.txt"),
            cp932::Encode(fiftyBytes) + std::string(10, ' ') + cp932::Encode(fiftyBytes) + "\r\n");
}

// The failing line is the start of the expected message, made of the source's name and a line
// number counted from 1.
struct BadSource {
  const char* name;
  std::string text;
  const char* failingLine;
};

void PrintTo(const BadSource& source, std::ostream* out) { *out << source.name; }

class SampleSourceErrors : public testing::TestWithParam<BadSource> {};

// Every source that the files could not reproduce is refused, naming its line.
TEST_P(SampleSourceErrors, AreRefusedWithTheirLine) {
  try {
    samples::ParseSampleTitle(GetParam().text, "words.tsv");
    FAIL() << "accepted";
  } catch (const std::runtime_error& error) {
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(std::string(error.what()).rfind(GetParam().failingLine, 0), 0u) << error.what();
  }
}

// The long texts go just over the limit: 16 characters make 32 bytes for a 30-byte title, and 26
// make 52 for a 50-byte term. A trailing blank is refused because it could not be told from the
// filling on reading back.
INSTANTIATE_TEST_SUITE_P(
    SampleTitles, SampleSourceErrors,
    testing::Values(BadSource{"Empty", "", "words.tsv:1:"},
                    BadSource{"TitleTooLong", Repeat("題", 16) + "\n", "words.tsv:1:"},
                    BadSource{"NoTab", "Words\napple\n", "words.tsv:2:"},
                    BadSource{"TwoTabs", "Words\napple\tりんご\tred\n", "words.tsv:2:"},
                    BadSource{"EmptyContent", "Words\napple\t\n", "words.tsv:2:"},
                    BadSource{"TrailingBlank", "Words\napple\tりんご \n", "words.tsv:2:"},
                    BadSource{"TermOver50Bytes", "Words\n" + Repeat("語", 26) + "\tx\n", "words.tsv:2:"},
                    BadSource{"NotInCp932", "Words\napple\t\xF0\x9F\x8D\x8E\n", "words.tsv:2:"},
                    BadSource{"CrLfLineEnds", "Words\r\napple\tりんご\r\n", "words.tsv:1:"},
                    BadSource{"LastLineWithoutLf", "Words\napple\tりんご\ncat\t猫", "words.tsv:3:"}),
    [](const testing::TestParamInfo<BadSource>& info) { return info.param.name; });

// A directory that already holds data is left exactly as it was.
TEST(SampleTitles, ExistingDataIsNeverTouched) {
  const auto sample = samples::ParseSampleTitle("Words\napple\tりんご\n", "words.tsv");
  // Either file alone must be enough to stop the writer, so each gets a fresh folder.
  for (const char* existing : {"tatol.txt", "tango01.txt"}) {
    SCOPED_TRACE(existing);
    WorkDir dir;
    dir.Write(existing, "mine\r\n");
    EXPECT_THROW(samples::WriteSampleTitles({sample}), std::runtime_error);
    EXPECT_EQ(dir.Read(existing), "mine\r\n");
    // Exactly one entry means that the refusal came before any other file was created.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
        1);
  }
}

TEST(SampleTitles, TitlesTheCatalogueWouldConfuseAreRefused) {
  // The two titles fit the 30-byte field and differ only in their 24th character, yet the writer
  // must refuse them together, before the catalogue exists.
  const auto first = samples::ParseSampleTitle("Countries of the world A\nx\ty\n", "a.tsv");
  const auto second = samples::ParseSampleTitle("Countries of the world B\nx\ty\n", "b.tsv");
  WorkDir dir;
  EXPECT_THROW(samples::WriteSampleTitles({first, second}), std::runtime_error);
  EXPECT_FALSE(dir.Exists("tatol.txt"));
}

}  // namespace
}  // namespace pokopen
