/*
 * Turns a result code into one indented log line. handheldFailure first separates lost connections
 * from answers of the handheld, then adds an explanation if meaning has one for the code.
 */
#include "failuretext.h"

#include "conduitmonitor/codes.h"
#include "syncapi/codes.h"

namespace instconduit {

namespace {

// An empty result means that the code is not known here; the caller then prints the number alone.
QString meaning(int32_t code) {
  switch (code) {
    case kSyncErrReadOnly:
      return QStringLiteral("the database is in the handheld's ROM");
    case kSyncErrAlreadyExists:
      return QStringLiteral("a database of that name exists and cannot be replaced");
    case kSyncErrAlreadyOpen:
      return QStringLiteral("a database of that name is open on the handheld");
    case kSyncErrBadArgument:
      return QStringLiteral("the handheld refused the database's name or contents");
    case kSyncErrRemoteMemory:
      return QStringLiteral("a record is too large for the handheld");
    case kSyncErrInsufficientSpace:
      return QStringLiteral("it has no room left");
    case conduitmonitor::kErrAppInfoMemory:
      return QStringLiteral("there was no memory for the image");
    default:
      return {};
  }
}

}  // namespace

QString handheldFailure(int32_t code) {
  // The cast makes a negative code appear as its 32-bit pattern, so -1 becomes 0xffffffff.
  const QString hex = QStringLiteral("0x%1").arg(uint32_t(code), 0, 16);
  // Tested first, so that a broken link is not reported as an answer from the handheld.
  if (conduitmonitor::isCommError(code))
    return failureLine(QStringLiteral("The connection to the handheld was lost (%1).").arg(hex));
  const QString m = meaning(code);
  return failureLine(m.isEmpty() ? QStringLiteral("The handheld answered %1.").arg(hex)
                                 : QStringLiteral("The handheld answered %1: %2.").arg(hex, m));
}

QString failureLine(const QString& reason) { return QStringLiteral("     ") + reason; }

}  // namespace instconduit
