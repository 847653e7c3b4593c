#include "core/record_maintenance.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/context.h"
#include "core/cp932.h"
#include "core/errors.h"
#include "core/random_lists.h"
#include "core/shared_state.h"
#include "tests/core/record_bytes.h"
#include "tests/core/recording_screen.h"
#include "tests/core/work_dir.h"

namespace pokopen {
namespace {

namespace names = maintenance_controls;

// CP932 bytes of the texts the tests type.
const std::string kDogBytes = "\x8c\xa2";   // 犬
const std::string kCatBytes = "\x94\x4c";   // 猫
const std::string kBirdBytes = "\x92\xb9";  // 鳥

// A catalogue of "animals" (three records) and "empty" (none), with the
// window opened on the first and its title list filled.
class RecordMaintenance : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("tatol.txt", TitleBytes("01", "animals") + TitleBytes("02", "empty"));
    dir.Write("tango01.txt", kAnimals);
    dir.Write("tango02.txt", "");
    ASSERT_TRUE(OpenFirstTitle(context));
    LoadMaintenanceTitles(context);
  }

  void Type(const std::string& term, const std::string& content) {
    window.SetCaption(names::txtEigo, term);
    window.SetCaption(names::txtJapan, content);
  }

  void Pick(const std::string& title) {
    window.SetCaption(names::LstTitol, title);
    PickMaintenanceTitle(context);
  }

  const std::string kAnimals =
      TermBytes("dog", kDogBytes) + TermBytes("cat", kCatBytes) + TermBytes("bird", kBirdBytes);

  WorkDir dir;
  SharedState state;
  RecordingScreen window;
  RandomSource random{[] { return std::uint64_t{1}; }};
  Context context{state, window, random};
};

TEST_F(RecordMaintenance, OpensAtTheFreePositionOfTheFirstTitle) {
  EXPECT_EQ(state.TermFileName, "tango01.txt");
  EXPECT_EQ(state.RecordCount, 3);
  EXPECT_EQ(state.EditPosition, 4);
  EXPECT_EQ(window.Caption(names::txtWrite), " 3");
  EXPECT_EQ(window.Caption(names::txtSansyo), " 4");
  EXPECT_EQ(window.Caption(names::txtEigo), "");
  EXPECT_EQ(window.Caption(names::txtJapan), "");
  const std::vector<std::string> titles = {Padded("animals", 30), Padded("empty", 30)};
  EXPECT_EQ(window.lists[std::string(names::LstTitol)], titles);
  EXPECT_EQ(window.Caption(names::LstTitol), Padded("animals", 30));
}

// Text typed before the window was closed does not come back when it opens again.
TEST_F(RecordMaintenance, OpensAgainWithEmptyBoxesAtTheFreePosition) {
  ShowPreviousRecord(context);
  Type("typed", "入力");
  ASSERT_TRUE(OpenFirstTitle(context));
  EXPECT_EQ(window.Caption(names::txtEigo), "");
  EXPECT_EQ(window.Caption(names::txtJapan), "");
  EXPECT_EQ(window.Caption(names::LstTitol), Padded("animals", 30));
  EXPECT_EQ(window.Caption(names::txtWrite), " 3");
  EXPECT_EQ(window.Caption(names::txtSansyo), " 4");
  EXPECT_EQ(state.EditPosition, 4);
}

TEST(RecordMaintenanceOpening, DoesNotOpenOnAnEmptyCatalogue) {
  for (const bool catalogueExists : {false, true}) {
    SCOPED_TRACE(catalogueExists ? "empty catalogue" : "no catalogue");
    WorkDir dir;
    if (catalogueExists) dir.Write("tatol.txt", "");
    SharedState state;
    state.TermFileName = "tango05.txt";
    RecordingScreen window;
    RandomSource random{[] { return std::uint64_t{1}; }};
    Context context{state, window, random};
    EXPECT_FALSE(OpenFirstTitle(context));
    EXPECT_EQ(state.TermFileName, "tango05.txt");
    EXPECT_FALSE(dir.Exists("tango01.txt"));
    EXPECT_TRUE(window.captions.empty());
  }
}

// The counter always shows the position a write goes to, 0 and the free
// position included; the text boxes show the fields without their blanks.
TEST_F(RecordMaintenance, BrowsesBackToABeepAtZeroAndForwardAgain) {
  const auto expectShown = [&](int position, const std::string& term) {
    EXPECT_EQ(state.EditPosition, position);
    EXPECT_EQ(window.Caption(names::txtSansyo), " " + std::to_string(position));
    EXPECT_EQ(window.Caption(names::txtEigo), term);
    EXPECT_EQ(window.Caption(names::DataTatol), Padded("animals", 30));
  };
  ShowPreviousRecord(context);
  expectShown(3, "bird");
  EXPECT_EQ(window.Caption(names::txtJapan), "鳥");
  ShowPreviousRecord(context);
  expectShown(2, "cat");
  ShowPreviousRecord(context);
  expectShown(1, "dog");
  EXPECT_EQ(window.beeps, 0);

  ShowPreviousRecord(context);
  EXPECT_EQ(window.beeps, 1);
  EXPECT_EQ(state.EditPosition, 0);
  EXPECT_EQ(window.Caption(names::txtSansyo), " 0");
  EXPECT_EQ(window.Caption(names::txtEigo), "dog");

  ShowNextRecord(context);
  expectShown(1, "dog");
  EXPECT_EQ(window.beeps, 1);
}

TEST_F(RecordMaintenance, NextBeepsAtTheFreePositionAndStaysThere) {
  ShowNextRecord(context);
  EXPECT_EQ(window.beeps, 1);
  EXPECT_EQ(state.EditPosition, 4);
  EXPECT_EQ(window.Caption(names::txtSansyo), " 4");

  ShowPreviousRecord(context);
  ShowNextRecord(context);
  EXPECT_EQ(window.beeps, 2);
  EXPECT_EQ(state.EditPosition, 4);
  EXPECT_EQ(window.Caption(names::txtSansyo), " 4");
  EXPECT_EQ(window.Caption(names::txtEigo), "bird");
}

// The first, a middle and the last record, each reached by 前データ from the
// free position: only the record on show changes.
TEST_F(RecordMaintenance, ReplaceOverwritesOnlyTheRecordOnShow) {
  const std::string kitten = TermBytes("kitten", "\x8e\x71" + kCatBytes);  // 子猫
  const std::string dog = TermBytes("dog", kDogBytes);
  const std::string cat = TermBytes("cat", kCatBytes);
  const std::string bird = TermBytes("bird", kBirdBytes);
  const std::pair<int, std::string> cases[] = {
      {1, kitten + cat + bird}, {2, dog + kitten + bird}, {3, dog + cat + kitten}};
  for (const auto& [position, expected] : cases) {
    SCOPED_TRACE("record " + std::to_string(position));
    dir.Write("tango01.txt", kAnimals);
    ASSERT_TRUE(OpenFirstTitle(context));
    for (int step = 4; step > position; --step) ShowPreviousRecord(context);
    ASSERT_EQ(state.EditPosition, position);
    Type("kitten", "子猫");
    EXPECT_TRUE(ReplaceRecord(context));
    EXPECT_EQ(dir.Read("tango01.txt"), expected);
    EXPECT_EQ(state.EditItem.reserved, std::string(10, ' '));
    EXPECT_EQ(state.RecordCount, 3);
    EXPECT_EQ(window.Caption(names::txtWrite), " 3");
    EXPECT_EQ(state.EditPosition, position);
  }
  EXPECT_EQ(window.beeps, 0);
}

TEST_F(RecordMaintenance, ReplaceAtTheFreePositionIsCountedAndNotOverwrittenByAppend) {
  Type("fish", "魚");
  EXPECT_TRUE(ReplaceRecord(context));
  EXPECT_EQ(state.RecordCount, 4);
  EXPECT_EQ(window.Caption(names::txtWrite), " 4");
  EXPECT_EQ(state.EditPosition, 4);

  Type("frog", "蛙");
  EXPECT_TRUE(AppendRecord(context));
  EXPECT_EQ(dir.Read("tango01.txt"),
            kAnimals + TermBytes("fish", "\x8b\x9b") + TermBytes("frog", "\x8a\x5e"));
  EXPECT_EQ(window.Caption(names::txtWrite), " 5");
  EXPECT_EQ(window.Caption(names::txtSansyo), " 6");
}

TEST_F(RecordMaintenance, ReplaceAtPositionZeroSaysThereIsNoRecordAndWritesNothing) {
  for (int step = 0; step < 4; ++step) ShowPreviousRecord(context);
  ASSERT_EQ(state.EditPosition, 0);
  Type("ghost", "幽霊");
  try {
    ReplaceRecord(context);
    ADD_FAILURE() << "written";
  } catch (const Refusal& refusal) {
    EXPECT_EQ(std::string(refusal.what()).rfind("レコード番号 0 にはレコードがありません", 0), 0u)
        << refusal.what();
  }
  EXPECT_EQ(window.beeps, 1);
  EXPECT_EQ(dir.Read("tango01.txt"), kAnimals);
  EXPECT_EQ(window.Caption(names::txtWrite), " 3");
}

// Another window switched the term file in use, as title creation does,
// while the free position 4 of "animals" was on show: nothing is written;
// the window shows the title and position a write would now go to, keeping
// the typed text, and the next press writes there.
TEST_F(RecordMaintenance, AWriteAfterASwitchElsewhereShowsWhereItWouldGoFirst) {
  for (const bool append : {false, true}) {
    SCOPED_TRACE(append ? "append" : "replace");
    ASSERT_TRUE(OpenFirstTitle(context));
    SwitchTermFile(state, "tango02.txt");
    Type("fish", "魚");
    try {
      append ? AppendRecord(context) : ReplaceRecord(context);
      ADD_FAILURE() << "written";
    } catch (const Refusal& refusal) {
      const std::string expected = std::string("ほかの画面でタイトルが切り替えられたため、書き込みませんでし"
                                               "た。\n書き込み先のタイトル [empty]") +
                                   (append ? "" : " のレコード番号 1") +
                                   " を表示しました。ここに書き込むときは、もう一度押して下さい";
      EXPECT_EQ(refusal.what(), expected);
    }
    EXPECT_EQ(dir.Read("tango01.txt"), kAnimals);
    EXPECT_EQ(dir.Read("tango02.txt"), "");
    EXPECT_EQ(window.Caption(names::DataTatol), Padded("empty", 30));
    EXPECT_EQ(window.Caption(names::LstTitol), Padded("empty", 30));
    EXPECT_EQ(window.Caption(names::txtWrite), " 0");
    EXPECT_EQ(window.Caption(names::txtSansyo), " 1");
    EXPECT_EQ(window.Caption(names::txtEigo), "fish");

    EXPECT_TRUE(append ? AppendRecord(context) : ReplaceRecord(context));
    EXPECT_EQ(dir.Read("tango02.txt"), TermBytes("fish", "\x8b\x9b"));
    EXPECT_EQ(window.Caption(names::txtWrite), " 1");
    dir.Write("tango02.txt", "");
  }
}

// A pick of the same title in the main window moves the shared position to
// the free one while record 2 is on show: the window does not append there.
TEST_F(RecordMaintenance, AReplaceAfterThePositionMovedElsewhereShowsItFirst) {
  ShowPreviousRecord(context);
  ShowPreviousRecord(context);
  state.EditPosition = 4;
  Type("kitten", "子猫");
  EXPECT_THROW(ReplaceRecord(context), Refusal);
  EXPECT_EQ(dir.Read("tango01.txt"), kAnimals);
  EXPECT_EQ(window.Caption(names::txtSansyo), " 4");
  EXPECT_EQ(window.Caption(names::DataTatol), Padded("animals", 30));
}

// A title typed in the title box but not picked is not the title of the record on show.
TEST_F(RecordMaintenance, ARecordIsShownUnderTheTitleOfItsFile) {
  window.SetCaption(names::LstTitol, "empty");
  ShowPreviousRecord(context);
  EXPECT_EQ(window.Caption(names::txtEigo), "bird");
  EXPECT_EQ(window.Caption(names::DataTatol), Padded("animals", 30));
}

// Browsing after a switch elsewhere reads the term file in use, under its own title.
TEST_F(RecordMaintenance, BrowsingAfterASwitchElsewhereShowsTheTitleItReads) {
  dir.Write("tango02.txt", TermBytes("oak", "kashi"));
  SwitchTermFile(state, "tango02.txt");
  ShowPreviousRecord(context);
  EXPECT_EQ(window.Caption(names::txtEigo), "oak");
  EXPECT_EQ(window.Caption(names::DataTatol), Padded("empty", 30));
  EXPECT_EQ(window.Caption(names::txtWrite), " 1");
  EXPECT_EQ(window.Caption(names::txtSansyo), " 1");
  EXPECT_TRUE(window.messages.empty());
}

// A term or content too long for its 50-byte field is refused, naming the
// field and its limit; trailing blanks do not count, as the field is filled
// with them anyway.
TEST_F(RecordMaintenance, TextLongerThanItsFieldIsRefusedNamingTheField) {
  std::string fiftyBytes;  // 25 full-width characters
  for (int i = 0; i < 25; ++i) fiftyBytes += "あ";
  const std::vector<std::tuple<std::string, std::string, const char*>> cases = {
      {fiftyBytes + "い", "魚", "用語名"},
      {"fish", std::string(51, 'x'), "内容"},
      {std::string(50, 'x') + "y", std::string(60, 'z'), "用語名"},
  };
  for (const auto& [term, content, field] : cases) {
    SCOPED_TRACE(field);
    for (const bool append : {false, true}) {
      Type(term, content);
      try {
        append ? AppendRecord(context) : ReplaceRecord(context);
        ADD_FAILURE() << "written";
      } catch (const Refusal& refusal) {
        EXPECT_EQ(refusal.what(), std::string(field) + "が長すぎるため、書き込みませんでした。\n" + field +
                                      "は半角50文字、全角25文字までです");
      }
      EXPECT_EQ(dir.Read("tango01.txt"), kAnimals);
      EXPECT_EQ(window.Caption(names::txtEigo), term);
    }
  }
  Type(fiftyBytes + "   ", std::string(50, 'x') + "  ");
  EXPECT_TRUE(AppendRecord(context));
  EXPECT_EQ(dir.Read("tango01.txt"),
            kAnimals + cp932::Encode(fiftyBytes) + std::string(10, ' ') + std::string(50, 'x') + "\r\n");
}

TEST_F(RecordMaintenance, AppendDoesNothingWhenAFieldIsEmpty) {
  const std::pair<std::string, std::string> cases[] = {{"", "魚"}, {"fish", ""}, {"", ""}, {"   ", "魚"}};
  for (const auto& [term, content] : cases) {
    SCOPED_TRACE("term [" + term + "] content [" + content + "]");
    Type(term, content);
    EXPECT_FALSE(AppendRecord(context));
    EXPECT_EQ(dir.Read("tango01.txt"), kAnimals);
    EXPECT_EQ(window.Caption(names::txtEigo), term);
    EXPECT_EQ(state.RecordCount, 3);
  }
  EXPECT_EQ(window.beeps, 0);
  EXPECT_TRUE(window.messages.empty());
}

TEST_F(RecordMaintenance, AppendToAnEmptyTitleWritesRecordOne) {
  Pick(Padded("empty", 30));
  EXPECT_EQ(state.TermFileName, "tango02.txt");
  EXPECT_EQ(window.Caption(names::txtWrite), " 0");
  EXPECT_EQ(window.Caption(names::txtSansyo), " 1");

  Type("fish", "魚");
  EXPECT_TRUE(AppendRecord(context));
  EXPECT_EQ(dir.Read("tango02.txt"), TermBytes("fish", "\x8b\x9b"));
  EXPECT_EQ(state.RecordCount, 1);
  EXPECT_EQ(state.EditPosition, 2);
  EXPECT_EQ(window.Caption(names::txtWrite), " 1");
  EXPECT_EQ(window.Caption(names::txtSansyo), " 2");
  EXPECT_EQ(window.Caption(names::txtEigo), "");
  EXPECT_EQ(window.Caption(names::txtJapan), "");
}

TEST_F(RecordMaintenance, TextTheFileCannotHoldIsRefusedAndNothingWritten) {
  Type("smile", "😀");
  EXPECT_THROW(AppendRecord(context), Refusal);
  EXPECT_THROW(ReplaceRecord(context), Refusal);
  EXPECT_EQ(dir.Read("tango01.txt"), kAnimals);
  EXPECT_EQ(state.RecordCount, 3);
  EXPECT_EQ(window.Caption(names::txtWrite), " 3");
}

TEST_F(RecordMaintenance, PickingATitleSwitchesTheTermFileAndClearsTheRecord) {
  ShowPreviousRecord(context);
  Type("typed", "入力");
  Pick("empty");
  EXPECT_EQ(window.Caption(names::LstTitol), "empty");
  EXPECT_EQ(window.Caption(names::txtWrite), " 0");
  EXPECT_EQ(window.Caption(names::txtSansyo), " 1");
  EXPECT_EQ(state.TermFileName, "tango02.txt");
  EXPECT_EQ(state.RecordCount, 0);
  EXPECT_EQ(state.EditPosition, 1);
  EXPECT_EQ(window.Caption(names::txtEigo), "");
  EXPECT_EQ(window.Caption(names::txtJapan), "");
  EXPECT_EQ(window.Caption(names::DataTatol), "");
}

TEST_F(RecordMaintenance, PickingATitleNoLongerCataloguedSwitchesNothing) {
  EXPECT_THROW(Pick("plants"), Refusal);
  EXPECT_EQ(state.TermFileName, "tango01.txt");
  EXPECT_FALSE(dir.Exists("tango.txt"));
}

}  // namespace
}  // namespace pokopen
