/*
 * Lets a fault test compare a folder before and after an action, read the one message shown, and
 * meet faults that root would not. Snapshots are plain maps, so two of them compare with ==. The
 * rerun as another user starts this same executable, filtered to the current test, and turns its
 * result into expectations of the calling test.
 */
#include "tests/core/test_faults_support.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "core/files/backup.h"

namespace pokopen::faults {

namespace fs = std::filesystem;

std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name == kBackupFolderName) continue;  // the backups' own folder, which their tests look at
    // Links are tested first because is_directory and is_regular_file follow them and would record
    // the target instead.
    if (entry.is_symlink()) {
      entries[name] = "<link to " + fs::read_symlink(entry.path()).string() + ">";
    } else if (entry.is_directory()) {
      entries[name] = "<folder>";
    } else if (!entry.is_regular_file()) {
      entries[name] = "<pipe or device>";  // reading it could wait forever
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      entries[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return entries;
}

bool MakeDeviceNode(const fs::path& path, const char* device) {
  struct stat status {};
  // st_rdev is the device a node stands for; st_dev would be the file system that holds it.
  return ::stat(device, &status) == 0 && ::mknod(path.c_str(), S_IFCHR | 0666, status.st_rdev) == 0;
}

std::string OnlyMessage(const RecordingScreen& screen) {
  EXPECT_EQ(screen.messages.size(), 1u);
  // EXPECT_EQ does not stop the function, and front() on an empty list is undefined.
  if (screen.messages.empty()) return "";
  EXPECT_EQ(screen.messages.front().title, "メッセージ");
  return screen.messages.front().text;
}

Where RunAsUnprivileged() {
  // Also ends the recursion: the child, no longer root, returns here and runs the body.
  if (::geteuid() != 0) return Where::kHere;
  if (::getpwnam("nobody") == nullptr || ::access("/usr/bin/setpriv", X_OK) != 0) {
    return Where::kNoSuchUser;
  }
  const auto* test = testing::UnitTest::GetInstance()->current_test_info();
  // Resolved here, since within the shell's command /proc/self would mean another process.
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  // From /tmp and with its working folder there, which nobody may enter and
  // write, whatever temporary folder the tests were given.
  const std::string command =
      "cd /tmp && TMPDIR=/tmp /usr/bin/setpriv --reuid=nobody --regid=nogroup --clear-groups '" + self +
      "' --gtest_filter='" + test->test_suite_name() + "." + test->name() + "' 2>&1";
  std::FILE* child = ::popen(command.c_str(), "r");
  if (child == nullptr) {
    ADD_FAILURE() << "cannot start " << command;
    return Where::kRanAsNobody;
  }
  std::string output;
  std::array<char, 4096> buffer;
  while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), child))
    output.append(buffer.data(), got);
  const int status = ::pclose(child);
  EXPECT_EQ(status, 0) << output;
  // Exit status 0 is not enough: a filter matching nothing, or a skipped test, also gives it.
  EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << "the test did not run as nobody:\n"
                                                                    << output;
  return Where::kRanAsNobody;
}

}  // namespace pokopen::faults
