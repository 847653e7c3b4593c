#include "core/record_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "tests/core/record_bytes.h"
#include "tests/core/work_dir.h"

namespace pokopen {
namespace {

TEST(ReadAllTerms, GivesEveryRecordInFileOrder) {
  WorkDir dir;
  dir.Write("tango01.txt", TermBytesOfText("apple", "りんご") + TermBytesOfText("ｶﾞｸ", "額") +
                               TermBytes("short", "").substr(0, 70));
  const std::vector<TermRecord> records = ReadAllTerms("tango01.txt");
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].term, Padded("apple", kTermWidth));
  EXPECT_EQ(records[0].content, "りんご" + std::string(kTermWidth - 6, ' '));
  EXPECT_EQ(records[1].term, "ｶﾞｸ" + std::string(kTermWidth - 3, ' '));
  // A partial last record reads as its bytes filled out with blanks.
  EXPECT_EQ(records[2].term, Padded("short", kTermWidth));
  EXPECT_EQ(records[2].content, std::string(kTermWidth, ' '));
}

TEST(ReadAllTerms, AMissingFileHoldsNoRecords) {
  WorkDir dir;
  EXPECT_TRUE(ReadAllTerms("tango04.txt").empty());
  EXPECT_TRUE(ReadAllTerms("").empty());
}

TEST(ReadAllTerms, APipeIsRefusedAtOnce) {
  WorkDir dir;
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
      {"ｱﾞ", "ア゛"},  // a mark the letter cannot take stays a mark of its own
      {"ﾞ", "゛"},
      {"ｰ｡", "ー。"},
      {"漢字 ÄÖ", "漢字 ÄÖ"},  // only the letters a-z have a case here
      {"", ""},
  };
  for (const auto& row : cases) EXPECT_EQ(SearchFolded(row.text), row.folded) << row.text;
}

TermRecord Record(const std::string& term, const std::string& content) {
  return {Padded(term, kTermWidth), std::string(kReservedWidth, ' '), Padded(content, kTermWidth)};
}

TEST(RecordSearch, ShowsTheRecordsWhoseTermOrContentHoldsTheText) {
  const RecordSearch search({Record("library", "図書館"), Record("Libary", "としょかん"),
                             Record("ＢＯＯＫ", "本"), Record("ｶﾞｯｺｳ", "school"), Record("end", "ing")});
  const struct {
    const char* text;
    std::vector<std::int32_t> rows;
  } cases[] = {
      {"", {0, 1, 2, 3, 4}},
      {"libary", {1}},
      {"LIB", {0, 1}},
      {"ｌｉｂ", {0, 1}},
      {"book", {2}},
      {"ガッコウ", {3}},
      {"ｶﾞｯ", {3}},
      {"図書", {0}},
      {"school", {3}},
      {"ending", {}},  // never across the term into the content
      {"y ", {}},      // the blanks that fill a field are not part of it
      {"nothing", {}},
  };
  for (const auto& row : cases) EXPECT_EQ(search.Matching(row.text), row.rows) << row.text;
}

}  // namespace
}  // namespace pokopen
