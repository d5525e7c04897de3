#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <cerrno>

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
  int spool = -1;  // every entry of the open session, as it comes
  QString spoolPath;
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

// Writes all the bytes to the descriptor; false when any could not be written.
bool writeAll(int fd, const QByteArray& bytes) {
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, size_t(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= n;
  }
  return true;
}

// A file the log appends to, made private (0600) when new. A link in its place is not
// followed: the log is written where the user's folder says, or not at all.
int openForAppend(const QString& path) {
  return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                0600);
}

// Appends the bytes to the file; false when it cannot be opened or written.
bool appendTo(const QString& path, const QByteArray& bytes) {
  if (!platform::makePrivateFolder(QFileInfo(path).absolutePath())) return false;
  const int fd = openForAppend(path);
  if (fd < 0) return false;
  // A file whose last line was cut short (a program killed mid-write) gets its line end.
  QByteArray out;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    char last = '\n';
    if (::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n') out += '\n';
  }
  out += bytes;
  const bool written = writeAll(fd, out);
  return ::close(fd) == 0 && written;
}

void spoolLine(Session& s, const QByteArray& line) {
  if (s.spool < 0) return;
  writeAll(s.spool, line + '\n');
}

void spoolEntry(Session& s, const Entry& e) {
  for (const QString& line : render(e)) spoolLine(s, line.toUtf8());
}

void spoolMark(Session& s, const char* what, const QString& value) {
  spoolLine(s, QByteArray(1, kMark) + what + ' ' + value.toUtf8());
}

void closeSpool(Session& s) {
  if (s.spool >= 0) ::close(s.spool);
  s.spool = -1;
}

// A new spool of its own: whatever stood at the name (a spool never recovered, or a
// link someone put there) is removed first, and the new file is made exclusively, so
// nothing is written through a link.
void openSpool(Session& s) {
  closeSpool(s);
  s.spoolPath = spoolFile();
  if (!platform::makePrivateFolder(QFileInfo(s.spoolPath).absolutePath())) return;
  const QByteArray native = QFile::encodeName(s.spoolPath);
  ::unlink(native.constData());
  s.spool = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

void dropSpool(Session& s) {
  if (s.spool < 0) return;
  closeSpool(s);
  ::unlink(QFile::encodeName(s.spoolPath).constData());
}

// Appends the entries not yet written to the session's file; when that fails they stay
// pending. The log tells what a user synchronised: it is the user's own (0700 folder,
// 0600 file). Appending keeps the cost of a line the same however long the log is.
uint32_t flush(Session& s) {
  if (s.file.isEmpty()) return kLogFailed;
  if (s.written == s.entries.size()) return 0;
  QByteArray bytes;
  for (qsizetype i = s.written; i < s.entries.size(); ++i) {
    for (const QString& line : render(s.entries[i])) bytes += line.toUtf8() + '\n';
  }
  if (!appendTo(s.file, bytes)) return kLogFailed;
  s.written = s.entries.size();
  return 0;
}

// A log the spool may name: the root's own or a user's, a "Vexlink.Log" in the desktop
// root or in a folder right below it. The spool is a file on disk; whatever it holds,
// its lines go to no other file.
bool isLogOfThisRoot(const QString& path) {
  if (path.isEmpty() || !QDir::isAbsolutePath(path)) return false;
  const QFileInfo file(QDir::cleanPath(path));
  if (file.fileName() != logFileName()) return false;
  const QString root = QDir::cleanPath(QDir(orvocmn::desktopRoot()).absolutePath());
  const QString folder = file.absolutePath();
  return folder == root || QFileInfo(folder).absolutePath() == root;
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
    closeSpool(s);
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
  if (s.spool >= 0 || !QFileInfo::exists(path)) return 0;
  // Only a spool of this program's own is taken; a link in its place is removed unread.
  if (QFileInfo(path).isSymLink()) {
    QFile::remove(path);
    return 0;
  }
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
  if (!isLogOfThisRoot(target)) target = defaultLogFile();
  lines += (conduit.isEmpty()
                ? QStringLiteral("Vexlink Manager ended abnormally during a Vexlink operation.")
                : QStringLiteral("Conduit '%1' ended Vexlink Manager abnormally.").arg(cleaned(conduit)))
               .toUtf8() +
           '\n';
  if (!appendTo(target, lines)) return -1;
  QFile::remove(path);
  if (logFile) *logFile = target;
  return 1;
}

uint32_t LogWriteToDefaultFile(const QString& text) {
  QString line = cleaned(text);
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  line += QStringLiteral("  ") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  return appendTo(defaultLogFile(), line.toUtf8() + '\n') ? 0 : kLogFailed;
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
