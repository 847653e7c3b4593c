// Whole processes: start-up of the program and of a bare window, imports in
// a process of their own, and iconv. Each iteration is one process; its time
// and peak memory come from the process's end.
#include <benchmark/benchmark.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_data.h"
#include "bench/child_process.h"

namespace pokopen::bench {
namespace {

constexpr int kStarts = 15;
constexpr int kImportRuns = 5;

std::string ErrorPath() { return Data().root + "/child-errors.txt"; }

void Measure(benchmark::State& run, const std::vector<std::string>& command, const std::string& folder,
             const std::string& outputPath = "/dev/null") {
  long peakRssKb = 0;
  for (auto _ : run) {
    try {
      const ChildRun child = RunChild(command, folder, outputPath, ErrorPath());
      run.SetIterationTime(child.seconds);
      peakRssKb = child.peakRssKb;
    } catch (const std::runtime_error& error) {
      run.SkipWithError(error.what());
      break;
    }
  }
  run.counters["peak_rss_kb"] = static_cast<double>(peakRssKb);
}

// The main window's size as it is shown, from one start of the program.
const std::string& MainWindowSize() {
  static const std::string size = [] {
    const std::string output = Data().root + "/main-window-size.txt";
    RunChild({BENCH_MAIN_WINDOW_START}, Data().startUp, output, ErrorPath());
    std::string text;
    std::ifstream(output) >> text;
    return text;
  }();
  return size;
}

void BM_StartMainWindow(benchmark::State& run) {
  MainWindowSize();
  Measure(run, {BENCH_MAIN_WINDOW_START}, Data().startUp);
}
BENCHMARK(BM_StartMainWindow)
    ->Iterations(1)
    ->Repetitions(kStarts)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same start-up in a folder without data: what reading the catalogue and
// counting the first title's records adds.
void BM_StartMainWindowWithoutData(benchmark::State& run) {
  Measure(run, {BENCH_MAIN_WINDOW_START}, Data().emptyStartUp);
}
BENCHMARK(BM_StartMainWindowWithoutData)
    ->Iterations(1)
    ->Repetitions(kStarts)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_StartBareWindow(benchmark::State& run) {
  Measure(run, {BENCH_BARE_WINDOW_START, MainWindowSize()}, Data().startUp);
}
BENCHMARK(BM_StartBareWindow)
    ->Iterations(1)
    ->Repetitions(kStarts)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same window with one label of Japanese text: what drawing any text costs.
void BM_StartBareWindowWithText(benchmark::State& run) {
  Measure(run, {BENCH_BARE_WINDOW_START, MainWindowSize(), "ぽこぺんくいず"}, Data().startUp);
}
BENCHMARK(BM_StartBareWindowWithText)
    ->Iterations(1)
    ->Repetitions(kStarts)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One import in a fresh working folder; range(1) 0 for CP932, 1 for UTF-8.
void BM_ImportProcess(benchmark::State& run) {
  const SourceEncoding encoding = run.range(1) == 0 ? SourceEncoding::Cp932 : SourceEncoding::Utf8;
  const std::string& source = CsvSource(run.range(0), encoding);
  const std::string& folder = Data().importProcesses;
  ClearImport(folder);
  Measure(run, {BENCH_IMPORT_ONCE, source}, folder);
}
BENCHMARK(BM_ImportProcess)
    ->Args({1'000, 0})
    ->Args({10'000, 0})
    ->Args({100'000, 0})
    ->Args({1'000'000, 0})
    ->Args({kImportPairs, 1})
    ->Iterations(1)
    ->Repetitions(kImportRuns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_Iconv(benchmark::State& run) {
  const std::string& source = CsvSource(run.range(0), SourceEncoding::Utf8);
  Measure(run, {"/usr/bin/iconv", "-f", "UTF-8", "-t", "CP932", source}, Data().importProcesses,
          Data().importProcesses + "/iconv.out");
}
BENCHMARK(BM_Iconv)
    ->Arg(kImportPairs)
    ->Iterations(1)
    ->Repetitions(kImportRuns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pokopen::bench
