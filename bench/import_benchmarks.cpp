// The import of a comma-separated source in the process, against what any
// import of it must do at least (and plain buffered copying of the same
// source), and at growing sizes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/bench_data.h"
#include "bench/silent_screen.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/files/catalogue.h"
#include "core/maintenance/term_import.h"
#include "core/quiz/random_lists.h"
#include "core/quiz/shared_state.h"

namespace pokopen::bench {
namespace {

// The import of a source of run.range(0) pairs in that encoding, in the process.
void RunImport(benchmark::State& run, SourceEncoding encoding) {
  const std::string& source = CsvSource(run.range(0), encoding);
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

void BM_ImportCp932(benchmark::State& run) { RunImport(run, SourceEncoding::Cp932); }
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
  // The same source as BM_ImportCp932 reads, so the two medians can be compared.
  const std::string& source = CsvSource(run.range(0), SourceEncoding::Cp932);
  const std::string copy = Data().imports + "/copy.csv";
  std::array<char, 1 << 16> buffer{};
  for (auto _ : run) {
    // Both files close at the end of each pass, so flushing the last buffered bytes is timed too.
    // For a failed fopen the pointer is null and fclose is not called.
    File in(std::fopen(source.c_str(), "rb"), &std::fclose);
    File out(std::fopen(copy.c_str(), "wb"), &std::fclose);
    if (!in || !out) {
      run.SkipWithError("cannot open the source or the copy");
      break;
    }
    // fread gives 0 at the end of the file, which ends the loop. The last block may be short, so
    // only count bytes are written.
    while (const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), in.get())) {
      std::fwrite(buffer.data(), 1, count, out.get());
    }
  }
}
BENCHMARK(BM_BufferedCopy)->Arg(kImportPairs)->Repetitions(3)->Unit(benchmark::kMillisecond);

// The import of the same pairs in UTF-8, in the process.
void BM_ImportUtf8(benchmark::State& run) { RunImport(run, SourceEncoding::Utf8); }
BENCHMARK(BM_ImportUtf8)->Arg(kImportPairs)->Repetitions(3)->Unit(benchmark::kMillisecond);

// Writes all of bytes to descriptor; false when a write fails.
bool WriteAll(int descriptor, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = ::write(descriptor, bytes, count);
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

// What any import of the source must do at least: read it, write the term
// file and work.tmp (new files, each of the 112 bytes a pair the import
// writes, in writes of the import's size) and flush the term file to disk.
// range(1) 0 for the CP932 source, 1 for the UTF-8 one. Sent early, the
// term file's writing to disk is started every MiB, as the import does.
void RunImportFloor(benchmark::State& run, bool sentEarly) {
  const SourceEncoding encoding = run.range(1) == 0 ? SourceEncoding::Cp932 : SourceEncoding::Utf8;
  const std::string& source = CsvSource(run.range(0), encoding);
  const std::string& folder = Data().imports;
  const std::string term = folder + "/tango01.txt";
  const std::string scratch = folder + "/work.tmp";
  const auto recordBytes = static_cast<std::size_t>(run.range(0)) * kTermRecordSize;
  constexpr std::size_t kChunk = 1 << 16;
  std::string chunk(kChunk, ' ');
  for (auto _ : run) {
    run.PauseTiming();
    ClearImport(folder);
    run.ResumeTiming();
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    const int termOut = ::open(term.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    const int scratchOut = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    bool fine = in >= 0 && termOut >= 0 && scratchOut >= 0;
    std::size_t left = recordBytes;
    off_t written = 0;
    off_t sent = 0;
    const auto sendEarly = [&](std::size_t count) {
      written += static_cast<off_t>(count);
      if (!sentEarly || written - sent < (1 << 20)) return;
      ::sync_file_range(termOut, sent, written - sent, SYNC_FILE_RANGE_WRITE);
      sent = written;
    };
    while (fine) {
      const ssize_t read = ::read(in, chunk.data(), chunk.size());
      if (read < 0) fine = false;
      if (read <= 0) break;
      // The records of a chunk of the source take about twice its bytes.
      for (int half = 0; half < 2 && left > 0 && fine; ++half) {
        const std::size_t count = std::min(left, chunk.size());
        fine = WriteAll(termOut, chunk.data(), count) && WriteAll(scratchOut, chunk.data(), count);
        sendEarly(count);
        left -= count;
      }
    }
    for (; left > 0 && fine; left -= std::min(left, chunk.size())) {
      const std::size_t count = std::min(left, chunk.size());
      fine = WriteAll(termOut, chunk.data(), count) && WriteAll(scratchOut, chunk.data(), count);
      sendEarly(count);
    }
    fine = fine && ::fsync(termOut) == 0;
    for (const int descriptor : {in, termOut, scratchOut}) {
      if (descriptor >= 0 && ::close(descriptor) != 0) fine = false;
    }
    if (!fine) {
      run.SkipWithError("cannot read the source or write the two files");
      break;
    }
  }
}
void BM_ImportFloor(benchmark::State& run) { RunImportFloor(run, false); }
BENCHMARK(BM_ImportFloor)
    ->Args({kImportPairs, 0})
    ->Args({kImportPairs, 1})
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

// The same floor with the term file sent to disk as it is written.
void BM_ImportFloorSentEarly(benchmark::State& run) { RunImportFloor(run, true); }
BENCHMARK(BM_ImportFloorSentEarly)
    ->Args({kImportPairs, 0})
    ->Args({kImportPairs, 1})
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pokopen::bench
