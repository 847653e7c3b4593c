// Runs one operation in the current directory the way a window's handler
// runs it, for the tests that kill the process at each of its system calls:
//   crash_probe create TITLE | import TITLE SOURCE | start
// Prints every message shown, one a line; "start" also prints the title list.
// The operation itself begins after one getppid call, which marks where the
// start of the process ends in a trace.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/context.h"
#include "core/guard.h"
#include "core/main_controls.h"
#include "core/random_lists.h"
#include "core/shared_state.h"
#include "core/term_import.h"
#include "core/title_creation.h"
#include "tests/core/recording_toolkit.h"

int main(int argc, char* argv[]) {
  using namespace pokopen;
  const std::string operation = argc > 1 ? argv[1] : "";
  SharedState state;
  RecordingToolkit screen;
  RandomSource random{[] { return std::uint64_t{1}; }};
  Context context{state, screen, random};
  ::getppid();
  bool done = false;
  if (operation == "create" && argc == 3) {
    done = Guarded(screen, [&] { CreateTitle(context, argv[2]); });
  } else if (operation == "import" && argc == 4) {
    done = Guarded(screen, [&] { ImportTermFile(context, argv[2], argv[3]); });
  } else if (operation == "start" && argc == 2) {
    done = Guarded(screen, [&] { StartUp(context); });
    for (const std::string& title : screen.lists[std::string(controls::LstTitol)]) {
      std::printf("title %s\n", title.c_str());
    }
  } else {
    std::fprintf(stderr, "usage: crash_probe create TITLE | import TITLE SOURCE | start\n");
    return 2;
  }
  for (const auto& shown : screen.messages) std::printf("message %s\n", shown.text.c_str());
  return done ? 0 : 1;
}
