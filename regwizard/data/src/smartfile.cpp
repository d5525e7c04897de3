/*
 * Gives line-by-line reading of a file and, in WzPrefFile, writing that takes effect on commit.
 * The file opens at the first readLine(), and writable() reflects the latest exists() call.
 */
#include "regwizard/data/smartfile.h"

#include <platform/paths.h>
#include <QFileInfo>

#include "regwizard/data/fieldlist.h"

namespace regwizard::data {

// file_ is named from path_, as the parameter has been moved from; path_ must therefore be
// declared first.
SmartFile::SmartFile(QString path) : path_(std::move(path)), file_(path_) {}

void SmartFile::setPath(QString path) {
  file_.close();
  path_ = std::move(path);
  file_.setFileName(path_);
}

bool SmartFile::exists() {
  const QFileInfo info(path_);
  if (!info.exists()) {
    writable_ = false;
    return false;
  }
  // The owner's write permission stands for the read-only attribute (even for root,
  // who may write anything).
  writable_ = info.permission(QFileDevice::WriteOwner);
  return true;
}

bool SmartFile::openForReading() { return file_.isOpen() || file_.open(QIODevice::ReadOnly); }

// Appends to line without clearing it, so callers empty it between calls. False means that nothing
// was left to read.
bool SmartFile::readLine(LStr255& line) {
  if (!openForReading()) return false;
  bool any = false;
  char c = 0;
  while (file_.getChar(&c)) {
    if (c == '\r' || c == '\n') {
      char next = 0;
      if (c == '\r' && file_.peek(&next, 1) == 1 && next == '\n') file_.getChar(&next);
      return true;
    }
    line.append(c);
    any = true;
  }
  return any;
}

WzPrefFile::WzPrefFile(const QString& name, bool inDataFolder)
    : SmartFile(inDataFolder ? platform::dataHome() + QLatin1Char('/') + name : name), save_(path()) {
  opened_ = save_.open();
}

bool WzPrefFile::write(const QByteArray& bytes) { return opened_ && save_.write(bytes); }

bool WzPrefFile::commit() { return opened_ && save_.commit(); }

}  // namespace regwizard::data
