/*
 * Runs a command as a child process in a chosen folder, collecting its standard output and wait
 * status, and turns a strace log into a list of system calls. TracedProbe wraps the command that
 * Probe builds, and RunIn can run either. CallsOf works from a trace file, not from the collected
 * output.
 */
#include "tests/core/probe_runs.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>

namespace pokopen {

namespace fs = std::filesystem;

Outcome RunIn(const fs::path& folder, const std::vector<std::string>& command) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    if (::chdir(folder.c_str()) != 0) ::_exit(127);
    // LeakSanitizer cannot run under a tracer, and a killed run frees nothing.
    const char* asan = std::getenv("ASAN_OPTIONS");
    ::setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
    std::vector<char*> arguments;
    for (const std::string& word : command) arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);
    ::execvp(arguments[0], arguments.data());
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  Outcome outcome;
  char buffer[4096];
  // Reading to the end comes before waiting: a child that filled the pipe would block on its write
  // while the parent waited for its exit.
  for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    outcome.output.append(buffer, got);
  ::close(pipeEnds[0]);
  ::waitpid(child, &outcome.status, 0);
  return outcome;
}

// False for a run killed by a signal, whatever it printed before.
bool Succeeded(const Outcome& outcome) {
  return WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0;
}

std::vector<KillPoint> CallsOf(const fs::path& trace, const fs::path& folder) {
  const std::string inFolder = "<" + fs::canonical(folder).string() + "/";
  std::ifstream in(trace);
  std::map<std::string, int> seen;
  std::vector<KillPoint> points;
  bool begun = false;
  for (std::string line; std::getline(in, line);) {
    // Skips the process id that -f can put first. A "<..." line resumes a call already counted
    // where it began.
    std::size_t start = line.find_first_not_of("0123456789 ");
    if (start == std::string::npos || line.compare(start, 3, "---") == 0 ||
        line.compare(start, 3, "+++") == 0 || line.compare(start, 4, "<...") == 0) {
      continue;
    }
    const std::string call = line.substr(start, line.find('(', start) - start);
    // Counts calls before the mark too: after three openat calls ahead of getppid, the operation's
    // first openat gets ordinal 4.
    const int ordinal = ++seen[call];
    if (begun) points.push_back({call, ordinal, line.find(inFolder) != std::string::npos, line});
    // Set after the push, so the marking getppid is no point itself.
    if (call == "getppid") begun = true;
  }
  return points;
}

std::vector<std::string> Probe(const std::vector<std::string>& words) {
  std::vector<std::string> command{CRASH_PROBE};
  command.insert(command.end(), words.begin(), words.end());
  return command;
}

std::vector<std::string> TracedProbe(const std::vector<std::string>& options,
                                     const std::vector<std::string>& words) {
  std::vector<std::string> command{"strace", "-f", "-qq", "-y"};
  command.insert(command.end(), options.begin(), options.end());
  command.push_back("--");
  for (const std::string& word : Probe(words)) command.push_back(word);
  return command;
}

}  // namespace pokopen
