/*
 * Passes the counts of long work to a progress and turns its answer to stop into a Cancelled
 * exception; a progress that does nothing serves work nobody watches.
 */
#include "core/progress.h"

#include <utility>

namespace pokopen {
namespace {

class Unwatching final : public Progress {
 public:
  void Start(std::int64_t) override {}
  bool Advance(std::int64_t) override { return true; }
  void Hold() override {}
  void Resume() override {}
};

}  // namespace

Progress& Unwatched() {
  static Unwatching progress;
  return progress;
}

ProgressReport::ProgressReport(Progress& progress, std::int64_t total, std::int64_t stride,
                               std::string cancelledMessage)
    : progress_(progress),
      total_(total),
      stride_(stride),
      next_(stride),
      cancelledMessage_(std::move(cancelledMessage)) {
  progress_.Start(total_);
}

void ProgressReport::Ask(std::int64_t done) {
  // Counted from done, not from the last threshold: with a stride of 100, At(250) makes 350 the
  // next count that asks.
  next_ = done + stride_;
  if (!progress_.Advance(done)) throw Cancelled(cancelledMessage_);
}

}  // namespace pokopen
