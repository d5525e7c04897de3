/*
 * Joining first keeps an unquoted folder with blanks whole; nothing left gives an empty text.
 */
#include "commandtext.h"

namespace queueinstall {

QString firstPiece(const QStringList& arguments) {
  const QStringList pieces = arguments.join(u' ').split(u'"', Qt::SkipEmptyParts);
  return pieces.isEmpty() ? QString() : pieces.first();
}

}  // namespace queueinstall
