#include "ui/fonts.h"

#include <QFont>
#include <QString>

#include "ui/form_builder.h"

namespace pokopen {

void InstallFontSubstitutions() {
  QFont::insertSubstitution(QString::fromUtf8(kPGothic), QStringLiteral("IPAPGothic"));
  QFont::insertSubstitution(QString::fromUtf8(kGothic), QStringLiteral("IPAGothic"));
}

}  // namespace pokopen
