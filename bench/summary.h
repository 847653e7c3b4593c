#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace pokopen::bench {

// The console report of Google Benchmark, which also keeps the median of
// every benchmark and at the end prints each work beside its baseline.
class SummaryReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;

  // The table of every row: figure, baseline, ratio, goal and whether it is met.
  void PrintSummary(std::ostream& out) const;

 private:
  struct Median {
    double seconds = 0;     // per iteration, on the clock
    double cpuSeconds = 0;  // per iteration, the process's processor time
    std::map<std::string, double> counters;
  };

  // By "BM_Name" or "BM_Name/arguments".
  std::optional<Median> Find(const std::string& name) const;

  std::map<std::string, Median> medians_;
};

}  // namespace pokopen::bench
