/*
 * Makes the system's general font stand in for the face kDialogFace while the object lives, if
 * that face is not installed.
 */
#include "regwizard/wizard/fontinstaller.h"

#include <QFont>
#include <QFontDatabase>

namespace regwizard::wizard {

FontInstaller::FontInstaller() {
  const QString face = QString::fromLatin1(kDialogFace);
  if (QFontDatabase::hasFamily(face)) return;
  substitute_ = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  QFont::insertSubstitution(face, substitute_);
}

FontInstaller::~FontInstaller() {
  // An empty substitute_ means the constructor added nothing, so there is nothing to take back.
  if (!substitute_.isEmpty()) QFont::removeSubstitutions(QString::fromLatin1(kDialogFace));
}

}  // namespace regwizard::wizard
