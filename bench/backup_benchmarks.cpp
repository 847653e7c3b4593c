// データ削除 on a title of 100,000 records as the record window runs it, with
// the backup of its term file made first, against the same deletion's
// rewrite of the term file alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_data.h"
#include "bench/silent_screen.h"
#include "core/context.h"
#include "core/files/backup.h"
#include "core/maintenance/record_maintenance.h"
#include "core/quiz/random_lists.h"
#include "core/quiz/shared_state.h"

namespace pokopen::bench {
namespace {

// A working folder of its own with one title whose term file is the quiz's.
std::string DeletionFolder(const std::string& name) {
  const std::string folder = Data().root + "/" + name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directory(folder);
  std::filesystem::copy_file(Data().quiz + "/tango01.txt", folder + "/tango01.txt");
  std::ofstream(folder + "/tatol.txt", std::ios::binary) << "01Bench                         \r\n";
  return folder;
}

void BM_RecordDeletionWithBackup(benchmark::State& run) {
  EnterFolder(DeletionFolder("deletion-with-backup"));
  SharedState state;
  SilentScreen screen;
  RandomSource random{[] { return std::uint64_t{1}; }};
  TestReview review;
  Context context{state, screen, random, review};
  RecordEditing editing;
  RecordWindow window{context, editing};
  if (!OpenFirstTitle(window)) run.SkipWithError("no title");
  for (auto _ : run) {
    ShowTitleRecord(window, editing.title, 1);
    if (!DeleteRecordOnShow(window, {editing.title, "", ""})) run.SkipWithError("not deleted");
  }
  if (ListBackups().empty()) run.SkipWithError("no backup was made");
}
BENCHMARK(BM_RecordDeletionWithBackup)->Repetitions(5)->Unit(benchmark::kMillisecond);

void BM_RecordDeletionAlone(benchmark::State& run) {
  EnterFolder(DeletionFolder("deletion-alone"));
  const std::int32_t first[] = {1};
  for (auto _ : run) {
    if (DeleteTermRecords("tango01.txt", first) != 1) run.SkipWithError("not deleted");
  }
}
BENCHMARK(BM_RecordDeletionAlone)->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pokopen::bench
