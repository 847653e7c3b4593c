#pragma once

#include <cstdint>
#include <string>

#include "core/errors.h"

// Long work (an import, an export, reading a whole title) tells how far it
// got and learns whether to go on. The window shows the count and offers to
// cancel; a test stops the work at a point of its choosing.
namespace pokopen {

class Progress {
 public:
  virtual ~Progress() = default;
  // The work begins; total is how much there is, in the work's own unit
  // (records, or bytes of a file read).
  virtual void Start(std::int64_t total) = 0;
  // done of the total are done; false when the work is to stop. Advance
  // with the total ends the report.
  virtual bool Advance(std::int64_t done) = 0;
  // The work waits for the user (a question) from Hold until Resume and
  // does not advance meanwhile: the time spent waiting is no time of the
  // work, and nothing of the progress stands in the user's way.
  virtual void Hold() = 0;
  virtual void Resume() = 0;
};

// The progress of work nobody watches: it always goes on.
Progress& Unwatched();

// What work throws when its progress said stop, once everything it did is
// taken back; what() says so to the user.
class Cancelled final : public UserError {
 public:
  using UserError::UserError;
};

// One piece of work's report to a progress: At(done) may be called for
// every record or chunk, and asks the progress only once every stride
// units; when the progress says stop it throws Cancelled with the message.
class ProgressReport {
 public:
  ProgressReport(Progress& progress, std::int64_t total, std::int64_t stride, std::string cancelledMessage);

  void At(std::int64_t done) {
    if (done >= next_) Ask(done);
  }
  // The work is done; the progress may still stop it, as the last step
  // before what cannot be taken back.
  void Finished() { Ask(total_); }

  // While the object lives the work waits for the user: its progress is
  // held, and resumed when the object goes, however the wait ends.
  class [[nodiscard]] Wait {
   public:
    explicit Wait(Progress& progress) : progress_(progress) { progress_.Hold(); }
    ~Wait() { progress_.Resume(); }
    Wait(const Wait&) = delete;
    Wait& operator=(const Wait&) = delete;

   private:
    Progress& progress_;
  };
  // Hold the progress around a question: `const auto wait = report.WaitForUser();`
  Wait WaitForUser() { return Wait(progress_); }

 private:
  void Ask(std::int64_t done);

  Progress& progress_;
  std::int64_t total_;
  std::int64_t stride_;
  std::int64_t next_;
  std::string cancelledMessage_;
};

}  // namespace pokopen
