#pragma once

#include <string_view>

namespace pokopen {

// True when the text is empty or holds nothing but blanks: such a text names
// nothing the user could tell apart in a list, so it counts as not entered.
inline bool IsBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// The text without the blanks that fill it out to its field.
inline std::string_view WithoutTrailingBlanks(std::string_view text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace pokopen
