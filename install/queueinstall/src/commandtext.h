#pragma once
// What queueinstall takes from its command line: the arguments joined by single blanks,
// cut into pieces at double quotes; the first piece after any leading quotes counts, so
// a folder written between quotes and the same folder written without them are one.
#include <QString>
#include <QStringList>

namespace queueinstall {

QString firstPiece(const QStringList& arguments);

}  // namespace queueinstall
