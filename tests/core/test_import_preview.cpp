#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/context.h"
#include "core/errors.h"
#include "core/guard.h"
#include "core/maintenance/term_import.h"
#include "core/quiz/quiz_log.h"
#include "core/quiz/random_lists.h"
#include "core/quiz/shared_state.h"
#include "core/text/cp932.h"
#include "core/text/text_checks.h"
#include "tests/core/record_bytes.h"
#include "tests/core/recording_screen.h"
#include "tests/core/work_dir.h"

namespace pokopen {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

std::string Sjis(std::string_view utf8) { return cp932::Encode(utf8); }

// The records of a term file as the preview gives them: decoded, without
// the blanks that fill their fields.
Pairs TextsOf(const std::string& termFile) {
  Pairs texts;
  for (std::size_t at = 0; at + kTermRecordSize <= termFile.size(); at += kTermRecordSize) {
    const std::string_view record(termFile.data() + at, kTermRecordSize);
    texts.emplace_back(
        cp932::Decode(WithoutTrailingBlanks(record.substr(0, kTermWidth))),
        cp932::Decode(WithoutTrailingBlanks(record.substr(kTermWidth + kReservedWidth, kTermWidth))));
  }
  return texts;
}

Pairs FirstOf(const Pairs& pairs, std::size_t count) {
  return Pairs(pairs.begin(), pairs.begin() + static_cast<std::ptrdiff_t>(std::min(count, pairs.size())));
}

// A list of n numbered pairs, line by line: "term1,内容1".
std::string NumberedList(int count, std::string_view separator = ",") {
  std::string list;
  for (int n = 1; n <= count; ++n) {
    list += "term" + std::to_string(n) + std::string(separator) + "内容" + std::to_string(n) + "\r\n";
  }
  return list;
}

class ImportPreviewing : public testing::Test {
 protected:
  // Imports the file as a new title and gives the term file written ("" when refused).
  std::string Imported(const std::string& path, HeadingLine heading) {
    screen.answers = {true};
    Guarded(screen, [&] { ImportTermFile(context, "List", path, Unwatched(), heading); });
    return dir.Read("tango01.txt");
  }

  WorkDir dir;
  SharedState state;
  RecordingScreen screen;
  RandomSource random{[] { return std::uint64_t{1}; }};
  TestReview review;
  Context context{state, screen, random, review};
};

// --- the preview is what the import registers ---

struct PreviewCase {
  const char* name;
  std::string bytes;
  std::string formNote;
};

void PrintTo(const PreviewCase& preview, std::ostream* os) { *os << preview.name; }

class PreviewOf : public ImportPreviewing, public testing::WithParamInterface<PreviewCase> {};

// Whatever the form, with or without a heading, the preview's records are
// the first ten the import registers, and its line names the form found.
TEST_P(PreviewOf, ShowsTheFirstTenRecordsTheImportRegisters) {
  dir.Write("source.csv", GetParam().bytes);
  for (const HeadingLine heading : {HeadingLine::Registered, HeadingLine::Skipped}) {
    const ImportPreview preview = PreviewImport("./source.csv", heading);
    EXPECT_EQ(PreviewFormNote(preview), GetParam().formNote);
    const std::string termFile = Imported("./source.csv", heading);
    ASSERT_FALSE(termFile.empty());
    EXPECT_EQ(preview.records, FirstOf(TextsOf(termFile), kPreviewRecords))
        << (heading == HeadingLine::Skipped ? "heading skipped" : "heading registered");
    std::filesystem::remove(dir.path() / "tango01.txt");
    std::filesystem::remove(dir.path() / "tatol.txt");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewOf,
    testing::Values(PreviewCase{"cp932_commas", Sjis("英語,日本語\r\n" + NumberedList(12)),
                                "区切り: カンマ / 文字コード: Shift_JIS"},
                    PreviewCase{"utf8_with_mark",
                                "\xEF\xBB\xBF"
                                "English,Japanese\r\n" +
                                    NumberedList(12),
                                "区切り: カンマ / 文字コード: UTF-8 (BOM 付き)"},
                    PreviewCase{"utf8_tabs", "English\tJapanese\r\n" + NumberedList(3, "\t"),
                                "区切り: タブ / 文字コード: UTF-8"},
                    // Pairs across line ends, quoted line ends, a field cut to 50 bytes.
                    PreviewCase{"three_columns_quotes_and_long_fields",
                                "word,meaning,example\r\n\"a\r\nb\",\"c, d\",\"e\"\"f\"\r\n" +
                                    std::string(60, 'x') + ",りんご\r\n",
                                "区切り: カンマ / 文字コード: UTF-8"},
                    PreviewCase{"ascii_only", "a,b\r\nc,d\r\n",
                                "区切り: カンマ / 文字コード: 英数字のみ (UTF-8 と Shift_JIS で同じ)"},
                    PreviewCase{"term_file", TermBytesOfText("りんご", "apple") + TermBytes("\x88\x9f", "x"),
                                "用語ファイル (1 件 112 バイト) / 文字コード: Shift_JIS"}),
    [](const testing::TestParamInfo<PreviewCase>& info) { return std::string(info.param.name); });

TEST_F(ImportPreviewing, GivesTheTextsOfTheRecords) {
  dir.Write("source.csv", Sjis("English,Japanese\r\n  apple  , \"りんご, 林檎\"\r\n" + NumberedList(10)));
  const ImportPreview preview = PreviewImport("./source.csv", HeadingLine::Skipped);
  ASSERT_EQ(preview.records.size(), 10u);
  EXPECT_EQ(preview.records.front(), (std::pair<std::string, std::string>{"apple", "りんご, 林檎"}));
  EXPECT_EQ(preview.records.back(), (std::pair<std::string, std::string>{"term9", "内容9"}));
  EXPECT_EQ(PreviewImport("./source.csv", HeadingLine::Registered).records.front(),
            (std::pair<std::string, std::string>{"English", "Japanese"}));
}

// A list of megabytes whose end is not text: the import refuses it, the
// preview reads only its beginning and shows its first records.
TEST_F(ImportPreviewing, ReadsALargeListOnlyAsFarAsItsFirstRecords) {
  std::string list = NumberedList(200000);
  list += std::string(1, '\0');
  dir.Write("large.csv", list);
  const ImportPreview preview = PreviewImport("./large.csv", HeadingLine::Registered);
  ASSERT_EQ(preview.records.size(), 10u);
  EXPECT_EQ(preview.records.front(), (std::pair<std::string, std::string>{"term1", "内容1"}));
  EXPECT_EQ(Imported("./large.csv", HeadingLine::Registered), "");
  ASSERT_EQ(screen.messages.size(), 1u);
  EXPECT_NE(screen.messages[0].text.find("テキストファイルではありません"), std::string::npos);
}

// A file the import cannot read: the preview throws the same message.
TEST_F(ImportPreviewing, RefusesWhatTheImportRefusesInItsWords) {
  std::filesystem::create_directory(dir.path() / "folder");
  dir.Write("utf16.csv", "\xFF\xFE"
                         "a\0,\0b\0");
  dir.Write("empty.csv", "");
  dir.Write("heading.csv", "English,Japanese\r\n");
  dir.Write("binary.csv", std::string("a,b\0\r\n", 6));
  dir.Write("emoji.csv", "a,b\r\nc,😀\r\n");
  const std::vector<std::pair<std::string, HeadingLine>> files{
      {"./folder", HeadingLine::Registered},      {"./utf16.csv", HeadingLine::Registered},
      {"./empty.csv", HeadingLine::Registered},   {"./heading.csv", HeadingLine::Skipped},
      {"./binary.csv", HeadingLine::Registered},  {"./emoji.csv", HeadingLine::Registered},
      {"./missing.csv", HeadingLine::Registered}, {"", HeadingLine::Registered}};
  for (const auto& [path, heading] : files) {
    std::string previewed;
    try {
      PreviewImport(path, heading);
    } catch (const UserError& error) {
      previewed = error.what();
    }
    screen.messages.clear();
    EXPECT_EQ(Imported(path, heading), "") << path;
    ASSERT_EQ(screen.messages.size(), 1u) << path;
    EXPECT_EQ(previewed, screen.messages[0].text) << path;
  }
}

// --- the heading line ---

struct HeadingCase {
  const char* name;
  std::string source;
  std::string withHeading;     // the term file with line 1 registered
  std::string withoutHeading;  // with line 1 read past
  bool askedWithHeading = false;
};

void PrintTo(const HeadingCase& heading, std::ostream* os) { *os << heading.name; }

class HeadingOf : public ImportPreviewing, public testing::WithParamInterface<HeadingCase> {};

TEST_P(HeadingOf, IsRegisteredUnlessSkipped) {
  const HeadingCase& heading = GetParam();
  dir.Write("source.csv", heading.source);
  EXPECT_EQ(Imported("./source.csv", HeadingLine::Registered), heading.withHeading);
  EXPECT_EQ(screen.questions.size(), heading.askedWithHeading ? 1u : 0u);
  std::filesystem::remove(dir.path() / "tango01.txt");
  std::filesystem::remove(dir.path() / "tatol.txt");
  screen.questions.clear();
  EXPECT_EQ(Imported("./source.csv", HeadingLine::Skipped), heading.withoutHeading);
  // The heading's odd count of fields no longer makes pairs cross a line end.
  EXPECT_TRUE(screen.questions.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeadingOf,
    testing::Values(HeadingCase{"spreadsheet_heading", "English,Japanese\r\napple,りんご\r\n",
                                TermBytes("English", "Japanese") + TermBytesOfText("apple", "りんご"),
                                TermBytesOfText("apple", "りんご")},
                    HeadingCase{"three_column_heading", Sjis("単語,意味,例文\r\napple,りんご\r\n"),
                                TermBytesOfText("単語", "意味") + TermBytesOfText("例文", "apple") +
                                    TermBytesOfText("りんご", ""),
                                TermBytesOfText("apple", "りんご"), true},
                    // A quoted line end belongs to line 1's row: the whole row is the heading.
                    HeadingCase{"heading_across_a_quoted_line_end", "\"Eng\r\nlish\",Japanese\r\na,b\r\n",
                                TermBytes("Eng\r\nlish", "Japanese") + TermBytes("a", "b"),
                                TermBytes("a", "b")},
                    HeadingCase{"tabs_and_a_mark",
                                "\xEF\xBB\xBF"
                                "English\tJapanese\r\na\tb\r\n",
                                TermBytes("English", "Japanese") + TermBytes("a", "b"), TermBytes("a", "b")},
                    // Line 1 is blank: there is no heading to read past.
                    HeadingCase{"blank_first_line", "\r\nEnglish,Japanese\r\n",
                                TermBytes("English", "Japanese"), TermBytes("English", "Japanese")},
                    // A term file has no heading line: it is copied whole either way.
                    HeadingCase{"term_file", TermBytes("a", "b") + TermBytes("c", "d"),
                                TermBytes("a", "b") + TermBytes("c", "d"),
                                TermBytes("a", "b") + TermBytes("c", "d")}),
    [](const testing::TestParamInfo<HeadingCase>& info) { return std::string(info.param.name); });

// The count of empty sides and its line are counted after the heading.
TEST_F(ImportPreviewing, CountsEmptySidesAfterTheHeading) {
  dir.Write("source.csv", "English,\r\na,b\r\n,c\r\nd,\r\n");
  Imported("./source.csv", HeadingLine::Skipped);
  ASSERT_FALSE(screen.messages.empty());
  EXPECT_EQ(screen.messages[0].text,
            "タイトル名 [List] を登録しました\n用語名か内容が空の組が 2 個あります (最初は 3 行目)");
}

}  // namespace
}  // namespace pokopen
