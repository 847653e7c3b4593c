#pragma once

#include <string_view>

namespace pokopen {

// True when the text is empty or holds nothing but blanks: such a text names
// nothing the user could tell apart in a list, so it counts as not entered.
inline bool IsBlank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace pokopen
