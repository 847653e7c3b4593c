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

constexpr int kStartUpRounds = 31;  // an odd count, so the median is one round's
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

// One round of start-ups: the program in the folder with the catalogue and
// in one without data, and the bare window without and with its label of
// Japanese text, each a process of its own, in an order that turns from
// round to round so that none always comes first. The ratios and memory
// differences are taken within the round, so a slow spell of the machine
// weighs on both sides of each; the summary takes their medians over the
// rounds. The round's time is the program's.
void BM_StartUpRound(benchmark::State& run) {
  static int roundsRun = 0;
  const std::string& size = MainWindowSize();
  const std::vector<std::vector<std::string>> commands{{BENCH_MAIN_WINDOW_START},
                                                       {BENCH_MAIN_WINDOW_START},
                                                       {BENCH_BARE_WINDOW_START, size},
                                                       {BENCH_BARE_WINDOW_START, size, "ぽこぺんくいず"}};
  const std::vector<std::string> folders{Data().startUp, Data().emptyStartUp, Data().startUp, Data().startUp};
  std::vector<ChildRun> runs(commands.size());
  for (auto _ : run) {
    try {
      for (std::size_t k = 0; k < commands.size(); ++k) {
        const std::size_t which = (k + static_cast<std::size_t>(roundsRun)) % commands.size();
        runs[which] = RunChild(commands[which], folders[which], "/dev/null", ErrorPath());
      }
    } catch (const std::runtime_error& error) {
      run.SkipWithError(error.what());
      break;
    }
    ++roundsRun;
    run.SetIterationTime(runs[0].seconds);
  }
  const ChildRun& program = runs[0];
  const auto counter = [&](const char* name, double value) { run.counters[name] = value; };
  counter("seconds_without_data", runs[1].seconds);
  counter("seconds_bare", runs[2].seconds);
  counter("seconds_bare_text", runs[3].seconds);
  counter("ratio_without_data", program.seconds / runs[1].seconds);
  counter("ratio_bare", program.seconds / runs[2].seconds);
  counter("ratio_bare_text", program.seconds / runs[3].seconds);
  counter("peak_rss_kb", static_cast<double>(program.peakRssKb));
  counter("peak_rss_kb_bare", static_cast<double>(runs[2].peakRssKb));
  counter("peak_rss_kb_bare_text", static_cast<double>(runs[3].peakRssKb));
  counter("extra_rss_kb_bare", static_cast<double>(program.peakRssKb - runs[2].peakRssKb));
  counter("extra_rss_kb_bare_text", static_cast<double>(program.peakRssKb - runs[3].peakRssKb));
}
BENCHMARK(BM_StartUpRound)
    ->Iterations(1)
    ->Repetitions(kStartUpRounds)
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
