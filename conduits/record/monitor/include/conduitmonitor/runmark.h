#pragma once
// The files beside a conduit's desktop file, named from the desktop file's name alone
// (everything from its last "." replaced, or the extension appended when it has none):
// the last-sync baseline (".bak") and the mark of a record run under way (".run").
//
// The mark is written once the desktop file is read and removed when the run completes;
// a mark found at the start says the last run was cut short, and which one-way copy, if
// any, was under way then. A mark that cannot be read counts as present, with no copy
// under way.
#include <QString>

#include "platform/atomicfile.h"

namespace conduitmonitor {

// folder + the file name with its extension replaced by `extension` (".bak", ".run").
QString sidePath(const QString& folder, const QString& fileName, const QString& extension);

struct RunMark {
  bool present = false;
  bool damaged = false;
  int syncType = -1;  // the type of the run that wrote it
  int copy = 0;       // one-way copy under way: 0 none, 2 handheld to desktop, 3 desktop to handheld
};

RunMark readRunMark(const QString& path);
// Atomic; false with a message naming the file. With Flush::NameOnly a crash may leave
// the mark with its bytes lost, which reads as a mark of no copy: only for such a mark,
// in place of none or of another such mark.
bool writeRunMark(const QString& path, const RunMark& mark, QString* error = nullptr,
                  platform::AtomicFile::Flush flush = platform::AtomicFile::Flush::Whole);
bool removeRunMark(const QString& path);

}  // namespace conduitmonitor
