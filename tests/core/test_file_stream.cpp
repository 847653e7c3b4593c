#include "core/file_stream.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "core/errors.h"
#include "tests/core/work_dir.h"

namespace pokopen {
namespace {

using namespace std::chrono_literals;

int signalNotice = -1;  // written to by the handler, so the parent knows the signal arrived

void NoteSignal(int) {
  const char byte = 's';
  [[maybe_unused]] const ssize_t ignored = ::write(signalNotice, &byte, 1);
}

// True once the process sits in a read call, as its /proc entry says.
bool BlockedInRead(pid_t pid) {
  std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
  std::string number;
  syscall >> number;
  return number == std::to_string(SYS_read);
}

// Ends the child when the test leaves, on every path; a child that already
// exited is only reaped.
struct ChildProcess {
  pid_t pid;
  ~ChildProcess() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
};

// Polls until the condition holds or the deadline passes.
template <typename Condition>
bool WaitFor(Condition condition, std::chrono::seconds deadline = 10s) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

bool Readable(int fd) {
  pollfd ready{fd, POLLIN, 0};
  return ::poll(&ready, 1, 0) == 1;
}

// Everything readable on fd within the deadline, up to its end.
std::string ReadUntilClosed(int fd, std::chrono::milliseconds deadline) {
  std::string text;
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd ready{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return text + "<timed out>";
    char chunk[256];
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got <= 0) return text;
    text.append(chunk, static_cast<std::size_t>(got));
  }
}

// A child process reads a named pipe through InputFile while a signal
// handler installed without SA_RESTART interrupts its blocked read: the read
// must be tried again, and the read that then succeeds must not be repeated
// (errno still says EINTR after it), or its bytes are lost or the reader spins.
TEST(InputFile, RetriesAReadInterruptedByASignalAndKeepsTheReadThatSucceeds) {
  WorkDir dir;
  ASSERT_EQ(::mkfifo("source.csv", 0600), 0);
  int notice[2];
  int result[2];
  ASSERT_EQ(::pipe(notice), 0);
  ASSERT_EQ(::pipe(result), 0);
  signalNotice = notice[1];

  struct sigaction interrupting {};
  interrupting.sa_handler = NoteSignal;
  interrupting.sa_flags = 0;  // no SA_RESTART: a blocked read returns EINTR
  sigemptyset(&interrupting.sa_mask);
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGUSR1, &interrupting, &previous), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    std::string text;
    try {
      InputFile source("./source.csv");
      text.assign(std::istreambuf_iterator<char>(&source), std::istreambuf_iterator<char>());
    } catch (const FileError& error) {
      text = std::string("FileError: ") + error.what();
    }
    [[maybe_unused]] const ssize_t ignored = ::write(result[1], text.data(), text.size());
    ::_exit(0);
  }
  ::sigaction(SIGUSR1, &previous, nullptr);
  ASSERT_GT(child, 0);
  const ChildProcess guard{child};
  ::close(result[1]);

  const int writer = ::open("source.csv", O_WRONLY);  // returns once the child has opened it
  ASSERT_GE(writer, 0);
  ASSERT_TRUE(WaitFor([&] { return BlockedInRead(child); })) << "the child never blocked in read";
  ASSERT_EQ(::kill(child, SIGUSR1), 0);
  char byte = 0;
  pollfd handled{notice[0], POLLIN, 0};
  ASSERT_EQ(::poll(&handled, 1, 10000), 1) << "the signal was never handled";
  ASSERT_EQ(::read(notice[0], &byte, 1), 1);
  // Back in read, or ended: then what it read or the error it met tells why.
  ASSERT_TRUE(WaitFor([&] { return BlockedInRead(child) || Readable(result[0]); }));
  ASSERT_FALSE(Readable(result[0])) << "the interrupted read was not tried again: "
                                    << ReadUntilClosed(result[0], 1s);

  const std::string text = "dog,犬\r\ncat,猫\r\n";
  ASSERT_EQ(::write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(writer);
  const std::string read = ReadUntilClosed(result[0], 10s);
  ::close(result[0]);
  ::close(notice[0]);
  ::close(notice[1]);
  EXPECT_EQ(read, text);
}

}  // namespace
}  // namespace pokopen
