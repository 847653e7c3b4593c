#pragma once

#include <span>

#include "ui/window_opener.h"

namespace pokopen {

struct Context;

// One of a menu item's exclusive choices: an item that shows whether it is
// the one chosen, and the operation that choosing it runs.
struct MenuChoiceDesign {
  const char* name;     // its objectName
  const char* caption;  // the text it shows
  void (*chosen)(Context& context);
};

// One item of the main window's menu bar.
struct MenuItemDesign {
  const char* name;     // its objectName
  const char* caption;  // the text it shows
  // The objectName of the window it opens and the maker of its opener, with
  // a slot of its own; both null for an item the main window handles itself
  // (テスト開始, エクセル起動, 終了). An item that acts on its own without a
  // window (元に戻す) has an opener and no window.
  const char* window = nullptr;
  WindowOpener (*opener)(const RecordWindowSlot& recordWindow) = nullptr;
  // For an item that opens a menu of choices of which one holds at a time
  // (出題順), those choices; the first holds at every start.
  std::span<const MenuChoiceDesign> choices = {};
};

// One menu of the menu bar, its items in order.
struct MenuDesign {
  const char* name;
  const char* caption;
  std::span<const MenuItemDesign> items;
};

// The menu bar of the main window, in order: what it shows and which item
// opens which window. The main window builds and connects its menu from it;
// the tests find here the item that opens a window.
std::span<const MenuDesign> MainMenus();

}  // namespace pokopen
