#pragma once
// A file base that knows whether its file exists and may be written, and reads lines
// into length-limited texts; and the preference file, written whole or not at all.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <platform/atomicfile.h>

#include "regwizard/data/regwizard_data_export.h"

namespace regwizard::data {

class LStr255;

class REGWIZARD_DATA_EXPORT SmartFile {
 public:
  explicit SmartFile(QString path);
  virtual ~SmartFile() = default;
  SmartFile(const SmartFile&) = delete;
  SmartFile& operator=(const SmartFile&) = delete;

  const QString& path() const { return path_; }
  // Whether the file exists; writable() then tells whether its owner may write it.
  bool exists();
  bool writable() const { return writable_; }

  // Opens the file for reading (the first readLine does so too).
  bool openForReading();
  // Reads one line (ended by a carriage return, a line feed or both) and appends it;
  // true when any character was read.
  bool readLine(LStr255& line);

 protected:
  // Points the object at another file (closing the one open for reading).
  void setPath(QString path);

 private:
  QString path_;
  bool writable_ = false;
  QFile file_;
};

// The preference file: the path is the data folder (when asked) and the name. It is
// written atomically and privately (platform::AtomicFile, mode 0600), so the old file
// stays whole until commit() has put the complete new one in its place; one that is
// never committed changes nothing.
class REGWIZARD_DATA_EXPORT WzPrefFile : public SmartFile {
 public:
  WzPrefFile(const QString& name, bool inDataFolder);

  // Whether the file could be created for writing.
  bool opened() const { return opened_; }
  bool write(const QByteArray& bytes);
  bool commit();
  QString errorString() const { return save_.errorString(); }

 private:
  platform::AtomicFile save_;
  bool opened_ = false;
};

}  // namespace regwizard::data
