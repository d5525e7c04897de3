#pragma once
// synclog: the per-user synchronisation log. One session runs from the handheld's
// wake-up to the end of the operation. Entries are held from LogOpenSession until the
// log file is known (LogSetFile, near the end, once the user is known), then the whole
// operation's entries are appended to that file, a text file in the user's folder;
// later entries of the session are appended as they come. A session closed without a
// file writes to the default file, so no entry is lost.
//
// Entry codes: -1 plain line; 0..17 and 22 the record conduits' warning kinds; 11 the
// install warning; 19 a conduit's run started; 20 it ended with success; 21 with
// failure. Flag 1 marks the operation's own start and end lines: they carry the date and
// time. Warnings (0..17, 22) and failures (21) count as errors for LogErrorCount.
//
// Texts are UTF-8. The log file is UTF-8; the text for the handheld's own log is in the
// handheld's character set (Windows-1252).
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "synclog/synclog_export.h"

namespace synclog {

constexpr int kPlain = -1;
constexpr int kInstallWarning = 11;
constexpr int kStarted = 19;
constexpr int kSuccess = 20;
constexpr int kFailure = 21;
constexpr int kBackupWarning = 22;

// Result of the calls that fail: no session, or the file cannot be written.
constexpr uint32_t kLogFailed = 0x10008002;

// The name of the log file in a folder ("Vexlink.Log").
SYNCLOG_EXPORT QString logFileName();
// What LogUseDefaultFile chooses: the desktop root's "Vexlink.Log".
SYNCLOG_EXPORT QString defaultLogFile();
// The spool of the open session ("Vexlink.Log.spool" in the desktop root).
SYNCLOG_EXPORT QString spoolFile();

// One argument of a formatted entry.
class SYNCLOG_EXPORT Arg {
 public:
  Arg(int v) : value_(qlonglong(v)) {}
  Arg(long v) : value_(qlonglong(v)) {}
  Arg(long long v) : value_(qlonglong(v)) {}
  Arg(unsigned v) : value_(qulonglong(v)) {}
  Arg(unsigned long v) : value_(qulonglong(v)) {}
  Arg(unsigned long long v) : value_(qulonglong(v)) {}
  Arg(double v) : value_(v) {}
  Arg(const char* v) : value_(QString::fromUtf8(v ? v : "(null)")) {}
  Arg(const std::string& v) : value_(QString::fromStdString(v)) {}
  Arg(const QString& v) : value_(v) {}
  Arg(const QByteArray& v) : value_(QString::fromUtf8(v)) {}
  const QVariant& value() const { return value_; }

 private:
  QVariant value_;
};

// A format that is known when the program is compiled: outside text (a handheld name,
// a record's description) can only ever be an argument, never the format.
class SYNCLOG_EXPORT Format {
 public:
  consteval Format(const char* text) : text_(text) {}
  const char* text() const { return text_; }

 private:
  const char* text_;
};

// printf-style formatting over typed arguments: flags "-+ 0#", width and precision (at
// most 255), length letters h/l/ll/z/j (ignored), conversions d i u x X o c s f e g %.
// A conversion whose argument is missing stays as written; an argument of another kind
// than the conversion is shown as it is. Nothing is read beyond the arguments given. Text
// arguments have their control characters escaped (platform/logtext.h): whatever a name
// or record holds, it cannot break the entry's line or make one of its own.
SYNCLOG_EXPORT QString formatEntry(const char* format, std::initializer_list<Arg> args);

}  // namespace synclog

SYNCLOG_EXPORT uint32_t LogOpenSession();
SYNCLOG_EXPORT uint32_t LogCloseSession();
SYNCLOG_EXPORT uint32_t LogSetFile(const QString& path);
SYNCLOG_EXPORT uint32_t LogUseDefaultFile();
SYNCLOG_EXPORT QString LogGetFile();
SYNCLOG_EXPORT uint32_t LogWriteEntry(const char* text, int code, int flag);
SYNCLOG_EXPORT uint32_t LogWriteEntry(const QString& text, int code, int flag);
SYNCLOG_EXPORT uint32_t LogAddFormattedEntryArgs(int code, int flag, synclog::Format format,
                                                 std::initializer_list<synclog::Arg> args);
template <typename... Args>
uint32_t LogAddFormattedEntry(int code, int flag, synclog::Format format, const Args&... args) {
  return LogAddFormattedEntryArgs(code, flag, format, {synclog::Arg(args)...});
}
// The spool: from LogOpenSession every entry also goes to spoolFile() as it is written,
// so that entries survive a program that ends abnormally mid-session (a crashing conduit
// runs in the manager's process). A session closed normally removes it.
// Names the file the session's entries are meant for, before LogSetFile does.
SYNCLOG_EXPORT uint32_t LogSpoolTarget(const QString& path);
// Notes the conduit that runs now (empty: none).
SYNCLOG_EXPORT uint32_t LogMarkConduit(const QString& name);
// At start-up: a spool left by a session that never closed is appended to the file it
// was meant for (a Vexlink.Log in the desktop root or a folder right below it; else the
// default file) with a line naming the conduit that was running, and removed. 1 when one was recovered
// (*logFile names the file), 0 when none was left, -1 when it could not be written (it stays for the next
// try).
SYNCLOG_EXPORT int LogRecoverSpool(QString* logFile = nullptr);
// A line outside any operation (a network peer that was refused), with the date and
// time, appended to the default file. 0, or kLogFailed when it cannot be written.
SYNCLOG_EXPORT uint32_t LogWriteToDefaultFile(const QString& text);
// Warning and failure entries written in this session, at most 65535.
SYNCLOG_EXPORT uint16_t LogErrorCount();
// The session's summary for the handheld's log, NUL-terminated in the buffer: the
// operation's start and end lines and one line per conduit run. kLogFailed without a
// session or without room.
SYNCLOG_EXPORT uint32_t LogReadHandheldText(char* buffer, int size);
