#include "core/maintenance/record_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utf8proc.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/guard.h"
#include "core/quiz/shared_state.h"
#include "core/text/text_checks.h"
#include "core/text/utf8.h"
#include "tests/core/quiz_fixture.h"
#include "tests/core/record_bytes.h"
#include "tests/core/stopping_progress.h"
#include "tests/core/work_dir.h"

namespace pokopen {
namespace {

TEST(ReadAllTerms, GivesEveryRecordInFileOrder) {
  WorkDir dir;
  // The third record is cut off after 70 of its 112 bytes.
  dir.Write("tango01.txt", TermBytesOfText("apple", "りんご") + TermBytesOfText("ｶﾞｸ", "額") +
                               TermBytes("short", "").substr(0, 70));
  const std::vector<TermRecord> records = ReadAllTerms("tango01.txt");
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].term, Padded("apple", kTermWidth));
  // Padding goes by width in the file, where a full-width character takes two places and a
  // half-width one takes one: りんご fills 6, and ｶﾞｸ below fills 3.
  EXPECT_EQ(records[0].content, "りんご" + std::string(kTermWidth - 6, ' '));
  EXPECT_EQ(records[1].term, "ｶﾞｸ" + std::string(kTermWidth - 3, ' '));
  // A partial last record reads as its bytes filled out with blanks.
  EXPECT_EQ(records[2].term, Padded("short", kTermWidth));
  EXPECT_EQ(records[2].content, std::string(kTermWidth, ' '));
}

// The list only reads: it makes no term file for a title that has none.
TEST(ReadAllTerms, AMissingFileHoldsNoRecordsAndIsNotMade) {
  WorkDir dir;
  EXPECT_TRUE(ReadAllTerms("tango04.txt").empty());
  EXPECT_FALSE(dir.Exists("tango04.txt"));
  EXPECT_TRUE(ReadAllTerms("").empty());
}

TEST(ReadAllTerms, ReportsEveryRecordAndStopsWhenTold) {
  WorkDir dir;
  std::string bytes;
  for (int n = 1; n <= 10000; ++n) bytes += TermBytesOfText("term" + std::to_string(n), "内容");
  dir.Write("tango01.txt", bytes);
  StoppingProgress toTheEnd;
  const std::vector<TermRecord> records = ReadAllTerms("tango01.txt", toTheEnd);
  EXPECT_EQ(records.size(), 10000u);
  EXPECT_EQ(records.back().term, Padded("term10000", kTermWidth));
  EXPECT_EQ(toTheEnd.totals, (std::vector<std::int64_t>{10000}));
  // Progress comes after each 4096 records and once more at the end, so 10000 records make three
  // reports.
  EXPECT_EQ(toTheEnd.dones, (std::vector<std::int64_t>{4096, 8192, 10000}));
  // A stop is honoured even at the third report, when all the records have been read. The number
  // of reports shows that none follows the stop.
  for (int stopAt = 1; stopAt <= 3; ++stopAt) {
    StoppingProgress progress(stopAt);
    try {
      ReadAllTerms("tango01.txt", progress);
      ADD_FAILURE() << "not stopped at " << stopAt;
    } catch (const Cancelled& cancelled) {
      EXPECT_STREQ(cancelled.what(), "一覧の読み込みを取り消しました");
    }
    EXPECT_EQ(progress.dones.size(), static_cast<std::size_t>(stopAt));
  }
  EXPECT_EQ(dir.Read("tango01.txt"), bytes);
}

TEST(ReadAllTerms, APipeIsRefusedAtOnce) {
  WorkDir dir;
  // Opening a pipe that has no writer normally blocks, so without the refusal this test would hang
  // instead of failing.
  ASSERT_EQ(mkfifo("tango01.txt", 0600), 0);
  EXPECT_THROW(ReadAllTerms("tango01.txt"), FileError);
}

TEST(SearchFolded, ReadsEitherWidthAndEitherCaseAlike) {
  const struct {
    const char* text;
    const char* folded;
  } cases[] = {
      {"Apple", "apple"},
      {"ＡＰＰＬＥ", "apple"},
      {"ａｐｐｌｅ１２３", "apple123"},
      {"Ｃ＋＋　入門", "c++ 入門"},
      {"ｶﾞｸｾｲ", "ガクセイ"},
      {"ﾊﾟﾝ ﾋﾞﾙ ｳﾞｧ", "パン ビル ヴァ"},
      {"ｱﾞ", "ア\u3099"},  // a mark the letter cannot take stays a mark of its own
      {"ﾞ", "\u3099"},
      {"ｰ｡｢ｯ｣", "ー。「ッ」"},
      {"ﾜﾞ", "ヷ"},
      {"カ\u3099", "ガ"},  // a letter and a combining mark as the one letter
      {"漢字 ÄÖ ΣΑ", "漢字 äö σα"},
      {"①㈱", "1(株)"},
      {"㍿㍿㍿", "株式会社株式会社株式会社"},  // more characters than bytes
      {"㌔ ﬁ Straße", "キロ fi strasse"},
      {"～￥", "~¥"},
      {"a\u00ADb\u200Bc", "abc"},          // invisible characters are left out
      {"\x82\xA0", "\x82\xA0"},            // bytes that are not UTF-8 stay as they are
      {"A\xC3(B", "A\xC3(B"},              // a lead byte without the byte it announces
      {"\xE3\x81", "\xE3\x81"},            // a character cut short
      {"A\xED\xA0\x80", "A\xED\xA0\x80"},  // a surrogate
      {"", ""},
  };
  for (const auto& row : cases) EXPECT_EQ(SearchFolded(row.text), row.folded) << row.text;
}

// utf8proc's own NFKC_Casefold of a text without NULs.
std::string LibraryFolded(const std::string& text) {
  utf8proc_uint8_t* folded = utf8proc_NFKC_Casefold(reinterpret_cast<const utf8proc_uint8_t*>(text.c_str()));
  if (folded == nullptr) return text;
  std::string result(reinterpret_cast<const char*>(folded));
  std::free(folded);
  return result;
}

// Every character below U+10000 folds as the library folds it: alone, among
// letters, before a combining mark that composes with many letters, after a
// letter that composes with many marks, and before a half-width voiced mark.
TEST(SearchFolded, FoldsEveryCharacterBelowU10000AsUtf8procDoes) {
  int differing = 0;
  for (char32_t codePoint = 1; codePoint < 0x10000; ++codePoint) {
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) continue;
    std::string character;
    AppendUtf8(character, codePoint);
    for (const std::string& text : {character, "a" + character + "b", character + "\u0301",
                                    "e" + character + "\u0308", character + "\uFF9E"}) {
      const std::string folded = SearchFolded(text);
      if (folded != LibraryFolded(text) && ++differing <= 10)
        ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(codePoint) << " in " << text;
    }
  }
  EXPECT_EQ(differing, 0);
}

// Pads the fields as records read from a file are, so that the search has filling blanks to
// disregard.
TermRecord Record(const std::string& term, const std::string& content) {
  return {Padded(term, kTermWidth), std::string(kReservedWidth, ' '), Padded(content, kTermWidth)};
}

TEST(RecordSearch, ShowsTheRecordsWhoseTermOrContentHoldsTheText) {
  const RecordSearch search({Record("library", "図書館"), Record("Libary", "としょかん"),
                             Record("ＢＯＯＫ", "本"), Record("ｶﾞｯｺｳ", "school"), Record("end", "ing"),
                             Record("第①章", "㈱ポコ"), Record("㍿㍿㍿", "有限")});
  const struct {
    const char* text;
    std::vector<std::int32_t> rows;
  } cases[] = {
      {"", {0, 1, 2, 3, 4, 5, 6}},
      {"libary", {1}},
      {"LIB", {0, 1}},
      {"ｌｉｂ", {0, 1}},
      {"book", {2}},
      {"ガッコウ", {3}},
      {"ｶﾞｯ", {3}},
      {"図書", {0}},
      {"school", {3}},
      {"第1章", {5}},
      {"(株)ポ", {5}},
      {"カ\u3099ッ", {3}},
      {"会社株式", {6}},
      {"有限", {6}},
      {"ending", {}},  // never across the term into the content
      {"y ", {}},      // the blanks that fill a field are not part of it
      {"nothing", {}},
  };
  for (const auto& row : cases) EXPECT_EQ(search.Matching(row.text), row.rows) << row.text;
}

// The lean list holds each field as the whole record holds it, without its
// filling blanks, and the search keys made in the same pass are those a
// search over the whole records folds: bytes that are not CP932, marks
// folded with the letter before them and a short last record included.
TEST(ReadListedRecords, HoldsTheFieldsAndKeysOfTheWholeRecords) {
  WorkDir dir;
  dir.Write("tango01.txt", TermBytesOfText("Apple", "りんご") + TermBytes("\x82\xA0\x80 x\x88", "") +
                               TermBytesOfText("ｶﾞｸ", "㈱ＡＢ") + TermBytes("short", "").substr(0, 70));
  const std::vector<TermRecord> whole = ReadAllTerms("tango01.txt");
  const ListedRecords listed = ReadListedRecords("tango01.txt");
  const RecordSearch search(whole);
  ASSERT_EQ(listed.records.size(), whole.size());
  for (std::size_t i = 0; i < whole.size(); ++i) {
    EXPECT_EQ(listed.records.Term(i), WithoutTrailingBlanks(whole[i].term)) << i;
    EXPECT_EQ(listed.records.Content(i), WithoutTrailingBlanks(whole[i].content)) << i;
    EXPECT_EQ(listed.search.Key(i), search.Key(i)) << i;
  }
  EXPECT_EQ(listed.records.Term(1), "あ\xEF\xBF\xBD x\xEF\xBF\xBD");
  EXPECT_EQ(listed.search.Key(2), "ガク\n(株)ab");
  EXPECT_EQ(listed.search.Matching("ｶﾞ"), (std::vector<std::int32_t>{2}));
  EXPECT_TRUE(ReadListedRecords("tango04.txt").records.empty());
}

// Every CP932 character (every single byte and every pair of bytes, valid or
// not) read and folded in one pass, as the whole record read through iconv
// and folded on its own gives it: alone, between plain letters, after a
// half-width letter that takes a voiced mark and before one, in runs of
// characters one after another, and in plain runs ending at each place of
// a field.
TEST(ReadListedRecords, ReadsAndFoldsEveryCharacterAsTheWholeRecords) {
  std::vector<std::string> characters;
  for (int first = 0; first < 0x100; ++first) {
    if (first == ' ') continue;  // a blank at a field's end is filling
    characters.emplace_back(1, static_cast<char>(first));
    if ((first >= 0x81 && first <= 0x9F) || (first >= 0xE0 && first <= 0xFC)) {
      for (int second = 0; second < 0x100; ++second)
        characters.push_back({static_cast<char>(first), static_cast<char>(second)});
    }
  }
  std::vector<std::pair<std::string, std::string>> fields;
  for (const std::string& character : characters) {
    fields.emplace_back(character, "Ab" + character + "Cd");
    fields.emplace_back("\xB6" + character, character + "\xDE");  // ｶ before, ﾞ after
  }
  for (std::size_t first = 0; first < characters.size(); first += 20) {
    std::string run;
    for (std::size_t i = first; i < std::min(first + 20, characters.size()); ++i) run += characters[i];
    fields.emplace_back(run.substr(0, kTermWidth), run.size() > kTermWidth ? run.substr(kTermWidth) : "");
  }
  for (std::size_t length = 1; length <= kTermWidth; ++length) {
    const std::string plain = std::string(length, 'Q').replace(0, std::min<std::size_t>(length, 3), "x~Z");
    fields.emplace_back(plain, "\x82\xA0" + plain.substr(0, kTermWidth - 2));
  }
  std::string bytes;
  for (const auto& [term, content] : fields) bytes += TermBytes(term, content);
  WorkDir dir;
  dir.Write("tango01.txt", bytes.substr(0, bytes.size() - 3));  // a short last record
  const std::vector<TermRecord> whole = ReadAllTerms("tango01.txt");
  const ListedRecords listed = ReadListedRecords("tango01.txt");
  ASSERT_EQ(listed.records.size(), fields.size());
  ASSERT_EQ(whole.size(), fields.size());
  int differing = 0;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    const std::string term(WithoutTrailingBlanks(whole[i].term));
    const std::string content(WithoutTrailingBlanks(whole[i].content));
    if ((listed.records.Term(i) != term || listed.records.Content(i) != content ||
         listed.search.Key(i) != SearchFolded(term) + "\n" + SearchFolded(content)) &&
        ++differing <= 10)
      ADD_FAILURE() << "record " << i << ": " << testing::PrintToString(fields[i].first) << " "
                    << testing::PrintToString(fields[i].second);
  }
  EXPECT_EQ(differing, 0);
}

// The keys of all records lie in one text: a match never runs from one record into the next.
TEST(RecordSearch, NeverMatchesAcrossTwoRecords) {
  const RecordSearch search({Record("ab", "cd"), Record("ef", "gh"), Record("cdef", "x")});
  EXPECT_EQ(search.Matching("def"), (std::vector<std::int32_t>{2}));
  EXPECT_EQ(search.Matching("cd"), (std::vector<std::int32_t>{0, 2}));
  EXPECT_EQ(search.Matching("h"), (std::vector<std::int32_t>{1}));
}

// The keys are scanned many bytes at a time: a match is found wherever it
// lies in a key, the last bytes of all the keys included, and a text that
// only begins and ends like the one searched for is not a match.
TEST(RecordSearch, FindsTheTextAtEveryPlaceOfALongKey) {
  std::vector<TermRecord> records;
  std::vector<std::int32_t> every;
  for (std::size_t place = 0; place <= 45; ++place) {
    std::string content(48, 'x');
    content.replace(place, 3, "a1c");
    records.push_back(Record("a2c" + std::string(40, 'y') + "a", content));
    every.push_back(static_cast<std::int32_t>(place));
  }
  const RecordSearch search(records);
  EXPECT_EQ(search.Matching("a1c"), every);
  EXPECT_EQ(search.Matching("A1"), every);
  EXPECT_EQ(search.Matching("a2c"), every);
  EXPECT_TRUE(search.Matching("a3c").empty());
  EXPECT_EQ(search.Matching("xxa1c").size(), 44u);
  EXPECT_EQ(search.Matching("x"), every);
}

struct ListedDeletion : QuizFixture, testing::Test {
  void SetUp() override {
    WriteTitle("一", 4);
    WriteTitle("二", 3);
  }
  std::int32_t Delete(int title, std::vector<std::int32_t> positions, bool answer) {
    // A single answer is supplied, matching the one question that a deletion may ask however many
    // records are selected.
    screen.answers = {answer};
    // No deletion returns -1, so a call that ends without a result cannot pass for one that
    // removed 0 records.
    std::int32_t removed = -1;
    Guarded(screen, [&] { removed = DeleteListedRecords(context, ReadTitle(title), positions); });
    return removed;
  }
};

TEST_F(ListedDeletion, RemovesTheSelectedRecordsInOneWriteAfterOneQuestion) {
  const std::string before = dir.Read("tango01.txt");
  EXPECT_EQ(Delete(1, {4, 1}, false), 0);
  EXPECT_EQ(dir.Read("tango01.txt"), before);
  EXPECT_EQ(Delete(1, {4, 1}, true), 2);
  EXPECT_EQ(dir.Read("tango01.txt"), before.substr(112, 2 * 112));
  EXPECT_EQ(screen.questions, (std::vector<RecordingScreen::Shown>{
                                  {"タイトル [一] の選んだレコード 2 件を削除しますか", "確認"},
                                  {"タイトル [一] の選んだレコード 2 件を削除しますか", "確認"}}));
  // Enter keeps the records.
  EXPECT_EQ(screen.defaultAnswers, (std::vector<Answer>{Answer::kNo, Answer::kNo}));
  EXPECT_TRUE(screen.messages.empty());
}

// A running test on that title stops, its count follows, and the record
// window showing it learns that its records moved; another title's test and
// window go on.
TEST_F(ListedDeletion, StopsATestAndMovesTheRecordWindowOnlyOnItsOwnTitle) {
  const struct {
    int title;
    bool stops;
  } cases[] = {{1, true}, {2, false}};
  for (const auto& row : cases) {
    state.TermFileName = "tango01.txt";
    state.RecordCount = CountTerms("tango01.txt");
    state.TestState = test_state::kRunning;
    editing.termFile = "tango01.txt";
    editing.recordCount = state.RecordCount;
    editing.recordsMoved = false;
    screen.onChange = [&](const DataChange& change) { FollowDataChange(recordWindow, change); };
    const std::int32_t count = state.RecordCount;
    ASSERT_EQ(Delete(row.title, {1}, true), 1);
    EXPECT_EQ(state.TestState == test_state::kMustStart, row.stops) << row.title;
    EXPECT_EQ(state.RecordCount, row.stops ? count - 1 : count) << row.title;
    EXPECT_EQ(editing.recordCount, state.RecordCount) << row.title;
    EXPECT_EQ(editing.recordsMoved, row.stops) << row.title;
  }
}

}  // namespace
}  // namespace pokopen
