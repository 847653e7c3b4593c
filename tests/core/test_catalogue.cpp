/*
 * Checks the catalogue of titles and the term files it points to, both files of fixed-size records
 * held in CP932 while the program works with UTF-8 text. A title record is 34 bytes: a two-byte
 * number, a 30-byte title and CR LF. A term record is 112 bytes: fields of 50, 10 and 50 bytes and
 * CR LF. The tests write raw bytes, call the functions and compare either the decoded records or
 * the exact bytes left on disk. A title's number leads to its term file name, which the fixture
 * keeps in its state and hands to the term functions.
 */
#include "core/files/catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/quiz/shared_state.h"
#include "tests/core/record_bytes.h"
#include "tests/core/test_faults_support.h"
#include "tests/core/work_dir.h"

namespace pokopen {
namespace {

std::string Blanks(std::size_t count) { return std::string(count, ' '); }

// Numbers below 10 get a leading zero to fill the two-byte field. Up to 99 records therefore give
// 34 bytes each, which the tests on rounding and offsets count on.
std::string Catalogue(int records) {
  std::string bytes;
  for (int n = 1; n <= records; ++n) {
    bytes += TitleBytes((n < 10 ? "0" : "") + std::to_string(n), "title" + std::to_string(n));
  }
  return bytes;
}

// Bytes as they stand in the files, in CP932; the kanji literals in the tests are the UTF-8 the
// functions take and return. kReplacement is UTF-8, since it appears only in decoded text.
const std::string kInu = "\x8C\xA2";              // 犬
const std::string kNeko = "\x94\x4C";             // 猫
const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

// Lets a failed comparison print the fields. GoogleTest finds PrintTo by argument-dependent lookup
// in the namespace of the record type, which does not look into an unnamed namespace; that is why
// the unnamed one is closed before this and opened again after it.
void PrintTo(const TermRecord& record, std::ostream* out) {
  *out << "{\"" << record.term << "\", \"" << record.reserved << "\", \"" << record.content << "\"}";
}

void PrintTo(const TitleRecord& record, std::ostream* out) {
  *out << "{\"" << record.number << "\", \"" << record.title << "\"}";
}

namespace {

// Each test gets a fresh directory and a fresh state, whose TermFileName starts empty, meaning
// that no term file is in use.
class CatalogueFiles : public testing::Test {
 protected:
  WorkDir dir;
  SharedState state;
};

TEST_F(CatalogueFiles, MissingCatalogueReadsAsEmptyAndIsCreated) {
  EXPECT_TRUE(IsEndMarker(ReadTitle(1)));
  EXPECT_TRUE(dir.Exists("tatol.txt"));
  EXPECT_EQ(dir.Read("tatol.txt"), "");

  // Removed again so that the calls below do not depend on ReadTitle having created the file.
  std::filesystem::remove(dir.path() / "tatol.txt");
  EXPECT_TRUE(TitleList().empty());
  EXPECT_EQ(MakeTitleRecord("英語").number, "01");
  EXPECT_TRUE(IsEndMarker(FindTitle("英語")));
}

TEST_F(CatalogueFiles, ReadTitleGivesTheLastRecordAndEndMarkerAfterIt) {
  dir.Write("tatol.txt", TitleBytes("01", "abc") + TitleBytes("02", kInu + "def"));
  EXPECT_EQ(ReadTitle(1), (TitleRecord{"01", Padded("abc", 30)}));
  // Padding is counted in stored bytes: the kanji takes 2, "def" 3 and the blanks 25, together 30,
  // although the UTF-8 string is 31 bytes long.
  EXPECT_EQ(ReadTitle(2), (TitleRecord{"02", "犬def" + Blanks(25)}));
  const TitleRecord after = ReadTitle(3);
  EXPECT_TRUE(IsEndMarker(after));
  EXPECT_EQ(TermFileNameOf(after), std::nullopt);
}

// The 5 bytes after the first record are no whole record, so neither reading by position nor
// searching sees them.
TEST_F(CatalogueFiles, PartialLastTitleRecordIsPastTheEnd) {
  dir.Write("tatol.txt", TitleBytes("01", "abc") + "02xyz");
  EXPECT_TRUE(IsEndMarker(ReadTitle(2)));
  EXPECT_TRUE(IsEndMarker(FindTitle("xyz")));
}

TEST_F(CatalogueFiles, TitleListStopsAtStoredEndMarkerAndAtOneHundred) {
  // The marker, thirty nines stored as a title, ends the list even though a valid record follows
  // it.
  dir.Write("tatol.txt",
            TitleBytes("01", "abc") + TitleBytes("02", std::string(EndMarker)) + TitleBytes("03", "def"));
  EXPECT_EQ(TitleList(), std::vector<std::string>{Padded("abc", 30)});

  // 102 records. The hundredth is the first of the second run, hence "title1" at index 99, and the
  // last two are left out.
  dir.Write("tatol.txt", Catalogue(99) + Catalogue(3));
  const std::vector<std::string> full = TitleList();
  ASSERT_EQ(full.size(), 100u);
  EXPECT_EQ(full[99], Padded("title1", 30));
}

// The two long titles share their first 20 letters and differ in the 21st, so a search for the
// second one gives record 03, the first that matches. Unlike TitleList, the search goes on past a
// stored end marker.
TEST_F(CatalogueFiles, FindTitleGivesTheFirstRecordOfTheSameTitle) {
  const std::string first21 = "abcdefghijklmnopqrstu";
  const std::string other21 = "abcdefghijklmnopqrstX";
  dir.Write("tatol.txt", TitleBytes("01", "dog") + TitleBytes("02", std::string(EndMarker)) +
                             TitleBytes("03", first21) + TitleBytes("04", other21) + TitleBytes("05", "cat") +
                             TitleBytes("06", "\x81\x60wave"));
  EXPECT_EQ(FindTitle("dog").number, "01");
  EXPECT_EQ(FindTitle(other21).number, "03");
  EXPECT_EQ(FindTitle("cat" + Blanks(27)).number, "05");  // past the stored end marker
  EXPECT_TRUE(IsEndMarker(FindTitle("Cat")));
  // Typed with U+301C, which the catalogue holds as 81 60 and reads back as U+FF5E.
  EXPECT_EQ(FindTitle("〜wave").number, "06");
}

// The wanted title is record 501, one past the last record the search looks at.
TEST_F(CatalogueFiles, FindTitleScansAtMost500Records) {
  std::string bytes;
  for (int n = 1; n <= 500; ++n) bytes += TitleBytes("01", "x");
  dir.Write("tatol.txt", bytes + TitleBytes("02", "late"));
  EXPECT_TRUE(IsEndMarker(FindTitle("late")));
}

// One pair of titles; differs is 0 when they count as the same title and 1 when they do not.
struct Identity {
  const char* name;
  std::string a;
  std::string b;
  int differs;
};

class TitleIdentity : public testing::TestWithParam<Identity> {};

// Both orders are checked, so the result says only whether the titles differ and not which sorts
// first. The limit is in characters, not bytes: twenty kanji are 60 bytes in UTF-8 and still all
// compared.
TEST_P(TitleIdentity, ComparesTheFirst20CharactersBlankFilled) {
  EXPECT_EQ(TitlePrefixDiffers(GetParam().a, GetParam().b), GetParam().differs);
  EXPECT_EQ(TitlePrefixDiffers(GetParam().b, GetParam().a), GetParam().differs);
}

// The case names become parts of test names, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Titles, TitleIdentity,
    testing::Values(Identity{"stored_blanks_and_typed", "abc" + std::string(27, ' '), "abc", 0},
                    Identity{"differ_in_21st_letter", "abcdefghijklmnopqrstu", "abcdefghijklmnopqrstv", 0},
                    Identity{"differ_in_20th_letter", "abcdefghijklmnopqrsXu", "abcdefghijklmnopqrsYu", 1},
                    Identity{"case_counts", "abc", "ABC", 1},
                    Identity{"leading_blank_counts", " abc", "abc", 1},
                    Identity{"twenty_kanji_then_differ", "日本語日本語日本語日本語日本語日本語日本犬",
                             "日本語日本語日本語日本語日本語日本語日本猫", 0},
                    Identity{"nineteen_kanji_then_differ", "日本語日本語日本語日本語日本語日本語日犬",
                             "日本語日本語日本語日本語日本語日本語日猫", 1},
                    Identity{"empty_and_blanks", "", std::string(30, ' '), 0},
                    Identity{"full_width_blank_counts", "abc　", "abc", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The new number is the record count plus one, whatever numbers the records carry. The count is
// the file size divided by 34 and rounded, so a damaged tail need not be a whole record.
TEST_F(CatalogueFiles, MakeTitleRecordNumbersFromTheRecordCount) {
  dir.Write("tatol.txt", Catalogue(12));
  EXPECT_EQ(MakeTitleRecord("x").number, "13");
  dir.Write("tatol.txt", Catalogue(8));
  EXPECT_EQ(MakeTitleRecord("x").number, "09");
  dir.Write("tatol.txt", Catalogue(8) + std::string(17, 'x'));  // 8.5 records round to 8
  EXPECT_EQ(MakeTitleRecord("x").number, "09");
  dir.Write("tatol.txt", Catalogue(98));
  EXPECT_EQ(MakeTitleRecord("x").number, "99");
}

TEST_F(CatalogueFiles, MakeTitleRecordNormalisesToTheStoredField) {
  EXPECT_EQ(MakeTitleRecord("犬").title, "犬" + Blanks(28));
  // 30 bytes end inside the fifteenth kanji: it is dropped and a blank fills the field.
  EXPECT_EQ(MakeTitleRecord("a日本語日本語日本語日本語日本語").title, "a日本語日本語日本語日本語日本 ");
  EXPECT_EQ(MakeTitleRecord("〜").title, "～" + Blanks(28));
  // Making a record stores nothing; the catalogue changes only when the record is passed to
  // AppendTitle.
  EXPECT_EQ(dir.Read("tatol.txt"), "");
}

// A hundredth title would need a three-digit number in a two-byte field. The end marker is refused
// as a title, also with blanks after it, since a stored one would cut the title list short. Each
// refusal has to leave the catalogue's bytes as they were.
TEST_F(CatalogueFiles, MakeTitleRecordRefusals) {
  struct Case {
    const char* name;
    int records;
    std::string title;
    std::string message;
  };
  for (const Case& c :
       {Case{"hundredth_title", 99, "x", "タイトルは 99個までしか登録できません"},
        Case{"end_marker", 0, std::string(EndMarker), "「9」を30個並べたタイトル名は使えません"},
        Case{"end_marker_with_blanks", 0, std::string(EndMarker) + "  ",
             "「9」を30個並べたタイトル名は使えません"},
        Case{"emoji", 0, "犬😀", "「😀」は保存できない文字です"}}) {
    const std::string before = Catalogue(c.records);
    dir.Write("tatol.txt", before);
    try {
      MakeTitleRecord(c.title);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const Refusal& refusal) {
      EXPECT_EQ(std::string(refusal.what()), c.message) << c.name;
    }
    EXPECT_EQ(dir.Read("tatol.txt"), before) << c.name;
  }
}

TEST_F(CatalogueFiles, AppendTitleWritesTheExactRecordAtTheEnd) {
  dir.Write("tatol.txt", Catalogue(2));
  AppendTitle(MakeTitleRecord("犬"));
  EXPECT_EQ(dir.Read("tatol.txt"), Catalogue(2) + TitleBytes("03", kInu));
  EXPECT_EQ(FindTitle("犬"), (TitleRecord{"03", "犬" + Blanks(28)}));
}

// The write position comes from the rounded count, not from the end of the file: 35 / 34 rounds to
// 1, so the record goes to byte 34 and overwrites the stray "0". The file ends up with two whole
// records, 68 bytes.
TEST_F(CatalogueFiles, AppendTitleUsesTheRoundedRecordCount) {
  const std::string ragged = Catalogue(1) + "0";  // 35 bytes round to one record
  dir.Write("tatol.txt", ragged);
  AppendTitle({"02", "b"});
  EXPECT_EQ(dir.Read("tatol.txt"), ragged.substr(0, 34) + TitleBytes("02", "b"));
}

TEST_F(CatalogueFiles, AppendTitleRefusesUnstorableTextAndLeavesTheFile) {
  dir.Write("tatol.txt", Catalogue(1));
  // This record did not come from MakeTitleRecord, so AppendTitle has to check the text itself
  // before it touches the file.
  EXPECT_THROW(AppendTitle({"02", "😀"}), Refusal);
  EXPECT_EQ(dir.Read("tatol.txt"), Catalogue(1));
}

TEST_F(CatalogueFiles, CatalogueThatIsAFolderIsAFileError) {
  // A directory under the catalogue's name makes opening fail for any user, root included, so no
  // change of permissions is needed.
  std::filesystem::create_directory(dir.path() / "tatol.txt");
  try {
    ReadTitle(1);
    FAIL() << "no error";
  } catch (const FileError& error) {
    EXPECT_EQ(error.path(), "./tatol.txt");
    EXPECT_NE(std::string(error.what()).find("./tatol.txt"), std::string::npos);
  }
  EXPECT_THROW(TitleList(), FileError);
  EXPECT_THROW(FindTitle("x"), FileError);
  EXPECT_THROW(MakeTitleRecord("x"), FileError);
  EXPECT_THROW(AppendTitle({"01", "x"}), FileError);
}

struct NumberCase {
  const char* name;
  TitleRecord record;
  std::optional<std::string> fileName;
};

class TermFileNames : public testing::TestWithParam<NumberCase> {};

// The file name comes from the record alone; no file is looked at. An empty optional means that
// the title has no usable term file.
TEST_P(TermFileNames, OnlyTwoDigitNumbersNameATermFile) {
  EXPECT_EQ(TermFileNameOf(GetParam().record), GetParam().fileName);
}

// "00" is refused although it has two digits, as numbers start at 01. The full-width digits are
// two characters but six bytes. In the last case the number is fine and the title, being the end
// marker, rules the record out.
INSTANTIATE_TEST_SUITE_P(
    Numbers, TermFileNames,
    testing::Values(NumberCase{"seven", {"07", "x"}, "tango07.txt"},
                    NumberCase{"ninety_nine", {"99", "x"}, "tango99.txt"},
                    NumberCase{"zero", {"00", "x"}, std::nullopt},
                    NumberCase{"blanks", {"  ", "x"}, std::nullopt},
                    NumberCase{"one_digit", {"7 ", "x"}, std::nullopt},
                    NumberCase{"letters", {"ab", "x"}, std::nullopt},
                    NumberCase{"full_width_digits", {"０７", "x"}, std::nullopt},
                    NumberCase{"empty", {"", "x"}, std::nullopt},
                    NumberCase{"end_marker", {"07", std::string(EndMarker)}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CatalogueFiles, HandEditedNumberReadsAsUnusable) {
  dir.Write("tatol.txt", TitleBytes("x1", "abc"));
  const TitleRecord found = FindTitle("abc");
  EXPECT_EQ(found.number, "x1");
  EXPECT_EQ(TermFileNameOf(found), std::nullopt);
  // CreateTermFile throws before the assignment takes place, so the name in use stays what it was;
  // here that is still empty.
  EXPECT_THROW(state.TermFileName = CreateTermFile(found), Refusal);
  EXPECT_EQ(state.TermFileName, "");
  EXPECT_FALSE(dir.Exists("tangox1.txt"));
}

TEST_F(CatalogueFiles, CreateTermFileCreatesItEmptyOrLeavesItAlone) {
  state.TermFileName = CreateTermFile({"07", "x"});
  EXPECT_EQ(state.TermFileName, "tango07.txt");
  EXPECT_TRUE(dir.Exists("tango07.txt"));
  EXPECT_EQ(dir.Read("tango07.txt"), "");

  // A term file left from before under the same number keeps its terms: creating it again neither
  // empties nor rewrites it.
  dir.Write("tango08.txt", TermBytes("a", "b"));
  state.TermFileName = CreateTermFile({"08", "y"});
  EXPECT_EQ(state.TermFileName, "tango08.txt");
  EXPECT_EQ(dir.Read("tango08.txt"), TermBytes("a", "b"));
}

TEST_F(CatalogueFiles, CreateTermFileOfANotFoundTitleCreatesNothing) {
  state.TermFileName = "tango01.txt";
  // With no catalogue, ReadTitle creates an empty one and returns the end marker, which
  // CreateTermFile refuses. That accounts for the single directory entry expected below, and the
  // term file chosen earlier stays in use.
  EXPECT_THROW(state.TermFileName = CreateTermFile(ReadTitle(1)), Refusal);
  EXPECT_EQ(state.TermFileName, "tango01.txt");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // the catalogue alone
}

TEST_F(CatalogueFiles, CountTermsRoundsAndCreatesAMissingFile) {
  state.TermFileName = "tango01.txt";
  EXPECT_EQ(CountTerms(state.TermFileName), 0);
  EXPECT_TRUE(dir.Exists("tango01.txt"));
  // 1000 / 112 is about 8.93, which rounds up to 9, so a last record that is cut short can be
  // counted too.
  dir.Write("tango01.txt", std::string(1000, ' '));
  EXPECT_EQ(CountTerms(state.TermFileName), 9);
  dir.Write("tango01.txt", TermBytes("a", "b") + TermBytes("c", "d"));
  EXPECT_EQ(CountTerms(state.TermFileName), 2);
}

// An empty name is a normal state for reading, which gives zero or a blank record, but a refusal
// for writing. The directory must stay empty, so no file may be created on the way.
TEST_F(CatalogueFiles, NoTermFileInUseCountsNothingAndOpensNothing) {
  EXPECT_EQ(CountTerms(state.TermFileName), 0);
  EXPECT_EQ(ReadTerm(state.TermFileName, 1), BlankTermRecord());
  EXPECT_THROW(WriteTerm(state.TermFileName, 1, {"a", "", "b"}), Refusal);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(CatalogueFiles, WriteTermWritesExactBytesAndReadTermGivesWholeFields) {
  state.TermFileName = "tango01.txt";
  WriteTerm(state.TermFileName, 1, {"犬", "ignored", "dog"});
  WriteTerm(state.TermFileName, 2, {"cat", "", "猫"});
  // Record 1 is replaced in place, at bytes 0 to 111, and record 2 behind it stays whole.
  WriteTerm(state.TermFileName, 1, {"bird", "", "鳥"});
  EXPECT_EQ(dir.Read("tango01.txt"), TermBytes("bird", "\x92\xB9") + TermBytes("cat", kNeko));

  EXPECT_EQ(ReadTerm(state.TermFileName, 2), (TermRecord{Padded("cat", 50), Blanks(10), "猫" + Blanks(48)}));
}

TEST_F(CatalogueFiles, WriteTermCutsAt50BytesAtAWholeCharacter) {
  state.TermFileName = "tango01.txt";
  // "a" then 26 kanji: byte 50 falls inside the 25th kanji, which is dropped.
  const std::string term = "a" + [] {
    std::string kanji;
    for (int i = 0; i < 26; ++i) kanji += "犬";
    return kanji;
  }();
  std::string stored = "a";
  for (int i = 0; i < 24; ++i) stored += kInu;
  // The letter and 24 kanji make 49 bytes. The next kanji would need bytes 50 and 51, so a blank
  // fills the field instead of half a character. The 60 letters of the content are simply cut to
  // 50.
  WriteTerm(state.TermFileName, 1, {term, "", std::string(60, 'c')});
  EXPECT_EQ(dir.Read("tango01.txt"), stored + " " + Blanks(10) + std::string(50, 'c') + "\r\n");
}

TEST_F(CatalogueFiles, WriteTermRefusesUnstorableTextAndLeavesTheFile) {
  state.TermFileName = "tango01.txt";
  dir.Write("tango01.txt", TermBytes("a", "b"));
  // One record fails in its term and the other in its content, each tried both over record 1 and
  // as a new record 2. Both fields must be checked before writing, or half a record could reach
  // the file.
  for (const TermRecord& record : {TermRecord{"😀", "", "b"}, TermRecord{"a", "", "©"}}) {
    EXPECT_THROW(WriteTerm(state.TermFileName, 1, record), Refusal);
    EXPECT_THROW(WriteTerm(state.TermFileName, 2, record), Refusal);
  }
  // Records count from 1. Reading number 0 gives a blank record, but writing it is refused.
  EXPECT_THROW(WriteTerm(state.TermFileName, 0, {"a", "", "b"}), Refusal);
  EXPECT_EQ(dir.Read("tango01.txt"), TermBytes("a", "b"));
}

TEST_F(CatalogueFiles, ReadTermPastTheEndAndOfAPartialRecord) {
  state.TermFileName = "tango01.txt";
  // The second record has its term and nothing more. Unlike a partial title record it is still
  // read, with the missing fields given as blanks.
  dir.Write("tango01.txt", TermBytes("a", "b") + Padded("c", 50));
  EXPECT_EQ(ReadTerm(state.TermFileName, 2), (TermRecord{Padded("c", 50), Blanks(10), Blanks(50)}));
  for (const int n : {3, 1000, 0}) {
    EXPECT_EQ(ReadTerm(state.TermFileName, n), BlankTermRecord()) << n;
  }
  // 62 bytes of a second record: 50 of term, 10 reserved, then a blank and the "d" as the first
  // two bytes of the content.
  dir.Write("tango01.txt", TermBytes("a", "b") + Padded("c", 61) + "d");
  EXPECT_EQ(ReadTerm(state.TermFileName, 2), (TermRecord{Padded("c", 50), Blanks(10), " d" + Blanks(48)}));
}

TEST_F(CatalogueFiles, InvalidBytesReadAsReplacementCharacters) {
  state.TermFileName = "tango01.txt";
  // A lone lead byte ends the term field; 0x80 and 0xFF are no CP932 characters.
  dir.Write("tango01.txt", Padded("a", 49) + "\x88" + Blanks(10) + "\x80\xFF" + Blanks(48) + "\r\n");
  // Each field is decoded on its own, so the lead byte cannot join with the first blank of the
  // next field and shift what follows. Each invalid byte gives one replacement character.
  const TermRecord record = ReadTerm(state.TermFileName, 1);
  EXPECT_EQ(record.term, Padded("a", 49) + kReplacement);
  EXPECT_EQ(record.content, kReplacement + kReplacement + Blanks(48));
  dir.Write("tatol.txt", "01" + Padded("\x80", 30) + "\r\n");
  EXPECT_EQ(ReadTitle(1).title, kReplacement + Blanks(29));
}

TEST_F(CatalogueFiles, TermFileOnAFullDiskIsAFileErrorNamingIt) {
  state.TermFileName = "tango01.txt";
  // Writes to /dev/full fail with "no space left", which stands in for a full disk. Creating a
  // device node needs privileges the test may lack, so it is skipped then.
  if (!faults::MakeDeviceNode(dir.path() / "tango01.txt", "/dev/full")) GTEST_SKIP() << "no device nodes";
  try {
    WriteTerm(state.TermFileName, 1, {"a", "", "b"});
    FAIL() << "no error";
  } catch (const FileError& error) {
    EXPECT_EQ(std::string(error.what()),
              "ファイル ./tango01.txt "
              "に書き込めません。\nディスクの空きがありません。\n何も書き込まれていません。");
  }
}

TEST(CatalogueRecords, LayoutsRoundTrip) {
  // The fields are already at their full stored width. Shorter ones would come back padded with
  // blanks and not compare equal.
  const TitleRecord title{"07", "犬" + Blanks(28)};
  EXPECT_EQ(EncodeTitleRecord(title), TitleBytes("07", kInu));
  EXPECT_EQ(DecodeTitleRecord(EncodeTitleRecord(title)), title);
  const TermRecord term{Padded("cat", 50), Blanks(10), "猫" + Blanks(48)};
  EXPECT_EQ(EncodeTermRecord(term).size(), kTermRecordSize);
  EXPECT_EQ(DecodeTermRecord(EncodeTermRecord(term)), term);
  EXPECT_EQ(BlankTermRecord(), (TermRecord{Blanks(50), Blanks(10), Blanks(50)}));
  EXPECT_EQ(WorkingPath("tatol.txt"), "./tatol.txt");
}

}  // namespace
}  // namespace pokopen
