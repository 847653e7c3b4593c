#pragma once

#include <cstdint>
#include <vector>

#include "core/progress.h"

namespace pokopen {

// A progress that says stop at its stopAt-th Advance (counting from 1; never
// when 0) and keeps every total and count it was told.
struct StoppingProgress final : Progress {
  explicit StoppingProgress(int stopAt = 0) : stopAt(stopAt) {}

  void Start(std::int64_t total) override { totals.push_back(total); }
  bool Advance(std::int64_t done) override {
    dones.push_back(done);
    return static_cast<int>(dones.size()) != stopAt;
  }
  void Hold() override {}
  void Resume() override {}

  int stopAt;
  std::vector<std::int64_t> totals;
  std::vector<std::int64_t> dones;
};

}  // namespace pokopen
