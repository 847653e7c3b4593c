// Term files of about two thousand million records, more than 32-bit record
// positions reach. Sparse files stand for them: they take no room on disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <limits>

#include "core/files/catalogue.h"
#include "core/main_controls.h"
#include "core/maintenance/csv_export.h"
#include "core/maintenance/record_maintenance.h"
#include "core/quiz/shared_state.h"
#include "core/text/numbers.h"
#include "tests/core/quiz_fixture.h"

namespace pokopen {
namespace {

constexpr std::int32_t kLargestPosition = std::numeric_limits<std::int32_t>::max();
// The most records a term file may hold: the free position after them is the largest.
constexpr std::int32_t kMostRecords = kLargestPosition - 1;

// "Fruits" of three records in use, and "Huge", whose term file tango02.txt is grown by the test.
class HugeTermFiles : public testing::Test {
 protected:
  void SetUp() override {
    fixture.WriteTitle("Fruits", 3);
    fixture.WriteTitle("Huge", 0);
    ASSERT_TRUE(fixture.Run(StartUp));
  }

  void GrowHugeTo(std::int64_t records) {
    const auto bytes = static_cast<off_t>(records * static_cast<std::int64_t>(kTermRecordSize));
    ASSERT_EQ(::truncate((fixture.dir.path() / "tango02.txt").c_str(), bytes), 0);
  }

  // A pick of the title in the main window's title box, or in the record window's.
  void Pick(bool inRecordWindow) {
    fixture.screen.messages.clear();
    if (inRecordWindow) {
      fixture.Run([&](Context&) { PickMaintenanceTitle(fixture.recordWindow, "Huge"); });
    } else {
      fixture.Run(SelectTitle, "Huge");
    }
  }

  QuizFixture fixture;
};

TEST_F(HugeTermFiles, ARecordMoreThanPositionsReachIsRefusedAndNothingSwitched) {
  GrowHugeTo(std::int64_t{kMostRecords} + 1);
  for (const bool inRecordWindow : {false, true}) {
    Pick(inRecordWindow);
    ASSERT_EQ(fixture.screen.messages.size(), 1u);
    EXPECT_EQ(fixture.screen.messages[0].text,
              "ファイル ./tango02.txt はレコードが多すぎるため使えません。\nレコードは 2147483646件までです");
    EXPECT_EQ(fixture.state.TermFileName, "tango01.txt");
    EXPECT_EQ(fixture.state.RecordCount, 3);
  }
}

TEST_F(HugeTermFiles, AnExportOfMoreRecordsThanReadsTakeIsRefusedAndWritesNothing) {
  GrowHugeTo(std::int64_t{kMostRecords} + 1);
  fixture.screen.messages.clear();
  EXPECT_FALSE(fixture.Run([](Context& c) { ExportCsv(c, FindTitle("Huge"), "./huge.csv"); }));
  ASSERT_EQ(fixture.screen.messages.size(), 1u);
  EXPECT_EQ(fixture.screen.messages[0].text,
            "ファイル ./tango02.txt はレコードが多すぎるため使えません。\nレコードは 2147483646件までです");
  EXPECT_FALSE(fixture.dir.Exists("huge.csv"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fixture.dir.path()),
                          std::filesystem::directory_iterator()),
            3);
}

TEST_F(HugeTermFiles, TheLargestFileIsBrowsedButTakesNoFurtherRecord) {
  GrowHugeTo(kMostRecords);
  const std::uint64_t length = std::uint64_t{kMostRecords} * kTermRecordSize;
  Pick(true);
  ASSERT_TRUE(fixture.screen.messages.empty());
  EXPECT_EQ(fixture.state.RecordCount, kMostRecords);
  EXPECT_EQ(fixture.editing.position, kLargestPosition);
  EXPECT_EQ(fixture.screen.Caption(maintenance_controls::txtSansyo), BlankLedNumber(kLargestPosition));

  // At the free position "次データ" beeps and stays.
  ShowNextRecord(fixture.recordWindow);
  EXPECT_EQ(fixture.screen.beeps, 1);
  EXPECT_EQ(fixture.editing.position, kLargestPosition);

  const RecordBoxes typed = fixture.Typed("owl", "fukurou");
  EXPECT_FALSE(fixture.Run([&](Context&) { AppendRecord(fixture.recordWindow, typed); }));
  EXPECT_FALSE(fixture.Run([&](Context&) { ReplaceRecord(fixture.recordWindow, typed); }));
  ASSERT_EQ(fixture.screen.messages.size(), 2u);
  EXPECT_EQ(fixture.screen.messages[0].text, "レコードは 2147483646件までしか書き込めません");
  EXPECT_EQ(fixture.screen.messages[1].text, "レコードは 2147483646件までしか書き込めません");
  EXPECT_EQ(std::filesystem::file_size(fixture.dir.path() / "tango02.txt"), length);
  EXPECT_EQ(fixture.state.RecordCount, kMostRecords);
}

}  // namespace
}  // namespace pokopen
