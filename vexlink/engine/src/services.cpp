#include "vexlink/services.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "orvocmn/orvocmn.h"
#include "platform/atomicfile.h"
#include "vexlink/strings.h"

namespace vexlink {

namespace {

constexpr char kSection[] = "Vexlink Manager";

// A path as one argument of the entry's Exec line: quoted, with the characters the
// desktop entry format reserves inside quotes escaped, so that no part of it can become
// another argument or a shell word.
QString execArgument(const QString& path) {
  QString quoted;
  for (QChar c : path) {
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
      quoted += QLatin1Char('\\');
    quoted += c;
  }
  quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
  // The entry format's own escape of the backslash comes on top, and '%' is a field code.
  quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
  return quoted;
}

}  // namespace

int ReadStartMode() {
  int32_t mode = 0;
  CmnReadSettingInt(kSection, "Activity", &mode, 0);
  return mode;
}

void WriteStartMode(int mode) { CmnWriteSettingInt(kSection, "Activity", mode); }

QString StartupShortcutPath() {
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config");
  return config + QStringLiteral("/autostart/Vexlink Manager.desktop");
}

bool CreateStartupShortcut() {
  char buffer[261] = {};
  uint32_t size = sizeof buffer;
  CmnReadSettingString("Core", "VexlinkPath", buffer, &size, "");
  const QString program = QString::fromUtf8(buffer);
  if (program.isEmpty() || !QFileInfo(program).isFile()) return false;
  const QString path = StartupShortcutPath();
  if (!platform::makePrivateFolder(QFileInfo(path).absolutePath())) return false;
  QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n")
                      .arg(VexlinkString(kStrAppName), execArgument(QFileInfo(program).absoluteFilePath()));
  return platform::writeFileAtomically(path, entry.toUtf8());
}

void RemoveStartupShortcut() { QFile::remove(StartupShortcutPath()); }

void SetStartMode(int mode) {
  const int old = ReadStartMode();
  if (old == mode) return;
  WriteStartMode(mode);
  if (mode == 0) CreateStartupShortcut();
  if (old == 0) RemoveStartupShortcut();
}

}  // namespace vexlink
