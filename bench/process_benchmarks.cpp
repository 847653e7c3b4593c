// Whole processes: start-up of the program, of the design floor and of a
// bare window, imports in a process of their own, and iconv. The start-ups
// count to the end of their first paint, which each reports itself; the
// imports and iconv to the end of the process.
#include <benchmark/benchmark.h>

#include <chrono>
#include <exception>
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
constexpr int kInstructionRuns = 3;  // the counts barely move; the median of three

std::string MainWindowTexts() { return Data().root + "/main-window-texts.txt"; }

std::string ErrorPath() { return Data().root + "/child-errors.txt"; }

void Measure(benchmark::State& run, const std::vector<std::string>& command, const std::string& folder,
             const std::string& outputPath = Data().root + "/child-output.txt") {
  MeasureChildRuns(run, command, folder, outputPath, ErrorPath());
}

// The main window's size as it is shown, from one start of the program,
// which also writes what the window shows at start for the design floor.
const std::string& MainWindowSize() {
  static const std::string size = [] {
    const std::string output = Data().root + "/main-window-size.txt";
    RunChild({BENCH_MAIN_WINDOW_START, "--texts", MainWindowTexts()}, Data().startUp, output, ErrorPath());
    std::string text;
    std::ifstream(output) >> text;
    return text;
  }();
  return size;
}

// One process of the start-up rows: its key in the counters, its command and
// working folder.
struct StartUp {
  std::string key;
  std::vector<std::string> command;
  std::string folder;
};

// The program in the folder with the catalogue and in one without data, the
// design floor, and the bare window without and with its label of Japanese
// text. The program comes first.
const std::vector<StartUp>& StartUps() {
  static const std::vector<StartUp> startUps{
      {"program", {BENCH_MAIN_WINDOW_START}, Data().startUp},
      {"without_data", {BENCH_MAIN_WINDOW_START}, Data().emptyStartUp},
      {"design", {BENCH_DESIGN_WINDOW_START, MainWindowTexts()}, Data().startUp},
      {"bare", {BENCH_BARE_WINDOW_START, MainWindowSize()}, Data().startUp},
      {"bare_text", {BENCH_BARE_WINDOW_START, MainWindowSize(), "ぽこぺんくいず"}, Data().startUp}};
  return startUps;
}

// What a start-up process reports at the end of its first paint: the time
// from the fork to then, and its peak resident memory then.
struct FirstPaint {
  double seconds = 0;
  long peakRssKb = 0;
};

FirstPaint RunToFirstPaint(const StartUp& startUp) {
  const std::string output = Data().root + "/start-up-" + startUp.key + ".txt";
  const ChildRun child = RunChild(startUp.command, startUp.folder, output, ErrorPath());
  std::ifstream report(output);
  std::string size;
  long long endNs = 0;
  FirstPaint firstPaint;
  if (!(report >> size >> endNs >> firstPaint.peakRssKb) || endNs <= child.startNs) {
    throw std::runtime_error(startUp.command[0] + " reported no first paint");
  }
  firstPaint.seconds = static_cast<double>(endNs - child.startNs) * 1e-9;
  return firstPaint;
}

// One round of start-ups, each a process of its own timed from its fork to
// the end of its first paint, in an order that turns from round to round so
// that none always comes first. The ratios and memory differences are taken
// within the round, so a slow spell of the machine weighs on both sides of
// each; the summary takes their medians over the rounds. The round's time is
// the program's.
void BM_StartUpRound(benchmark::State& run) {
  static int roundsRun = 0;
  const std::vector<StartUp>& startUps = StartUps();
  std::vector<FirstPaint> firstPaints(startUps.size());
  for (auto _ : run) {
    try {
      for (std::size_t k = 0; k < startUps.size(); ++k) {
        const std::size_t which = (k + static_cast<std::size_t>(roundsRun)) % startUps.size();
        firstPaints[which] = RunToFirstPaint(startUps[which]);
      }
    } catch (const std::runtime_error& error) {
      run.SkipWithError(error.what());
      break;
    }
    ++roundsRun;
    run.SetIterationTime(firstPaints[0].seconds);
  }
  const FirstPaint& program = firstPaints[0];
  run.counters["peak_rss_kb"] = static_cast<double>(program.peakRssKb);
  for (std::size_t k = 1; k < startUps.size(); ++k) {
    const std::string& key = startUps[k].key;
    const FirstPaint& other = firstPaints[k];
    run.counters["seconds_" + key] = other.seconds;
    run.counters["ratio_" + key] = program.seconds / other.seconds;
    run.counters["peak_rss_kb_" + key] = static_cast<double>(other.peakRssKb);
    run.counters["extra_rss_kb_" + key] = static_cast<double>(program.peakRssKb - other.peakRssKb);
  }
}
BENCHMARK(BM_StartUpRound)
    ->Iterations(1)
    ->Repetitions(kStartUpRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The instructions (user space, callgrind) of one start-up process up to the
// end of its first paint, where the process stops callgrind's count.
double InstructionsToFirstPaint(const StartUp& startUp) {
  const std::string counts = Data().root + "/callgrind-" + startUp.key + ".out";
  std::vector<std::string> command{"/usr/bin/valgrind", "--tool=callgrind", "--dump-instr=no",
                                   "--callgrind-out-file=" + counts};
  command.insert(command.end(), startUp.command.begin(), startUp.command.end());
  RunChild(command, startUp.folder, "/dev/null", ErrorPath());
  std::ifstream file(counts);
  std::string line;
  double instructions = 0;
  while (std::getline(file, line)) {
    for (const std::string prefix : {"summary: ", "totals: "}) {
      if (line.rfind(prefix, 0) == 0) instructions = std::stod(line.substr(prefix.size()));
    }
  }
  if (instructions <= 0) throw std::runtime_error("no instruction count in " + counts);
  return instructions;
}

// The start-ups' instruction counts to their first paint, which hold from run
// to run where the times move with the machine's load. The time is the
// program's run under callgrind.
void BM_StartUpInstructions(benchmark::State& run) {
  const std::vector<StartUp>& startUps = StartUps();
  std::vector<double> instructions(startUps.size());
  for (auto _ : run) {
    try {
      const auto start = std::chrono::steady_clock::now();
      instructions[0] = InstructionsToFirstPaint(startUps[0]);
      run.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      for (std::size_t k = 1; k < startUps.size(); ++k)
        instructions[k] = InstructionsToFirstPaint(startUps[k]);
    } catch (const std::exception& error) {
      run.SkipWithError(error.what());
      break;
    }
  }
  run.counters["instructions"] = instructions[0];
  for (std::size_t k = 1; k < startUps.size(); ++k) {
    run.counters["instructions_" + startUps[k].key] = instructions[k];
    run.counters["ratio_" + startUps[k].key] = instructions[0] / instructions[k];
  }
}
BENCHMARK(BM_StartUpInstructions)
    ->Iterations(1)
    ->Repetitions(kInstructionRuns)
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
