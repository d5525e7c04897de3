#pragma once
// An image file against the simulated database it was made from: header, blocks and
// every record or resource.
#include <QString>
#include <QtGlobal>

namespace handheld {
class Database;
}

namespace conduittest {

// Adds a test failure for each difference (none when the file cannot be decoded: that
// fails too). Archived records are in the image marked deleted. Record attribute bits
// in `ignored` are not compared (the change flags a backup cleared after reading).
void expectImageOf(const QString& path, const handheld::Database& db, quint8 ignored = 0);

}  // namespace conduittest
