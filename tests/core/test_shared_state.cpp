/*
 * Follows the state that the quiz shares between its windows as titles are opened and switched.
 * StartUp fills the title list and opens the first title, SelectTitle moves to another and resets
 * the counters, and SwitchTermFile decides whether a running test must stop. The tests compare the
 * state with the captions on a recording screen, and check that a failed switch leaves the file in
 * use and the test alone. The last one covers the order in which titles are offered.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "core/main_controls.h"
#include "core/quiz/quiz_run.h"
#include "core/quiz/shared_state.h"
#include "tests/core/quiz_fixture.h"

namespace pokopen {
namespace {

using Shown = RecordingScreen::Shown;

// Looks for any name starting with tango, so that a term file created by mistake is found whatever
// its number.
bool AnyTermFile(const WorkDir& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().filename().string().starts_with("tango")) return true;
  }
  return false;
}

// The question count is the record count capped at 20, while totalSu shows the full count: 35
// records give 20 questions but the caption 35.
struct StartCase {
  const char* name;
  int records;
  std::int16_t questionCount;
  const char* totalSu;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartUpOnRecords : public testing::TestWithParam<StartCase> {};

TEST_P(StartUpOnRecords, FillsTheTitleBoxAndSetsTheDefaults) {
  const StartCase& start = GetParam();
  QuizFixture quiz;
  quiz.WriteTitle("英単語", start.records);
  // A second title shows that start-up opens the first one rather than the last one written.
  quiz.WriteTitle("国と首都", 3);

  StartUp(quiz.context);

  const std::vector<std::string> titles = {Title("英単語"), Title("国と首都")};
  EXPECT_EQ(quiz.screen.lists[std::string(controls::LstTitol)], titles);
  EXPECT_EQ(quiz.screen.listFills, 1);  // the whole list in one call, laid out once
  EXPECT_EQ(quiz.screen.Caption(controls::LstTitol), Title("英単語"));
  EXPECT_EQ(quiz.state.TermFileName, "tango01.txt");
  EXPECT_EQ(quiz.state.RecordCount, start.records);
  EXPECT_EQ(quiz.state.QuestionCount, start.questionCount);
  // The choice count does not follow the records: it is 20 even for the title with 7.
  EXPECT_EQ(quiz.state.ChoiceCount, 20);
  EXPECT_EQ(quiz.state.AskMode, ask_mode::kTerm);
  EXPECT_EQ(quiz.state.HintMode, hint_mode::kOff);
  EXPECT_EQ(quiz.state.RestartRequired, restart_required::kNormal);
  EXPECT_EQ(quiz.screen.Caption(controls::TotalSu), start.totalSu);
  EXPECT_EQ(quiz.screen.Caption(controls::LblTakusu), " 20択問題");
  EXPECT_TRUE(quiz.screen.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(SharedState, StartUpOnRecords,
                         testing::Values(StartCase{"Seven", 7, 7, "7"}, StartCase{"Twenty", 20, 20, "20"},
                                         StartCase{"ThirtyFive", 35, 20, "35"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StartUp, WithAnEmptyOrMissingCatalogueOpensNoTermFile) {
  // A missing catalogue and one of zero bytes must lead to the same state.
  for (bool catalogueExists : {false, true}) {
    QuizFixture quiz;
    if (catalogueExists) quiz.dir.Write("tatol.txt", "");
    // Text left over in the title box has to be cleared, not just left unset.
    quiz.screen.captions[std::string(controls::LstTitol)] = "前の文字";

    StartUp(quiz.context);

    EXPECT_EQ(quiz.screen.Caption(controls::LstTitol), "");
    EXPECT_TRUE(quiz.screen.lists[std::string(controls::LstTitol)].empty());
    EXPECT_EQ(quiz.state.TermFileName, "");
    EXPECT_EQ(quiz.state.RecordCount, 0);
    EXPECT_EQ(quiz.state.QuestionCount, 0);
    EXPECT_EQ(quiz.screen.Caption(controls::TotalSu), "0");
    EXPECT_EQ(quiz.screen.Caption(controls::LblTakusu), " 20択問題");
    EXPECT_FALSE(AnyTermFile(quiz.dir));
  }
}

TEST(StartUp, WhenTheCatalogueCannotBeReadSaysSoAndKeepsTheDefaults) {
  QuizFixture quiz;
  // A folder under the catalogue's name cannot be read as a file, which makes reading fail without
  // relying on permissions.
  std::filesystem::create_directory(quiz.dir.path() / "tatol.txt");

  EXPECT_FALSE(quiz.Run(StartUp));

  ASSERT_EQ(quiz.screen.messages.size(), 1u);
  EXPECT_NE(quiz.screen.messages[0].text.find("tatol.txt"), std::string::npos);
  EXPECT_EQ(quiz.screen.messages[0].title, "メッセージ");
  EXPECT_EQ(quiz.state.TermFileName, "");
  EXPECT_EQ(quiz.state.RecordCount, 0);
  // The defaults must be in place even though start-up failed, so they cannot depend on the
  // catalogue having been read.
  EXPECT_EQ(quiz.state.ChoiceCount, 20);
  EXPECT_EQ(quiz.state.AskMode, ask_mode::kTerm);
  EXPECT_EQ(quiz.state.HintMode, hint_mode::kOff);
}

// Two titles, the first of 35 records and the second of 7, started up with a
// choice count of 10 chosen since and a test half-way.
struct TwoTitles : QuizFixture {
  TwoTitles() {
    WriteTitle("英単語", 35);
    WriteTitle("国と首都", 7);
    // Comes before the assignments below, because start-up sets the choice count to its default of
    // 20.
    StartUp(context);
    state.ChoiceCount = 10;
    state.CorrectCount = 3;
    state.QuestionNumber = 4;
    state.TestState = test_state::kRunning;
  }
};

TEST(SelectTitle, SwitchesTheTermFileResetsTheCountersAndAsksForATestStart) {
  TwoTitles quiz;

  ASSERT_TRUE(quiz.Run(SelectTitle, Title("国と首都")));

  EXPECT_EQ(quiz.state.TermFileName, "tango02.txt");
  EXPECT_EQ(quiz.state.RecordCount, 7);
  EXPECT_EQ(quiz.state.CorrectCount, 0);
  EXPECT_EQ(quiz.state.QuestionNumber, 0);
  // The question count drops to the 7 records of the new title, but the choice count of 10 is the
  // user's setting and survives the switch.
  EXPECT_EQ(quiz.state.QuestionCount, 7);
  EXPECT_EQ(quiz.state.ChoiceCount, 10);
  EXPECT_EQ(quiz.state.TestState, test_state::kMustStart);
  EXPECT_EQ(quiz.screen.Caption(controls::txtMondaiSu), "7");
  EXPECT_EQ(quiz.screen.Caption(controls::txtSeikaiSu), "0");
  EXPECT_EQ(quiz.screen.Caption(controls::txtCuiMonSu), "0");
  EXPECT_EQ(quiz.screen.Caption(controls::TotalSu), "7");
  EXPECT_EQ(quiz.screen.messages,
            (std::vector<Shown>{{"プルダウンメニューのテスト開始から始めて下さい", "メッセージ"}}));

  // Back to the long title: the question count is capped again at 20.
  ASSERT_TRUE(quiz.Run(SelectTitle, "英単語"));
  EXPECT_EQ(quiz.state.QuestionCount, 20);
  EXPECT_EQ(quiz.screen.messages.size(), 2u);
}

TEST(SelectTitle, OfATitleNoLongerInTheCatalogueSaysSoAndChangesNothing) {
  TwoTitles quiz;
  // Copies of the state and the captions, against which the failed selection is compared.
  const SharedState before = quiz.state;
  const auto captionsBefore = quiz.screen.captions;

  EXPECT_FALSE(quiz.Run(SelectTitle, Title("消えた題")));

  EXPECT_EQ(quiz.screen.messages,
            (std::vector<Shown>{{"タイトル [消えた題] が見つかりません", "メッセージ"}}));
  EXPECT_EQ(quiz.state.TermFileName, before.TermFileName);
  EXPECT_EQ(quiz.state.RecordCount, before.RecordCount);
  EXPECT_EQ(quiz.state.CorrectCount, before.CorrectCount);
  EXPECT_EQ(quiz.state.QuestionNumber, before.QuestionNumber);
  EXPECT_EQ(quiz.state.QuestionCount, before.QuestionCount);
  EXPECT_EQ(quiz.state.TestState, before.TestState);
  EXPECT_EQ(quiz.screen.captions, captionsBefore);
  // Two titles exist, so this is the next number; an unknown title must not bring its file into
  // being.
  EXPECT_FALSE(quiz.dir.Exists("tango03.txt"));
}

TEST(SelectTitle, WhenTheTermFileCannotBeOpenedKeepsTheTermFileInUse) {
  TwoTitles quiz;
  // The file has to go first, since a folder cannot be created under a name that is taken.
  std::filesystem::remove(quiz.dir.path() / "tango02.txt");
  std::filesystem::create_directory(quiz.dir.path() / "tango02.txt");
  EXPECT_FALSE(quiz.Run(SelectTitle, Title("国と首都")));

  ASSERT_EQ(quiz.screen.messages.size(), 1u);
  EXPECT_NE(quiz.screen.messages[0].text.find("tango02.txt"), std::string::npos);
  // The new file is opened and counted before the state is touched, so the failure leaves the
  // 35-record title and its running test in place.
  EXPECT_EQ(quiz.state.TermFileName, "tango01.txt");
  EXPECT_EQ(quiz.state.RecordCount, 35);
  EXPECT_EQ(quiz.state.TestState, test_state::kRunning);
}

// A running test reads only the term file it started on: putting another
// file in use stops it; the same file, or a switch that failed, does not.
TEST(TermFileSwitch, StopsARunningTestOnlyForAnotherFile) {
  // A case says what is done during a running test and whether that must stop it; the same flag
  // also decides which term file is expected to be in use.
  struct Case {
    const char* name;
    void (*change)(QuizFixture&);
    bool stops;
  };
  const Case cases[] = {
      // Refused for too few records, yet that title's file is now in use.
      {"a start on another title", [](QuizFixture& quiz) { quiz.Run(StartTest, "小"); }, true},
      {"the same file again", [](QuizFixture& quiz) { SwitchTermFile(quiz.state, "tango01.txt"); }, false},
      {"a term file that cannot be counted", [](QuizFixture& quiz) { quiz.Run(SelectTitle, "壊"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuizFixture quiz;
    quiz.WriteTitle("大", 30);
    quiz.WriteTitle("小", 4);
    // This title stays in the catalogue while a folder takes the place of its term file, so
    // selecting it finds the title but fails on the file.
    quiz.WriteTitle("壊", 0);
    std::filesystem::remove(quiz.dir.path() / "tango03.txt");
    std::filesystem::create_directory(quiz.dir.path() / "tango03.txt");
    StartUp(quiz.context);
    // The first title's 30 records are enough for a test to start, unlike the 4 of the second.
    ASSERT_TRUE(quiz.Run(StartTest));

    c.change(quiz);
    EXPECT_EQ(quiz.state.TestState, c.stops ? test_state::kMustStart : test_state::kRunning);
    EXPECT_EQ(quiz.state.TermFileName, c.stops ? "tango02.txt" : "tango01.txt");
  }
}

TEST(TitlesInUseFirst, PutTheTitleInUseFirstAndTheOthersInCatalogueOrder) {
  QuizFixture fixture;
  for (const char* title : {"一", "二", "三"}) fixture.WriteTitle(title, 1);
  // Joins number and title, so the check also shows that a title moved to the front keeps its own
  // catalogue number.
  const auto titles = [&] {
    std::vector<std::string> shown;
    for (const TitleRecord& record : TitlesInUseFirst(fixture.state))
      shown.push_back(record.number + record.title);
    return shown;
  };
  EXPECT_EQ(titles(), (std::vector<std::string>{"01" + Title("一"), "02" + Title("二"), "03" + Title("三")}));
  // The title in use is recognised by its term file name: tango02.txt brings 02 to the front, and
  // 01 and 03 keep their order behind it.
  fixture.state.TermFileName = "tango02.txt";
  EXPECT_EQ(titles(), (std::vector<std::string>{"02" + Title("二"), "01" + Title("一"), "03" + Title("三")}));
}

}  // namespace
}  // namespace pokopen
