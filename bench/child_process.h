#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace pokopen::bench {

struct ChildRun {
  double seconds = 0;     // from the start of the process to its end
  long peakRssKb = 0;     // the process's peak resident memory, as it tells it (bench/own_peak.h)
  long long startNs = 0;  // CLOCK_MONOTONIC right before the fork
};

// Runs command[0] with the rest as its arguments in the given folder, its
// standard output going to outputPath and its standard error to errorPath.
// Throws std::runtime_error, with what the process wrote to its standard
// error, when it cannot be started or does not exit with 0.
ChildRun RunChild(const std::vector<std::string>& command, const std::string& folder,
                  const std::string& outputPath, const std::string& errorPath);

// Times each iteration of run as one such child process, and reports the
// peak resident memory of the last (counter "peak_rss_kb"); a child that
// fails stops the benchmark with its error.
void MeasureChildRuns(benchmark::State& run, const std::vector<std::string>& command,
                      const std::string& folder, const std::string& outputPath, const std::string& errorPath);

}  // namespace pokopen::bench
