// The operations that replace a data file whole with a new one renamed over
// it: a record deletion (in the record window and in 一覧), a title's rename,
// a title deletion's new catalogue and an import over a term file no title
// lists. Each is refused where a write in place would be refused (a symbolic
// link, a file the user may not write), with the same message and with no
// file or mode changed; where it goes through, the new file keeps the mode of
// the file it replaced.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "core/files/catalogue.h"
#include "core/guard.h"
#include "core/maintenance/record_list.h"
#include "core/maintenance/record_maintenance.h"
#include "core/maintenance/term_import.h"
#include "core/maintenance/title_management.h"
#include "tests/core/quiz_fixture.h"
#include "tests/core/test_faults_support.h"

namespace pokopen {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLinkRefused =
    " に書き込めません。\nシンボリックリンクです。リンクの先へは書き込みません。\n何も書き込まれていません。";
constexpr const char* kNoAccess =
    " に書き込めません。\nアクセスが許可されていません。\n何も書き込まれていません。";

// The permission bits of every entry of the folder, links by their own.
std::map<std::string, mode_t> Modes(const fs::path& folder) {
  std::map<std::string, mode_t> modes;
  for (const auto& entry : fs::directory_iterator(folder)) {
    struct stat status {};
    if (::lstat(entry.path().c_str(), &status) == 0) modes[entry.path().filename()] = status.st_mode & 07777;
  }
  return modes;
}

mode_t ModeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

TitleRecord Listed(std::size_t position) { return ListTitlesWithCounts().at(position - 1).record; }

// An operation that replaces the named data file, and how to tell it did.
struct Replacement {
  std::function<void(QuizFixture&)> run;
  std::function<void(QuizFixture&)> expectDone;
};

const Replacement kRecordDeletion{
    [](QuizFixture& f) {
      OpenFirstTitle(f.recordWindow);
      ShowPreviousRecord(f.recordWindow);
      f.screen.answers = {true};
      DeleteRecordOnShow(f.recordWindow, f.Typed("", ""));
    },
    [](QuizFixture& f) { EXPECT_EQ(f.dir.Read("tango01.txt").size(), 2 * kTermRecordSize); }};

const Replacement kListDeletion{
    [](QuizFixture& f) {
      f.screen.answers = {true};
      const std::int32_t positions[] = {1};
      DeleteListedRecords(f.context, Listed(2), positions);
    },
    [](QuizFixture& f) { EXPECT_EQ(f.dir.Read("tango02.txt").size(), 2 * kTermRecordSize); }};

const Replacement kRename{[](QuizFixture& f) { RenameTitle(f.context, Listed(2), "Trees"); },
                          [](QuizFixture&) { EXPECT_EQ(Listed(2).title, Title("Trees")); }};

const Replacement kTitleDeletion{[](QuizFixture& f) {
                                   f.screen.answers = {true};
                                   DeleteTitle(f.context, Listed(1));
                                 },
                                 [](QuizFixture& f) {
                                   EXPECT_EQ(f.dir.Read("tatol.txt").size(), kTitleRecordSize);
                                   EXPECT_EQ(Listed(1).title, Title("Birds"));
                                 }};

const Replacement kImportList{
    [](QuizFixture& f) { ImportTermFile(f.context, "Trees", "./source.csv"); },
    [](QuizFixture& f) { EXPECT_EQ(f.dir.Read("tango03.txt").size(), 2 * kTermRecordSize); }};

// A term file is copied as it stands, through a staged file of its own.
const Replacement kImportCopy{
    [](QuizFixture& f) { ImportTermFile(f.context, "Trees", "./tango01.txt"); },
    [](QuizFixture& f) { EXPECT_EQ(f.dir.Read("tango03.txt"), f.dir.Read("tango01.txt")); }};

enum class Fault { kLink, kReadOnly, kMode0640 };

struct ReplacementCase {
  const char* name;
  const Replacement* operation;
  const char* file;  // the data file it replaces, which carries the fault
  Fault fault;
};

void PrintTo(const ReplacementCase& c, std::ostream* out) { *out << c.name; }

// Two titles of three records, Fruits and Birds, and a list to import; a
// term file no title lists stands at tango03.txt.
class Replacements : public testing::TestWithParam<ReplacementCase> {
 protected:
  void SetUp() override {
    fixture.WriteTitle("Fruits", 3);
    fixture.WriteTitle("Birds", 3);
    fixture.dir.Write("tango03.txt", "left over");
    fixture.dir.Write("source.csv", "oak,kashi\r\npine,matsu\r\n");
  }

  WorkDir outside;  // made first, so the fixture's folder is the working directory
  QuizFixture fixture;
};

TEST_P(Replacements, AreRefusedAsAWriteInPlaceOrKeepTheMode) {
  const ReplacementCase& c = GetParam();
  if (c.fault == Fault::kReadOnly) CONTINUE_AS_UNPRIVILEGED_USER();
  const fs::path path = fixture.dir.path() / c.file;
  std::string linkedBytes;
  switch (c.fault) {
    case Fault::kLink:
      linkedBytes = fixture.dir.Read(c.file);
      fs::rename(path, outside.path() / c.file);
      fs::create_symlink(outside.path() / c.file, path);
      break;
    case Fault::kReadOnly:
      ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
      break;
    case Fault::kMode0640:
      ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
      break;
  }
  const auto before = faults::Snapshot(fixture.dir.path());
  const auto modesBefore = Modes(fixture.dir.path());

  const bool done = Guarded(fixture.screen, [&] { c.operation->run(fixture); });

  if (c.fault == Fault::kMode0640) {
    ASSERT_TRUE(done) << faults::OnlyMessage(fixture.screen);
    c.operation->expectDone(fixture);
    EXPECT_EQ(ModeOf(path), 0640u);
    const auto modesAfter = Modes(fixture.dir.path());
    // A title deletion takes a term file's name away; the files left keep their modes.
    for (const auto& [name, mode] : modesBefore) {
      if (modesAfter.contains(name)) {
        EXPECT_EQ(modesAfter.at(name), mode) << name;
      }
    }
    return;
  }
  EXPECT_FALSE(done);
  EXPECT_EQ(faults::OnlyMessage(fixture.screen),
            "ファイル ./" + std::string(c.file) + (c.fault == Fault::kLink ? kLinkRefused : kNoAccess));
  EXPECT_EQ(faults::Snapshot(fixture.dir.path()), before);
  EXPECT_EQ(Modes(fixture.dir.path()), modesBefore);
  if (c.fault == Fault::kLink) {
    EXPECT_EQ(outside.Read(c.file), linkedBytes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Replacements,
    testing::Values(
        ReplacementCase{"record_deletion_link", &kRecordDeletion, "tango01.txt", Fault::kLink},
        ReplacementCase{"record_deletion_read_only", &kRecordDeletion, "tango01.txt", Fault::kReadOnly},
        ReplacementCase{"record_deletion_mode", &kRecordDeletion, "tango01.txt", Fault::kMode0640},
        ReplacementCase{"list_deletion_link", &kListDeletion, "tango02.txt", Fault::kLink},
        ReplacementCase{"list_deletion_read_only", &kListDeletion, "tango02.txt", Fault::kReadOnly},
        ReplacementCase{"list_deletion_mode", &kListDeletion, "tango02.txt", Fault::kMode0640},
        ReplacementCase{"rename_link", &kRename, "tatol.txt", Fault::kLink},
        ReplacementCase{"rename_read_only", &kRename, "tatol.txt", Fault::kReadOnly},
        ReplacementCase{"rename_mode", &kRename, "tatol.txt", Fault::kMode0640},
        ReplacementCase{"title_deletion_link", &kTitleDeletion, "tatol.txt", Fault::kLink},
        ReplacementCase{"title_deletion_read_only", &kTitleDeletion, "tatol.txt", Fault::kReadOnly},
        ReplacementCase{"title_deletion_mode", &kTitleDeletion, "tatol.txt", Fault::kMode0640},
        ReplacementCase{"import_list_link", &kImportList, "tango03.txt", Fault::kLink},
        ReplacementCase{"import_list_read_only", &kImportList, "tango03.txt", Fault::kReadOnly},
        ReplacementCase{"import_list_mode", &kImportList, "tango03.txt", Fault::kMode0640},
        ReplacementCase{"import_copy_link", &kImportCopy, "tango03.txt", Fault::kLink},
        ReplacementCase{"import_copy_mode", &kImportCopy, "tango03.txt", Fault::kMode0640}),
    [](const testing::TestParamInfo<ReplacementCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pokopen
