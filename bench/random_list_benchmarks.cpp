// MakeRandomList on a 100,000-record title, for list lengths up to its largest.
#include <benchmark/benchmark.h>

#include "bench/bench_data.h"
#include "bench/silent_screen.h"
#include "core/context.h"
#include "core/quiz/random_lists.h"
#include "core/quiz/shared_state.h"

namespace pokopen::bench {
namespace {

// The context, shared state and random source are set up once outside the timed loop, so an
// iteration counts the making of one list of k entries and nothing else.
void BM_MakeRandomList(benchmark::State& run) {
  const auto k = static_cast<std::int32_t>(run.range(0));
  SharedState state;
  state.RecordCount = kQuizRecords;
  SilentScreen screen;
  RandomSource random = RandomSource::FromClock();
  TestReview review;
  Context context{state, screen, random, review};
  for (auto _ : run) {
    MakeRandomList(context, kQuizRecords, k, list_target::kQuestions);
    // Keeps the compiler from dropping a list nobody reads.
    benchmark::DoNotOptimize(state.QuestionList);
  }
}
// The argument becomes part of the name, as in BM_MakeRandomList/500, which the summary looks up.
BENCHMARK(BM_MakeRandomList)
    ->Arg(5)
    ->Arg(20)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(500)
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pokopen::bench
