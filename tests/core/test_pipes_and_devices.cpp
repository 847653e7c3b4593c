// Named pipes, sockets and devices where the program expects a data file or
// an import source, directly or behind a link. Opening a pipe for reading
// waits for a writer; the program must instead refuse such a file at once,
// with a message naming it, and change nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "core/files/catalogue.h"
#include "core/guard.h"
#include "core/main_controls.h"
#include "core/maintenance/term_import.h"
#include "core/quiz/quiz_review.h"
#include "core/quiz/quiz_run.h"
#include "core/quiz/shared_state.h"
#include "tests/core/quiz_fixture.h"
#include "tests/core/test_faults_support.h"

namespace pokopen {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Sets free an operation that waits in the open of a named pipe: when the
// operation has not ended after two seconds, it opens the pipe again and
// again (for reading and writing, which never waits and lets a waiting open
// on either side go on) until stopped, and notes that it had to.
class PipeWatch {
 public:
  explicit PipeWatch(fs::path pipe) : pipe_(std::move(pipe)), thread_([this] { Watch(); }) {}
  ~PipeWatch() { Stop(); }
  PipeWatch(const PipeWatch&) = delete;
  PipeWatch& operator=(const PipeWatch&) = delete;

  // Ends the watch; true when the operation had to be set free.
  bool Stop() {
    {
      const std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    ended_.notify_all();
    if (thread_.joinable()) thread_.join();
    return setFree_;
  }

 private:
  void Watch() {
    std::unique_lock lock(mutex_);
    if (ended_.wait_for(lock, 2s, [this] { return stopped_; })) return;
    setFree_ = true;
    while (!ended_.wait_for(lock, 10ms, [this] { return stopped_; })) {
      const int descriptor = ::open(pipe_.c_str(), O_RDWR | O_NONBLOCK);
      if (descriptor >= 0) ::close(descriptor);
    }
  }

  fs::path pipe_;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool stopped_ = false;
  bool setFree_ = false;
  std::thread thread_;
};

struct SpecialFileCase {
  const char* name;
  const char* file;  // the name the program opens, refused by the message
  // Puts the pipe or device in place; gives the pipe to watch.
  std::function<fs::path(QuizFixture&)> plant;
  std::function<void(QuizFixture&)> action;
};

void PrintTo(const SpecialFileCase& c, std::ostream* out) { *out << c.name; }

fs::path PipeAt(const fs::path& path) {
  fs::remove(path);
  if (::mkfifo(path.c_str(), 0644) != 0) ADD_FAILURE() << "mkfifo " << path;
  return path;
}

// A pipe under another name, and a link to it at the name the program opens.
fs::path LinkToPipe(const fs::path& path) {
  const fs::path pipe = PipeAt(path.parent_path() / "pipe");
  fs::create_symlink(pipe, path);
  return pipe;
}

void StartTheProgram(QuizFixture& f) { StartUp(f.context); }

// A test started on the first title, its second question on show, and then a
// pipe put in place of its term file between two events.
fs::path PipeInPlaceOfARunningTest(QuizFixture& f) {
  StartUp(f.context);
  EXPECT_TRUE(f.Run(StartTest, "Fruits"));
  EXPECT_TRUE(f.Run(NextQuestion));
  f.screen.messages.clear();
  return PipeAt(f.dir.path() / "tango01.txt");
}
void ImportTrees(QuizFixture& f) { ImportTermFile(f.context, "Trees", "./source.csv"); }

class SpecialFiles : public testing::TestWithParam<SpecialFileCase> {
 protected:
  QuizFixture fixture;
};

TEST_P(SpecialFiles, AreRefusedAtOnceNamingTheFile) {
  const SpecialFileCase& c = GetParam();
  fixture.WriteTitle("Fruits", 6);
  const fs::path pipe = c.plant(fixture);
  const auto before = faults::Snapshot(fixture.dir.path());

  PipeWatch watch(pipe);
  EXPECT_FALSE(Guarded(fixture.screen, [&] { c.action(fixture); }));
  EXPECT_FALSE(watch.Stop()) << "the operation waited on the pipe";

  const std::string message = faults::OnlyMessage(fixture.screen);
  EXPECT_TRUE(message.starts_with("ファイル ./" + std::string(c.file) + " ")) << message;
  EXPECT_NE(message.find("通常のファイルではありません"), std::string::npos) << message;
  EXPECT_EQ(faults::Snapshot(fixture.dir.path()), before);
  EXPECT_EQ(fixture.state.RestartRequired, restart_required::kNormal);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpecialFiles,
    testing::Values(
        SpecialFileCase{"catalogue_is_a_pipe", "tatol.txt",
                        [](QuizFixture& f) { return PipeAt(f.dir.path() / "tatol.txt"); }, StartTheProgram},
        SpecialFileCase{"catalogue_is_a_link_to_a_pipe", "tatol.txt",
                        [](QuizFixture& f) {
                          fs::remove(f.dir.path() / "tatol.txt");
                          return LinkToPipe(f.dir.path() / "tatol.txt");
                        },
                        StartTheProgram},
        SpecialFileCase{"term_file_is_a_pipe_at_the_start", "tango01.txt",
                        [](QuizFixture& f) { return PipeAt(f.dir.path() / "tango01.txt"); }, StartTheProgram},
        SpecialFileCase{"term_file_is_a_pipe_written_to", "tango01.txt",
                        [](QuizFixture& f) { return PipeAt(f.dir.path() / "tango01.txt"); },
                        [](QuizFixture& f) {
                          f.state.TermFileName = "tango01.txt";
                          WriteTerm(f.state.TermFileName, 1, BlankTermRecord());
                        }},
        SpecialFileCase{"term_file_turns_into_a_pipe_before_the_next_question", "tango01.txt",
                        PipeInPlaceOfARunningTest, [](QuizFixture& f) { NextQuestion(f.context); }},
        SpecialFileCase{"term_file_turns_into_a_pipe_before_the_review", "tango01.txt",
                        PipeInPlaceOfARunningTest, [](QuizFixture& f) { ReviewLastTest(f.review); }},
        SpecialFileCase{"import_source_is_a_link_to_a_pipe", "source.csv",
                        [](QuizFixture& f) { return LinkToPipe(f.dir.path() / "source.csv"); }, ImportTrees},
        SpecialFileCase{"import_source_is_a_device", "source.csv",
                        [](QuizFixture& f) {
                          fs::create_symlink("/dev/zero", f.dir.path() / "source.csv");
                          return f.dir.path() / "no pipe";
                        },
                        ImportTrees}),
    [](const testing::TestParamInfo<SpecialFileCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pokopen
