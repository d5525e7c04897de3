#pragma once
// An image file against the simulated database it was made from: header, blocks and
// every record or resource.
#include <QString>
#include <QtGlobal>

namespace handheld {
class Database;
}

namespace conduittest {

struct ImageCheck {
  quint8 ignoredRecordAttributes = 0;  // the change flags a backup cleared after reading
  bool dates = true;                   // an installed database has the handheld's dates
};

// Adds a test failure for each difference (none when the file cannot be decoded: that
// fails too). Archived records are in the image marked deleted; the backup attribute
// 0x0008 is not compared (the conduits may add it).
void expectImageOf(const QString& path, const handheld::Database& db, ImageCheck check = {});

}  // namespace conduittest
