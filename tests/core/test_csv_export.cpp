#include "core/csv_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/catalogue.h"
#include "core/cp932.h"
#include "core/guard.h"
#include "core/shared_state.h"
#include "core/term_import.h"
#include "tests/core/quiz_fixture.h"
#include "tests/core/record_bytes.h"
#include "tools/sample_titles.h"

namespace pokopen {
namespace {

namespace fs = std::filesystem;
using Shown = RecordingScreen::Shown;

const std::string kMark = "\xEF\xBB\xBF";

// One term record as it stands on disk, from UTF-8 texts that fit their fields.

std::string Repeat(std::string_view text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

struct Export : QuizFixture {
  // A title whose term file holds exactly these bytes.
  TitleRecord AddTitle(std::string_view title, const std::string& termBytes) {
    WriteTitle(title, 0);
    const TitleRecord record = FindTitle(title);
    dir.Write(TermFileNameOf(record).value(), termBytes);
    return record;
  }
  bool Write(const TitleRecord& title, const std::string& path) {
    return Guarded(screen, [&] { ExportCsv(context, title, path); });
  }
};

TEST(CsvField, QuotesWhatTheImportWouldOtherwiseReadDifferently) {
  const struct {
    const char* text;
    const char* field;
  } cases[] = {
      {"apple      ", "apple"},
      {"", ""},
      {"     ", ""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {" lead", "\" lead\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"cr\ronly", "\"cr\ronly\""},
      {"lf\nonly", "\"lf\nonly\""},
      {"ｶﾀｶﾅ　全角の空白", "ｶﾀｶﾅ　全角の空白"},
  };
  for (const auto& row : cases) EXPECT_EQ(CsvField(row.text), row.field) << "[" << row.text << "]";
}

TEST(ExportCsv, WritesOneLinePerRecordInUtf8WithAMarkAndCrLf) {
  Export fixture;
  const TitleRecord title =
      fixture.AddTitle("果物", TermBytesOfText("apple", "りんご") + TermBytesOfText("a,b", "say \"hi\"") +
                                   TermBytesOfText(" lead", "") + TermBytesOfText("", "ｶﾀｶﾅ"));
  ASSERT_TRUE(fixture.Write(title, "./果物.csv"));
  EXPECT_EQ(fixture.dir.Read("果物.csv"), kMark + "apple,りんご\r\n"
                                                  "\"a,b\",\"say \"\"hi\"\"\"\r\n"
                                                  "\" lead\",\r\n"
                                                  ",ｶﾀｶﾅ\r\n");
  EXPECT_EQ(
      fixture.screen.messages,
      (std::vector<Shown>{{"タイトル [果物] の用語 4 件を書き出しました。\n./果物.csv", "メッセージ"}}));
  // Nothing is left beside it: the catalogue, the term file and the export.
  EXPECT_EQ(std::distance(fs::directory_iterator(fixture.dir.path()), fs::directory_iterator()), 3);
}

// Every title is exported, imported back as a new title, and its new term
// file compared with the original byte for byte.
void ExpectRoundTrip(Export& fixture, const std::vector<TitleRecord>& titles) {
  for (std::size_t i = 0; i < titles.size(); ++i) {
    const std::string original = fixture.dir.Read(TermFileNameOf(titles[i]).value());
    SCOPED_TRACE(titles[i].title);
    ASSERT_TRUE(fixture.Write(titles[i], "./export.csv")) << fixture.screen.messages.back().text;
    const std::string copy = "読み戻し" + std::to_string(i + 1);
    ASSERT_TRUE(Guarded(fixture.screen, [&] { ImportTermFile(fixture.context, copy, "./export.csv"); }))
        << fixture.screen.messages.back().text;
    EXPECT_EQ(fixture.dir.Read(TermFileNameOf(FindTitle(copy)).value()), original);
  }
}

TEST(ExportCsv, ImportsBackIntoTheSameTermFileForTheSamples) {
  Export fixture;
  std::vector<samples::SampleTitle> sources;
  for (const auto& entry : fs::directory_iterator(SAMPLE_SOURCES_DIR)) {
    if (entry.path().extension() == ".tsv") sources.push_back(samples::ReadSampleTitle(entry.path()));
  }
  ASSERT_FALSE(sources.empty());
  samples::WriteSampleTitles(sources);
  std::vector<TitleRecord> titles;
  for (std::int32_t n = 1; n <= static_cast<std::int32_t>(sources.size()); ++n)
    titles.push_back(ReadTitle(n));
  ExpectRoundTrip(fixture, titles);
}

TEST(ExportCsv, ImportsBackIntoTheSameTermFileForFieldsThatNeedQuotesOrFillTheirWidth) {
  Export fixture;
  const std::vector<TitleRecord> titles{
      fixture.AddTitle("区切りと引用符", TermBytesOfText("a,b,c", "\"quoted\"") + TermBytesOfText("\"", ",") +
                                             TermBytesOfText("  two blanks", "end, ") +
                                             TermBytesOfText("line\r\nend", "cr\ronly") +
                                             TermBytesOfText("", "") + TermBytesOfText("only a term", "") +
                                             TermBytesOfText("", "only a content")),
      fixture.AddTitle("半角カナ", TermBytesOfText("ｱｲｳｴｵ", "ｶﾞｷﾞｸﾞ,ｹﾞｺﾞ") +
                                       TermBytesOfText(Repeat("ｱ", 50), Repeat("ﾝ", 50)) +
                                       TermBytesOfText("ｿ", "表")),
      fixture.AddTitle("50バイト", TermBytesOfText(Repeat("漢", 25), Repeat("a", 50)) +
                                       TermBytesOfText(Repeat("x", 49) + ",", "\"" + Repeat("y", 48) + "\"") +
                                       TermBytesOfText(Repeat("①", 25), " " + Repeat("髙", 24) + "a")),
  };
  ExpectRoundTrip(fixture, titles);
}

TEST(ExportCsv, ATitleWithoutRecordsWritesAnEmptyFileAfterSayingSo) {
  Export fixture;
  const TitleRecord title = fixture.AddTitle("空のタイトル", "");
  fixture.dir.Write("out.csv", "old contents\r\n");
  ASSERT_TRUE(fixture.Write(title, "./out.csv"));
  EXPECT_EQ(fixture.dir.Read("out.csv"), "");
  EXPECT_TRUE(fixture.dir.Exists("out.csv"));
  EXPECT_EQ(fixture.screen.messages,
            (std::vector<Shown>{
                {"タイトル [空のタイトル] には用語がありません。空のファイルを書き出します", "メッセージ"},
                {"タイトル [空のタイトル] の用語 0 件を書き出しました。\n./out.csv", "メッセージ"}}));
}

TEST(ExportCsv, AWriteErrorNamesTheFileAndTheReasonAndLeavesNothing) {
  const struct {
    const char* path;
    const char* message;
  } cases[] = {
      {"./無い/out.csv",
       "ファイル ./無い/out.csv に書き込めません。\nファイルまたはフォルダーがありません。"},
      {"./フォルダー", "ファイル ./フォルダー に書き込めません。\nフォルダーです。"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.path);
    Export fixture;
    const TitleRecord title = fixture.AddTitle("果物", TermBytesOfText("apple", "りんご"));
    fs::create_directory(fixture.dir.path() / "フォルダー");
    EXPECT_FALSE(fixture.Write(title, row.path));
    EXPECT_EQ(fixture.screen.messages, (std::vector<Shown>{{row.message, "メッセージ"}}));
    EXPECT_TRUE(fs::is_empty(fixture.dir.path() / "フォルダー"));
    EXPECT_EQ(std::distance(fs::directory_iterator(fixture.dir.path()), fs::directory_iterator()), 3);
  }
}

TEST(ExportableTitles, PutTheTitleInUseFirstAndTheOthersInCatalogueOrder) {
  Export fixture;
  for (const char* title : {"一", "二", "三"}) fixture.WriteTitle(title, 1);
  const auto titles = [&] {
    std::vector<std::string> shown;
    for (const TitleRecord& record : ExportableTitles(fixture.state))
      shown.push_back(record.number + record.title);
    return shown;
  };
  EXPECT_EQ(titles(), (std::vector<std::string>{"01" + Title("一"), "02" + Title("二"), "03" + Title("三")}));
  fixture.state.TermFileName = "tango02.txt";
  EXPECT_EQ(titles(), (std::vector<std::string>{"02" + Title("二"), "01" + Title("一"), "03" + Title("三")}));
}

TEST(CsvFileNameFor, IsTheTitleWithoutTrailingBlanksAndNoSlash) {
  EXPECT_EQ(CsvFileNameFor({"01", Title("基本英単語")}), "基本英単語.csv");
  EXPECT_EQ(CsvFileNameFor({"02", Title("英語/日本語")}), "英語_日本語.csv");
}

}  // namespace
}  // namespace pokopen
