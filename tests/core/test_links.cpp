// Symbolic links at the names of the data files, as anyone who may write to a
// shared folder can plant them. Reading may follow a link to a file; a write
// never goes through one, and nothing is created at the far end of a link:
// the action is refused with a message naming the file, and neither the
// folder nor the file the link leads to changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/files/catalogue.h"
#include "core/guard.h"
#include "core/main_controls.h"
#include "core/maintenance/record_maintenance.h"
#include "core/maintenance/title_creation.h"
#include "core/quiz/shared_state.h"
#include "tests/core/quiz_fixture.h"
#include "tests/core/test_faults_support.h"

namespace pokopen {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLinkRefused =
    "シンボリックリンクです。リンクの先へは書き込みません。\n何も書き込まれていません。";
constexpr const char* kNowhere = "行き先のないシンボリックリンクです。リンクの先にファイルは作りません。";

// Two titles of three records; the named data file is then moved outside
// the folder and a link to it left in its place.
class LinkedDataFiles : public testing::Test {
 protected:
  void SetUp() override {
    fixture.WriteTitle("Fruits", 3);
    fixture.WriteTitle("Birds", 3);
  }

  // Moves the file outside and links it; gives its bytes.
  std::string LinkOutside(const std::string& name) {
    const std::string bytes = fixture.dir.Read(name);
    fs::rename(fixture.dir.path() / name, outside.path() / name);
    fs::create_symlink(outside.path() / name, fixture.dir.path() / name);
    return bytes;
  }

  // Runs the action, which must be stopped with the one message given, and
  // leave the folder as it was.
  void ExpectRefused(const std::function<void()>& action, const std::string& message) {
    const auto before = faults::Snapshot(fixture.dir.path());
    fixture.screen.messages.clear();
    EXPECT_FALSE(Guarded(fixture.screen, action));
    EXPECT_EQ(faults::OnlyMessage(fixture.screen), message);
    EXPECT_EQ(faults::Snapshot(fixture.dir.path()), before);
  }

  WorkDir outside;  // made first, so the fixture's folder is the working directory
  QuizFixture fixture;
};

TEST_F(LinkedDataFiles, ATermFileThatIsALinkIsReadButNeverWritten) {
  const std::string theirs = LinkOutside("tango01.txt");
  ASSERT_TRUE(fixture.Run(StartUp));
  EXPECT_EQ(fixture.state.RecordCount, 3);
  ASSERT_TRUE(fixture.Run([&](Context&) { OpenFirstTitle(fixture.recordWindow); }));
  ASSERT_TRUE(fixture.Run([&](Context&) { ShowPreviousRecord(fixture.recordWindow); }));
  EXPECT_EQ(fixture.screen.Caption(maintenance_controls::txtEigo), "term3");

  ExpectRefused([&] { ReplaceRecord(fixture.recordWindow, fixture.Typed("owl", "fukurou")); },
                "ファイル ./tango01.txt に書き込めません。\n" + std::string(kLinkRefused));
  ASSERT_TRUE(fixture.Run([&](Context&) { OpenFirstTitle(fixture.recordWindow); }));
  ExpectRefused([&] { AppendRecord(fixture.recordWindow, fixture.Typed("owl", "fukurou")); },
                "ファイル ./tango01.txt に書き込めません。\n" + std::string(kLinkRefused));
  EXPECT_EQ(outside.Read("tango01.txt"), theirs);
}

// A link to a device went through before, and an append to /dev/zero said the
// record was in the file although it went nowhere.
TEST_F(LinkedDataFiles, AnAppendThroughALinkToADeviceSaysNothingWasWritten) {
  for (const char* device : {"/dev/zero", "/dev/null"}) {
    SCOPED_TRACE(device);
    fs::remove(fixture.dir.path() / "tango01.txt");
    fs::create_symlink(device, fixture.dir.path() / "tango01.txt");
    ASSERT_TRUE(fixture.Run([&](Context&) { OpenFirstTitle(fixture.recordWindow); }));
    ExpectRefused([&] { AppendRecord(fixture.recordWindow, fixture.Typed("owl", "fukurou")); },
                  "ファイル ./tango01.txt に書き込めません。\n" + std::string(kLinkRefused));
  }
}

TEST_F(LinkedDataFiles, ACatalogueThatIsALinkListsItsTitlesButTakesNoNewOne) {
  const std::string theirs = LinkOutside("tatol.txt");
  ASSERT_TRUE(fixture.Run(StartUp));
  EXPECT_EQ(fixture.screen.lists[std::string(controls::LstTitol)],
            (std::vector<std::string>{Title("Fruits"), Title("Birds")}));
  ExpectRefused([&] { CreateTitle(fixture.context, "Trees", ""); },
                "ファイル ./tatol.txt に書き込めません。\n" + std::string(kLinkRefused));
  EXPECT_EQ(outside.Read("tatol.txt"), theirs);
}

// "Open, creating when missing" went through a link that leads nowhere and
// made the file at its far end, outside the folder.
TEST_F(LinkedDataFiles, ALinkThatLeadsNowhereMakesNoFileAtItsEnd) {
  fs::remove(fixture.dir.path() / "tango01.txt");
  fs::create_symlink(outside.path() / "made.txt", fixture.dir.path() / "tango01.txt");
  ExpectRefused([&] { StartUp(fixture.context); },
                "ファイル ./tango01.txt を開けません。\n" + std::string(kNowhere));

  fs::create_symlink(outside.path() / "made.txt", fixture.dir.path() / "tango03.txt");
  ExpectRefused([&] { CreateTitle(fixture.context, "Trees", ""); },
                "ファイル ./tango03.txt を開けません。\n" + std::string(kNowhere));
  EXPECT_FALSE(fs::exists(outside.path() / "made.txt"));
}

}  // namespace
}  // namespace pokopen
