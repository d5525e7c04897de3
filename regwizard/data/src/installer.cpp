/*
 * Turns a template resource into the current user's autostart desktop entry for the scheduler.
 * installSchedulerEntry() turns away a path the entry cannot hold, settles the language code and
 * quotes the path; Installer::install() then reads the template, puts the values in place of the
 * placeholders and writes the result. Both report failure by returning false and logging the
 * reason.
 */
#include "regwizard/data/installer.h"

#include <platform/atomicfile.h>
#include <platform/paths.h>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

#include "logging.h"

namespace regwizard::data {
namespace {

constexpr char kEntryResource[] = ":/regwizard/autostart/Enrolix Scheduler.desktop";

bool isPlainCode(QByteArrayView code) {
  return !code.isEmpty() && std::all_of(code.begin(), code.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

}  // namespace

Installer::Installer(QString resource, QString target)
    : resource_(std::move(resource)), target_(std::move(target)) {}

bool Installer::install(const Replacements& replacements) const {
  QFile source(resource_);
  if (resource_.isEmpty() || target_.isEmpty() || !source.open(QIODevice::ReadOnly)) {
    qCWarning(lcData) << "Nothing installed: no resource" << resource_ << "or no target" << target_;
    return false;
  }
  QByteArray bytes = source.readAll();
  for (const auto& [placeholder, text] : replacements) bytes.replace(placeholder, text);
  QString error;
  // The folder has to exist before the file can be written into it. The first step that fails
  // stops the other, so error holds that step's reason.
  if (!platform::makePrivateFolder(QFileInfo(target_).absolutePath(), &error) ||
      !platform::writeFileAtomically(target_, bytes, &error)) {
    qCWarning(lcData) << "Nothing installed:" << error;
    return false;
  }
  return true;
}

QString schedulerEntryPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/autostart/Enrolix Scheduler.desktop");
}

QString schedulerProgramPath() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/enrexscheduler");
}

// With the path /opt/a$b%c the result is "/opt/a\\$b%%c", quotes included; one backslash in the
// path comes out as four.
QByteArray quotedExecArgument(const QString& path) {
  // Inside the quotes '"', '`', '$' and '\' take a backslash; the entry's own string
  // escaping then doubles every backslash, and '%' is written twice.
  QByteArray quoted = "\"";
  for (const char c : path.toUtf8()) {
    if (c == '"' || c == '`' || c == '$')
      quoted += "\\\\";
    else if (c == '\\')
      quoted += "\\\\\\";
    else if (c == '%')
      quoted += '%';
    quoted += c;
  }
  return quoted + '"';
}

bool installSchedulerEntry(QByteArrayView languageCode, const QString& program) {
  // Quoting does not help here: a desktop entry's value ends with its line, so a line break in the
  // path would cut the command short.
  if (program.contains(QLatin1Char('\n')) || program.contains(QLatin1Char('\r'))) {
    qCWarning(lcData) << "The scheduler's path" << program << "cannot stand in an autostart entry";
    return false;
  }
  // FR is kept as it is; an empty code or one such as F-R becomes EN, so nothing but letters and
  // digits reaches the entry.
  const QByteArray code = isPlainCode(languageCode) ? languageCode.toByteArray() : QByteArray("EN");
  return Installer(QString::fromLatin1(kEntryResource), schedulerEntryPath())
      .install({{"@PROGRAM@", quotedExecArgument(program)}, {"@LANGUAGE@", code}});
}

}  // namespace regwizard::data
