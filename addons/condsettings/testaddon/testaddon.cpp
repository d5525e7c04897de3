// A Tidewell conduit for the tests, built four ways from this one source: with both
// exports, without "SetProperties", without "GetConduitName", and with a "GetConduitName"
// that fails. Its "SetProperties" appends what it was given to the file
// $ORVO_TESTADDON_RECORD ("<data folder>|<permanent>|<next>") and takes its answer from
// the file $ORVO_TESTADDON_SCRIPT ("<changed> <permanent> <next>"; none: unchanged).
#include <QFile>
#include <QString>
#include <cstring>

#define ADDON_EXPORT extern "C" __attribute__((visibility("default")))

#if defined(TESTADDON_NAME) || defined(TESTADDON_NAME_FAILS)
ADDON_EXPORT int GetConduitName(char* buffer, int size) {
#ifdef TESTADDON_NAME_FAILS
  (void)buffer;
  (void)size;
  return -1;
#else
  const char name[] = TESTADDON_NAME;
  if (size < int(sizeof name)) return -1;
  std::memcpy(buffer, name, sizeof name);
  return 0;
#endif
}
#endif

#ifdef TESTADDON_SET_PROPERTIES
ADDON_EXPORT int SetProperties(QString* dataFolder, int* permanent, int* next) {
  QFile record(qEnvironmentVariable("ORVO_TESTADDON_RECORD"));
  if (record.open(QIODevice::Append))
    record.write(QStringLiteral("%1|%2|%3\n").arg(*dataFolder).arg(*permanent).arg(*next).toUtf8());
  QFile script(qEnvironmentVariable("ORVO_TESTADDON_SCRIPT"));
  if (!script.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> words = script.readAll().simplified().split(' ');
  if (words.size() != 3) return 0;
  *permanent = words[1].toInt();
  *next = words[2].toInt();
  return words[0].toInt();
}
#endif
