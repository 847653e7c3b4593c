#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Runs of the crash probe (tests/core/probe/crash_probe.cpp) in a folder of
// their own, plain or under strace, for the tests that kill an operation or
// make its system calls fail, and the reading of a trace of such a run.
namespace pokopen {

struct Outcome {
  int status = -1;
  std::string output;
};

// Runs the command in the folder and gives its exit status and output.
Outcome RunIn(const std::filesystem::path& folder, const std::vector<std::string>& command);

bool Succeeded(const Outcome& outcome);

// The probe with its words.
std::vector<std::string> Probe(const std::vector<std::string>& words);

// The probe's words run under strace with the options.
std::vector<std::string> TracedProbe(const std::vector<std::string>& options,
                                     const std::vector<std::string>& words);

struct KillPoint {
  std::string call;
  int ordinal;                // the how-many-th call of that name since the process began
  bool onFolderFile = false;  // made on a file of the working folder (traced with -y)
  std::string line;           // as the trace has it
};

// Every system call the operation makes, from a trace of a whole run: the
// calls after the probe's marking getppid, each with its ordinal among the
// calls of its name, which is how the tracer counts when it injects.
std::vector<KillPoint> CallsOf(const std::filesystem::path& trace, const std::filesystem::path& folder);

}  // namespace pokopen
