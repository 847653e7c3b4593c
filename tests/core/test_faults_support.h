#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "tests/core/recording_screen.h"

// Shared by the fault tests: what the working directory holds, what the
// user was told, and a way to meet permission checks when running as root.
namespace pokopen::faults {

// Every entry of the folder with its bytes; links, folders, pipes and devices
// by kind. The folder of backups is left out: what a backup holds is tested
// where backups are.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder);

// The one message shown, or a failure when none or several were.
std::string OnlyMessage(const RecordingScreen& screen);

// Makes a device node at path that is the same device as the named one
// (/dev/full, which takes no byte, is a real full disk even for root). Only a
// privileged user may make one: false when the system refused.
bool MakeDeviceNode(const std::filesystem::path& path, const char* device);

enum class Where { kHere, kRanAsNobody, kNoSuchUser };

// Root passes every permission check, so a test that needs one to fail runs
// itself again as the user "nobody" when it finds itself root, and checks
// that run passed. kHere: not root, go on here.
Where RunAsUnprivileged();

}  // namespace pokopen::faults

// Goes on with the test body only as an unprivileged user; as root the body
// runs in a second process as nobody, or is skipped when there is no such user.
#define CONTINUE_AS_UNPRIVILEGED_USER()                                                   \
  switch (::pokopen::faults::RunAsUnprivileged()) {                                       \
    case ::pokopen::faults::Where::kNoSuchUser:                                           \
      GTEST_SKIP() << "running as root, and no user nobody or no setpriv to drop rights"; \
    case ::pokopen::faults::Where::kRanAsNobody:                                          \
      return;                                                                             \
    case ::pokopen::faults::Where::kHere:                                                 \
      break;                                                                              \
  }
