// Runs one user action in the working directory, the way a window handler
// does, and prints what the user was told. Fault tests run it under strace,
// which fails or interrupts chosen system calls of the action.
//
// Usage: fault_probe append | replace | import
//   append   the record maintenance window appends "owl", "fukurou" to the first title
//   replace  the same window overwrites the first title's last record with it
//   import   imports ./source.csv as the title "Trees"; at SIGUSR1 the source
//            is rewritten in place with the bytes of ./source.next, as an
//            editor saving meanwhile would
//
// Prints each message, then "done: 1" when the action went through, else "done: 0".
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "core/context.h"
#include "core/guard.h"
#include "core/random_lists.h"
#include "core/record_maintenance.h"
#include "core/shared_state.h"
#include "core/term_import.h"
#include "tests/core/recording_toolkit.h"

namespace {

std::string savedBytes;  // what the editor saves

void SaveInPlace(int) {
  const int descriptor = ::open("source.csv", O_WRONLY | O_TRUNC);
  if (descriptor < 0) return;
  [[maybe_unused]] const ssize_t written = ::write(descriptor, savedBytes.data(), savedBytes.size());
  ::close(descriptor);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace pokopen;
  if (argc != 2) return 2;
  const std::string action = argv[1];
  SharedState state;
  RecordingToolkit screen;
  RandomSource random([] { return std::uint64_t{1}; });
  Context context{state, screen, random};

  bool done = Guarded(screen, [&] { StartUp(context); });
  if (action == "import") {
    std::ifstream next("source.next", std::ios::binary);
    savedBytes.assign(std::istreambuf_iterator<char>(next), {});
    std::signal(SIGUSR1, SaveInPlace);
    done = Guarded(screen, [&] { ImportTermFile(context, "Trees", "./source.csv"); });
  } else if (action == "append" || action == "replace") {
    done = done && Guarded(screen, [&] { OpenFirstTitle(context); });
    if (action == "replace") Guarded(screen, [&] { ShowPreviousRecord(context); });
    screen.SetCaption(maintenance_controls::txtEigo, "owl");
    screen.SetCaption(maintenance_controls::txtJapan, "fukurou");
    bool written = false;
    done = done && Guarded(screen, [&] {
             written = action == "append" ? AppendRecord(context) : ReplaceRecord(context);
           }) && written;
  } else {
    return 2;
  }
  for (const RecordingToolkit::Shown& shown : screen.messages) std::cout << shown.text << "\n";
  std::cout << "done: " << done << "\n";
  return 0;
}
