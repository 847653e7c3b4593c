// 一覧 opened once on the term file tango01.txt of the working directory, as
// a whole process, so its peak memory can be measured: every record read,
// decoded and folded for the search, as the window holds them; it ends by
// telling its peak.
// Usage: bench_list_once  (run in the working directory)
#include <cstdio>

#include "bench/own_peak.h"
#include "core/errors.h"
#include "core/maintenance/record_list.h"

int main() {
  try {
    const pokopen::ListedRecords listed = pokopen::ReadListedRecords("tango01.txt");
    std::printf("%zu\n", listed.search.Matching("").size());
  } catch (const pokopen::UserError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  pokopen::bench::ReportOwnPeak();
  return 0;
}
