/*
 * Forms a choice button's control name from its unpadded number.
 */
#include "core/main_controls.h"

namespace pokopen::controls {

std::string ChoiceButton(int n) { return "ASW" + std::to_string(n); }

}  // namespace pokopen::controls
