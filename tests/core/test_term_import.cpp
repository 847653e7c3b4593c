/*
 * Exercises the import of a term list from four sides: telling the encoding of a source,
 * recognising a file that already holds term records, converting separated text into records, and
 * registering the result under a new title. The tests put real files into a WorkDir and hand the
 * code relative paths, so results are read back as bytes from work.tmp, tango01.txt or tango02.txt
 * and tatol.txt. The import tests go through Guarded with a recording screen, which turns refusals
 * into messages that can be compared. Snapshots of the folder before and after show that a
 * refused, declined or stopped import changes nothing, and a progress object that logs or stops
 * checks when the work reports.
 */
#include "core/maintenance/term_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/context.h"
#include "core/errors.h"
#include "core/files/backup.h"
#include "core/files/catalogue.h"
#include "core/files/interrupted_writes.h"
#include "core/guard.h"
#include "core/quiz/random_lists.h"
#include "core/quiz/shared_state.h"
#include "core/text/cp932.h"
#include "tests/core/record_bytes.h"
#include "tests/core/recording_screen.h"
#include "tests/core/stopping_progress.h"
#include "tests/core/work_dir.h"

namespace pokopen {
namespace {

namespace fs = std::filesystem;

const std::string kCrLf = "\r\n";

// String literals here are UTF-8, so CP932 sources and expected record bytes pass through this
// first.
std::string Sjis(std::string_view utf8) { return cp932::Encode(utf8); }

// Every file of the working directory with its bytes; other entries by kind.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  // The map sorts by name, so two snapshots compare equal whatever order the directory is listed
  // in.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    // Links are asked for first because is_regular_file follows them: a link to a file would
    // otherwise be recorded with its target's bytes and pass for a real file.
    if (entry.is_symlink()) {
      files[name] = "<link to " + fs::read_symlink(entry.path()).string() + ">";
    } else if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      files[name] = std::string(std::istreambuf_iterator<char>(in), {});
    } else {
      // Folders are not entered, so a change inside one does not show in a comparison of
      // snapshots.
      files[name] = "<folder>";
    }
  }
  return files;
}

std::string Repeated(std::string_view text, int times) {
  std::string repeated;
  for (int n = 0; n < times; ++n) repeated += text;
  return repeated;
}

// --- telling the source's encoding ---

struct EncodingCase {
  const char* name;
  std::string bytes;
  SourceEncoding encoding;
  // Length of the byte order mark at the start of the source: 3 for EF BB BF, 0 where there is
  // none.
  std::size_t markLength;
};

class DetectEncodingOf : public testing::TestWithParam<EncodingCase> {};

// In character_across_chunks the 65,535 letters leave room for just the first byte of あ in the
// first chunk; its other two bytes open the second. The check has to carry a half-read character
// over, or this valid file would be taken for CP932. Plain ASCII and an empty file fit both
// encodings and are reported as CP932.
TEST_P(DetectEncodingOf, TellsUtf8FromCp932) {
  WorkDir dir;
  dir.Write("source.csv", GetParam().bytes);
  const EncodingFound found = DetectEncoding("./source.csv");
  EXPECT_EQ(found.encoding, GetParam().encoding);
  EXPECT_EQ(found.markLength, GetParam().markLength);
}

// A chunk of the check is 65,536 bytes: the boundary cases put a character
// or a fault just behind it.
INSTANTIATE_TEST_SUITE_P(
    Cases, DetectEncodingOf,
    testing::Values(
        EncodingCase{"mark_means_utf8",
                     "\xEF\xBB\xBF"
                     "a,b\r\n",
                     SourceEncoding::Utf8, 3},
        EncodingCase{"mark_wins_over_invalid_bytes", "\xEF\xBB\xBF\x88\x9f", SourceEncoding::Utf8, 3},
        EncodingCase{"valid_utf8_japanese", "りんご,apple\r\n", SourceEncoding::Utf8, 0},
        EncodingCase{"cp932_japanese", Sjis("りんご,林檎\r\n"), SourceEncoding::Cp932, 0},
        EncodingCase{"ascii_only_is_cp932", "apple,banana\r\n", SourceEncoding::Cp932, 0},
        EncodingCase{"empty_file", "", SourceEncoding::Cp932, 0},
        EncodingCase{"overlong_is_not_utf8", "\xC0\xAF,x", SourceEncoding::Cp932, 0},
        EncodingCase{"surrogate_is_not_utf8", "\xED\xA0\x80,x", SourceEncoding::Cp932, 0},
        EncodingCase{"cut_sequence_at_end", "a,\xE3\x81", SourceEncoding::Cp932, 0},
        EncodingCase{"character_across_chunks", std::string(65535, 'a') + "あ", SourceEncoding::Utf8, 0},
        EncodingCase{"fault_after_first_chunk", "あ" + std::string(70000, 'a') + "\x88\x9f",
                     SourceEncoding::Cp932, 0}),
    [](const testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

TEST(DetectEncoding, RefusesUtf16AndBinaryFiles) {
  WorkDir dir;
  // The explicit length 6 keeps the NUL bytes: built from the bare literal, each string would end
  // at its first NUL and no longer look like UTF-16.
  const std::vector<std::string> refused{
      "\xFF\xFE" + std::string("a\0,\0b\0", 6),
      "\xFE\xFF" + std::string("\0a\0,\0b", 6),
      std::string("a\0,\0b\0", 6),       // UTF-16 without a mark
      std::string(70000, 'a') + "\x01",  // a control code past the first chunk
      "\xEF\xBB\xBF" + std::string("a,\x1b"),
  };
  for (const std::string& bytes : refused) {
    dir.Write("source.csv", bytes);
    // Only the first 8 bytes go into the failure text, since one of these sources is over 70,000
    // bytes long.
    EXPECT_THROW(DetectEncoding("./source.csv"), Refusal) << bytes.substr(0, 8);
  }
  // Tabs, form feeds and an old end-of-file mark are text.
  dir.Write("source.csv", "a\t,b\r\n\f\x1a");
  EXPECT_EQ(DetectEncoding("./source.csv").encoding, SourceEncoding::Cp932);
}

// --- the term-record form ---

// A comma-separated line of exactly 110 bytes and its CR LF: a line that
// ends where a term record would end.
std::string CsvLineOf112Bytes(const std::string& term, char fill) {
  std::string line = term + ",";
  // Everything after the comma becomes the second field. For apple the term and comma take 6
  // bytes, 104 fill characters follow, and CR LF brings the line to 112 bytes.
  line.resize(110, fill);
  return line + kCrLf;
}

TEST(IsFixedFormat, TakesOnlyWholeRecordsWithBlankReservedBytesAndCrLf) {
  WorkDir dir;
  const std::string record = TermBytes("apple", "ringo");
  std::string reservedUsed = record;
  // Byte 55 falls in the part a record leaves blank. The altered record is used as the second of
  // two, so a check that stopped after the first record would miss it.
  reservedUsed[55] = 'x';
  // Each of these lines is 112 bytes with CR LF in the last two, so neither the file's size nor
  // its line ends tell it from twelve records. What gives it away is the fill letters lying over
  // the reserved bytes.
  const std::string twelveLongLines = [] {
    std::string lines;
    for (int n = 0; n < 12; ++n)
      lines += CsvLineOf112Bytes("word" + std::to_string(n), static_cast<char>('a' + n));
    return lines;
  }();
  // The last element is the expected answer. In the case that ends at byte 111, the blank fill
  // makes the first 112 bytes look like a whole record; only the 12 bytes of the next line, 124 in
  // all, show that the file is a list. Judging by the first record alone would copy such a list
  // unconverted.
  const std::vector<std::tuple<const char*, std::string, bool>> cases = {
      {"one record", record, true},
      {"three records", record + TermBytes("pear", "nashi") + TermBytes("", ""), true},
      {"a record, then free text", record + "free text, not a record", false},
      {"a record cut short", record.substr(0, 111), false},
      {"LF CR at its end", record.substr(0, 110) + "\n\r", false},
      {"the second record without its CR LF", record + record.substr(0, 110) + "  ", false},
      {"text in the reserved bytes", record + reservedUsed, false},
      {"a short comma-separated line", "apple,ringo\r\n", false},
      {"a first line that ends at byte 111", CsvLineOf112Bytes("apple", ' ') + "pear,nashi\r\n", false},
      {"twelve lines of 112 bytes", twelveLongLines, false},
      {"an empty file", "", false},
  };
  for (const auto& [name, bytes, fixed] : cases) {
    dir.Write("source.txt", bytes);
    EXPECT_EQ(IsFixedFormat("./source.txt"), fixed) << name;
  }
}

// --- the conversion ---

struct ConvertCase {
  const char* name;
  std::string source;  // CP932
  // Term and content as the CP932 bytes expected in the file, in the order they are written.
  std::vector<std::pair<std::string, std::string>> records;
  // True when the number of fields is odd, so that the last record has a term and an empty
  // content.
  bool lastTermAlone = false;
};

class ConvertCsvOf : public testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertCsvOf, WritesOneRecordPerPair) {
  WorkDir dir;
  dir.Write("source.csv", GetParam().source);
  // The records go to work.tmp in the working folder, not into the returned value, so the file and
  // the counts are checked separately.
  const Conversion conversion = ConvertCsv("./source.csv");

  std::string expected;
  for (const auto& [term, content] : GetParam().records) expected += TermBytes(term, content);
  EXPECT_EQ(dir.Read("work.tmp"), expected);
  EXPECT_EQ(conversion.records, static_cast<std::int64_t>(GetParam().records.size()));
  EXPECT_EQ(conversion.lastTermAlone, GetParam().lastTermAlone);
}

// Fields pair up in reading order and line ends do not restart a pair: a, then b,c, then d gives
// (a, b) and (c, d). A field is cut to 50 bytes without halving a character: 49 letters and the
// two-byte 亜 make 51, so the 49 letters remain. 表 and ソ are there because their second CP932 byte
// is 5C, the code of the ASCII backslash, and must pass through untouched.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertCsvOf,
    testing::Values(ConvertCase{"quotes", "\"apple\",\"ringo\"\r\n", {{"apple", "ringo"}}},
                    ConvertCase{"embedded_commas", "\"a,b\",\"c,d\"\r\n", {{"a,b", "c,d"}}},
                    ConvertCase{"doubled_quotes", "\"say \"\"hi\"\"\",x\r\n", {{"say \"hi\"", "x"}}},
                    ConvertCase{"blank_fields", "a,\r\n,b\r\n", {{"a", ""}, {"", "b"}}},
                    ConvertCase{"split_across_lines", "a\r\nb,c\r\nd\r\n", {{"a", "b"}, {"c", "d"}}},
                    ConvertCase{"last_line_without_line_end", "a,b\r\nc,d", {{"a", "b"}, {"c", "d"}}},
                    ConvertCase{"odd_field_count", "a,b\r\nc\r\n", {{"a", "b"}, {"c", ""}}, true},
                    ConvertCase{"cp932_kept_byte_for_byte", Sjis("表,ソ\r\n"), {{Sjis("表"), Sjis("ソ")}}},
                    ConvertCase{"cut_at_a_whole_character",
                                std::string(49, 'x') + Sjis("亜") + ",y",
                                {{std::string(49, 'x'), "y"}}}),
    [](const testing::TestParamInfo<ConvertCase>& info) { return std::string(info.param.name); });

TEST(ConvertCsv, Utf8SourceGivesTheBytesOfItsCp932Twin) {
  const std::string text = "りんご,林檎\r\n\"①,ｱ\",髙橋\r\n～,−\r\n";
  WorkDir dir;
  dir.Write("twin.csv", Sjis(text));
  ConvertCsv("./twin.csv");
  const std::string fromCp932 = dir.Read("work.tmp");
  // Three lines give three records. Without this check, two conversions that both came out empty
  // would count as equal below.
  ASSERT_EQ(fromCp932.size(), 3 * kTermRecordSize);

  // The mark must not end up in the first term, so both forms have to give the same bytes.
  for (const std::string& mark : {std::string(), std::string("\xEF\xBB\xBF")}) {
    dir.Write("utf8.csv", mark + text);
    ConvertCsv("./utf8.csv");
    EXPECT_EQ(dir.Read("work.tmp"), fromCp932) << (mark.empty() ? "without" : "with") << " mark";
  }
}

// The reader takes 16,384 bytes at a time: a character that its reads split
// after one or two bytes, seen whole before, still gives its CP932 bytes.
TEST(ConvertCsv, ACharacterSplitBetweenReadsGivesTheBytesOfItsTwin) {
  constexpr std::size_t kRead = 16384;
  // The number of bytes of the split character that still belong to the first read.
  for (const std::size_t before : {1u, 2u}) {
    std::string text = "あ,x\r\n";
    while (text.size() + 20 < kRead) text += "a,b\r\n";
    // Fills up so that あ starts at byte 16,383 or 16,382. The first line takes 7 bytes and each
    // further one 5, so the loop stops at 16,367 and 16 or 15 letters are added. The margin of 20
    // in the loop keeps this unsigned count from wrapping below zero.
    text += std::string(kRead - before - text.size(), 'z') + "あい,y\r\n";
    // Confirms that the character really straddles the boundary; otherwise the comparison below
    // would prove nothing.
    ASSERT_EQ(text.substr(kRead - before, 3), "あ");
    WorkDir dir;
    dir.Write("twin.csv", Sjis(text));
    ConvertCsv("./twin.csv");
    const std::string fromCp932 = dir.Read("work.tmp");
    dir.Write("utf8.csv", text);
    ConvertCsv("./utf8.csv");
    EXPECT_EQ(dir.Read("work.tmp"), fromCp932) << before << " byte(s) before the split";
  }
}

// A source that passes for UTF-8 up to some byte, with the records it gives once it is read as
// CP932. The records are held as raw bytes because UTF-8 letters taken for CP932 are stored as
// they stand, not re-encoded.
struct LateCase {
  const char* name;
  std::string source;
  std::string records;  // the bytes of work.tmp
};

// The record of two fields read as CP932 bytes, each cut to a whole character.
std::string AsCp932(std::string_view term, std::string_view content) {
  // The arguments are not encoded again: りんご given in UTF-8 stays its 9 bytes. CutToWidth keeps a
  // double-byte character from being halved at the 50-byte limit.
  return TermBytes(std::string(cp932::CutToWidth(term, kTermWidth)),
                   std::string(cp932::CutToWidth(content, kTermWidth)));
}

class ConvertLateCp932 : public testing::TestWithParam<LateCase> {};

// A list read as UTF-8 until a byte shows it is not is read again from its
// first byte as CP932, whatever was converted and written before: the same
// records as a check of the whole file before converting gives.
TEST_P(ConvertLateCp932, GivesTheSourceBytesAsRecords) {
  WorkDir dir;
  dir.Write("source.csv", GetParam().source);
  ConvertCsv("./source.csv");
  EXPECT_EQ(dir.Read("work.tmp"), GetParam().records);
  EXPECT_EQ(Snapshot(dir.path()).size(), 2u);  // the source and work.tmp: no staged file left
}

// The 2,000 lines of 18 bytes make 36,000, more than two reads of 16,384, so the damage shows up
// well after the first read. In the second case it stands behind 5,000 letters, past the 4,096
// bytes kept of a field, and must still count. 😀 has no CP932 code and would be refused in a UTF-8
// list, so that refusal has to wait until the rest is known to be UTF-8. In the last case the kept
// bytes end after E3, and the space after 81 breaks the character.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertLateCp932,
    testing::Values(LateCase{"damaged_after_many_records_written",
                             Repeated("りんご,林檎\r\n", 2000) + Sjis("梨,なし\r\n"),
                             Repeated(AsCp932("りんご", "林檎"), 2000) + AsCp932(Sjis("梨"), Sjis("なし"))},
                    LateCase{"damaged_only_where_a_long_field_is_read_past",
                             "りんご,林檎\r\n\"" + std::string(5000, 'a') + "\x88\x9f\",x\r\n",
                             AsCp932("りんご", "林檎") + AsCp932(std::string(50, 'a'), "x")},
                    LateCase{"unstorable_then_damaged", "😀,x\r\n\x88\x9f,y\r\n",
                             AsCp932("😀", "x") + AsCp932("\x88\x9f", "y")},
                    LateCase{"a_split_character_damaged_past_the_limit",
                             "あ," + std::string(4095, 'b') + "\xE3\x81 ,c\r\n",
                             AsCp932("あ", std::string(50, 'b')) + AsCp932("c", "")}),
    [](const testing::TestParamInfo<LateCase>& info) { return std::string(info.param.name); });

// The reader keeps the first 4,096 bytes of a field, which here ends inside a
// three-byte character: the record still takes the whole characters that fit.
TEST(ConvertCsv, KeepsAUtf8FieldLongerThanTheReaderHolds) {
  WorkDir dir;
  std::string longText;
  // 2,000 characters are 6,000 bytes. Of the 4,096 kept, 1,365 whole characters take 4,095, and
  // the last byte is the start of a character that is not whole.
  for (int n = 0; n < 2000; ++n) longText += "あ";
  dir.Write("long.csv", longText + ",x\r\n");
  ConvertCsv("./long.csv");
  std::string expected;
  // At two bytes each in CP932, 25 characters fill the 50 bytes of a term exactly.
  for (int n = 0; n < 25; ++n) expected += "あ";
  EXPECT_EQ(dir.Read("work.tmp"), TermBytes(Sjis(expected), "x"));
}

TEST(ConvertCsv, RefusesUnstorableTextNamingItsLineAndKeepsTheScratchFile) {
  WorkDir dir;
  dir.Write("work.tmp", "earlier");
  dir.Write("source.csv", "apple,りんご\r\n\"long\r\nfield\",ok\r\ngrape,ぶどう😀\r\n");
  try {
    ConvertCsv("./source.csv");
    FAIL() << "no refusal";
  } catch (const Refusal& refusal) {
    EXPECT_NE(std::string(refusal.what()).find("source.csv の 4 行目"), std::string::npos) << refusal.what();
  }
  // The earlier scratch file survives, so records converted before the refusal must not go
  // straight into work.tmp.
  EXPECT_EQ(dir.Read("work.tmp"), "earlier");
  EXPECT_FALSE(dir.Exists("work.tmp.new"));
}

// --- the import ---

class Import : public testing::Test {
 protected:
  // Numbers the titles 01, 02 and so on in the order given. The next import takes the following
  // number, so a catalogue of one title leads to tango02.txt, and a test that writes no catalogue
  // gets tango01.txt.
  void WriteCatalogue(const std::vector<std::string>& titles) {
    std::string bytes;
    for (std::size_t n = 1; n <= titles.size(); ++n) {
      bytes += TitleBytes((n < 10 ? "0" : "") + std::to_string(n), titles[n - 1]);
    }
    dir.Write("tatol.txt", bytes);
  }

  // Guarded catches a refusal and shows it on the screen, so tests look for it in Messages() and
  // not for an exception.
  void Run(std::string_view title, const std::string& path, Progress& progress = Unwatched()) {
    Guarded(screen, [&] { ImportTermFile(context, title, path, progress); });
  }

  // Checks the window title of each message while collecting the texts, so tests can compare the
  // texts alone. Questions are recorded separately and do not appear here.
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& shown : screen.messages) {
      EXPECT_EQ(shown.title, "メッセージ");
      texts.push_back(shown.text);
    }
    return texts;
  }

  WorkDir dir;
  SharedState state;
  RecordingScreen screen;
  // A constant source keeps runs repeatable.
  RandomSource random{[] { return std::uint64_t{1}; }};
  TestReview review;
  // Declared last because it is built from the members above. What the import changes through it
  // is read back from state and screen.
  Context context{state, screen, random, review};
};

TEST_F(Import, CopiesATermFileUnchangedAndRequiresARestart) {
  WriteCatalogue({"Fruits"});
  // Bytes that are not CP932 and a tab: the copy must not rewrite them.
  const std::string records =
      TermBytes("apple", "ringo") + TermBytes("pear", "nashi") + TermBytes("\x81\tx", "\xff");
  dir.Write("tango01.txt", records);
  // Starts at the old file, so the check further down shows that the import itself moves the name
  // on to the new one.
  state.TermFileName = "tango01.txt";

  Run("Fruits again", "./tango01.txt");

  EXPECT_EQ(dir.Read("tango02.txt"), records);
  EXPECT_EQ(dir.Read("tatol.txt"), TitleBytes("01", "Fruits") + TitleBytes("02", "Fruits again"));
  EXPECT_EQ(Messages(), (std::vector<std::string>{"タイトル名 [Fruits again] を登録しました",
                                                  "「ぼこぺんくいず」を一度、終了し、再起動して下さい"}));
  EXPECT_EQ(state.TermFileName, "tango02.txt");
  EXPECT_EQ(state.RestartRequired, restart_required::kRequired);
  EXPECT_EQ(state.TestState, test_state::kMustStart);
}

TEST_F(Import, ConvertsAThreeLineCp932SourceTo336Bytes) {
  WriteCatalogue({"Fruits"});
  dir.Write("source.csv", Sjis("apple,りんご\r\npear,梨\r\n\"grape\",\"ぶどう, 葡萄\"\r\n"));

  Run("果物", "./source.csv");

  const std::string expected = TermBytes("apple", Sjis("りんご")) + TermBytes("pear", Sjis("梨")) +
                               TermBytes("grape", Sjis("ぶどう, 葡萄"));
  // Three records of 112 bytes.
  EXPECT_EQ(expected.size(), 336u);
  EXPECT_EQ(dir.Read("tango02.txt"), expected);
  // The scratch file stays behind after a successful import, with the same records as the term
  // file.
  EXPECT_EQ(dir.Read("work.tmp"), expected);
  // The title arrives as UTF-8 and is stored in the catalogue as CP932.
  EXPECT_EQ(dir.Read("tatol.txt"), TitleBytes("01", "Fruits") + TitleBytes("02", Sjis("果物")));
  EXPECT_EQ(Messages().size(), 2u);
  EXPECT_FALSE(dir.Exists("tango02.txt.new"));
}

// An eleven-line UTF-8 list whose first line ends at byte 111 was once
// copied raw as three records of mojibake.
TEST_F(Import, ConvertsACsvWhoseFirstLineEndsWhereARecordWould) {
  WriteCatalogue({"Fruits"});
  // In UTF-8 りんご and its comma take 10 bytes, so 100 blanks follow before the CR LF.
  std::string source = CsvLineOf112Bytes("りんご", ' ');
  for (int n = 2; n <= 11; ++n) source += "果物" + std::to_string(n) + ",fruit " + std::to_string(n) + kCrLf;
  dir.Write("source.csv", source);

  Run("果物", "./source.csv");

  const std::string terms = dir.Read("tango02.txt");
  // Has to stop the test on failure: substr with a start beyond the end would throw.
  ASSERT_EQ(terms.size(), 11 * kTermRecordSize);
  // The blanks after the comma count as an empty content.
  EXPECT_EQ(terms.substr(0, kTermRecordSize), TermBytes(Sjis("りんご"), ""));
  EXPECT_EQ(terms.substr(10 * kTermRecordSize), TermBytes(Sjis("果物11"), "fruit 11"));
}

TEST_F(Import, ReplacesAStrayTermFileOfTheNewNumber) {
  // There is no catalogue, so the new title gets number 01, and the file name that goes with it is
  // already taken by a file that no title lists.
  dir.Write("tango01.txt", "left over");
  dir.Write("source.csv", "a,b\r\n");
  Run("Fresh", "./source.csv");
  EXPECT_EQ(dir.Read("tango01.txt"), TermBytes("a", "b"));
  // The file set aside goes once the new one is in place, and the journal
  // with it; what it held is in the backup made before.
  std::vector<std::string> names;
  for (const auto& [name, bytes] : Snapshot(dir.path())) names.push_back(name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"backup", "source.csv", "tango01.txt", "tatol.txt", "work.tmp"}));
  const std::vector<Backup> backups = ListBackups();
  ASSERT_EQ(backups.size(), 1u);
  // A snapshot shows the backup only as a folder, so the saved file is read directly.
  EXPECT_EQ(dir.Read("backup/" + backups[0].folder + "/tango01.txt"), "left over");
}

TEST_F(Import, TellsWhenTheLastTermHasNoContent) {
  dir.Write("source.csv", "a,b\r\nc\r\n");
  Run("Odd", "./source.csv");
  EXPECT_EQ(dir.Read("tango01.txt"), TermBytes("a", "b") + TermBytes("c", ""));
  ASSERT_EQ(Messages().size(), 2u);
  // The lone last term is told twice: by its own note, and again in the count of pairs with an
  // empty side, as its content is empty. Both come after the first line of the same message.
  EXPECT_EQ(Messages()[0], "タイトル名 [Odd] を登録しました\n" + std::string(kLastTermAloneNote) +
                               "\n用語名か内容が空の組が 1 個あります (最初は 2 行目)");
}

TEST_F(Import, DoesNothingForATitleAlreadyThere) {
  // This title and the one imported below are 21 characters long and differ only in the last, e
  // against E. They count as the same title, and the import then ends without a message.
  WriteCatalogue({"A title of twenty-one"});
  dir.Write("source.csv", "a,b\r\n");
  const auto before = Snapshot(dir.path());

  Run("A title of twenty-onE", "./source.csv");  // the same in its first 20 characters

  EXPECT_TRUE(screen.messages.empty());
  EXPECT_EQ(Snapshot(dir.path()), before);
  EXPECT_EQ(state.RestartRequired, restart_required::kNormal);
}

// --- what a separated list tells before and after it is registered ---

const std::string kPairsQuestion =
    " 個です。2 個ずつ組にすると、行をまたいで組になります。このまま登録しますか";

std::string Letters(std::size_t count, char letter) { return std::string(count, letter); }

// The line of the registration message on records with an empty side.
std::string EmptySides(int count, int firstLine) {
  return "\n用語名か内容が空の組が " + std::to_string(count) + " 個あります (最初は " +
         std::to_string(firstLine) + " 行目)";
}

// One list with what its import should store, ask and tell. The last two fields default to empty,
// so a list that raises no question and needs no note gives only the first three.
struct ListCase {
  const char* name;
  std::string source;                                      // the file's bytes
  std::vector<std::pair<std::string, std::string>> pairs;  // UTF-8 texts of the records registered
  std::string question{};  // the question asked (title 確認), empty for none
  std::string notes{};     // the lines the registration message has after its first
};

// GoogleTest finds this by the argument's type and prints the case's name; without it the struct
// would be printed as raw bytes.
void PrintTo(const ListCase& list, std::ostream* os) { *os << list.name; }

class ImportOfList : public Import, public testing::WithParamInterface<ListCase> {};

TEST_P(ImportOfList, AsksWhenPairsCrossLinesAndTellsWhatWasCut) {
  const ListCase& list = GetParam();
  dir.Write("source.csv", list.source);
  // An answer is supplied only where a question is expected; true stands for はい.
  if (!list.question.empty()) screen.answers = {true};

  Run("List", "./source.csv");

  std::vector<RecordingScreen::Shown> questions;
  if (!list.question.empty()) questions.push_back({list.question, "確認"});
  // Compares the whole list of questions, so one asked where none is expected fails as well.
  EXPECT_EQ(screen.questions, questions);
  std::string expected;
  for (const auto& [term, content] : list.pairs) expected += TermBytesOfText(term, content);
  EXPECT_EQ(dir.Read("tango01.txt"), expected);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"タイトル名 [List] を登録しました" + list.notes,
                                                  "「ぼこぺんくいず」を一度、終了し、再起動して下さい"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportOfList,
    testing::Values(
        ListCase{"two_columns", Sjis("apple,りんご\r\npear,梨\r\n"), {{"apple", "りんご"}, {"pear", "梨"}}},
        ListCase{"three_columns",
                 "a,b\r\nc,d\r\nbank,銀行,I went to the bank.\r\nriver,川\r\n",
                 {{"a", "b"}, {"c", "d"}, {"bank", "銀行"}, {"I went to the bank.", "river"}, {"川", ""}},
                 "3 行目の項目は 3" + kPairsQuestion,
                 "\n" + std::string(kLastTermAloneNote) + EmptySides(1, 4)},
        ListCase{"first_odd_line_named",
                 "a\r\nb,c,d\r\ne,f\r\n",
                 {{"a", "b"}, {"c", "d"}, {"e", "f"}},
                 "1 行目の項目は 1" + kPairsQuestion},
        ListCase{"odd_last_line_then_blank_lines",
                 "a,b\r\nc,d,e\r\n\r\n   \r\n",
                 {{"a", "b"}, {"c", "d"}, {"e", ""}},
                 "",
                 "\n" + std::string(kLastTermAloneNote) + EmptySides(1, 2)},
        ListCase{"blank_lines_between_pairs", "\r\na,b\r\n\r\n  \r\nc,d", {{"a", "b"}, {"c", "d"}}},
        // The quoted field belongs to line 1; line 3 begins the next row.
        ListCase{"quoted_line_end_inside_a_field",
                 "\"a\r\nb\",c\r\nd,\"e\r\n\r\nf\"\r\ng,h\r\n",
                 {{"a\r\nb", "c"}, {"d", "e\r\n\r\nf"}, {"g", "h"}}},
        ListCase{"odd_line_after_a_quoted_line_end",
                 "\"a\r\nb\",c\r\nd\r\ne,f\r\n",
                 {{"a\r\nb", "c"}, {"d", "e"}, {"f", ""}},
                 "3 行目の項目は 1" + kPairsQuestion,
                 "\n" + std::string(kLastTermAloneNote) + EmptySides(1, 4)},
        ListCase{"tabs_in_cp932",
                 Sjis("りんご\t林檎\r\n \"梨\tpear\" \t\"洋梨, 西洋梨\"\r\n\tempty\r\n"),
                 {{"りんご", "林檎"}, {"梨\tpear", "洋梨, 西洋梨"}, {"", "empty"}},
                 "",
                 EmptySides(1, 3)},
        ListCase{"tabs_in_utf8",
                 "\xEF\xBB\xBFりんご\t林檎\r\n \"梨\tpear\" \t\"洋梨, 西洋梨\"\r\n\tempty\r\n",
                 {{"りんご", "林檎"}, {"梨\tpear", "洋梨, 西洋梨"}, {"", "empty"}},
                 "",
                 EmptySides(1, 3)},
        ListCase{"tabs_with_three_columns",
                 "a\tb\tc\r\nd\r\n",
                 {{"a", "b"}, {"c", "d"}},
                 "1 行目の項目は 3" + kPairsQuestion},
        ListCase{"a_comma_outside_quotes_wins_over_tabs",
                 "a\tb,c\r\nd\te,f\r\n",
                 {{"a\tb", "c"}, {"d\te", "f"}}},
        ListCase{"fields_cut_counted_from_the_first",
                 Letters(50, 'a') + "," + Letters(50, 'b') + "\r\nc,d\r\n\"e\r\ne\"," + Letters(51, 'f') +
                     "\r\n" + Letters(80, 'g') + ",h\r\n",
                 {{Letters(50, 'a'), Letters(50, 'b')},
                  {"c", "d"},
                  {"e\r\ne", Letters(50, 'f')},
                  {Letters(50, 'g'), "h"}},
                 "",
                 "\n長すぎるため 50 バイトに縮めた項目が 2 個あります (最初は 4 行目)"},
        // In CP932, 25 あ take 50 bytes and 26 take 52, cut at a whole character.
        ListCase{"utf8_fields_measured_in_cp932_bytes",
                 Repeated("あ", 25) + ",x\r\ny," + Repeated("あ", 26) + "\r\n",
                 {{Repeated("あ", 25), "x"}, {"y", Repeated("あ", 25)}},
                 "",
                 "\n長すぎるため 50 バイトに縮めた項目が 1 個あります (最初は 2 行目)"},
        ListCase{"cut_and_a_lone_last_term",
                 "a," + Letters(60, 'b') + "\r\nc\r\n",
                 {{"a", Letters(50, 'b')}, {"c", ""}},
                 "",
                 "\n長すぎるため 50 バイトに縮めた項目が 1 個あります (最初は 1 行目)\n" +
                     std::string(kLastTermAloneNote) + EmptySides(1, 2)},
        // Blank and quoted empty fields are empty too; the line is the pair's first.
        ListCase{"empty_sides_counted_from_the_first",
                 "a,b\r\nc,\r\n  ,d\r\n\"\",\"\"\r\ne,f\r\n",
                 {{"a", "b"}, {"c", ""}, {"", "d"}, {"", ""}, {"e", "f"}},
                 "",
                 EmptySides(3, 2)},
        // A full-width blank is text, as the record window takes it.
        ListCase{"a_full_width_blank_is_not_empty", "a,　\r\n", {{"a", "　"}}}),
    [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

// いいえ to the question: nothing is written, and nothing more is said.
TEST_F(Import, RegistersNothingWhenToldNotToPairAcrossLines) {
  WriteCatalogue({"Fruits"});
  dir.Write("tango01.txt", TermBytes("apple", "ringo"));
  dir.Write("work.tmp", "earlier");
  dir.Write("source.csv", "word,meaning,example\r\nbank,銀行,I went to the bank.\r\n");
  const auto before = Snapshot(dir.path());
  screen.answers = {false};

  Run("Words", "./source.csv");

  EXPECT_EQ(screen.questions,
            (std::vector<RecordingScreen::Shown>{{"1 行目の項目は 3" + kPairsQuestion, "確認"}}));
  EXPECT_EQ(screen.defaultAnswers, std::vector<Answer>{Answer::kYes});  // it removes nothing
  EXPECT_TRUE(screen.messages.empty());
  // This covers work.tmp too: after いいえ it still holds the earlier bytes, not the records just
  // converted.
  EXPECT_EQ(Snapshot(dir.path()), before);
  EXPECT_EQ(state.RestartRequired, restart_required::kNormal);
  EXPECT_EQ(state.TestState, test_state::kNone);
}

// A progress that logs what the work tells it, and at a hold and a resume
// how many questions the screen had been asked by then.
struct WaitLoggingProgress final : Progress {
  explicit WaitLoggingProgress(const RecordingScreen& screen) : screen(screen) {}

  void Start(std::int64_t) override { log.push_back("start"); }
  bool Advance(std::int64_t) override {
    // A report that arrives during a hold gets a text of its own, so it cannot pass for an
    // ordinary one.
    const std::string step = held ? "advance while held" : "advance";
    // Reports of the same kind in a row become one entry, so the log does not depend on how many
    // there are.
    if (log.back() != step) log.push_back(step);
    return true;
  }
  void Hold() override {
    log.push_back("hold after " + std::to_string(screen.questions.size()) + " questions");
    held = true;
  }
  void Resume() override {
    log.push_back("resume after " + std::to_string(screen.questions.size()) + " questions");
    held = false;
  }

  const RecordingScreen& screen;
  bool held = false;
  std::vector<std::string> log;
};

// The question is asked while the progress is held, whichever the answer;
// はい goes on to the last report only once the progress is resumed.
TEST(ImportProgress, IsHeldWhileTheImportAsks) {
  for (const bool answer : {true, false}) {
    SCOPED_TRACE(answer ? "はい" : "いいえ");
    WorkDir folder;
    folder.Write("tatol.txt", "");
    folder.Write("source.csv", "word,meaning,example\r\nbank,銀行,I went to the bank.\r\n");
    SharedState state;
    RecordingScreen asked;
    asked.answers = {answer};
    RandomSource random{[] { return std::uint64_t{1}; }};
    TestReview review;
    Context context{state, asked, random, review};
    WaitLoggingProgress progress(asked);
    Guarded(asked, [&] { ImportTermFile(context, "Words", "./source.csv", progress); });

    // The source is so short that the question comes before the first report. The counts 0 and 1
    // show that the question was asked between hold and resume. The resume is expected after いいえ
    // as well, but the last report is not.
    std::vector<std::string> expected{"start", "hold after 0 questions", "resume after 1 questions"};
    if (answer) expected.push_back("advance");
    EXPECT_EQ(progress.log, expected);
    EXPECT_EQ(asked.questions.size(), 1u);
    EXPECT_EQ(folder.Exists("tango01.txt"), answer);
  }
}

struct RefusalCase {
  const char* name;
  // Runs after the test has written its usual files and before the snapshot, so it can add files
  // or replace those, as hundredth_title does with the catalogue.
  std::function<void(const WorkDir&)> prepare;
  std::string title;
  std::string path;
  // Text that must occur somewhere in the message; the rest of the wording is not compared.
  std::string messagePart;
};

class ImportRefusal : public Import, public testing::WithParamInterface<RefusalCase> {};

TEST_P(ImportRefusal, TellsWhyAndLeavesEveryFileAsItWas) {
  WriteCatalogue({"Fruits"});
  dir.Write("tango01.txt", TermBytes("apple", "ringo"));
  dir.Write("work.tmp", "earlier");
  GetParam().prepare(dir);
  // Taken after prepare, so the files of the case itself count as part of the state to keep.
  const auto before = Snapshot(dir.path());

  Run(GetParam().title, GetParam().path);

  // Stops the test unless there is exactly one message, as the next line reads the first.
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find(GetParam().messagePart), std::string::npos) << Messages()[0];
  EXPECT_EQ(Snapshot(dir.path()), before);
  EXPECT_EQ(state.RestartRequired, restart_required::kNormal);
  EXPECT_EQ(state.TestState, test_state::kNone);
}

void Nothing(const WorkDir&) {}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportRefusal,
    testing::Values(
        RefusalCase{"no_title", Nothing, "", "./tango01.txt", "タイトル名が入力されていません"},
        RefusalCase{"blank_title", Nothing, "   ", "./tango01.txt", "タイトル名が入力されていません"},
        RefusalCase{"no_file", Nothing, "New", "", "ファイルが選ばれていません"},
        RefusalCase{"folder", [](const WorkDir& d) { fs::create_directory(d.path() / "sub"); }, "New",
                    "./sub", "./sub"},
        RefusalCase{"missing_file", Nothing, "New", "./gone.csv", "./gone.csv が見つかりません"},
        RefusalCase{"cannot_open", Nothing, "New", "./tango01.txt/x", "./tango01.txt/x"},
        RefusalCase{"utf16",
                    [](const WorkDir& d) {
                      // The literal is split because a is a hexadecimal digit and would be read as
                      // part of the escape before it. The length 4 keeps the NUL that follows the
                      // a.
                      d.Write("u.csv", std::string("\xFF\xFE"
                                                   "a\0",
                                                   4));
                    },
                    "New", "./u.csv", "UTF-16"},
        RefusalCase{"unstorable_text", [](const WorkDir& d) { d.Write("e.csv", "a,b\r\nc,😀\r\n"); }, "New",
                    "./e.csv", "2 行目"},
        RefusalCase{"binary",
                    [](const WorkDir& d) { d.Write("p.bin", std::string("\x89PNG\r\n\x1a\n\0\0", 10)); },
                    "New", "./p.bin", "./p.bin はテキストファイルではありません"},
        // Found in one pass, in the order a check of the whole file first gives.
        RefusalCase{"control_code_after_unstorable_text",
                    [](const WorkDir& d) { d.Write("c.csv", "a,😀\r\n" + std::string(70000, 'a') + "\x01"); },
                    "New", "./c.csv", "./c.csv はテキストファイルではありません"},
        RefusalCase{"damaged_where_a_marked_file_had_the_character_whole",
                    [](const WorkDir& d) { d.Write("m.csv", "\xEF\xBB\xBFあ,x\r\n\xE3\x81,y\r\n"); }, "New",
                    "./m.csv", "2 行目は登録できません。\n文字コードが正しくない文字が含まれています"},
        RefusalCase{"empty_source", [](const WorkDir& d) { d.Write("empty.csv", "\r\n"); }, "New",
                    "./empty.csv", "用語がありません"},
        RefusalCase{"hundredth_title",
                    [](const WorkDir& d) {
                      std::string catalogue;
                      // Uses up the numbers 01 to 99, so no two-digit number is left for a further
                      // title.
                      for (int n = 1; n <= 99; ++n) {
                        catalogue +=
                            TitleBytes((n < 10 ? "0" : "") + std::to_string(n), "T" + std::to_string(n));
                      }
                      d.Write("tatol.txt", catalogue);
                    },
                    "New", "./tango01.txt", "99個まで"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// Links planted at the names staged files once had point outside the
// working folder: the import neither writes through them nor installs a link,
// and the next start, which made none of them, leaves them as they are.
TEST_F(Import, PlantedLinksAtStagingNamesAreNeverFollowed) {
  WriteCatalogue({"Fruits"});
  dir.Write("source.csv", "a,b\r\n");
  // The suffix is added to the path as text, which places this folder beside the working folder
  // and not in it. It therefore needs its own removal at the end of the test.
  const fs::path outside = dir.path().string() + "-outside";
  fs::create_directory(outside);
  for (const char* name : {"tango02.txt.new", "work.tmp.new"}) {
    std::ofstream(outside / name) << "not yours";
    fs::create_symlink(outside / name, dir.path() / name);
  }

  Run("New", "./source.csv");
  // An empty result means that the import left nothing to finish and that the planted links were
  // not taken for its own staged files.
  EXPECT_TRUE(FinishInterruptedWrites().empty());

  EXPECT_EQ(Messages().size(), 2u);
  for (const char* name : {"tango02.txt", "work.tmp"}) {
    // symlink_status looks at the entry itself. Asking is_regular_file for the path alone would
    // follow a link and accept it as a file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() / name))) << name;
    EXPECT_EQ(dir.Read(name), TermBytes("a", "b")) << name;
  }
  for (const char* name : {"tango02.txt.new", "work.tmp.new"}) {
    std::ifstream in(outside / name);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not yours") << name;
    // The links themselves must still be there with their old targets, neither removed nor
    // replaced.
    EXPECT_EQ(fs::read_symlink(dir.path() / name), outside / name);
  }
  fs::remove_all(outside);
}

// Sources of some hundred kilobytes, each read in several reports of progress.
struct LongSource {
  const char* name;
  std::string bytes;
};

// One source for each way through the import: a list that is converted, about 309,000 bytes, and a
// file of 3,000 records, 336,000 bytes, that is copied.
std::vector<LongSource> LongSources() {
  std::string list;
  std::string records;
  for (int n = 1; n <= 20000; ++n) list += "term" + std::to_string(n) + "," + Sjis("内容") + "\r\n";
  for (int n = 1; n <= 3000; ++n) records += TermBytes("term" + std::to_string(n), Sjis("内容"));
  return {{"list.csv", list}, {"records.txt", records}};
}

// One import of the source into a fresh folder holding a title, the
// scratch file of an earlier import and a term file of the next number that
// no title lists, told of by the progress.
struct LongImport {
  std::map<std::string, std::string> before;
  std::map<std::string, std::string> after;
  std::vector<RecordingScreen::Shown> messages;
  SharedState state;
};

LongImport ImportInFreshFolder(const LongSource& source, Progress& progress) {
  WorkDir dir;
  dir.Write("tatol.txt", TitleBytes("01", "Fruits"));
  dir.Write("tango01.txt", TermBytes("apple", "ringo"));
  // No title lists this file, so a completed import has to replace it and a stopped one has to
  // leave it alone.
  dir.Write("tango02.txt", TermBytes("stray", "file"));
  dir.Write("work.tmp", TermBytes("earlier", "import"));
  dir.Write(source.name, source.bytes);
  // The first snapshot is taken here, after the files are written and before the import runs.
  LongImport run{Snapshot(dir.path()), {}, {}, {}};
  run.state.TermFileName = "tango01.txt";
  RecordingScreen screen;
  RandomSource random{[] { return std::uint64_t{1}; }};
  TestReview review;
  Context context{run.state, screen, random, review};
  Guarded(screen,
          [&] { ImportTermFile(context, "大きいタイトル", std::string("./") + source.name, progress); });
  run.after = Snapshot(dir.path());
  run.messages = screen.messages;
  return run;
}

TEST(ImportProgress, ToTheEndSeesTheWholeSourceAndChangesNoByte) {
  for (const LongSource& source : LongSources()) {
    SCOPED_TRACE(source.name);
    const LongImport unwatched = ImportInFreshFolder(source, Unwatched());
    StoppingProgress progress;
    const LongImport watched = ImportInFreshFolder(source, progress);
    EXPECT_EQ(unwatched.messages.size(), 2u);
    // Shows that the import did something; two runs that both changed nothing would pass the next
    // comparison.
    EXPECT_NE(unwatched.after, unwatched.before);
    // The backup folder appears in both snapshots merely as a folder, so the names inside it
    // cannot make the two runs differ.
    EXPECT_EQ(watched.after, unwatched.after);
    EXPECT_EQ(watched.messages, unwatched.messages);
    const auto size = static_cast<std::int64_t>(source.bytes.size());
    // The total is announced once and is the size of the source in bytes, for the copied file as
    // for the converted one.
    EXPECT_EQ(progress.totals, (std::vector<std::int64_t>{size}));
    ASSERT_GE(progress.dones.size(), 4u);
    // Reports may repeat a position but never go back, and the last one reaches the announced
    // total.
    EXPECT_TRUE(std::is_sorted(progress.dones.begin(), progress.dones.end()));
    EXPECT_EQ(progress.dones.back(), size);
  }
}

// Stopped at each report of its progress, the last one before the
// registration included, an import leaves the folder as it was, byte for
// byte: no title, no staged file, no journal, the scratch file as before.
TEST(ImportProgress, StoppedAtAnyPointLeavesTheFolderAsItWasAndSaysSo) {
  for (const LongSource& source : LongSources()) {
    // A first run that is not stopped counts the reports, which gives the range of stopping points
    // for the loop below.
    StoppingProgress counting;
    ImportInFreshFolder(source, counting);
    const auto reports = static_cast<int>(counting.dones.size());
    // With fewer reports the loop would try too few places to mean much.
    ASSERT_GE(reports, 4);
    for (int stopAt = 1; stopAt <= reports; ++stopAt) {
      SCOPED_TRACE(testing::Message() << source.name << ", stop at " << stopAt << " of " << reports);
      StoppingProgress progress(stopAt);
      const LongImport run = ImportInFreshFolder(source, progress);
      // The report that stops the import is the last one it makes.
      EXPECT_EQ(progress.dones.size(), static_cast<std::size_t>(stopAt));
      // Among the files compared are the earlier work.tmp and the stray tango02.txt, which a
      // completed import replaces.
      EXPECT_EQ(run.after, run.before);
      EXPECT_EQ(run.messages, (std::vector<RecordingScreen::Shown>{
                                  {"読込を取り消しました。何も登録していません", "メッセージ"}}));
      EXPECT_EQ(run.state.TermFileName, "tango01.txt");
      EXPECT_EQ(run.state.RestartRequired, SharedState{}.RestartRequired);
    }
  }
}

TEST_F(Import, AFailedRegistrationPutsTheOldTermFileBack) {
  // On Linux each write to /dev/full fails as if the disk were full. The catalogue therefore
  // cannot be written, and the registration breaks off with tango01.txt, the name the new list
  // would take, already in use.
  fs::create_symlink("/dev/full", dir.path() / "tatol.txt");
  dir.Write("tango01.txt", "left over");
  dir.Write("source.csv", "a,b\r\n");

  Run("New", "./source.csv");

  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("./tatol.txt に書き込めません"), std::string::npos) << Messages()[0];
  // The whole folder is compared, so no staged file or journal may remain, and the catalogue must
  // still be the link. work.tmp has the new records because the conversion had succeeded before
  // the registration failed.
  EXPECT_EQ(Snapshot(dir.path()), (std::map<std::string, std::string>{{"source.csv", "a,b\r\n"},
                                                                      {"tango01.txt", "left over"},
                                                                      {"tatol.txt", "<link to /dev/full>"},
                                                                      {"work.tmp", TermBytes("a", "b")}}));
  EXPECT_EQ(state.RestartRequired, restart_required::kNormal);
}

}  // namespace
}  // namespace pokopen
