// Application conduits for the tests of the binding and the wizard, built several times
// from this source. Compile definitions choose what a build lacks or answers for good:
//   CONDUIT_TAG          the build's name in the variables below and in its records
//   NO_SUBSCRIPTION      no SubscriptionSupported export
//   SUPPORT_ANSWER       what SubscriptionSupported answers (default 0)
//   CONDUIT_NAME         the display name; without it GetConduitName fails
// What the calls answer is read from the environment at every call
// (FLTEST_<TAG>_<WHAT>):
//   CONFIGURE, UPDATE, IMPORT   the answer of that entry point (default 0)
//   FILTER                      the filter written; "*" fills the whole field, without a
//                               terminator
//   CATEGORIES                  the slots, separated by ","; an empty name leaves its
//                               slot empty; "*" fills slot 0 without a terminator
//   MAPPING                     what ImportData writes into m_strFieldMapping
//   LOG                         a file each call appends a line to: the entry point, the
//                               buffer or link it reached through its argument (its
//                               address in hexadecimal) and the texts it read there
#include <QFile>
#include <QString>
#include <cstring>

#include "filelinker/subinfo.h"
#include "filelinker/subscription.h"

#define LINK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

QByteArray setting(const char* what) { return qgetenv(QByteArray("FLTEST_" CONDUIT_TAG "_") + what); }

int answer(const char* what) {
  bool ok = false;
  const int value = setting(what).toInt(&ok);
  return ok ? value : 0;
}

void record(const char* entry, const void* received, const QString& texts) {
  const QByteArray path = setting("LOG");
  if (path.isEmpty()) return;
  QFile log(QString::fromLocal8Bit(path));
  if (!log.open(QIODevice::Append)) return;
  log.write(QByteArray(entry) + ' ' + QByteArray::number(quintptr(received), 16) + ' ' + texts.toUtf8() +
            '\n');
}

QString field(const char* buffer, size_t size) {
  return QString::fromUtf8(buffer, qsizetype(strnlen(buffer, size)));
}

}  // namespace

#ifndef NO_SUBSCRIPTION
LINK_EXPORT int32_t SubscriptionSupported() {
#ifdef SUPPORT_ANSWER
  return SUPPORT_ANSWER;
#else
  return 0;
#endif
}
#endif

LINK_EXPORT int32_t GetConduitName(char* buffer, int32_t size) {
#ifdef CONDUIT_NAME
  const char name[] = CONDUIT_NAME;
  if (!buffer || size < int32_t(sizeof name)) return -1;
  std::memcpy(buffer, name, sizeof name);
  return 0;
#else
  (void)buffer;
  (void)size;
  return 1;
#endif
}

LINK_EXPORT int32_t ConfigureSubscription(char** address) {
  char* buffer = *address;
  using namespace filelinker;
  record("ConfigureSubscription", buffer,
         field(buffer + kFolderOffset, kFolderSize) + '|' + field(buffer + kDataFileOffset, kDataFileSize));
  const QByteArray filter = setting("FILTER");
  if (filter == "*")
    std::memset(buffer + kFilterOffset, 'x', kFilterSize);
  else
    std::memcpy(buffer + kFilterOffset, filter.constData(),
                size_t(std::min<qsizetype>(filter.size(), kFilterSize - 1)));
  const QByteArray categories = setting("CATEGORIES");
  if (categories == "*") {
    std::memset(buffer + kCategoryOffset, 'y', kCategorySlotSize);
  } else if (!categories.isEmpty()) {
    const QList<QByteArray> names = categories.split(',');
    for (size_t slot = 0; slot < kCategorySlots && slot < size_t(names.size()); ++slot)
      std::memcpy(buffer + kCategoryOffset + slot * kCategorySlotSize, names[qsizetype(slot)].constData(),
                  size_t(std::min<qsizetype>(names[qsizetype(slot)].size(), kCategorySlotSize - 1)));
  }
  return answer("CONFIGURE");
}

LINK_EXPORT int32_t UpdateTables(char* buffer) {
  record("UpdateTables", buffer, field(buffer + filelinker::kFolderOffset, filelinker::kFolderSize));
  return answer("UPDATE");
}

LINK_EXPORT int32_t ImportData(CSubInfo** address) {
  CSubInfo* link = *address;
  record("ImportData", link, link->m_strFilePath + '|' + link->m_strFieldMapping);
  const int result = answer("IMPORT");
  if (result == 0) link->m_strFieldMapping = QString::fromUtf8(setting("MAPPING"));
  return result;
}
