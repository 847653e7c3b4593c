#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/files/catalogue.h"
#include "core/text/cp932.h"

// The bytes of catalogue and term records as they stand on disk, built by
// hand, so that tests check the core's own encoding against them.
namespace pokopen {

// The bytes given, then blanks up to width (cut to width when longer).
inline std::string Padded(std::string_view bytes, std::size_t width) {
  std::string padded(bytes);
  padded.resize(width, ' ');
  return padded;
}

// One catalogue record: the number, the title's CP932 bytes filled to 30, CR LF.
inline std::string TitleBytes(std::string_view number, std::string_view title) {
  return std::string(number) + Padded(title, kTitleWidth) + "\r\n";
}

// One term record: term, ten reserved blanks, content, each field of CP932
// bytes filled with blanks, CR LF.
inline std::string TermBytes(std::string_view term, std::string_view content) {
  return Padded(term, kTermWidth) + std::string(kReservedWidth, ' ') + Padded(content, kTermWidth) + "\r\n";
}

// The same from UTF-8 texts, encoded to CP932 first.
inline std::string TermBytesOfText(std::string_view term, std::string_view content) {
  return TermBytes(cp932::Encode(term), cp932::Encode(content));
}

}  // namespace pokopen
