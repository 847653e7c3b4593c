#pragma once

#include <utility>

#include "core/errors.h"
#include "core/screen.h"

namespace pokopen {

// Runs one user action; a UserError stops it and is shown in a message box.
// Gives false when the action was stopped.
template <typename Action>
bool Guarded(Screen& screen, Action&& action) {
  try {
    std::forward<Action>(action)();
    return true;
  } catch (const UserError& error) {
    screen.ShowMessage(error.what(), kMessageTitle);
    return false;
  }
}

}  // namespace pokopen
