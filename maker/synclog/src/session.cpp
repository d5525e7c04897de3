#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include "orvocmn/support.h"
#include "platform/atomicfile.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "synclog/synclog.h"

namespace synclog {

QString logFileName() { return QStringLiteral("Vexlink.Log"); }

QString defaultLogFile() { return QDir(orvocmn::desktopRoot()).filePath(logFileName()); }

QString spoolFile() {
  return QDir(orvocmn::desktopRoot()).filePath(logFileName() + QStringLiteral(".spool"));
}

namespace {

struct Entry {
  int code = kPlain;
  int flag = 0;
  QString text;
  QDateTime when;
};

struct Session {
  QMutex mutex;
  QFile spool;  // every entry of the open session, as it comes
  bool open = false;
  QList<Entry> entries;   // the whole session, for the handheld's summary
  qsizetype written = 0;  // entries already in the file
  QString file;
  int errors = 0;
};

Session& session() {
  static Session s;
  return s;
}

bool countsAsError(int code) {
  return (code >= 0 && code <= 17) || code == kFailure || code == kBackupWarning;
}

// Control characters would garble the file for the viewer; tabs and line breaks stay.
QString cleaned(const QString& text) {
  QString t = text;
  t.remove(QLatin1Char('\r'));
  for (QChar& c : t) {
    if (c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\t')) c = QLatin1Char('?');
  }
  return t;
}

// The lines an entry puts into the file. The manager marks each conduit run it starts
// with an empty start entry (19) and an empty success entry (20): they put no line, so
// a run shows only the conduit's own closing line ("OK Expense"), not a bare "OK ".
QStringList render(const Entry& e) {
  QString text = e.text;
  while (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  if ((e.code == kStarted || e.code == kSuccess) && text.isEmpty()) return {};
  if (e.code == kSuccess) text = QStringLiteral("OK ") + text;
  if (e.code == kFailure) text = QStringLiteral("FAILED ") + text;
  if (e.flag == 1) text += QStringLiteral("  ") + e.when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  return text.split(QLatin1Char('\n'));
}

// The spool keeps the session's entries on disk as they come, so that a program that
// ends abnormally (a conduit crashing in its process) loses none: the next start hands
// them to their log. Marker lines start with a control character, which no entry line
// can hold (cleaned() replaces them).
constexpr char kMark = '\x01';

void spoolLine(Session& s, const QByteArray& line) {
  if (!s.spool.isOpen()) return;
  s.spool.write(line + '\n');
  s.spool.flush();
}

void spoolEntry(Session& s, const Entry& e) {
  for (const QString& line : render(e)) spoolLine(s, line.toUtf8());
}

void spoolMark(Session& s, const char* what, const QString& value) {
  spoolLine(s, QByteArray(1, kMark) + what + ' ' + value.toUtf8());
}

void openSpool(Session& s) {
  s.spool.close();
  s.spool.setFileName(spoolFile());
  if (!platform::makePrivateFolder(QFileInfo(s.spool.fileName()).absolutePath())) return;
  if (s.spool.open(QIODevice::WriteOnly | QIODevice::Truncate))
    s.spool.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void dropSpool(Session& s) {
  if (!s.spool.isOpen()) return;
  s.spool.close();
  QFile::remove(s.spool.fileName());
}

// Appends the entries not yet written to the session's file. The file is replaced as a
// whole so that a failure leaves it as it was; the entries then stay pending.
uint32_t flush(Session& s) {
  if (s.file.isEmpty()) return kLogFailed;
  if (s.written == s.entries.size()) return 0;
  QByteArray bytes;
  if (QFileInfo::exists(s.file) && !platform::readWholeFile(s.file, &bytes)) return kLogFailed;
  if (!bytes.isEmpty() && !bytes.endsWith('\n')) bytes += '\n';
  for (qsizetype i = s.written; i < s.entries.size(); ++i) {
    for (const QString& line : render(s.entries[i])) bytes += line.toUtf8() + '\n';
  }
  // The log tells what a user synchronised: it is the user's own (0700 folder, 0600 file).
  if (!platform::makePrivateFolder(QFileInfo(s.file).absolutePath())) return kLogFailed;
  if (!platform::writeFileAtomically(s.file, bytes)) return kLogFailed;
  s.written = s.entries.size();
  return 0;
}

uint32_t add(int code, int flag, const QString& text) {
  Session& s = session();
  QMutexLocker lock(&s.mutex);
  if (!s.open) return kLogFailed;
  s.entries.append({code, flag, cleaned(text), QDateTime::currentDateTime()});
  spoolEntry(s, s.entries.last());
  if (countsAsError(code)) ++s.errors;
  // Once the file is known, entries go straight into it.
  return s.file.isEmpty() ? 0 : flush(s);
}

uint32_t useFile(const QString& path) {
  Session& s = session();
  QMutexLocker lock(&s.mutex);
  if (!s.open || path.isEmpty()) return kLogFailed;
  s.file = QFileInfo(path).absoluteFilePath();
  spoolMark(s, "file", s.file);
  return flush(s);
}

}  // namespace

}  // namespace synclog

using namespace synclog;

uint32_t LogOpenSession() {
  Session& s = session();
  QMutexLocker lock(&s.mutex);
  if (s.open && !s.file.isEmpty()) flush(s);
  dropSpool(s);
  s.open = true;
  s.entries.clear();
  s.written = 0;
  s.file.clear();
  s.errors = 0;
  openSpool(s);
  return 0;
}

uint32_t LogCloseSession() {
  Session& s = session();
  QMutexLocker lock(&s.mutex);
  if (!s.open) return kLogFailed;
  uint32_t result = 0;
  if (s.written < s.entries.size()) {
    // The chosen file could not be written (or none was chosen): the entries go to the
    // default file rather than being lost.
    result = s.file.isEmpty() ? kLogFailed : flush(s);
    if (result != 0) {
      s.file = defaultLogFile();
      result = flush(s);
    }
  }
  s.open = false;
  s.entries.clear();
  s.written = 0;
  s.file.clear();
  s.errors = 0;
  // The entries are in their file: the spool is no longer needed (when they could not
  // be written anywhere it stays for the next start).
  if (result == 0)
    dropSpool(s);
  else
    s.spool.close();
  return result;
}

uint32_t LogSpoolTarget(const QString& path) {
  Session& s = session();
  QMutexLocker lock(&s.mutex);
  if (!s.open || path.isEmpty()) return kLogFailed;
  spoolMark(s, "file", QFileInfo(path).absoluteFilePath());
  return 0;
}

uint32_t LogMarkConduit(const QString& name) {
  Session& s = session();
  QMutexLocker lock(&s.mutex);
  if (!s.open) return kLogFailed;
  spoolMark(s, "conduit", name);
  return 0;
}

int LogRecoverSpool(QString* logFile) {
  Session& s = session();
  QMutexLocker lock(&s.mutex);
  const QString path = spoolFile();
  if (s.spool.isOpen() || !QFileInfo::exists(path)) return 0;
  QByteArray bytes;
  if (!platform::readWholeFile(path, &bytes)) return -1;
  QByteArray lines;
  QString target;
  QString conduit;
  for (const QByteArray& line : bytes.split('\n')) {
    if (line.startsWith(kMark)) {
      const QString text = QString::fromUtf8(line.mid(1));
      if (text.startsWith(QLatin1String("file ")))
        target = text.mid(5);
      else if (text.startsWith(QLatin1String("conduit")))
        conduit = text.mid(8);
      continue;
    }
    if (!line.isEmpty()) lines += line + '\n';
  }
  if (target.isEmpty()) target = defaultLogFile();
  lines += (conduit.isEmpty()
                ? QStringLiteral("Vexlink Manager ended abnormally during a Vexlink operation.")
                : QStringLiteral("Conduit '%1' ended Vexlink Manager abnormally.").arg(cleaned(conduit)))
               .toUtf8() +
           '\n';
  QByteArray existing;
  if (QFileInfo::exists(target) && !platform::readWholeFile(target, &existing)) return -1;
  if (!existing.isEmpty() && !existing.endsWith('\n')) existing += '\n';
  if (!platform::makePrivateFolder(QFileInfo(target).absolutePath()) ||
      !platform::writeFileAtomically(target, existing + lines))
    return -1;
  QFile::remove(path);
  if (logFile) *logFile = target;
  return 1;
}

uint32_t LogSetFile(const QString& path) { return useFile(path); }

uint32_t LogUseDefaultFile() { return useFile(defaultLogFile()); }

QString LogGetFile() {
  Session& s = session();
  QMutexLocker lock(&s.mutex);
  return s.file;
}

uint32_t LogWriteEntry(const char* text, int code, int flag) {
  return add(code, flag, QString::fromUtf8(text ? text : ""));
}

uint32_t LogWriteEntry(const QString& text, int code, int flag) { return add(code, flag, text); }

uint32_t LogAddFormattedEntryArgs(int code, int flag, Format format, std::initializer_list<Arg> args) {
  return add(code, flag, formatEntry(format.text(), args));
}

uint16_t LogErrorCount() {
  Session& s = session();
  QMutexLocker lock(&s.mutex);
  return uint16_t(qMin(s.errors, 0xFFFF));
}

uint32_t LogReadHandheldText(char* buffer, int size) {
  Session& s = session();
  QMutexLocker lock(&s.mutex);
  if (!s.open || !buffer || size < 1) return kLogFailed;
  QByteArray text;
  bool full = false;
  for (qsizetype i = 0; i < s.entries.size() && !full; ++i) {
    const Entry& e = s.entries[i];
    if (e.code != kSuccess && e.code != kFailure && e.flag != 1) continue;
    for (const QString& line : render(e)) {
      const QByteArray bytes = platform::toCp1252(line) + '\n';
      // Whole lines only: the handheld's log keeps the start of the operation.
      if (text.size() + bytes.size() > size - 1) {
        if (text.isEmpty()) text = bytes.left(size - 1);
        full = true;
        break;
      }
      text += bytes;
    }
  }
  memcpy(buffer, text.constData(), size_t(text.size()));
  buffer[text.size()] = '\0';
  return 0;
}
