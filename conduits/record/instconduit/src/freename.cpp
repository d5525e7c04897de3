/*
 * Searches on a copy of the name, cut to 31 characters, so a failed search leaves the caller's
 * name unchanged.
 */
#include "freename.h"

namespace instconduit {

bool freeName(QByteArray* name, const QList<QByteArray>& taken) {
  QByteArray n = name->left(kMaxDatabaseName);
  while (taken.contains(n)) {
    if (n.size() < kMaxDatabaseName) {
      n += ' ';
      continue;
    }
    qsizetype last = n.size() - 1;
    while (last >= 0 && n[last] == ' ') --last;
    if (last < 0) return false;
    // Each such pass uses up one character, so the search ends.
    n[last] = ' ';
  }
  *name = n;
  return true;
}

}  // namespace instconduit
