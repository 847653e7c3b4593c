#pragma once

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pokopen {

// The windows the main window's menu opens, one row each: the name a test
// row takes, the menu item and the window's objectName. The file chooser is
// opened from the import dialog, which its item opens first.
struct MenuWindow {
  const char* row;
  const char* item;
  const char* window;
};

// clang-format off
inline constexpr std::array kMenuWindows{
    MenuWindow{"question count",     "mnuSentaku",     "frmSetei"},
    MenuWindow{"choice count",       "mnuTAKU",        "frmTaku"},
    MenuWindow{"review",             "mnuFukusyu",     "frmFukusyu"},
    MenuWindow{"title creation",     "mnuTitleMake",   "frmTatol"},
    MenuWindow{"title management",   "mnuTitleKanri",  "frmTitleKanri"},
    MenuWindow{"import",             "mnuNewFile",     "frmNew"},
    MenuWindow{"file chooser",       "mnuNewFile",     "frmFILELIST"},
    MenuWindow{"csv export",         "mnuCsvKakidasi", "frmCsvKakidasi"},
    MenuWindow{"record maintenance", "mnuDataMnt",     "DataMnt"},
    MenuWindow{"record list",        "mnuItiran",      "frmItiran"},
    MenuWindow{"answer display",     "mnuHint",        "frmHint"},
    MenuWindow{"version",            "mnuVer",         "frmVer"},
};
// clang-format on

// The row of the window with that objectName.
inline const MenuWindow& MenuWindowNamed(std::string_view window) {
  const auto found = std::find_if(kMenuWindows.begin(), kMenuWindows.end(),
                                  [window](const MenuWindow& row) { return row.window == window; });
  if (found == kMenuWindows.end()) throw std::logic_error("no menu window " + std::string(window));
  return *found;
}

}  // namespace pokopen
