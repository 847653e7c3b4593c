/*
 * Runs the export of a title's terms to a comma or tab list against real files in a working
 * directory, and checks the bytes written, the messages shown and what is left on disk. A test
 * plants term records through the fixture, exports them, and compares whole files and whole
 * message lists, so an extra message fails as well as a wrong one. Refused and stopped exports are
 * held against a snapshot of the directory taken before the call. Round trips go back through
 * ImportTermFile, which ties the quoting of the export to what the import reads.
 */
#include "core/maintenance/csv_export.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/files/catalogue.h"
#include "core/guard.h"
#include "core/maintenance/term_import.h"
#include "core/quiz/shared_state.h"
#include "core/text/cp932.h"
#include "tests/core/quiz_fixture.h"
#include "tests/core/record_bytes.h"
#include "tests/core/stopping_progress.h"
#include "tools/sample_titles.h"

namespace pokopen {
namespace {

namespace fs = std::filesystem;
using Shown = RecordingScreen::Shown;

// The UTF-8 byte order mark. The comma form starts with it; the tab form does not, and neither
// does the file of a title without records.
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
    // The title has to be in the catalogue first, because the name of its term file comes from the
    // record that FindTitle gives back.
    WriteTitle(title, 0);
    const TitleRecord record = FindTitle(title);
    // The bytes go in as given, with no conversion, so a test can also plant bytes that are not
    // valid CP932.
    dir.Write(TermFileNameOf(record).value(), termBytes);
    return record;
  }
  // False means that the export was refused, failed or was stopped; the reason is then the last
  // message on the recording screen.
  bool Write(const TitleRecord& title, const std::string& path, Progress& progress = Unwatched(),
             ExportForm form = ExportForm::kCsv) {
    return Guarded(screen, [&] { ExportCsv(context, title, path, form, progress); });
  }
};

// The tab form also quotes a comma: the import takes a list with a comma
// outside quotes for a comma list.
TEST(CsvField, QuotesWhatTheImportWouldOtherwiseReadDifferently) {
  // Blanks at the end are dropped before the need for quotes is judged: five blanks give an empty
  // field, and a tab followed by two blanks keeps the tab. A quote inside is doubled and the field
  // then wrapped, so a single quote becomes four. A tab calls for quotes in the tab form only, and
  // the full-width space does not count as a blank.
  const struct {
    const char* text;
    const char* csv;
    const char* tab;
  } cases[] = {
      {"apple      ", "apple", "apple"},
      {"", "", ""},
      {"     ", "", ""},
      {"a,b", "\"a,b\"", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\"", "\"\"\"\""},
      {" lead", "\" lead\"", "\" lead\""},
      {"two\r\nlines", "\"two\r\nlines\"", "\"two\r\nlines\""},
      {"cr\ronly", "\"cr\ronly\"", "\"cr\ronly\""},
      {"lf\nonly", "\"lf\nonly\"", "\"lf\nonly\""},
      {"a\tb", "a\tb", "\"a\tb\""},
      {"\tlead", "\tlead", "\"\tlead\""},
      {"trail\t  ", "trail\t", "\"trail\t\""},
      {"ｶﾀｶﾅ　全角の空白", "ｶﾀｶﾅ　全角の空白", "ｶﾀｶﾅ　全角の空白"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(CsvField(row.text), row.csv) << "[" << row.text << "]";
    EXPECT_EQ(TabField(row.text), row.tab) << "[" << row.text << "]";
  }
}

TEST(ExportCsv, WritesOneLinePerRecordInUtf8WithAMarkAndCrLf) {
  Export fixture;
  // The last two records have an empty side. The separator is written all the same, so a line
  // still has two fields: an empty content ends the line right after the comma, an empty term
  // starts it with one.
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

TEST(ExportCsv, WritesTheTabFormInUtf8WithoutAMarkWithCrLf) {
  Export fixture;
  // The fifth record tells the two rules apart: its term holds the separator and is quoted, while
  // its content loses the two blanks at its end and keeps the one inside without quotes.
  const TitleRecord title =
      fixture.AddTitle("果物", TermBytesOfText("apple", "りんご") + TermBytesOfText("a,b", "say \"hi\"") +
                                   TermBytesOfText(" lead", "") + TermBytesOfText("", "ｶﾀｶﾅ") +
                                   TermBytesOfText("a\tb", "c d  "));
  ASSERT_TRUE(fixture.Write(title, "./果物.txt", Unwatched(), ExportForm::kTabs));
  EXPECT_EQ(fixture.dir.Read("果物.txt"), "apple\tりんご\r\n"
                                          "\"a,b\"\t\"say \"\"hi\"\"\"\r\n"
                                          "\" lead\"\t\r\n"
                                          "\tｶﾀｶﾅ\r\n"
                                          "\"a\tb\"\tc d\r\n");
  EXPECT_EQ(
      fixture.screen.messages,
      (std::vector<Shown>{{"タイトル [果物] の用語 5 件を書き出しました。\n./果物.txt", "メッセージ"}}));
  EXPECT_EQ(std::distance(fs::directory_iterator(fixture.dir.path()), fs::directory_iterator()), 3);
}

// Every title is exported in both forms, each imported back as a new title,
// and its new term file compared with the original byte for byte.
void ExpectRoundTrip(Export& fixture, const std::vector<TitleRecord>& titles) {
  // Counts on across both forms, so that no two imports share a title: with three titles the
  // copies run from 読み戻し1 to 読み戻し6, and FindTitle can only meet the one just made.
  int copies = 0;
  for (const auto& [form, path] :
       {std::pair{ExportForm::kCsv, "./export.csv"}, std::pair{ExportForm::kTabs, "./export.txt"}}) {
    for (const TitleRecord& title : titles) {
      const std::string original = fixture.dir.Read(TermFileNameOf(title).value());
      SCOPED_TRACE(testing::Message() << title.title << " " << path);
      // From the second title on, the same path already holds the previous export, so replacing a
      // file is exercised too. The message is looked up only when the assertion fails, and by then
      // the failed call has left one. A fatal failure leaves this helper but not the test that
      // called it.
      ASSERT_TRUE(fixture.Write(title, path, Unwatched(), form)) << fixture.screen.messages.back().text;
      const std::string copy = "読み戻し" + std::to_string(++copies);
      ASSERT_TRUE(Guarded(fixture.screen, [&] { ImportTermFile(fixture.context, copy, path); }))
          << fixture.screen.messages.back().text;
      // The export has dropped the filling blanks, so the files can only be equal if the import
      // fills both fields to their full width again.
      EXPECT_EQ(fixture.dir.Read(TermFileNameOf(FindTitle(copy)).value()), original);
    }
  }
}

TEST(ExportCsv, ImportsBackIntoTheSameTermFileForTheSamples) {
  Export fixture;
  std::vector<samples::SampleTitle> sources;
  // The order in which a directory is listed is not fixed. That does no harm, because the titles
  // are read back by number and each is compared with its own term file.
  for (const auto& entry : fs::directory_iterator(SAMPLE_SOURCES_DIR)) {
    if (entry.path().extension() == ".tsv") sources.push_back(samples::ReadSampleTitle(entry.path()));
  }
  // Without this, a wrong or empty directory would leave nothing to loop over and the test would
  // pass without checking anything.
  ASSERT_FALSE(sources.empty());
  // Takes no path and writes into the current directory, so the fixture has to exist before this
  // call.
  samples::WriteSampleTitles(sources);
  std::vector<TitleRecord> titles;
  // Titles are numbered from 1, and the fixture starts without any, so 1 to the number of sources
  // covers just the samples written above.
  for (std::int32_t n = 1; n <= static_cast<std::int32_t>(sources.size()); ++n)
    titles.push_back(ReadTitle(n));
  ExpectRoundTrip(fixture, titles);
}

TEST(ExportCsv, ImportsBackIntoTheSameTermFileForFieldsThatNeedQuotesOrFillTheirWidth) {
  Export fixture;
  // The first title has separators, quotes and line breaks inside fields, and a record with both
  // fields empty that must not be skipped. The third fills its 50-byte fields to the last byte: 25
  // two-byte characters, 49 letters and a comma, or a blank, 24 two-byte characters and a letter.
  // Such a field has no filling blank, so nothing may be cut from it.
  const std::vector<TitleRecord> titles{
      fixture.AddTitle("区切りと引用符", TermBytesOfText("a,b,c", "\"quoted\"") + TermBytesOfText("\"", ",") +
                                             TermBytesOfText("  two blanks", "end, ") +
                                             TermBytesOfText("line\r\nend", "cr\ronly") +
                                             TermBytesOfText("", "") + TermBytesOfText("only a term", "") +
                                             TermBytesOfText("", "only a content") +
                                             TermBytesOfText("a\tb", "\tfirst, then  ") +
                                             TermBytesOfText(" \t ", "\"a\"\t\"b\"")),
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
  // An older file at the target shows that an export of no records still replaces what was there.
  fixture.dir.Write("out.csv", "old contents\r\n");
  ASSERT_TRUE(fixture.Write(title, "./out.csv"));
  // Not even the byte order mark is written.
  EXPECT_EQ(fixture.dir.Read("out.csv"), "");
  EXPECT_TRUE(fixture.dir.Exists("out.csv"));
  // The order counts: the notice that there are no terms comes first, the report of 0 records
  // after the file is written.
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
    // A new fixture for each row keeps the messages and the directory count of one case out of the
    // next.
    Export fixture;
    const TitleRecord title = fixture.AddTitle("果物", TermBytesOfText("apple", "りんご"));
    fs::create_directory(fixture.dir.path() / "フォルダー");
    EXPECT_FALSE(fixture.Write(title, row.path));
    EXPECT_EQ(fixture.screen.messages, (std::vector<Shown>{{row.message, "メッセージ"}}));
    EXPECT_TRUE(fs::is_empty(fixture.dir.path() / "フォルダー"));
    // The three entries are the catalogue, the term file and the folder made above, so the failed
    // export has added none.
    EXPECT_EQ(std::distance(fs::directory_iterator(fixture.dir.path()), fs::directory_iterator()), 3);
  }
}

// Every file under the working directory, by relative path, with its bytes
// (a link by what it points to).
std::map<std::string, std::string> Snapshot(const WorkDir& dir) {
  std::map<std::string, std::string> files;
  // The iterator lists a link to a directory but does not go into it. A link that leads back to
  // the working folder therefore cannot make the walk endless.
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    const std::string name = fs::relative(entry.path(), dir.path()).string();
    // Has to be asked before is_regular_file, which follows links and would record a link to a
    // file as that file's bytes. Folders get no entry of their own; only the files and links in
    // them count.
    if (entry.is_symlink()) {
      files[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      files[name] = dir.Read(name);
    }
  }
  return files;
}

// Records of numbered terms, enough for several reports of progress.
std::string ManyRecords(int count) {
  // Numbering the terms makes the records differ, so a lost, doubled or swapped one would show in
  // a comparison of the exported bytes.
  std::string bytes;
  for (int n = 1; n <= count; ++n)
    bytes += TermBytesOfText("term" + std::to_string(n), "内容" + std::to_string(n));
  return bytes;
}

TEST(ExportCsv, AProgressToTheEndSeesEveryRecordAndChangesNoByte) {
  Export fixture;
  const TitleRecord title = fixture.AddTitle("大きいタイトル", ManyRecords(10000));
  ASSERT_TRUE(fixture.Write(title, "./unwatched.csv"));
  StoppingProgress progress;
  ASSERT_TRUE(fixture.Write(title, "./watched.csv", progress));
  EXPECT_EQ(fixture.dir.Read("watched.csv"), fixture.dir.Read("unwatched.csv"));
  // The total is announced once, not again with each report.
  EXPECT_EQ(progress.totals, (std::vector<std::int64_t>{10000}));
  // A report comes after every 4096 records and one more at the end: 4096, 8192, and 10000 after
  // the last 1808.
  EXPECT_EQ(progress.dones, (std::vector<std::int64_t>{4096, 8192, 10000}));
}

// Stopped at each report, the last one included, an export writes nothing:
// a file already at the target keeps its bytes, and no temporary is left.
TEST(ExportCsv, StoppedAtAnyPointLeavesEveryFileAsItWasAndSaysSo) {
  for (const bool targetThere : {false, true}) {
    // 10000 records give three reports, so these are all the places to stop. At the third the
    // records have all been counted, and still the target must be untouched: it may only be
    // replaced after the last report has been answered.
    for (int stopAt = 1; stopAt <= 3; ++stopAt) {
      SCOPED_TRACE(testing::Message() << "stop at " << stopAt << (targetThere ? ", over a file" : ""));
      Export fixture;
      const TitleRecord title = fixture.AddTitle("大きいタイトル", ManyRecords(10000));
      if (targetThere) fixture.dir.Write("out.csv", "old contents\r\n");
      const auto before = Snapshot(fixture.dir);
      StoppingProgress progress(stopAt);
      EXPECT_FALSE(fixture.Write(title, "./out.csv", progress));
      // As many reports as the number of the stop means that the export asked nothing more once it
      // was told to stop.
      EXPECT_EQ(progress.dones.size(), static_cast<std::size_t>(stopAt));
      EXPECT_EQ(Snapshot(fixture.dir), before);
      EXPECT_EQ(fixture.screen.messages,
                (std::vector<Shown>{
                    {"書き出しを取り消しました。./out.csv には何も書き出していません", "メッセージ"}}));
    }
  }
}

// The tab form goes through the export's own checks: a name the program
// keeps is refused, and a stop leaves the target as it was.
TEST(ExportCsv, TheTabFormRefusesAndStopsAsTheCsvDoes) {
  Export fixture;
  // 5000 records pass the first report at 4096, so there is a point to stop at before the end.
  const TitleRecord title = fixture.AddTitle("英単語", ManyRecords(5000));
  fixture.dir.Write("out.txt", "old contents\r\n");
  const auto before = Snapshot(fixture.dir);
  // No title has the number 7 here. The name is refused because a later title could take it, not
  // because a file is there.
  EXPECT_FALSE(fixture.Write(title, "./tango07.txt", Unwatched(), ExportForm::kTabs));
  StoppingProgress progress(1);
  EXPECT_FALSE(fixture.Write(title, "./out.txt", progress, ExportForm::kTabs));
  // One snapshot serves for both calls, since neither may change anything.
  EXPECT_EQ(Snapshot(fixture.dir), before);
  EXPECT_EQ(
      fixture.screen.messages,
      (std::vector<Shown>{{"./tango07.txt には書き出せません。作業フォルダーの tango07.txt は、このプロ"
                           "グラムが用語ファイルに使う名前です。別の名前か別のフォルダーを選んで下さい",
                           "メッセージ"},
                          {"書き出しを取り消しました。./out.txt には何も書き出していません", "メッセージ"}}));
}

TEST(ExportCsv, RefusesEveryPathToAFileTheProgramKeepsAndWritesNothing) {
  Export fixture;
  const TitleRecord title = fixture.AddTitle("英単語", TermBytesOfText("apple", "りんご"));
  // The second title owns tango02.txt, the target of many rows below, while the export is of the
  // first: the refusal covers the files of other titles too.
  fixture.AddTitle("果物", TermBytesOfText("banana", "バナナ") + TermBytesOfText("cherry", "さくらんぼ"));
  fixture.dir.Write("work.tmp", TermBytesOfText("scratch", "作業"));
  fixture.dir.Write("FACE02.ICO", "picture");
  const fs::path work = fixture.dir.path();
  const std::string folder = work.filename().string();
  fs::create_directory(work / "別のフォルダー");
  // Both links have harmless names outside the working folder and can only be recognised by the
  // file they lead to. The symbolic one is resolved by its path; the hard one has no path back and
  // needs a comparison of the files themselves.
  fs::create_symlink(work / "tango02.txt", work / "別のフォルダー/記号リンク.csv");
  fs::create_hard_link(work / "tango02.txt", work / "別のフォルダー/ハードリンク.csv");
  fs::create_directory_symlink(work, work / "別のフォルダー/作業フォルダーへ");
  fs::create_directories(work / "backup/20270104-103015-1");
  fs::create_directory_symlink(work / "backup", work / "別のフォルダー/バックアップへ");

  const std::string named = " は、このプログラムが";
  const std::string linked = " と同じファイルです (リンク)。";
  const std::string pick = "別の名前か別のフォルダーを選んで下さい";
  const std::string inBackups =
      "バックアップのフォルダー ./backup とその中には、このプログラムのバックアップだけを置きます。";
  // The rows reach a kept file by its plain name, through a parent folder, by an absolute path and
  // through links; then come reserved names, whether or not a file has them, and places inside the
  // backup folder. The last row is different: tango02.txt.csv is not reserved itself, but the
  // temporary written beside it, tango02.txt.csv.XXXXXX.new, would look like one of the program's
  // own.
  const struct {
    std::string path;
    std::string why;
  } cases[] = {
      {"tango02.txt", "作業フォルダーの tango02.txt" + named + "用語ファイルに使う名前です。"},
      {"./../" + folder + "/tango02.txt",
       "作業フォルダーの tango02.txt" + named + "用語ファイルに使う名前です。"},
      {(work / "tango02.txt").string(),
       "作業フォルダーの tango02.txt" + named + "用語ファイルに使う名前です。"},
      {"./別のフォルダー/作業フォルダーへ/tango02.txt",
       "作業フォルダーの tango02.txt" + named + "用語ファイルに使う名前です。"},
      {"./別のフォルダー/記号リンク.csv",
       "作業フォルダーの tango02.txt (このプログラムの用語ファイル)" + linked},
      {"./別のフォルダー/ハードリンク.csv",
       "作業フォルダーの tango02.txt (このプログラムの用語ファイル)" + linked},
      {"./tatol.txt", "作業フォルダーの tatol.txt" + named + "タイトルの一覧に使う名前です。"},
      {"./work.tmp", "作業フォルダーの work.tmp" + named + "ファイル読込の作業ファイルに使う名前です。"},
      {"./FACE02.ICO", "作業フォルダーの FACE02.ICO" + named + "正解と間違いの絵に使う名前です。"},
      {"./pokopen.journal",
       "作業フォルダーの pokopen.journal" + named + "書き込み途中の記録に使う名前です。"},
      {"./.pokopen-quiz.lock",
       "作業フォルダーの .pokopen-quiz.lock" + named + "二重起動を防ぐロックファイルに使う名前です。"},
      {"./tango07.txt", "作業フォルダーの tango07.txt" + named + "用語ファイルに使う名前です。"},
      {"./tango02.txt.a1B2c3.new", "作業フォルダーの tango02.txt.a1B2c3.new" + named +
                                       "用語ファイルの書き込み途中のファイルに使う名前です。"},
      {"./tango05.txt.old",
       "作業フォルダーの tango05.txt.old" + named + "用語ファイルの退避ファイルに使う名前です。"},
      {"./backup", "作業フォルダーの backup" + named + "バックアップのフォルダーに使う名前です。"},
      {"./backup/英単語.csv", inBackups},
      {"./backup/20270104-103015-1/英単語.csv", inBackups},
      {"./別のフォルダー/バックアップへ/英単語.csv", inBackups},
      {"./tango02.txt.csv",
       "書き出しの途中で作業フォルダーに置く tango02.txt.csv.XXXXXX.new が、このプログラムが"
       "用語ファイルの書き込み途中のファイルに使う名前になります。"},
  };
  const auto before = Snapshot(fixture.dir);
  for (const auto& row : cases) {
    SCOPED_TRACE(row.path);
    // The fixture is shared by the rows, so the message of the row before has to go before the
    // list is compared.
    fixture.screen.messages.clear();
    EXPECT_FALSE(fixture.Write(title, row.path));
    // The message opens with the path as it was given, not as resolved; the reason after it names
    // the file in the working folder that the path leads to.
    EXPECT_EQ(fixture.screen.messages,
              (std::vector<Shown>{{row.path + " には書き出せません。" + row.why + pick, "メッセージ"}}));
    EXPECT_EQ(Snapshot(fixture.dir), before);
  }
}

// The text for folders other than the working one. It advises another name only, since another
// folder would not help, where the refusal inside the working folder offers both.
std::string OwnNameRefusal(const std::string& path, const std::string& name, const std::string& holds) {
  return path + " には書き出せません。" + name + " は、このプログラムが自分のファイル (" + holds +
         ") に使う名前です。どのフォルダーでも、この名前では書き出しません。別の名前を選んで下さい";
}

// A folder that is not the working one cannot be told from a second view of
// it, so the program's own names are refused there too, with a file at the
// name or without.
TEST(ExportCsv, RefusesTheProgramsOwnNamesInAnyFolderAndWritesNothing) {
  // Besides the plain names, the rows cover what a write leaves behind: the name, a dot, six
  // letters or digits, and .new or .old. The ending .damaged belongs to the journal alone.
  const struct {
    const char* name;
    const char* holds;
  } cases[] = {
      {"tatol.txt", "タイトルの一覧"},
      {"tango01.txt", "用語ファイル"},
      {"tango99.txt", "用語ファイル"},
      {"work.tmp", "ファイル読込の作業ファイル"},
      {"FACE02.ICO", "正解と間違いの絵"},
      {"MISC20.ICO", "正解と間違いの絵"},
      {"pokopen.journal", "書き込み途中の記録"},
      {".pokopen-quiz.lock", "二重起動を防ぐロックファイル"},
      {"tatol.txt.a1B2c3.new", "タイトルの一覧の書き込み途中のファイル"},
      {"tango02.txt.Zz9yY8.old", "用語ファイルの退避ファイル"},
      {"work.tmp.AZaz09.new", "ファイル読込の作業ファイルの書き込み途中のファイル"},
      {"MISC20.ICO.abcdef.old", "正解と間違いの絵の退避ファイル"},
      {"pokopen.journal.q1w2e3.new", "書き込み途中の記録の書き込み途中のファイル"},
      {".pokopen-quiz.lock.XYZ789.old", "二重起動を防ぐロックファイルの退避ファイル"},
      {"pokopen.journal.a1B2c3.damaged", "書き込み途中の記録の、壊れていて退避したもの"},
  };
  for (const bool fileThere : {false, true}) {
    for (const auto& row : cases) {
      SCOPED_TRACE(testing::Message() << row.name << (fileThere ? ", a file there" : ""));
      Export fixture;
      const TitleRecord title = fixture.AddTitle("英単語", TermBytesOfText("apple", "りんご"));
      fs::create_directory(fixture.dir.path() / "別のフォルダー");
      const std::string path = "./別のフォルダー/" + std::string(row.name);
      // With and without a file the answer must be the same, as the name alone decides. If there
      // is a file, the snapshot also shows that its bytes were left alone.
      if (fileThere) fixture.dir.Write(path, "someone's own bytes\n");
      const auto before = Snapshot(fixture.dir);
      EXPECT_FALSE(fixture.Write(title, path));
      EXPECT_EQ(fixture.screen.messages,
                (std::vector<Shown>{{OwnNameRefusal(path, row.name, row.holds), "メッセージ"}}));
      EXPECT_EQ(Snapshot(fixture.dir), before);
    }
  }
}

TEST(ExportCsv, WritesANameThatOnlyResemblesOneOfTheProgramsAndAnOrdinaryName) {
  Export fixture;
  const TitleRecord title = fixture.AddTitle("英単語", TermBytesOfText("apple", "りんご"));
  fs::create_directory(fixture.dir.path() / "別のフォルダー");
  const std::string other = "./別のフォルダー/";
  // Near misses that must stay usable: one or three digits instead of two, a temporary's middle
  // part of three or seven characters or with a sign in it, .damaged after a name other than the
  // journal's, and lower case for face02.ico, as the match minds case. tatol.txt.csv is allowed
  // here because it is not in the working folder, where its temporary would clash.
  const std::vector<std::string> paths{
      other + "tango1.txt",
      other + "tango001.txt",
      other + "tatol.txt.csv",
      other + "tatol.txt.new",
      other + "tango01.txt.abc.new",
      other + "tango01.txt.a1B2c3d.new",
      other + "tango01.txt.a1-2c3.old",
      other + "tango01.txt.~1B2c3.old",
      other + "tango01.txt.1B2c3~.old",
      other + "tango01.txt.a1B2c3.damaged",
      other + "pokopen.journal.a1B2c3.damaged.csv",
      other + "face02.ico",
      "./英単語.csv",
      "./tango01.csv",
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(fixture.Write(title, path)) << fixture.screen.messages.back().text;
    EXPECT_EQ(fixture.dir.Read(path), kMark + "apple,りんご\r\n");
  }
  // The title exported is number 1, so its own term file lay beside ./tango01.csv during that
  // export and must come through unchanged.
  EXPECT_EQ(fixture.dir.Read("tango01.txt"), TermBytesOfText("apple", "りんご"));
}

// A FUSE view of a folder (bindfs: another device, the same files),
// unmounted when it goes. Mounted() is false where bindfs or FUSE is not to
// be had.
class BindfsView {
 public:
  explicit BindfsView(const fs::path& folder) {
    // mkdtemp writes the name it chose over the X's, so it needs a buffer it may change. If it
    // fails, path_ stays empty and mounted_ false, and the destructor has nothing to undo.
    std::string pattern = (fs::temp_directory_path() / "pokopen-view-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    // The checks run from left to right and stop at the first that fails, so a mount is tried only
    // where the command and the FUSE device are both there.
    mounted_ =
        std::system("command -v bindfs >/dev/null 2>&1") == 0 && fs::exists("/dev/fuse") &&
        std::system(("bindfs '" + folder.string() + "' '" + path_.string() + "' 2>/dev/null").c_str()) == 0;
  }
  ~BindfsView() {
    const std::string view = "'" + path_.string() + "'";
    if (mounted_ && std::system(("fusermount3 -u " + view + " 2>/dev/null || umount " + view).c_str()) != 0)
      ADD_FAILURE() << "could not unmount " << view;
    // Comes after the unmounting, since a mount point cannot be removed. rmdir takes an empty
    // folder only, so if the view is still mounted, the files seen through it stay.
    if (!path_.empty()) ::rmdir(path_.c_str());
  }
  // A copy would unmount and remove the same folder a second time.
  BindfsView(const BindfsView&) = delete;
  BindfsView& operator=(const BindfsView&) = delete;

  bool Mounted() const { return mounted_; }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
  bool mounted_ = false;
};

TEST(ExportCsv, RefusesTheCatalogueThroughASecondViewOfTheWorkingFolder) {
  Export fixture;
  const TitleRecord title = fixture.AddTitle("英単語", TermBytesOfText("apple", "りんご"));
  // Declared after the fixture and so destroyed before it: the view is unmounted while the folder
  // behind it still exists.
  BindfsView view(fixture.dir.path());
  if (!view.Mounted()) GTEST_SKIP() << "no bindfs, or no FUSE mount allowed here";
  // The view is the same folder, but not the same folder on disk.
  ASSERT_TRUE(fs::exists(view.path() / "tatol.txt"));
  // The premise of the test: comparing device and file number does not match the two folders, so
  // only the name can give the catalogue away.
  ASSERT_FALSE(fs::equivalent(view.path(), fixture.dir.path()));
  const auto before = Snapshot(fixture.dir);
  const std::string path = (view.path() / "tatol.txt").string();
  EXPECT_FALSE(fixture.Write(title, path));
  EXPECT_EQ(fixture.screen.messages,
            (std::vector<Shown>{{OwnNameRefusal(path, "tatol.txt", "タイトルの一覧"), "メッセージ"}}));
  EXPECT_EQ(Snapshot(fixture.dir), before);
}

TEST(ExportCsv, SaysHowManyFieldsHeldBytesThatAreNotCp932AndWhereTheFirstWas) {
  Export fixture;
  const std::string unassigned = "\x85\x40";  // a lead byte whose code CP932 leaves empty
  const std::string loneLead = "ab\x82";      // followed by the field's blanks
  // Counted by field, not by byte or record: the content of record 2 and both fields of record 3
  // make 3, and the first of them is the content of record 2.
  const TitleRecord title =
      fixture.AddTitle("壊れた字", TermBytesOfText("fine", "大丈夫") + TermBytes("ok", unassigned) +
                                       TermBytes(loneLead, unassigned));
  ASSERT_TRUE(fixture.Write(title, "./out.csv"));
  EXPECT_EQ(fixture.screen.messages,
            (std::vector<Shown>{
                {"タイトル [壊れた字] の用語 3 件を書き出しました。\n./out.csv\n"
                 "CP932 として読めないバイトを含む項目が 3 個あり、そのバイトは「\uFFFD」にしました "
                 "(最初はレコード 2 の内容)。このファイルは、その文字を直すまでファイル読込で読み込めません",
                 "メッセージ"}}));
  // Only the lead byte is replaced, and reading goes on right after it: in 85 40 the 40 is read
  // again by itself and gives @. After ab 82 come filling blanks, which are dropped as usual.
  EXPECT_EQ(fixture.dir.Read("out.csv"), kMark + "fine,大丈夫\r\nok,\uFFFD@\r\nab\uFFFD,\uFFFD@\r\n");
  // As the message says, the import takes nothing back from it.
  EXPECT_FALSE(Guarded(fixture.screen, [&] { ImportTermFile(fixture.context, "読み戻し", "./out.csv"); }));
}

TEST(CsvFileNameFor, IsTheTitleWithoutTrailingBlanksAndNoSlash) {
  EXPECT_EQ(CsvFileNameFor({"01", Title("基本英単語")}), "基本英単語.csv");
  // A slash in a file name would be taken for a folder, so it becomes an underscore.
  EXPECT_EQ(CsvFileNameFor({"02", Title("英語/日本語")}), "英語_日本語.csv");
}

}  // namespace
}  // namespace pokopen
