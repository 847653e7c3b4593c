#pragma once

#include <cstdio>

namespace pokopen::bench {

// The process's own peak resident memory, VmHWM from /proc/self/status, in
// kB; 0 when it cannot be read. A child's rusage counts the memory of the
// bench it was forked from until its exec as well, so the processes the
// bench measures tell their own.
inline long OwnPeakResidentKb() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  long kb = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
  }
  std::fclose(status);
  return kb;
}

// The line a measured process ends its standard output with, and the bench reads.
inline void ReportOwnPeak() { std::printf("peak_rss_kb %ld\n", OwnPeakResidentKb()); }

}  // namespace pokopen::bench
