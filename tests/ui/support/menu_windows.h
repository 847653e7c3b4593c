#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "ui/main_menu.h"

namespace pokopen {

// The main window's menu item that opens the window of that objectName, as
// the main window's own menu table says. The file chooser has no item: the
// import dialog opens it, so it is reached through the import's item.
inline const char* MenuItemOpening(std::string_view window) {
  if (window == "frmFILELIST") window = "frmNew";
  for (const MenuDesign& menu : MainMenus()) {
    for (const MenuItemDesign& item : menu.items) {
      if (item.window != nullptr && item.window == window) return item.name;
    }
  }
  throw std::logic_error("no menu item opens " + std::string(window));
}

}  // namespace pokopen
