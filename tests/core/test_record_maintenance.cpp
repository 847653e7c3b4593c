#include "core/maintenance/record_maintenance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "core/context.h"
#include "core/errors.h"
#include "core/files/backup.h"
#include "core/main_controls.h"
#include "core/maintenance/record_list.h"
#include "core/quiz/random_lists.h"
#include "core/quiz/shared_state.h"
#include "core/text/cp932.h"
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

// The names in the folder but its backups, sorted: a staged write leaves nothing beside its file.
std::vector<std::string> FileNames(const WorkDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().filename() != kBackupFolderName) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}
const std::vector<std::string> kDataFiles = {"tango01.txt", "tango02.txt", "tatol.txt"};

// A catalogue of "animals" (three records) and "empty" (none), with the
// window opened on the first and its title list filled.
class RecordMaintenance : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("tatol.txt", TitleBytes("01", "animals") + TitleBytes("02", "empty"));
    dir.Write("tango01.txt", kAnimals);
    dir.Write("tango02.txt", "");
    ASSERT_TRUE(OpenFirstTitle(recordWindow));
    LoadMaintenanceTitles(recordWindow);
  }

  // The window's boxes with the texts typed into them and the title box
  // holding the window's title, as it was opened or picked.
  RecordBoxes Typed(const std::string& term, const std::string& content) const {
    return {editing.title, term, content};
  }
  // The window's boxes as the core last showed them, nothing typed.
  RecordBoxes Shown() const { return Typed(window.Caption(names::txtEigo), window.Caption(names::txtJapan)); }

  void Pick(const std::string& title) { PickMaintenanceTitle(recordWindow, title); }

  const std::string kAnimals =
      TermBytes("dog", kDogBytes) + TermBytes("cat", kCatBytes) + TermBytes("bird", kBirdBytes);

  WorkDir dir;
  SharedState state;
  RecordingScreen window;
  RandomSource random{[] { return std::uint64_t{1}; }};
  TestReview review;
  Context context{state, window, random, review};
  RecordEditing editing;
  RecordWindow recordWindow{context, editing};
};

TEST_F(RecordMaintenance, OpensAtTheFreePositionOfTheFirstTitle) {
  EXPECT_EQ(state.TermFileName, "tango01.txt");
  EXPECT_EQ(state.RecordCount, 3);
  EXPECT_EQ(editing.position, 4);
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
  ShowPreviousRecord(recordWindow);
  ASSERT_TRUE(OpenFirstTitle(recordWindow));
  EXPECT_EQ(window.Caption(names::txtEigo), "");
  EXPECT_EQ(window.Caption(names::txtJapan), "");
  EXPECT_EQ(window.Caption(names::LstTitol), Padded("animals", 30));
  EXPECT_EQ(window.Caption(names::txtWrite), " 3");
  EXPECT_EQ(window.Caption(names::txtSansyo), " 4");
  EXPECT_EQ(editing.position, 4);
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
    TestReview review;
    Context context{state, window, random, review};
    RecordEditing editing;
    RecordWindow recordWindow{context, editing};
    EXPECT_FALSE(OpenFirstTitle(recordWindow));
    EXPECT_EQ(state.TermFileName, "tango05.txt");
    EXPECT_FALSE(dir.Exists("tango01.txt"));
    EXPECT_TRUE(window.captions.empty());
  }
}

// The counter always shows the position a write goes to, 0 and the free
// position included; the text boxes show the fields without their blanks.
TEST_F(RecordMaintenance, BrowsesBackToABeepAtZeroAndForwardAgain) {
  const auto expectShown = [&](int position, const std::string& term) {
    EXPECT_EQ(editing.position, position);
    EXPECT_EQ(window.Caption(names::txtSansyo), " " + std::to_string(position));
    EXPECT_EQ(window.Caption(names::txtEigo), term);
    EXPECT_EQ(window.Caption(names::DataTatol), Padded("animals", 30));
  };
  ShowPreviousRecord(recordWindow);
  expectShown(3, "bird");
  EXPECT_EQ(window.Caption(names::txtJapan), "鳥");
  ShowPreviousRecord(recordWindow);
  expectShown(2, "cat");
  ShowPreviousRecord(recordWindow);
  expectShown(1, "dog");
  EXPECT_EQ(window.beeps, 0);

  ShowPreviousRecord(recordWindow);
  EXPECT_EQ(window.beeps, 1);
  EXPECT_EQ(editing.position, 0);
  EXPECT_EQ(window.Caption(names::txtSansyo), " 0");
  EXPECT_EQ(window.Caption(names::txtEigo), "dog");

  ShowNextRecord(recordWindow);
  expectShown(1, "dog");
  EXPECT_EQ(window.beeps, 1);
}

TEST_F(RecordMaintenance, NextBeepsAtTheFreePositionAndStaysThere) {
  ShowNextRecord(recordWindow);
  EXPECT_EQ(window.beeps, 1);
  EXPECT_EQ(editing.position, 4);
  EXPECT_EQ(window.Caption(names::txtSansyo), " 4");

  ShowPreviousRecord(recordWindow);
  ShowNextRecord(recordWindow);
  EXPECT_EQ(window.beeps, 2);
  EXPECT_EQ(editing.position, 4);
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
    ASSERT_TRUE(OpenFirstTitle(recordWindow));
    for (int step = 4; step > position; --step) ShowPreviousRecord(recordWindow);
    ASSERT_EQ(editing.position, position);
    EXPECT_TRUE(ReplaceRecord(recordWindow, Typed("kitten", "子猫")));
    EXPECT_EQ(dir.Read("tango01.txt"), expected);
    EXPECT_EQ(editing.item.reserved, std::string(10, ' '));
    EXPECT_EQ(state.RecordCount, 3);
    EXPECT_EQ(window.Caption(names::txtWrite), " 3");
    EXPECT_EQ(editing.position, position);
  }
  EXPECT_EQ(window.beeps, 0);
}

TEST_F(RecordMaintenance, ReplaceAtTheFreePositionIsCountedAndNotOverwrittenByAppend) {
  EXPECT_TRUE(ReplaceRecord(recordWindow, Typed("fish", "魚")));
  EXPECT_EQ(state.RecordCount, 4);
  EXPECT_EQ(window.Caption(names::txtWrite), " 4");
  EXPECT_EQ(editing.position, 4);

  EXPECT_TRUE(AppendRecord(recordWindow, Typed("frog", "蛙")));
  EXPECT_EQ(dir.Read("tango01.txt"),
            kAnimals + TermBytes("fish", "\x8b\x9b") + TermBytes("frog", "\x8a\x5e"));
  EXPECT_EQ(window.Caption(names::txtWrite), " 5");
  EXPECT_EQ(window.Caption(names::txtSansyo), " 6");
}

TEST_F(RecordMaintenance, ReplaceAtPositionZeroSaysThereIsNoRecordAndWritesNothing) {
  for (int step = 0; step < 4; ++step) ShowPreviousRecord(recordWindow);
  ASSERT_EQ(editing.position, 0);
  try {
    ReplaceRecord(recordWindow, Typed("ghost", "幽霊"));
    ADD_FAILURE() << "written";
  } catch (const Refusal& refusal) {
    EXPECT_EQ(std::string(refusal.what()).rfind("レコード番号 0 にはレコードがありません", 0), 0u)
        << refusal.what();
  }
  EXPECT_EQ(window.beeps, 1);
  EXPECT_EQ(dir.Read("tango01.txt"), kAnimals);
  EXPECT_EQ(window.Caption(names::txtWrite), " 3");
}

// Other windows switch the term file in use (a test started on another
// title, title creation) and a pick in the main window moves its own
// position: the window goes on showing and writing its own title, counters
// and record, and never writes to the term file in use instead.
TEST_F(RecordMaintenance, WritesGoToTheTitleOnShowWhateverOtherWindowsSwitch) {
  const std::string kitten = TermBytes("kitten", "\x8e\x71" + kCatBytes);  // 子猫
  const std::string fish = TermBytes("fish", "\x8b\x9b");
  RecordingScreen main;
  Context mainWindow{state, main, random, review};
  const std::pair<const char*, std::function<void()>> switches[] = {
      {"a switch of the term file in use", [&] { SwitchTermFile(state, "tango02.txt"); }},
      {"a pick of another title in the main window", [&] { SelectTitle(mainWindow, Padded("empty", 30)); }},
      {"a pick of the same title in the main window",
       [&] { SelectTitle(mainWindow, Padded("animals", 30)); }},
  };
  for (const auto& [name, switchElsewhere] : switches) {
    SCOPED_TRACE(name);
    dir.Write("tango01.txt", kAnimals);
    Pick(Padded("animals", 30));
    ShowPreviousRecord(recordWindow);
    ShowPreviousRecord(recordWindow);
    switchElsewhere();

    ShowNextRecord(recordWindow);
    EXPECT_EQ(window.Caption(names::txtEigo), "bird");
    ShowPreviousRecord(recordWindow);
    EXPECT_EQ(window.Caption(names::txtEigo), "cat");
    EXPECT_EQ(window.Caption(names::DataTatol), Padded("animals", 30));
    EXPECT_EQ(window.Caption(names::txtWrite), " 3");
    EXPECT_EQ(window.Caption(names::txtSansyo), " 2");

    EXPECT_TRUE(ReplaceRecord(recordWindow, Typed("kitten", "子猫")));
    EXPECT_TRUE(AppendRecord(recordWindow, Typed("fish", "魚")));
    EXPECT_EQ(dir.Read("tango01.txt"),
              TermBytes("dog", kDogBytes) + kitten + TermBytes("bird", kBirdBytes) + fish);
    EXPECT_EQ(dir.Read("tango02.txt"), "");
    EXPECT_EQ(window.Caption(names::txtWrite), " 4");
    EXPECT_EQ(window.Caption(names::txtSansyo), " 5");
    EXPECT_EQ(window.Caption(names::DataTatol), Padded("animals", 30));
    EXPECT_EQ(window.Caption(names::LstTitol), Padded("animals", 30));
    // Where the quiz reads the same file, its count follows.
    if (state.TermFileName == "tango01.txt") {
      EXPECT_EQ(state.RecordCount, 4);
    }
  }
  EXPECT_TRUE(window.messages.empty());
}

// A title typed in the title box and not picked switches nothing: a write
// then says so, naming what was typed and the title written to, writes
// nothing and puts the window's title back in the box. Browsing reads on.
TEST_F(RecordMaintenance, AWriteWithATitleTypedButNotPickedIsRefused) {
  const std::pair<const char*, bool (*)(RecordWindow&, const RecordBoxes&)> writes[] = {
      {"replace", ReplaceRecord}, {"append", AppendRecord}, {"delete", DeleteRecordOnShow}};
  for (const auto& [name, write] : writes) {
    SCOPED_TRACE(name);
    ShowPreviousRecord(recordWindow);
    EXPECT_EQ(window.Caption(names::txtEigo), "bird");
    EXPECT_EQ(window.Caption(names::DataTatol), Padded("animals", 30));
    // Forgotten, so the title box's check below sees the title the refusal puts back.
    window.captions.erase(std::string(names::LstTitol));
    try {
      write(recordWindow, {"empty", "fish", "魚"});
      ADD_FAILURE() << "written";
    } catch (const BoxRefusal& refusal) {
      EXPECT_EQ(refusal.what(),
                std::string("タイトル一覧の「empty」は一覧から選ばれていないため、書き込みませんでした。\n"
                            "書き込み先は タイトル [animals] のままです。"
                            "ほかのタイトルに書き込むときは、タイトル一覧から選んで下さい"));
      EXPECT_EQ(refusal.box(), names::LstTitol);
    }
    EXPECT_EQ(dir.Read("tango01.txt"), kAnimals);
    EXPECT_EQ(dir.Read("tango02.txt"), "");
    EXPECT_EQ(window.Caption(names::LstTitol), Padded("animals", 30));
    EXPECT_EQ(state.TermFileName, "tango01.txt");
    OpenFirstTitle(recordWindow);
  }
  EXPECT_TRUE(window.questions.empty());
  // The title typed as it stands, without its filling blanks, is no other title.
  EXPECT_TRUE(AppendRecord(recordWindow, {"animals", "fish", "魚"}));
}

// A record with an empty term or content is junk for a test: "データ更新"
// writes nothing and names the empty box, which the window then focuses.
TEST_F(RecordMaintenance, ReplaceWithAnEmptyBoxIsRefusedNamingIt) {
  struct Case {
    const char* term;
    const char* content;
    const char* named;
    std::string_view box;
  };
  const Case cases[] = {
      {"", "魚", "用語名", names::txtEigo},
      {"fish", "   ", "内容", names::txtJapan},
      {"　 ", "魚", "用語名", names::txtEigo},  // full-width blanks
      {"", "", "用語名と内容", names::txtEigo},
  };
  for (const bool atFreePosition : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.named) + (atFreePosition ? " at the free position" : " at record 3"));
      ASSERT_TRUE(OpenFirstTitle(recordWindow));
      if (!atFreePosition) ShowPreviousRecord(recordWindow);
      try {
        ReplaceRecord(recordWindow, Typed(c.term, c.content));
        ADD_FAILURE() << "written";
      } catch (const BoxRefusal& refusal) {
        EXPECT_EQ(refusal.what(), std::string(c.named) +
                                      "が空のため、書き込みませんでした。\n"
                                      "レコードを削除するときは「データ削除」を押して下さい");
        EXPECT_EQ(refusal.box(), c.box);
      }
      EXPECT_EQ(dir.Read("tango01.txt"), kAnimals);
      EXPECT_EQ(window.Caption(names::txtWrite), " 3");
    }
  }
}

// "データ削除" asks first, naming the record; はい removes it, the records
// after it move up, and the window shows the record now at its position, or
// the free position when it was the last.
TEST_F(RecordMaintenance, DeleteRemovesTheRecordOnShowAfterAsking) {
  const std::string dog = TermBytes("dog", kDogBytes);
  const std::string cat = TermBytes("cat", kCatBytes);
  const std::string bird = TermBytes("bird", kBirdBytes);
  struct Case {
    const char* name;
    std::string before;
    int position;
    std::string after;
    const char* question;
    const char* shownTerm;  // at the same position afterwards; "" at the free position
  };
  const Case cases[] = {
      {"the first", kAnimals, 1, cat + bird,
       "タイトル [animals] のレコード番号 1 を削除しますか\n用語名: dog\n内容: 犬", "cat"},
      {"a middle one", kAnimals, 2, dog + bird,
       "タイトル [animals] のレコード番号 2 を削除しますか\n用語名: cat\n内容: 猫", "bird"},
      {"the last", kAnimals, 3, dog + cat,
       "タイトル [animals] のレコード番号 3 を削除しますか\n用語名: bird\n内容: 鳥", ""},
      {"the only one", dog, 1, "",
       "タイトル [animals] のレコード番号 1 を削除しますか\n用語名: dog\n内容: 犬", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("tango01.txt", c.before);
    ASSERT_TRUE(OpenFirstTitle(recordWindow));
    const int count = static_cast<int>(c.before.size() / 112);
    for (int step = count + 1; step > c.position; --step) ShowPreviousRecord(recordWindow);
    ASSERT_EQ(editing.position, c.position);

    window.answers = {false};
    EXPECT_FALSE(DeleteRecordOnShow(recordWindow, Shown()));
    EXPECT_EQ(dir.Read("tango01.txt"), c.before);

    window.answers = {true};
    window.questions.clear();
    window.changes.clear();
    // The main window shows the count of its title, the one the window deletes from.
    window.onChange = [&](const DataChange& change) { ShowDataChanged(context, change); };
    EXPECT_TRUE(DeleteRecordOnShow(recordWindow, Shown()));
    window.onChange = nullptr;
    EXPECT_EQ(window.Caption(controls::TotalSu), std::to_string(count - 1));
    EXPECT_EQ(window.questions, (std::vector<RecordingScreen::Shown>{{c.question, "確認"}}));
    EXPECT_EQ(window.defaultAnswers.back(), Answer::kNo);  // Enter keeps the record
    EXPECT_EQ(dir.Read("tango01.txt"), c.after);
    // Every other window that shows the file is told which record went.
    ASSERT_EQ(window.changes.size(), 1u);
    EXPECT_EQ(window.changes[0].of, DataChange::Of::kRecords);
    EXPECT_EQ(window.changes[0].termFileName, "tango01.txt");
    EXPECT_EQ(window.changes[0].removed, std::vector<std::int32_t>{c.position});
    EXPECT_EQ(editing.recordCount, count - 1);
    EXPECT_EQ(state.RecordCount, count - 1);
    EXPECT_EQ(window.Caption(names::txtWrite), " " + std::to_string(count - 1));
    const bool wasLast = c.position == count;
    EXPECT_EQ(editing.position, c.position);
    EXPECT_EQ(window.Caption(names::txtSansyo), " " + std::to_string(wasLast ? count : c.position));
    EXPECT_EQ(window.Caption(names::txtEigo), c.shownTerm);
    EXPECT_EQ(window.Caption(names::txtJapan).empty(), wasLast);
    EXPECT_TRUE(window.messages.empty());
    EXPECT_TRUE(FileNames(dir) == kDataFiles);
  }
}

TEST_F(RecordMaintenance, DeleteAtPositionZeroOrTheFreePositionSaysThereIsNoRecord) {
  for (const int steps : {0, 4}) {
    SCOPED_TRACE(steps == 0 ? "the free position" : "position 0");
    ASSERT_TRUE(OpenFirstTitle(recordWindow));
    for (int step = 0; step < steps; ++step) ShowPreviousRecord(recordWindow);
    const std::string position = steps == 0 ? " 4" : " 0";
    try {
      DeleteRecordOnShow(recordWindow, Shown());
      ADD_FAILURE() << "deleted";
    } catch (const Refusal& refusal) {
      EXPECT_EQ(refusal.what(), "レコード番号" + position +
                                    " には削除するレコードがありません。"
                                    "「前データ」か「次データ」で削除するレコードを表示して下さい");
    }
    EXPECT_EQ(dir.Read("tango01.txt"), kAnimals);
  }
  EXPECT_TRUE(window.questions.empty());
}

// The record numbers of a running test move with a deletion from its own
// term file: that test stops; a test on another title goes on.
TEST_F(RecordMaintenance, DeleteStopsARunningTestOnlyOnItsOwnTitle) {
  for (const char* testFile : {"tango01.txt", "tango02.txt"}) {
    SCOPED_TRACE(testFile);
    dir.Write("tango01.txt", kAnimals);
    ASSERT_TRUE(OpenFirstTitle(recordWindow));
    ShowPreviousRecord(recordWindow);
    SwitchTermFile(state, testFile);
    state.TestState = test_state::kRunning;
    window.answers = {true};
    EXPECT_TRUE(DeleteRecordOnShow(recordWindow, Shown()));
    EXPECT_EQ(state.TestState,
              testFile == std::string("tango01.txt") ? test_state::kMustStart : test_state::kRunning);
  }
}

// Several positions in one write, as a list of records deletes them; the
// positions the file does not hold are passed over, and a partial last
// record counts as the record it is.
TEST_F(RecordMaintenance, DeleteTermRecordsRemovesSeveralPositionsInOneWrite) {
  const std::string five = kAnimals + TermBytes("fish", "\x8b\x9b") + TermBytes("frog", "\x8a\x5e");
  struct Case {
    const char* name;
    std::string before;
    std::vector<std::int32_t> positions;
    std::string after;
    std::int32_t removed;
  };
  const Case cases[] = {
      {"first and last", five, {5, 1}, five.substr(112, 3 * 112), 2},
      {"all", five, {1, 2, 3, 4, 5}, "", 5},
      {"none held", five, {0, 6, -1}, five, 0},
      {"a repeat", five, {2, 2, 4}, five.substr(0, 112) + five.substr(224, 112) + five.substr(448), 2},
      {"a partial last record", kAnimals + "owl", {3}, kAnimals.substr(0, 224) + "owl", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("tango01.txt", c.before);
    EXPECT_EQ(DeleteTermRecords("tango01.txt", c.positions), c.removed);
    EXPECT_EQ(dir.Read("tango01.txt"), c.after);
    EXPECT_TRUE(FileNames(dir) == kDataFiles);
  }
}

// 一覧 deletes records of the window's title while it stands on one: on its
// next activation it stands where that record went (or the one that moved
// up into its place, or the free position), the boxes keep what was typed,
// and データ更新 writes nothing but shows the record there and says so; the
// next one writes. A deletion on another title moves nothing.
TEST_F(RecordMaintenance, AnUpdateAfterADeletionElsewhereWritesOnlyOnceARecordIsShown) {
  const std::string dog = TermBytes("dog", kDogBytes);
  const std::string cat = TermBytes("cat", kCatBytes);
  const std::string bird = TermBytes("bird", kBirdBytes);
  const std::string cow = TermBytes("cow", "\x8b\x8d");  // 牛
  const std::string moved =
      "この画面に表示したあと、ほかの画面でレコードが削除され、レコード番号が変わったため、"
      "書き込みませんでした。\n今、タイトル [animals] ";
  const std::string writeAgain =
      " を表示しています。この内容で書き込むときは、もう一度「データ更新」を押して下さい";
  struct Case {
    const char* name;
    int title;  // of the deletion in 一覧
    int standing;
    std::vector<std::int32_t> positions;
    int standsAt;
    std::string message;  // "" when the update writes at once
    const char* shownTerm;
    std::string written;  // the file after the second update, of cow
  };
  const Case cases[] = {
      {"one before it", 1, 2, {1}, 1, moved + "のレコード番号 1" + writeAgain, "cat", cow + bird},
      {"its own", 1, 2, {2}, 2, moved + "のレコード番号 2" + writeAgain, "bird", dog + cow},
      {"one after it", 1, 1, {3}, 1, moved + "のレコード番号 1" + writeAgain, "dog", cow + cat},
      {"its own and the last",
       1,
       2,
       {3, 2},
       2,
       moved + "の最後のレコードのあとの空き (レコード番号 2) を表示しています",
       "",
       dog + cow},
      {"another title's", 2, 2, {1}, 2, "", "", dog + cow + bird},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("tango01.txt", kAnimals);
    dir.Write("tango02.txt", kAnimals);
    ASSERT_TRUE(OpenFirstTitle(recordWindow));
    for (int step = 4; step > c.standing; --step) ShowPreviousRecord(recordWindow);
    RecordingScreen list;
    list.answers = {true};
    list.onChange = [&](const DataChange& change) { FollowDataChange(recordWindow, change); };
    Context listContext{state, list, random, review};
    ASSERT_EQ(DeleteListedRecords(listContext, ReadTitle(c.title), c.positions),
              static_cast<std::int32_t>(c.positions.size()));
    const std::string afterDeletion = dir.Read("tango01.txt");

    ShowMovedRecords(recordWindow);  // as the window's activation runs it
    const std::int32_t count = CountTerms("tango01.txt");
    EXPECT_EQ(window.Caption(names::txtWrite), " " + std::to_string(count));
    EXPECT_EQ(window.Caption(names::txtSansyo), " " + std::to_string(c.standsAt));
    window.messages.clear();
    if (!c.message.empty()) {
      try {
        ReplaceRecord(recordWindow, Typed("cow", "牛"));
        ADD_FAILURE() << "written";
      } catch (const Refusal& refusal) {
        EXPECT_EQ(refusal.what(), c.message);
      }
      EXPECT_EQ(dir.Read("tango01.txt"), afterDeletion);
      EXPECT_EQ(window.Caption(names::txtEigo), c.shownTerm);
      EXPECT_EQ(window.Caption(names::txtSansyo), " " + std::to_string(c.standsAt));
    }
    EXPECT_TRUE(ReplaceRecord(recordWindow, Typed("cow", "牛")));
    EXPECT_EQ(dir.Read("tango01.txt"), c.written);
    EXPECT_TRUE(window.messages.empty());
  }
}

// The window not activated between (a move not shown yet): データ更新 still
// writes nothing first, and データ削除 asks about the record the window now
// stands on.
TEST_F(RecordMaintenance, WritesFollowAMoveTheWindowHasNotShownYet) {
  ShowPreviousRecord(recordWindow);  // bird, record 3
  RecordingScreen list;
  list.answers = {true};
  list.onChange = [&](const DataChange& change) { FollowDataChange(recordWindow, change); };
  Context listContext{state, list, random, review};
  ASSERT_EQ(DeleteListedRecords(listContext, ReadTitle(1), std::vector<std::int32_t>{1}), 1);
  EXPECT_THROW(ReplaceRecord(recordWindow, Typed("cow", "牛")), Refusal);
  EXPECT_EQ(window.Caption(names::txtSansyo), " 2");
  EXPECT_EQ(window.Caption(names::txtEigo), "bird");

  list.answers = {true};
  ASSERT_EQ(DeleteListedRecords(listContext, ReadTitle(1), std::vector<std::int32_t>{1}), 1);
  window.answers = {true};
  window.questions.clear();
  EXPECT_TRUE(DeleteRecordOnShow(recordWindow, Shown()));
  EXPECT_EQ(window.questions[0].text,
            "タイトル [animals] のレコード番号 1 を削除しますか\n用語名: bird\n内容: 鳥");
  EXPECT_EQ(dir.Read("tango01.txt"), "");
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
      window.captions.erase(std::string(names::txtEigo));
      try {
        append ? AppendRecord(recordWindow, Typed(term, content))
               : ReplaceRecord(recordWindow, Typed(term, content));
        ADD_FAILURE() << "written";
      } catch (const Refusal& refusal) {
        EXPECT_EQ(refusal.what(), std::string(field) + "が長すぎるため、書き込みませんでした。\n" + field +
                                      "は半角50文字、全角25文字までです");
      }
      EXPECT_EQ(dir.Read("tango01.txt"), kAnimals);
      // The box keeps what was typed: nothing is shown over it.
      EXPECT_FALSE(window.captions.contains(std::string(names::txtEigo)));
    }
  }
  EXPECT_TRUE(AppendRecord(recordWindow, Typed(fiftyBytes + "   ", std::string(50, 'x') + "  ")));
  EXPECT_EQ(dir.Read("tango01.txt"),
            kAnimals + cp932::Encode(fiftyBytes) + std::string(10, ' ') + std::string(50, 'x') + "\r\n");
}

TEST_F(RecordMaintenance, AppendDoesNothingWhenAFieldIsEmpty) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "魚"}, {"fish", ""}, {"", ""}, {"   ", "魚"}, {"fish", "　"}};
  for (const auto& [term, content] : cases) {
    SCOPED_TRACE("term [" + term + "] content [" + content + "]");
    window.captions.erase(std::string(names::txtEigo));
    EXPECT_FALSE(AppendRecord(recordWindow, Typed(term, content)));
    EXPECT_EQ(dir.Read("tango01.txt"), kAnimals);
    // The box keeps what was typed: nothing is shown over it.
    EXPECT_FALSE(window.captions.contains(std::string(names::txtEigo)));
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

  EXPECT_TRUE(AppendRecord(recordWindow, Typed("fish", "魚")));
  EXPECT_EQ(dir.Read("tango02.txt"), TermBytes("fish", "\x8b\x9b"));
  EXPECT_EQ(state.RecordCount, 1);
  EXPECT_EQ(editing.position, 2);
  EXPECT_EQ(window.Caption(names::txtWrite), " 1");
  EXPECT_EQ(window.Caption(names::txtSansyo), " 2");
  EXPECT_EQ(window.Caption(names::txtEigo), "");
  EXPECT_EQ(window.Caption(names::txtJapan), "");
}

TEST_F(RecordMaintenance, TextTheFileCannotHoldIsRefusedAndNothingWritten) {
  EXPECT_THROW(AppendRecord(recordWindow, Typed("smile", "😀")), Refusal);
  EXPECT_THROW(ReplaceRecord(recordWindow, Typed("smile", "😀")), Refusal);
  EXPECT_EQ(dir.Read("tango01.txt"), kAnimals);
  EXPECT_EQ(state.RecordCount, 3);
  EXPECT_EQ(window.Caption(names::txtWrite), " 3");
}

TEST_F(RecordMaintenance, PickingATitleSwitchesTheTermFileAndClearsTheRecord) {
  ShowPreviousRecord(recordWindow);
  window.captions.erase(std::string(names::LstTitol));
  Pick("empty");
  // The box keeps the pick: nothing is shown over it.
  EXPECT_FALSE(window.captions.contains(std::string(names::LstTitol)));
  EXPECT_EQ(window.Caption(names::txtWrite), " 0");
  EXPECT_EQ(window.Caption(names::txtSansyo), " 1");
  EXPECT_EQ(state.TermFileName, "tango02.txt");
  EXPECT_EQ(state.RecordCount, 0);
  EXPECT_EQ(editing.position, 1);
  EXPECT_EQ(window.Caption(names::txtEigo), "");
  EXPECT_EQ(window.Caption(names::txtJapan), "");
  EXPECT_EQ(window.Caption(names::DataTatol), "empty");
}

// Another window asks for a record of a title: the window takes the title
// and shows the record when the title holds it, else stands at its free
// position with empty boxes.
TEST_F(RecordMaintenance, ShowsARecordAskedForByAnotherWindowOnlyWhenTheTitleHoldsIt) {
  const std::string animals = Padded("animals", 30);
  const struct {
    std::int32_t position;
    const char* term;
    const char* content;
    std::int32_t standsAt;
  } cases[] = {{0, "", "", 4}, {1, "dog", "犬", 1}, {3, "bird", "鳥", 3}, {4, "", "", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE("position " + std::to_string(c.position));
    Pick("empty");
    ShowTitleRecord(recordWindow, animals, c.position);
    EXPECT_EQ(state.TermFileName, "tango01.txt");
    EXPECT_EQ(window.Caption(names::LstTitol), animals);
    EXPECT_EQ(window.Caption(names::DataTatol), animals);
    EXPECT_EQ(window.Caption(names::txtWrite), " 3");
    EXPECT_EQ(window.Caption(names::txtSansyo), " " + std::to_string(c.standsAt));
    EXPECT_EQ(editing.position, c.standsAt);
    EXPECT_EQ(window.Caption(names::txtEigo), c.term);
    EXPECT_EQ(window.Caption(names::txtJapan), c.content);
  }
}

TEST_F(RecordMaintenance, PickingATitleNoLongerCataloguedSwitchesNothing) {
  EXPECT_THROW(Pick("plants"), Refusal);
  EXPECT_EQ(state.TermFileName, "tango01.txt");
  EXPECT_FALSE(dir.Exists("tango.txt"));
}

}  // namespace
}  // namespace pokopen
