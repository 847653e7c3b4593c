#include "ui/fonts.h"

#include <QApplication>
#include <QFont>
#include <QStringList>

namespace pokopen {

void InstallFonts() {
  QFont::insertSubstitution(QString::fromUtf8(kPGothic), QStringLiteral("IPAPGothic"));
  QFont::insertSubstitution(QString::fromUtf8(kGothic), QStringLiteral("IPAGothic"));
  // The face the menu bar's Japanese was drawn in when the application's font
  // had none, at the platform's size: the menus look as they did.
  QFont font = QApplication::font();
  font.setFamily(InstalledFamily(kGothic));
  QApplication::setFont(font);
}

QString InstalledFamily(const char* family) {
  const QString named = QString::fromUtf8(family);
  const QStringList substitutes = QFont::substitutes(named);
  return substitutes.isEmpty() ? named : substitutes.first();
}

}  // namespace pokopen
