#include "ui/results_window_opener.h"

#include <memory>

#include "ui/results_module.h"
#include "ui/results_window.h"
#include "ui/window_slot.h"

namespace pokopen {

WindowOpener MakeResultsWindowOpener() {
  return [slot = std::make_shared<WindowSlot<ResultsWindow>>()](
             const WindowContext& context, QWidget& parent) { slot->Open(context, parent); };
}

}  // namespace pokopen

// What the program looks up in the loaded module (kResultsOpenerSymbol).
extern "C" __attribute__((visibility("default"))) void pokopen_results_window_opener(
    pokopen::WindowOpener& opener) {
  opener = pokopen::MakeResultsWindowOpener();
}
