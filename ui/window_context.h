#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "core/context.h"
#include "core/guard.h"
#include "ui/data_notices.h"

namespace pokopen {

struct ChangeHistory;
struct Learning;
class Messenger;
class RandomSource;
class Screen;
struct SharedState;
struct TestReview;

// What a window is handed when it is opened: the state, the review of the
// last test, the random source,
// the messenger, the notices of changed data, the main window's controls, a way to bring the main window
// to the front, one to read its title box, one to start a test on it and one
// to show a record in the record maintenance window, the history of
// this run's changes and the program's learning (the history of the answers
// and the order of questions). A window knows nothing
// else of the main window.
struct WindowContext {
  SharedState& state;
  TestReview& review;  // what is kept of the last test, for its review
  RandomSource& random;
  Messenger& messenger;
  // Where a window that shows data subscribes to read it again when an
  // operation tells of a change.
  DataNotices& notices;
  Screen& mainScreen;
  std::function<void()> showMainInFront;
  // The text the main window's title box holds, picked or typed.
  std::function<std::string()> mainTitleBox;
  // Starts a test on the main window by the operation given (a test of the
  // last one's misses), as its menu does; false when it was refused.
  std::function<bool(void (*)(Context&))> startTestBy;
  // Opens the record maintenance window, or brings it to the front, on the
  // record at a position of a title (as its catalogue record holds it).
  std::function<void(const std::string& title, std::int32_t position)> showRecord;
  // The changes of this run, which undo takes back one at a time; every
  // operation run through Perform records its backups there.
  ChangeHistory* changes = nullptr;
  // The history of the answers and the order of questions; every operation
  // run through Perform records the tests and checks there.
  Learning* learning = nullptr;

  // Runs one user action as an operation on the given controls (the main
  // window's unless a window passes its own). A UserError stops it and is
  // shown in a message box. Gives false when it was stopped, otherwise true,
  // or what the operation gives when it gives whether it went through.
  template <typename Operation>
  bool Perform(Operation&& operation, Screen& screen) const {
    using Result = std::invoke_result_t<Operation, Context&>;
    // Any other result (a count, say) would read as whether the action went
    // through: an operation that gives one is wrapped by its caller instead.
    static_assert(std::is_void_v<Result> || std::is_same_v<Result, bool>,
                  "an action gives nothing or whether it went through");
    bool wentThrough = false;
    Guarded(mainScreen, [&] {
      Context context{state, screen, random, review, changes, learning};
      if constexpr (std::is_void_v<Result>) {
        std::forward<Operation>(operation)(context);
        wentThrough = true;
      } else {
        wentThrough = std::forward<Operation>(operation)(context);
      }
    });
    return wentThrough;
  }

  template <typename Operation>
  bool Perform(Operation&& operation) const {
    return Perform(std::forward<Operation>(operation), mainScreen);
  }
};

}  // namespace pokopen
