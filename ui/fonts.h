#pragma once

#include <QString>

namespace pokopen {

// The Windows fonts the windows' designs name.
inline constexpr const char* kPGothic = "ＭＳ Ｐゴシック";
inline constexpr const char* kGothic = "ＭＳ ゴシック";

// The windows name the Japanese Windows fonts; maps them to the IPA fonts,
// which have the same metrics and carry the Japanese glyphs, and makes the
// installed face of "ＭＳ ゴシック" the application's font, so that the menus,
// message boxes and the text a combo box lays out before its own font is set
// find Japanese glyphs in the first font Qt matches, with no search for
// fallbacks.
void InstallFonts();

// The installed family a design font's Windows name is substituted by; the
// name itself when it has no substitute.
QString InstalledFamily(const char* family);

}  // namespace pokopen
