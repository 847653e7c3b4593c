// Catalogues and term files damaged or grown by hand: garbage bytes, bytes
// that are not CP932, a cut-off last record, numbers that are not two
// digits, a stored end marker, 600 titles and 40,000 terms. The program
// reads what it can, never opens a term file from a bad number, and writes
// whole records where the rules put them.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/files/catalogue.h"
#include "core/main_controls.h"
#include "core/maintenance/record_maintenance.h"
#include "core/maintenance/title_creation.h"
#include "core/quiz/quiz_run.h"
#include "core/quiz/quiz_settings.h"
#include "core/quiz/shared_state.h"
#include "core/text/cp932.h"
#include "core/text/utf8.h"
#include "tests/core/quiz_fixture.h"
#include "tests/core/record_bytes.h"
#include "tests/core/test_faults_support.h"

namespace pokopen {
namespace {

// U+FFFD in UTF-8, which the tests look for in decoded text where the stored bytes were not CP932.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Record n holds "term" and "content" followed by n, so a test can work out from a record number
// alone what text that record must show.
std::string TermsOf(int records) {
  std::string bytes;
  for (int n = 1; n <= records; ++n)
    bytes += TermBytes("term" + std::to_string(n), "content" + std::to_string(n));
  return bytes;
}

// "01" to "99", then round again: hand-made catalogues longer than the program writes.
std::string NumberOf(int n) {
  // Shifting to a count from zero before the remainder keeps 99 and skips 00: n = 99 gives 99, n =
  // 100 gives 1 and so "01", and n = 500 gives 5 and so "05".
  const int number = (n - 1) % 99 + 1;
  return (number < 10 ? "0" : "") + std::to_string(number);
}

// Tests write their damaged files into the fixture's folder first and call StartUp afterwards,
// since StartUp is what reads them into the state and the title box.
class DamagedFiles : public testing::Test {
 protected:
  std::vector<std::string> TitleBox() const {
    // A list the screen holds no entry for comes back as an empty one, so a test that needs titles
    // must check the size and not only loop over them.
    const auto found = fixture.screen.lists.find(std::string(controls::LstTitol));
    return found == fixture.screen.lists.end() ? std::vector<std::string>{} : found->second;
  }

  QuizFixture fixture;
};

TEST_F(DamagedFiles, GarbageCatalogueShowsValidTextOpensNoTermFileAndTakesTheNextTitle) {
  // The fixed seed gives the same garbage on every run, so a failure can be repeated.
  std::mt19937 bytes(7);
  std::string garbage(1000, '\0');
  for (char& byte : garbage) byte = static_cast<char>(bytes() & 0xFF);
  // The number is the first two bytes of a title record, so this makes record 1 unusable whatever
  // bytes the generator gave.
  garbage[0] = 'x';  // record 1 carries no number
  fixture.dir.Write("tatol.txt", garbage);

  fixture.Run(StartUp);
  for (const std::string& entry : TitleBox()) EXPECT_TRUE(IsValidUtf8(entry));
  EXPECT_EQ(fixture.state.TermFileName, "");
  EXPECT_EQ(fixture.state.RecordCount, 0);
  EXPECT_EQ(faults::Snapshot(fixture.dir.path()).size(), 1u) << "a term file was opened from garbage";

  // 1,000 bytes count as 29 records: the next title is record 30, number 30.
  ASSERT_TRUE(fixture.Run([](Context& c) { CreateTitle(c, "Trees", ""); }));
  // A title record is 34 bytes: the 29 whole ones, 986 bytes, stay as they were, and the new
  // record begins over the 14 bytes left behind them.
  EXPECT_EQ(fixture.dir.Read("tatol.txt"), garbage.substr(0, 29 * 34) + TitleBytes("30", "Trees"));
  EXPECT_EQ(fixture.dir.Read("tango30.txt"), "");
}

TEST_F(DamagedFiles, BytesThatAreNotCp932ReadAsReplacementsAndTheTitleStillWorks) {
  const std::string badTitle = "Bad\x81\x20mark\xFF";  // a lead byte without its trail, and FF
  fixture.dir.Write("tatol.txt", TitleBytes("01", badTitle));
  std::string terms = TermsOf(6);
  // Six bytes replace six, so the records after this one keep their places and the count stays at
  // 6.
  terms.replace(0, 6, "\x82\xFF\xA0\x80\x85\x40");  // record 1's term: damaged
  fixture.dir.Write("tango01.txt", terms);

  ASSERT_TRUE(fixture.Run(StartUp));
  ASSERT_EQ(TitleBox().size(), 1u);
  EXPECT_NE(TitleBox()[0].find(kReplacement), std::string::npos);
  EXPECT_EQ(fixture.state.RecordCount, 6);

  // The entry as shown is found again, replacement characters and all.
  EXPECT_TRUE(fixture.Run(SelectTitle, TitleBox()[0]));
  EXPECT_EQ(fixture.state.TermFileName, "tango01.txt");
  const TermRecord read = ReadTerm(fixture.state.TermFileName, 1);
  EXPECT_TRUE(IsValidUtf8(read.term));
  EXPECT_NE(read.term.find(kReplacement), std::string::npos);
  EXPECT_EQ(fixture.dir.Read("tango01.txt"), terms);
}

TEST_F(DamagedFiles, ACutOffLastRecordIsNotListedAndTheNextWriteReplacesIt) {
  const std::string whole = TitleBytes("01", "Fruits") + TitleBytes("02", "Birds");
  // These 5 bytes are less than a record, so they must neither be listed nor use up number 03,
  // which the title created below gets.
  fixture.dir.Write("tatol.txt", whole + "03Tre");
  fixture.dir.Write("tango01.txt", TermsOf(6) + "half a reco");

  ASSERT_TRUE(fixture.Run(StartUp));
  EXPECT_EQ(TitleBox(), (std::vector<std::string>{Title("Fruits"), Title("Birds")}));
  EXPECT_EQ(fixture.state.RecordCount, 6);

  ASSERT_TRUE(fixture.Run([](Context& c) { CreateTitle(c, "Trees", ""); }));
  EXPECT_EQ(fixture.dir.Read("tatol.txt"), whole + TitleBytes("03", "Trees"));

  // The first title is opened again because the append goes to the title open in the record
  // window, and the damaged term file is that of Fruits.
  ASSERT_TRUE(fixture.Run([&](Context&) { OpenFirstTitle(fixture.recordWindow); }));
  const RecordBoxes typed = fixture.Typed("owl", "fukurou");
  ASSERT_TRUE(fixture.Run([&](Context&) { AppendRecord(fixture.recordWindow, typed); }));
  EXPECT_EQ(fixture.dir.Read("tango01.txt"), TermsOf(6) + TermBytes("owl", "fukurou"));
}

// The title is listed: the user is told its number is unusable, not that it is missing.
TEST_F(DamagedFiles, NumbersThatAreNotTwoDigitsNameNoTermFileAndAreCalledUnusable) {
  using namespace std::string_literals;
  // Each value fills the two bytes of the number. The s suffix matters for the last one: a plain
  // literal would end at its NUL and lose the second byte. "00" is two digits but lies below the
  // range.
  for (const std::string& number : {"1 "s, " 1"s, "AB"s, "00"s, "\x82\xA0"s, "1\0"s}) {
    SCOPED_TRACE(number);
    // A fresh fixture for each number, so that the messages counted below come from this number
    // alone.
    QuizFixture f;
    f.dir.Write("tatol.txt", TitleBytes(number, "Fruits"));
    f.dir.Write("tango01.txt", TermsOf(6));
    const auto before = faults::Snapshot(f.dir.path());

    EXPECT_TRUE(f.Run(StartUp));
    EXPECT_EQ(f.state.TermFileName, "");
    EXPECT_EQ(f.state.RecordCount, 0);
    EXPECT_FALSE(f.Run(StartTest));
    EXPECT_FALSE(f.Run(SelectTitle));
    // StartUp gets by without a message; the refused StartTest and the refused SelectTitle account
    // for one each.
    ASSERT_EQ(f.screen.messages.size(), 2u);
    for (const RecordingScreen::Shown& shown : f.screen.messages) {
      // The text is checked on both sides of the number but not at the number itself, whose shown
      // form depends on how its bytes decode.
      EXPECT_TRUE(shown.text.starts_with("タイトル [Fruits] の番号「")) << shown.text;
      EXPECT_TRUE(shown.text.ends_with("」は 01 から 99 の2桁の数字ではないため、使えません")) << shown.text;
    }
    EXPECT_NE(f.state.TestState, test_state::kRunning);
    EXPECT_EQ(faults::Snapshot(f.dir.path()), before);
  }
}

TEST_F(DamagedFiles, AStoredEndMarkerEndsTheListButLaterTitlesAreFound) {
  fixture.dir.Write("tatol.txt", TitleBytes("01", "Fruits") + TitleBytes("02", std::string(EndMarker)) +
                                     TitleBytes("03", "Birds"));
  fixture.dir.Write("tango03.txt", TermsOf(7));

  ASSERT_TRUE(fixture.Run(StartUp));
  EXPECT_EQ(TitleBox(), std::vector<std::string>{Title("Fruits")});
  ASSERT_TRUE(fixture.Run(StartTest, "Birds"));
  EXPECT_EQ(fixture.state.TermFileName, "tango03.txt");
  EXPECT_EQ(fixture.state.RecordCount, 7);
  // The next number follows all three stored records, so the marker in the second is not taken for
  // the place where a new title goes.
  EXPECT_EQ(MakeTitleRecord("Trees").number, "04");
}

TEST_F(DamagedFiles, ACatalogueOf600TitlesListsOneHundredFindsUpTo500AndTakesNoMore) {
  std::string catalogue;
  for (int n = 1; n <= 600; ++n) catalogue += TitleBytes(NumberOf(n), "T" + std::to_string(n));
  fixture.dir.Write("tatol.txt", catalogue);

  ASSERT_TRUE(fixture.Run(StartUp));
  ASSERT_EQ(TitleBox().size(), 100u);
  EXPECT_EQ(TitleBox().back(), Title("T100"));
  // Numbers repeat in this catalogue, T500 carrying "05" like T5, so the title is looked up by its
  // name.
  EXPECT_EQ(FindTitle("T500").number, NumberOf(500));
  // A title past the 500th gives the end marker as its result, the sign for not found, though the
  // file holds it.
  EXPECT_TRUE(IsEndMarker(FindTitle("T501")));

  EXPECT_FALSE(fixture.Run([](Context& c) { CreateTitle(c, "Trees", ""); }));
  EXPECT_NE(faults::OnlyMessage(fixture.screen).find("99個まで"), std::string::npos);
  EXPECT_EQ(fixture.dir.Read("tatol.txt"), catalogue);
  EXPECT_FALSE(fixture.dir.Exists("tango100.txt"));
}

// 40,000 records: more than a 16-bit record number holds. A whole test of
// 500 questions asks records from every part of the file and shows each as
// the file holds it.
TEST_F(DamagedFiles, ATermFileOf40000RecordsIsAskedFromEveryPart) {
  constexpr int kRecords = 40000;
  constexpr int kParts = 10;
  fixture.dir.Write("tatol.txt", TitleBytes("01", "Huge"));
  fixture.dir.Write("tango01.txt", TermsOf(kRecords));
  ASSERT_TRUE(fixture.Run(StartUp));
  ASSERT_EQ(fixture.state.RecordCount, kRecords);
  // The count must be set before StartTest, which draws up the questions the loop below goes
  // through.
  ASSERT_TRUE(ApplyQuestionCount(fixture.context, 500));
  ASSERT_TRUE(fixture.Run(StartTest));

  std::set<int> partsAsked;
  std::set<int> partsOffered;
  std::int32_t highestAsked = 0;
  SharedState& state = fixture.state;
  for (int question = 1; question <= 500; ++question) {
    ASSERT_EQ(state.QuestionNumber, question);
    // Questions count from 1 but the list from 0.
    const std::int32_t asked = state.QuestionList[question - 1];
    ASSERT_GE(asked, 1);
    ASSERT_LE(asked, kRecords);
    highestAsked = std::max(highestAsked, asked);
    // Taking 1 off first keeps the last record in the last part: record 4000 gives 39990 / 40000 =
    // 0, record 4001 gives 1, and record 40000 gives 9 where it would otherwise give 10.
    partsAsked.insert((asked - 1) * kParts / kRecords);
    EXPECT_EQ(fixture.screen.Caption(controls::MONDAI), Term("term" + std::to_string(asked)));
    EXPECT_EQ(fixture.screen.Caption(controls::ChoiceButton(state.CorrectChoice)),
              Term("content" + std::to_string(asked)));
    // The wrong choices are counted along with the right one, so they too must come from the whole
    // file.
    for (int i = 0; i < state.ChoiceCount; ++i)
      partsOffered.insert((state.ChoiceList[i] - 1) * kParts / kRecords);

    // A question needs its choice made, then checked, before the next one; the step after question
    // 500 ends the test with the result message.
    ChoiceClicked(fixture.context, state.CorrectChoice);
    ASSERT_TRUE(fixture.Run(CheckAnswer));
    ASSERT_TRUE(fixture.Run(NextQuestion));
  }
  EXPECT_EQ(partsAsked.size(), static_cast<std::size_t>(kParts));
  EXPECT_EQ(partsOffered.size(), static_cast<std::size_t>(kParts));
  // 32767 is the highest number a signed 16-bit integer holds; 7,233 of the 40,000 records lie
  // above it.
  EXPECT_GT(highestAsked, 32767);
  EXPECT_EQ(state.CorrectCount, 500);
  ASSERT_FALSE(fixture.screen.messages.empty());
  EXPECT_EQ(fixture.screen.messages.back().text, "正解率  100 %\n最初のチェックで正解 500 問 (100 %)");
}

}  // namespace
}  // namespace pokopen
