#pragma once

namespace pokopen {

// The windows name the Japanese Windows fonts; maps them to the IPA fonts,
// which have the same metrics and carry the Japanese glyphs.
void InstallFontSubstitutions();

}  // namespace pokopen
