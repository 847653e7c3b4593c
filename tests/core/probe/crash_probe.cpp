// Runs one operation in the current directory the way a window's handler
// runs it, for the tests that kill the process at each of its system calls
// or make one of them fail:
//   crash_probe OPERATION [then OPERATION]...
//   OPERATION: create TITLE | import TITLE SOURCE | pick TITLE | start | append | replace
//              | delete | rename N TITLE | drop N | restore FOLDER | drill | export PATH
// Operations joined by "then" run one after the other in the one process, as
// one run of the program would; the record and title operations start the
// program first, once a run. "pick" is a pick in the main window's title
// box. "append" and "replace" are the record maintenance window's, on the
// first title, with the record "owl", "fukurou"; "replace" overwrites the
// last record; "delete" deletes the last record there, answering はい.
// "rename" and "drop" rename and delete (answering はい) the title at
// position N of the catalogue, as the title management window does;
// "restore" puts the backup in backup/FOLDER back, answering はい. "drill"
// runs a test of the first title with the history of the answers, every
// question checked right, and prints "counts RIGHT FIRST-CHECK-RIGHT".
// "export" writes the first title's terms to PATH as a CSV. At SIGUSR1 an import's source is
// rewritten in place with the bytes of SOURCE.next, as an editor saving meanwhile would. Prints every message
// shown, one a line; "start" also prints the title list. Exits 0 when every operation went through. The
// operation itself begins after one getppid call, which marks where the start of the process ends in a trace.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/context.h"
#include "core/guard.h"
#include "core/history/learning.h"
#include "core/main_controls.h"
#include "core/maintenance/csv_export.h"
#include "core/maintenance/record_maintenance.h"
#include "core/maintenance/restore.h"
#include "core/maintenance/term_import.h"
#include "core/maintenance/title_creation.h"
#include "core/maintenance/title_management.h"
#include "core/quiz/quiz_run.h"
#include "core/quiz/random_lists.h"
#include "core/quiz/shared_state.h"
#include "tests/core/recording_screen.h"
#include "tests/core/stopping_progress.h"

namespace {

std::string sourcePath;
std::string savedBytes;  // what the editor saves

void SaveInPlace(int) {
  const int descriptor = ::open(sourcePath.c_str(), O_WRONLY | O_TRUNC);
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

namespace pokopen {

// The start of the program, run before the first operation that works on
// its state; the operations after it in the same run go on from there.
void StartOnce(Context& context) {
  static bool started = false;
  if (!std::exchange(started, true)) StartUp(context);
}

// Runs one operation of words; true when it went through, false when it was
// refused or failed; nothing when the words name no operation.
std::optional<bool> Run(Context& context, RecordingScreen& screen, const std::vector<std::string>& words) {
  const std::string operation = words.empty() ? "" : words[0];
  if (operation == "create" && words.size() == 2) {
    return Guarded(screen, [&] { CreateTitle(context, words[1], screen.Caption(controls::LstTitol)); });
  }
  if (operation == "import" && words.size() == 3) {
    SaveAtSignal(words[2].c_str());
    return Guarded(screen, [&] { ImportTermFile(context, words[1], words[2]); });
  }
  if (operation == "pick" && words.size() == 2) {
    return Guarded(screen, [&] { SelectTitle(context, words[1]); });
  }
  if (operation == "start" && words.size() == 1) {
    const bool done = Guarded(screen, [&] { StartUp(context); });
    for (const std::string& title : screen.lists[std::string(controls::LstTitol)]) {
      std::printf("title %s\n", title.c_str());
    }
    return done;
  }
  // The record window's own record, for the operations of that window.
  RecordEditing editing;
  RecordWindow window{context, editing};
  if ((operation == "append" || operation == "replace") && words.size() == 1) {
    bool written = false;
    const bool done = Guarded(screen, [&] {
      StartOnce(context);
      if (!OpenFirstTitle(window)) return;
      if (operation == "replace") ShowPreviousRecord(window);
      const RecordBoxes typed{editing.title, "owl", "fukurou"};
      written = operation == "append" ? AppendRecord(window, typed) : ReplaceRecord(window, typed);
    });
    return done && written;
  }
  if (operation == "delete" && words.size() == 1) {
    bool deleted = false;
    const bool done = Guarded(screen, [&] {
      StartOnce(context);
      if (!OpenFirstTitle(window)) return;
      ShowPreviousRecord(window);
      screen.answers = {true};
      deleted = DeleteRecordOnShow(window, {editing.title, "", ""});
    });
    return done && deleted;
  }
  if ((operation == "rename" && words.size() == 3) || (operation == "drop" && words.size() == 2)) {
    bool changed = false;
    const bool done = Guarded(screen, [&] {
      StartOnce(context);
      const std::vector<ListedTitle> titles = ListTitlesWithCounts();
      const std::size_t position = std::stoul(words[1]);
      if (position < 1 || position > titles.size()) return;
      const TitleRecord& title = titles[position - 1].record;
      if (operation == "rename") {
        RenameTitle(context, title, words[2]);
        changed = true;
      } else {
        screen.answers = {true};
        changed = DeleteTitle(context, title);
      }
    });
    return done && changed;
  }
  if (operation == "drill" && words.size() == 1) {
    static Learning learning;
    Context drill = context;
    drill.learning = &learning;
    bool ended = false;
    const bool done = Guarded(screen, [&] {
      StartOnce(drill);
      StartTest(drill, screen.Caption(controls::LstTitol));
      for (int question = 1; question <= drill.state.QuestionCount; ++question) {
        ChoiceClicked(drill, drill.state.CorrectChoice);
        CheckAnswer(drill);
        NextQuestion(drill);
      }
      ended = true;
    });
    const std::vector<AskedQuestion> none;
    const std::vector<AskedQuestion>& asked = drill.review.last ? drill.review.last->questions : none;
    std::printf("counts %d %d\n", drill.state.CorrectCount,
                static_cast<int>(std::count_if(asked.begin(), asked.end(), [](const AskedQuestion& question) {
                  return question.rightAtFirstCheck;
                })));
    return done && ended;
  }
  if (operation == "restore" && words.size() == 2) {
    bool restored = false;
    const bool done = Guarded(screen, [&] {
      StartOnce(context);
      screen.answers = {true};
      restored = RestoreBackup(context, words[1]);
    });
    return done && restored;
  }
  if (operation == "export" && words.size() == 2) {
    StoppingProgress progress;
    return Guarded(screen, [&] {
      ExportCsv(context, ListTitlesWithCounts().at(0).record, words[1], ExportForm::kCsv, progress);
    });
  }
  return std::nullopt;
}

}  // namespace pokopen

int main(int argc, char* argv[]) {
  using namespace pokopen;
  SharedState state;
  RecordingScreen screen;
  RandomSource random{[] { return std::uint64_t{1}; }};
  TestReview review;
  Context context{state, screen, random, review};
  ::getppid();
  bool done = true;
  std::vector<std::string> words;
  for (int n = 1; n <= argc; ++n) {
    if (n < argc && std::string_view(argv[n]) != "then") {
      words.emplace_back(argv[n]);
      continue;
    }
    const std::optional<bool> ran = Run(context, screen, words);
    if (!ran) {
      std::fprintf(stderr, "usage: crash_probe OPERATION [then OPERATION]..., an operation being\n"
                           "  create TITLE | import TITLE SOURCE | pick TITLE | start | append | replace\n"
                           "  | delete | rename N TITLE | drop N | restore FOLDER | drill | export PATH\n");
      return 2;
    }
    done = done && *ran;
    words.clear();
  }
  for (const auto& shown : screen.messages) std::printf("message %s\n", shown.text.c_str());
  return done ? 0 : 1;
}
