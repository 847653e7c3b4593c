#pragma once

#include <QString>
#include <string>
#include <string_view>

// The core speaks UTF-8; Qt speaks QString.
namespace pokopen {

inline QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToUtf8(const QString& text) { return text.toUtf8().toStdString(); }

// The text without the blanks, half- or full-width, that fill it out to its
// field: what a screen reader is to read of a padded field.
inline QString WithoutFillingBlanks(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && (text[end - 1] == u' ' || text[end - 1] == u'\u3000')) --end;
  return text.left(end);
}

}  // namespace pokopen
