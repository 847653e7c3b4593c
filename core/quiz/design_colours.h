#pragma once

#include "core/screen.h"

// The colours of the windows' design, each named once: the windows' tables
// and the quiz's marking of the right choice use these names.
namespace pokopen::colour {

inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kRed{192, 0, 0};
inline constexpr Rgb kDarkGreen{0, 64, 0};
inline constexpr Rgb kOlive{64, 64, 0};
inline constexpr Rgb kNavy{0, 0, 128};
inline constexpr Rgb kPurple{128, 0, 128};
inline constexpr Rgb kDarkPurple{64, 0, 64};
inline constexpr Rgb kBlue{0, 0, 255};

}  // namespace pokopen::colour
