// Runs one operation in the current directory the way a window's handler
// runs it, for the tests that kill the process at each of its system calls
// or make one of them fail:
//   crash_probe create TITLE | import TITLE SOURCE | start | append | replace
// "append" and "replace" are the record maintenance window's, on the first
// title, with the record "owl", "fukurou"; "replace" overwrites the last
// record. At SIGUSR1 an import's source is rewritten in place with the bytes
// of SOURCE.next, as an editor saving meanwhile would.
// Prints every message shown, one a line; "start" also prints the title list.
// Exits 0 when the operation went through. The operation itself begins after
// one getppid call, which marks where the start of the process ends in a trace.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "core/context.h"
#include "core/guard.h"
#include "core/main_controls.h"
#include "core/random_lists.h"
#include "core/record_maintenance.h"
#include "core/shared_state.h"
#include "core/term_import.h"
#include "core/title_creation.h"
#include "tests/core/recording_screen.h"

namespace {

const char* sourcePath = nullptr;
std::string savedBytes;  // what the editor saves

void SaveInPlace(int) {
  const int descriptor = ::open(sourcePath, O_WRONLY | O_TRUNC);
  if (descriptor < 0) return;
  [[maybe_unused]] const ssize_t written = ::write(descriptor, savedBytes.data(), savedBytes.size());
  ::close(descriptor);
}

// Saves the source with the bytes of SOURCE.next at SIGUSR1.
void SaveAtSignal(const char* source) {
  sourcePath = source;
  std::ifstream next(std::string(source) + ".next", std::ios::binary);
  savedBytes.assign(std::istreambuf_iterator<char>(next), {});
  std::signal(SIGUSR1, SaveInPlace);
}

}  // namespace

int main(int argc, char* argv[]) {
  using namespace pokopen;
  const std::string operation = argc > 1 ? argv[1] : "";
  SharedState state;
  RecordingScreen screen;
  RandomSource random{[] { return std::uint64_t{1}; }};
  Context context{state, screen, random};
  ::getppid();
  bool done = false;
  if (operation == "create" && argc == 3) {
    done = Guarded(screen, [&] { CreateTitle(context, argv[2]); });
  } else if (operation == "import" && argc == 4) {
    SaveAtSignal(argv[3]);
    done = Guarded(screen, [&] { ImportTermFile(context, argv[2], argv[3]); });
  } else if (operation == "start" && argc == 2) {
    done = Guarded(screen, [&] { StartUp(context); });
    for (const std::string& title : screen.lists[std::string(controls::LstTitol)]) {
      std::printf("title %s\n", title.c_str());
    }
  } else if ((operation == "append" || operation == "replace") && argc == 2) {
    bool written = false;
    done = Guarded(screen,
                   [&] {
                     StartUp(context);
                     if (!OpenFirstTitle(context)) return;
                     if (operation == "replace") ShowPreviousRecord(context);
                     screen.SetCaption(maintenance_controls::txtEigo, "owl");
                     screen.SetCaption(maintenance_controls::txtJapan, "fukurou");
                     written = operation == "append" ? AppendRecord(context) : ReplaceRecord(context);
                   }) &&
           written;
  } else {
    std::fprintf(stderr,
                 "usage: crash_probe create TITLE | import TITLE SOURCE | start | append | replace\n");
    return 2;
  }
  for (const auto& shown : screen.messages) std::printf("message %s\n", shown.text.c_str());
  return done ? 0 : 1;
}
