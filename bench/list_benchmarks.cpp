// The 一覧 window on a title of 100,000 records: reading and indexing the
// whole term file when it opens, and narrowing it at one keystroke, against
// a plain read of the same file. On a title of 1,000,000 records: the peak
// memory of opening 一覧 against the file's size, and the export against a
// plain copy of the term file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_data.h"
#include "bench/child_process.h"
#include "bench/silent_screen.h"
#include "core/context.h"
#include "core/files/catalogue.h"
#include "core/maintenance/csv_export.h"
#include "core/maintenance/record_list.h"
#include "core/quiz/random_lists.h"
#include "core/quiz/shared_state.h"

namespace pokopen::bench {
namespace {

void BM_ListOpen(benchmark::State& run) {
  EnterFolder(Data().quiz);
  for (auto _ : run) {
    const ListedRecords listed = ReadListedRecords("tango01.txt");
    const std::vector<std::int32_t> rows = listed.search.Matching("");
    if (rows.size() != static_cast<std::size_t>(kQuizRecords)) run.SkipWithError("not every record was read");
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_ListOpen)->Repetitions(5)->Unit(benchmark::kMillisecond);

// A search typed so far as "123": about one record in a hundred holds it.
void BM_ListKeystroke(benchmark::State& run) {
  EnterFolder(Data().quiz);
  const ListedRecords listed = ReadListedRecords("tango01.txt");
  for (auto _ : run) {
    const std::vector<std::int32_t> rows = listed.search.Matching("123");
    if (rows.empty()) run.SkipWithError("the search found nothing");
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_ListKeystroke)->Repetitions(5)->Unit(benchmark::kMillisecond);

// The floor: the whole term file read into memory, bytes only.
void BM_ReadWholeTermFile(benchmark::State& run) {
  EnterFolder(Data().quiz);
  std::vector<char> bytes(static_cast<std::size_t>(kQuizRecords) * kTermRecordSize);
  for (auto _ : run) {
    const int file = ::open("./tango01.txt", O_RDONLY | O_CLOEXEC);
    std::size_t got = 0;
    for (ssize_t n = 1; file >= 0 && n > 0 && got < bytes.size(); got += static_cast<std::size_t>(n)) {
      n = ::read(file, bytes.data() + got, bytes.size() - got);
      if (n < 0) break;
    }
    ::close(file);
    if (got != bytes.size()) run.SkipWithError("cannot read the term file");
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_ReadWholeTermFile)->Repetitions(5)->Unit(benchmark::kMillisecond);

constexpr std::int64_t kMillionRecords = 1'000'000;

// A folder whose tango01.txt holds kMillionRecords records, written on first use.
const std::string& MillionFolder() {
  static const std::string folder = [] {
    const std::string path = Data().root + "/million";
    std::filesystem::create_directory(path);
    std::ofstream file(path + "/tango01.txt", std::ios::binary);
    for (std::int64_t n = 1; n <= kMillionRecords; ++n) {
      const std::string number = std::to_string(n);
      const std::string digits = std::string(7 - number.size(), '0') + number;
      file << EncodeTermRecord({"用語" + digits, "", "内容の説明 " + digits + "、例文つき"});
    }
    if (!file.flush()) throw std::runtime_error("cannot write " + path + "/tango01.txt");
    return path;
  }();
  return folder;
}

double MillionFileKb() {
  struct stat status {};
  if (::stat((MillionFolder() + "/tango01.txt").c_str(), &status) != 0) return 0;
  return static_cast<double>(status.st_size) / 1024;
}

// 一覧 opened once in a process of its own, for its peak resident memory.
void BM_ListOpenMillionMemory(benchmark::State& run) {
  MeasureChildRuns(run, {BENCH_LIST_ONCE}, MillionFolder(), Data().root + "/list-output.txt",
                   Data().root + "/list-errors.txt");
  run.counters["file_kb"] = MillionFileKb();
}
BENCHMARK(BM_ListOpenMillionMemory)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The export of the 1,000,000 records as CSV into a new file (removed
// between runs, outside the time), flushed to disk as every export is.
void BM_ExportMillion(benchmark::State& run) {
  EnterFolder(MillionFolder());
  SharedState state;
  SilentScreen screen;
  RandomSource random = RandomSource::FromClock();
  TestReview review;
  Context context{state, screen, random, review};
  const TitleRecord title{"01", "百万件"};
  for (auto _ : run) {
    if (ExportCsv(context, title, "export.csv") != kMillionRecords)
      run.SkipWithError("not every record went out");
    run.PauseTiming();
    std::filesystem::remove("export.csv");
    run.ResumeTiming();
  }
}
BENCHMARK(BM_ExportMillion)->Iterations(1)->Repetitions(5)->UseRealTime()->Unit(benchmark::kMillisecond);

// The export's floor: the term file copied into a new file through a
// buffer of 64 KiB and flushed to disk, as the export flushes its file.
void BM_CopyMillionTermFile(benchmark::State& run) {
  EnterFolder(MillionFolder());
  std::vector<char> buffer(64 * 1024);
  for (auto _ : run) {
    const int in = ::open("./tango01.txt", O_RDONLY | O_CLOEXEC);
    const int out = ::open("./copy.txt", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    bool copied = in >= 0 && out >= 0;
    for (ssize_t n = 1; copied && n > 0;) {
      n = ::read(in, buffer.data(), buffer.size());
      copied = n >= 0 && ::write(out, buffer.data(), static_cast<std::size_t>(n)) == n;
    }
    copied = copied && ::fsync(out) == 0;
    ::close(in);
    ::close(out);
    if (!copied) run.SkipWithError("cannot copy the term file");
    run.PauseTiming();
    ::unlink("./copy.txt");
    run.ResumeTiming();
  }
}
BENCHMARK(BM_CopyMillionTermFile)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pokopen::bench
