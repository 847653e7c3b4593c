// The import of a comma-separated source in the process, against plain
// buffered copying of the same source, and at growing sizes.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/bench_data.h"
#include "bench/silent_screen.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/maintenance/term_import.h"
#include "core/quiz/random_lists.h"
#include "core/quiz/shared_state.h"

namespace pokopen::bench {
namespace {

void BM_ImportCp932(benchmark::State& run) {
  const std::string& source = CsvSource(run.range(0), SourceEncoding::Cp932);
  const std::string& folder = Data().imports;
  EnterFolder(folder);
  SharedState state;
  SilentScreen screen;
  RandomSource random = RandomSource::FromClock();
  TestReview review;
  Context context{state, screen, random, review};
  for (auto _ : run) {
    run.PauseTiming();
    ClearImport(folder);
    state.RestartRequired = restart_required::kNormal;
    run.ResumeTiming();
    try {
      ImportTermFile(context, "取り込み", source);
    } catch (const UserError& error) {
      run.SkipWithError(error.what());
      break;
    }
    if (state.RestartRequired != restart_required::kRequired) {
      run.SkipWithError("the import registered nothing");
      break;
    }
  }
  run.counters["pairs"] = static_cast<double>(run.range(0));
}
BENCHMARK(BM_ImportCp932)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Reads the source and writes the same bytes through stdio's buffers.
void BM_BufferedCopy(benchmark::State& run) {
  const std::string& source = CsvSource(run.range(0), SourceEncoding::Cp932);
  const std::string copy = Data().imports + "/copy.csv";
  std::array<char, 1 << 16> buffer{};
  for (auto _ : run) {
    File in(std::fopen(source.c_str(), "rb"), &std::fclose);
    File out(std::fopen(copy.c_str(), "wb"), &std::fclose);
    if (!in || !out) {
      run.SkipWithError("cannot open the source or the copy");
      break;
    }
    while (const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), in.get())) {
      std::fwrite(buffer.data(), 1, count, out.get());
    }
  }
}
BENCHMARK(BM_BufferedCopy)->Arg(kImportPairs)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pokopen::bench
