// One import of a term file into the working directory, as a whole process,
// so its time and peak memory can be measured; it ends by telling its peak.
// Usage: bench_import_once SOURCE  (run in the working directory)
#include <cstdio>

#include "bench/own_peak.h"
#include "bench/silent_screen.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/maintenance/term_import.h"
#include "core/quiz/random_lists.h"
#include "core/quiz/shared_state.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SOURCE\n", argv[0]);
    return 2;
  }
  pokopen::SharedState state;
  pokopen::bench::SilentScreen screen;
  pokopen::RandomSource random = pokopen::RandomSource::FromClock();
  pokopen::TestReview review;
  pokopen::Context context{state, screen, random, review};
  try {
    pokopen::ImportTermFile(context, "取り込み", argv[1]);
  } catch (const pokopen::UserError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  // A title already in the catalogue is passed over without a word.
  if (state.RestartRequired != pokopen::restart_required::kRequired) {
    std::fprintf(stderr, "the title was already registered: nothing was imported\n");
    return 1;
  }
  pokopen::bench::ReportOwnPeak();
  return 0;
}
