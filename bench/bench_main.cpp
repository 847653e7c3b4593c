// Runs every benchmark on data made in a temporary folder, then prints each
// work beside its baseline. Google Benchmark's flags work as usual.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <vector>

#include "bench/bench_data.h"
#include "bench/summary.h"

int main(int argc, char* argv[]) {
  // Defaults first, so flags given on the command line win: repetitions of
  // different benchmarks interleaved, so a slow spell of the machine spreads
  // over all of them, and only the aggregates reported.
  std::vector<char*> arguments{argv[0]};
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
  arguments.push_back(interleave);
  arguments.push_back(aggregatesOnly);
  arguments.insert(arguments.end(), argv + 1, argv + argc);
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 2;

  // Child processes draw on the offscreen platform, on one screen of
  // 1920 × 1080 as the window tests have it, unless QT_QPA_PLATFORM names
  // another (xcb under Xvfb, where windows are mapped); every data file is
  // opened relative to the working folder each benchmark enters.
  ::setenv("QT_QPA_PLATFORM", "offscreen:configfile=" BENCH_SCREEN_CONFIG, 0);
  int status = 0;
  try {
    pokopen::bench::PrepareData();
    pokopen::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::cout << '\n';
    reporter.PrintSummary(std::cout);
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    status = 1;
  }
  pokopen::bench::RemoveData();
  benchmark::Shutdown();
  return status;
}
