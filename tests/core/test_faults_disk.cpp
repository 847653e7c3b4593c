// File-system faults under the core operations: a full disk, a folder where
// a file should be, and files or folders the user may not read or write.
// Each case checks that the message names the file and says why, that no
// file changed, and that the same action works once the fault is mended.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/files/catalogue.h"
#include "core/guard.h"
#include "core/main_controls.h"
#include "core/maintenance/record_maintenance.h"
#include "core/maintenance/term_import.h"
#include "core/maintenance/title_creation.h"
#include "core/quiz/quiz_run.h"
#include "core/quiz/shared_state.h"
#include "tests/core/quiz_fixture.h"
#include "tests/core/test_faults_support.h"

namespace pokopen {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFullDisk = "ディスクの空きがありません";
constexpr const char* kFolder = "フォルダーです";
constexpr const char* kNoAccess = "アクセスが許可されていません";

// A user action and how to tell that it did its work.
struct Action {
  const char* name;
  std::function<void(QuizFixture&)> run;
  std::function<void(QuizFixture&)> expectDone;
};

const Action kCreateTitle{"create a title", [](QuizFixture& f) { CreateTitle(f.context, "Trees", ""); },
                          [](QuizFixture& f) {
                            EXPECT_EQ(f.dir.Read("tatol.txt").size(), 3 * kTitleRecordSize);
                            EXPECT_TRUE(f.dir.Exists("tango03.txt"));
                          }};

const Action kAppendRecord{
    "append a record",
    [](QuizFixture& f) {
      OpenFirstTitle(f.recordWindow);
      AppendRecord(f.recordWindow, f.Typed("owl", "fukurou"));
    },
    [](QuizFixture& f) { EXPECT_EQ(f.dir.Read("tango01.txt").size(), 7 * kTermRecordSize); }};

const Action kDeleteRecord{
    "delete a record",
    [](QuizFixture& f) {
      OpenFirstTitle(f.recordWindow);
      ShowPreviousRecord(f.recordWindow);
      f.screen.answers = {true};
      DeleteRecordOnShow(f.recordWindow, f.Typed("", ""));
    },
    [](QuizFixture& f) { EXPECT_EQ(f.dir.Read("tango01.txt").size(), 5 * kTermRecordSize); }};

const Action kImport{"import a title",
                     [](QuizFixture& f) { ImportTermFile(f.context, "Trees", "./source.csv"); },
                     [](QuizFixture& f) {
                       EXPECT_EQ(f.dir.Read("tango03.txt").size(), 2 * kTermRecordSize);
                       EXPECT_EQ(f.state.RestartRequired, restart_required::kRequired);
                     }};

const Action kStartTest{"start a test",
                        [](QuizFixture& f) { StartTest(f.context, f.screen.Caption(controls::LstTitol)); },
                        [](QuizFixture& f) { EXPECT_EQ(f.state.TestState, test_state::kRunning); }};

// Two titles of six records, started up on the first, and a source to import.
class DiskFaults : public testing::Test {
 protected:
  void SetUp() override {
    fixture.WriteTitle("Fruits", 6);
    fixture.WriteTitle("Birds", 6);
    fixture.dir.Write("source.csv", "oak,kashi\r\npine,matsu\r\n");
    ASSERT_TRUE(fixture.Run(StartUp));
    ASSERT_EQ(fixture.state.TermFileName, "tango01.txt");
  }

  // Runs the action on the fault: it is stopped with a message naming the
  // file and the reason, and nothing on disk changes. Then, once mended, it works.
  void ExpectStoppedThenWorks(const Action& action, const std::string& file, const char* reason,
                              const std::function<void()>& mend) {
    SCOPED_TRACE(action.name);
    const auto before = faults::Snapshot(fixture.dir.path());
    EXPECT_FALSE(Guarded(fixture.screen, [&] { action.run(fixture); }));
    const std::string message = faults::OnlyMessage(fixture.screen);
    EXPECT_NE(message.find("ファイル ./" + file + " "), std::string::npos) << message;
    EXPECT_NE(message.find(reason), std::string::npos) << message;
    EXPECT_EQ(faults::Snapshot(fixture.dir.path()), before);

    mend();
    fixture.screen.messages.clear();
    EXPECT_TRUE(Guarded(fixture.screen, [&] { action.run(fixture); }));
    action.expectDone(fixture);
  }

  // Puts something else in place of the file and gives back how to restore it.
  std::function<void()> Replace(const std::string& file, const std::function<void(const fs::path&)>& put) {
    const fs::path path = fixture.dir.path() / file;
    const std::string bytes = fixture.dir.Read(file);
    const bool existed = fixture.dir.Exists(file);
    fs::remove(path);
    put(path);
    return [this, file, path, bytes, existed] {
      fs::remove_all(path);
      if (existed) fixture.dir.Write(file, bytes);
    };
  }

  // A full disk in place of the file, or false when this user may make no device node.
  bool OnAFullDisk(const std::string& file, std::function<void()>& mend) {
    mend = Replace(file, [](const fs::path& path) { faults::MakeDeviceNode(path, "/dev/full"); });
    if (fs::is_character_file(fixture.dir.path() / file)) return true;
    mend();
    return false;
  }
  static void MakeFolder(const fs::path& path) { fs::create_directory(path); }

  QuizFixture fixture;
};

constexpr const char* kNoDeviceNodes = "this user may make no device node";

TEST_F(DiskFaults, CatalogueOnAFullDisk) {
  std::function<void()> mend;
  if (!OnAFullDisk("tatol.txt", mend)) GTEST_SKIP() << kNoDeviceNodes;
  ExpectStoppedThenWorks(kCreateTitle, "tatol.txt", kFullDisk, mend);
}

TEST_F(DiskFaults, TermFileOnAFullDisk) {
  std::function<void()> mend;
  if (!OnAFullDisk("tango01.txt", mend)) GTEST_SKIP() << kNoDeviceNodes;
  ExpectStoppedThenWorks(kAppendRecord, "tango01.txt", kFullDisk, mend);
}

TEST_F(DiskFaults, CatalogueIsAFolder) {
  ExpectStoppedThenWorks(kCreateTitle, "tatol.txt", kFolder, Replace("tatol.txt", MakeFolder));
}

TEST_F(DiskFaults, TermFileIsAFolder) {
  ExpectStoppedThenWorks(kStartTest, "tango01.txt", kFolder, Replace("tango01.txt", MakeFolder));
}

TEST_F(DiskFaults, NewTermFileIsAFolder) {
  ExpectStoppedThenWorks(kCreateTitle, "tango03.txt", kFolder, Replace("tango03.txt", MakeFolder));
}

TEST_F(DiskFaults, ScratchFileIsAFolder) {
  ExpectStoppedThenWorks(kImport, "work.tmp", kFolder, Replace("work.tmp", MakeFolder));
}

// Permissions hold only for users other than root: see CONTINUE_AS_UNPRIVILEGED_USER.
struct PermissionCase {
  const char* name;
  const char* entry;  // "." is the working folder itself
  fs::perms mode;
  const Action* action;
  const char* fileNamed;
};

void PrintTo(const PermissionCase& c, std::ostream* out) { *out << c.name; }

class Permissions : public DiskFaults, public testing::WithParamInterface<PermissionCase> {};

TEST_P(Permissions, RefusedAccessIsReportedAndChangesNothing) {
  CONTINUE_AS_UNPRIVILEGED_USER();
  const PermissionCase& c = GetParam();
  const fs::path path = fixture.dir.path() / c.entry;
  const fs::perms mode = fs::status(path).permissions();
  fs::permissions(path, c.mode);
  ExpectStoppedThenWorks(*c.action, c.fileNamed, kNoAccess, [&] { fs::permissions(path, mode); });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Permissions,
    testing::Values(
        PermissionCase{"unreadable_catalogue", "tatol.txt", fs::perms::owner_write, &kStartTest, "tatol.txt"},
        PermissionCase{"read_only_catalogue", "tatol.txt", fs::perms::owner_read, &kCreateTitle, "tatol.txt"},
        PermissionCase{"unreadable_term_file", "tango01.txt", fs::perms::none, &kStartTest, "tango01.txt"},
        PermissionCase{"read_only_term_file", "tango01.txt", fs::perms::owner_read, &kAppendRecord,
                       "tango01.txt"},
        PermissionCase{"read_only_folder_creating", ".", fs::perms::owner_read | fs::perms::owner_exec,
                       &kCreateTitle, "tango03.txt"},
        // The backup made before a deletion is the first write it would make.
        PermissionCase{"read_only_folder_deleting", ".", fs::perms::owner_read | fs::perms::owner_exec,
                       &kDeleteRecord, "backup"},
        PermissionCase{"read_only_folder_importing", ".", fs::perms::owner_read | fs::perms::owner_exec,
                       &kImport, "work.tmp"}),
    [](const testing::TestParamInfo<PermissionCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pokopen
