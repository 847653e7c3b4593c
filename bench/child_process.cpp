/*
 * Runs a program as a child process and measures its wall time and peak memory. RunChild forks,
 * sends the child's output to two files, waits for its end and then reads those files back: the
 * first for the peak the child reported, the second for the message when it failed.
 * MeasureChildRuns repeats this once per iteration and passes the results to the benchmark.
 */
#include "bench/child_process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace pokopen::bench {

namespace {

// Makes the file at path the descriptor target, emptied first.
bool Redirect(int target, const std::string& path) {
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  return file >= 0 && ::dup2(file, target) >= 0;
}

std::string Contents(const std::string& path) {
  std::ifstream file(path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The peak the process told in its last line of output (bench/own_peak.h),
// else its rusage's, which also counts the bench's memory it was forked with.
long ReportedPeakKb(const std::string& outputPath, long rusageKb) {
  const std::string output = Contents(outputPath);
  // The last match counts, so earlier output cannot hide the final figure; a match without a
  // number after it falls back to rusage.
  const std::size_t line = output.rfind("peak_rss_kb ");
  long kb = 0;
  if (line != std::string::npos && std::sscanf(output.c_str() + line, "peak_rss_kb %ld", &kb) == 1) return kb;
  return rusageKb;
}

}  // namespace

ChildRun RunChild(const std::vector<std::string>& command, const std::string& folder,
                  const std::string& outputPath, const std::string& errorPath) {
  std::vector<char*> arguments;
  // The pointers refer to the strings in command, and execv needs the null entry at the end.
  for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);

  // Kept as a raw clock reading so it can be set against CLOCK_MONOTONIC times that another
  // process prints.
  timespec startTime{};
  ::clock_gettime(CLOCK_MONOTONIC, &startTime);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // Redirecting comes before chdir, so relative output paths count from the parent's folder,
    // while a relative command[0] counts from the new one. _exit ends the child without running
    // the parent's exit handlers or flushing its copied stdio buffers.
    if (!Redirect(STDOUT_FILENO, outputPath) || !Redirect(STDERR_FILENO, errorPath) ||
        ::chdir(folder.c_str()) != 0) {
      ::_exit(126);
    }
    ::execv(arguments[0], arguments.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child) throw std::runtime_error("wait4 failed");
  const auto end = std::chrono::steady_clock::now();
  // A child killed by a signal has no exit code, so WIFEXITED is checked first and such an end
  // counts as failure.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(command[0] + " did not exit with 0: " + Contents(errorPath));
  }
  return {std::chrono::duration<double>(end - start).count(), ReportedPeakKb(outputPath, usage.ru_maxrss),
          static_cast<long long>(startTime.tv_sec) * 1'000'000'000 + startTime.tv_nsec};
}

void MeasureChildRuns(benchmark::State& run, const std::vector<std::string>& command,
                      const std::string& folder, const std::string& outputPath,
                      const std::string& errorPath) {
  long peakRssKb = 0;
  for (auto _ : run) {
    try {
      const ChildRun child = RunChild(command, folder, outputPath, errorPath);
      // This time is used only by benchmarks registered with UseManualTime.
      run.SetIterationTime(child.seconds);
      peakRssKb = child.peakRssKb;
    } catch (const std::runtime_error& error) {
      run.SkipWithError(error.what());
      // SkipWithError does not leave the loop by itself.
      break;
    }
  }
  run.counters["peak_rss_kb"] = static_cast<double>(peakRssKb);
}

}  // namespace pokopen::bench
