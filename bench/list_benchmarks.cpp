// The 一覧 window on a title of 100,000 records: reading and indexing the
// whole term file when it opens, and narrowing it at one keystroke, against
// a plain read of the same file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <vector>

#include "bench/bench_data.h"
#include "core/maintenance/record_list.h"

namespace pokopen::bench {
namespace {

void BM_ListOpen(benchmark::State& run) {
  EnterFolder(Data().quiz);
  for (auto _ : run) {
    const std::vector<TermRecord> records = ReadAllTerms("tango01.txt");
    const RecordSearch search(records);
    const std::vector<std::int32_t> rows = search.Matching("");
    if (rows.size() != static_cast<std::size_t>(kQuizRecords)) run.SkipWithError("not every record was read");
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_ListOpen)->Repetitions(5)->Unit(benchmark::kMillisecond);

// A search typed so far as "123": about one record in a hundred holds it.
void BM_ListKeystroke(benchmark::State& run) {
  EnterFolder(Data().quiz);
  const std::vector<TermRecord> records = ReadAllTerms("tango01.txt");
  const RecordSearch search(records);
  for (auto _ : run) {
    const std::vector<std::int32_t> rows = search.Matching("123");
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

}  // namespace
}  // namespace pokopen::bench
