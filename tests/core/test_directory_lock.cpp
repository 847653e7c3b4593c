// The working folder's lock: what a start does with the lock file it finds,
// and the flock on the folder that holds alone where no lock file can be made.
#include "core/files/directory_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/errors.h"
#include "tests/core/test_faults_support.h"
#include "tests/core/work_dir.h"

namespace pokopen {
namespace {

namespace fs = std::filesystem;

// The message a start refusing what stands at the lock file's name gives.
std::string NoLockFileMessage(const std::string& kind) {
  return "作業フォルダー " + fs::current_path().string() + " のロックファイル .pokopen-quiz.lock が" + kind +
         "のため、別に起動している「ぽこぺんくいず」と同時に使うのを防げません。\n" +
         ".pokopen-quiz.lock を削除してから起動して下さい。こちらは何も読み書きせずに終了します";
}

// The message of a start while another holds the folder, or "" when the lock was taken.
std::string Start(std::optional<DirectoryLock>& lock) {
  try {
    lock.emplace();
    return "";
  } catch (const UserError& error) {
    return error.what();
  }
}

class LockFile : public testing::Test {
 protected:
  const fs::path lockFile = fs::path(kLockFileName);
  WorkDir outside;  // made first, so the working folder is the next one
  WorkDir here;
};

TEST_F(LockFile, IsMadeAndKeepsASecondStartOut) {
  {
    std::optional<DirectoryLock> first;
    ASSERT_EQ(Start(first), "");
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(lockFile)));
    std::optional<DirectoryLock> second;
    EXPECT_EQ(Start(second), DirectoryInUseMessage(fs::current_path().string()));
  }
  // The lock file left by the first start serves the next.
  std::optional<DirectoryLock> next;
  EXPECT_EQ(Start(next), "");
}

struct Planted {
  const char* name;
  const char* kind;  // as the message names it
  std::function<void(const fs::path& lockFile, const fs::path& outside)> plant;
};

void PrintTo(const Planted& c, std::ostream* out) { *out << c.name; }

class PlantedLockFile : public LockFile, public testing::WithParamInterface<Planted> {};

// A start that met such a thing went on with the flock alone, which a view
// of the folder through FUSE or a network does not see: two programs ran.
TEST_P(PlantedLockFile, IsRefusedNamingItAndNothingChanges) {
  const Planted& c = GetParam();
  outside.Write("notes.txt", "their notes");
  c.plant(lockFile, outside.path());
  const auto before = faults::Snapshot(here.path());

  std::optional<DirectoryLock> lock;
  EXPECT_EQ(Start(lock), NoLockFileMessage(c.kind));
  EXPECT_FALSE(lock.has_value());
  EXPECT_EQ(faults::Snapshot(here.path()), before);
  EXPECT_EQ(outside.Read("notes.txt"), "their notes");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedLockFile,
    testing::Values(Planted{"symbolic_link", "シンボリックリンク",
                            [](const fs::path& lock, const fs::path& outside) {
                              fs::create_symlink(outside / "notes.txt", lock);
                            }},
                    Planted{"link_to_nothing", "シンボリックリンク",
                            [](const fs::path& lock, const fs::path& outside) {
                              fs::create_symlink(outside / "made.lock", lock);
                            }},
                    Planted{"hard_link", "ほかにも名前のあるファイル (ハードリンク)",
                            [](const fs::path& lock, const fs::path& outside) {
                              fs::create_hard_link(outside / "notes.txt", lock);
                            }},
                    Planted{"named_pipe", "名前付きパイプ",
                            [](const fs::path& lock, const fs::path&) {
                              ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0);
                            }},
                    Planted{"folder", "フォルダー",
                            [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); }}),
    [](const testing::TestParamInfo<Planted>& info) { return std::string(info.param.name); });

// Permissions hold only for users other than root: see CONTINUE_AS_UNPRIVILEGED_USER.
TEST_F(LockFile, WhereNoneCanBeMadeTheFlockOnTheFolderHoldsAlone) {
  CONTINUE_AS_UNPRIVILEGED_USER();
  fs::permissions(here.path(), fs::perms::owner_read | fs::perms::owner_exec);
  {
    std::optional<DirectoryLock> first;
    EXPECT_EQ(Start(first), "");
    EXPECT_FALSE(fs::exists(fs::symlink_status(lockFile)));
    std::optional<DirectoryLock> second;
    EXPECT_EQ(Start(second), DirectoryInUseMessage(fs::current_path().string()));
  }
  fs::permissions(here.path(), fs::perms::owner_all);
}

}  // namespace
}  // namespace pokopen
