#include "instqueue/installers.h"

#include "orvocmn/support.h"
#include "platform/settings.h"

#include <QRegularExpression>
#include <bit>

namespace instqueue {
namespace {

const QString kFolder = QStringLiteral("Folder");
const QString kFilter = QStringLiteral("Filter");
const QString kArea = QStringLiteral("Area");
const QString kFile = QStringLiteral("File");
const QString kCreator = QStringLiteral("Creator");

QString listKey() { return orvocmn::sectionKey(QStringLiteral("Installer")); }

bool oneComponent(const QString& s) {
  return !s.isEmpty() && s != "." && s != ".." && !s.contains('/') && !s.contains('\\') &&
         !s.contains(QChar(0));
}

bool fail(QString* error, const QString& why) {
  if (error) *error = why;
  return false;
}

}  // namespace

Installer defaultInstaller() {
  Installer i;
  i.name = QStringLiteral("Install");
  i.folder = QStringLiteral("Install");
  i.filter = QStringLiteral("Orvo Applications(*.hrc)|*.hrc|Orvo Databases (*.hdb)|*.hdb");
  i.area = 1;
  i.creator = 0;
  return i;
}

QString installerKey(const QString& name) { return listKey() + '\\' + name; }

std::vector<Installer> installers() {
  platform::SettingsStore& s = orvocmn::store();
  std::vector<Installer> out;
  for (const QString& name : s.subKeys(listKey())) {
    const QString key = installerKey(name);
    Installer i;
    i.name = name;
    i.folder = s.readString(key, kFolder);
    i.filter = s.readString(key, kFilter);
    i.area = static_cast<uint32_t>(s.readInt(key, kArea, 0));
    i.library = s.readString(key, kFile);
    i.creator = s.readInt(key, kCreator, 0);
    // A hand-edited handler whose folder could leave the user's folder is not used.
    if (!oneComponent(i.folder)) continue;
    out.push_back(std::move(i));
  }
  if (out.empty()) out.push_back(defaultInstaller());
  return out;
}

bool putInstaller(const Installer& in, QString* error) {
  if (!oneComponent(in.name) || in.name.toUtf8().size() > 63)
    return fail(error, QStringLiteral("the handler's name must be 1 to 63 bytes without separators"));
  if (!oneComponent(in.folder) || in.folder.toUtf8().size() > 63)
    return fail(error, QStringLiteral("the folder must be one folder name of 1 to 63 bytes"));
  if (in.filter.isEmpty() || in.filter.toUtf8().size() > 255)
    return fail(error, QStringLiteral("the file filter must be 1 to 255 bytes"));
  if (in.library.toUtf8().size() > 255)
    return fail(error, QStringLiteral("the library path is longer than 255 bytes"));
  if (std::popcount(in.area) != 1)
    return fail(error, QStringLiteral("the install area code must be one bit (1, 2, 4, ...)"));
  platform::SettingsStore& s = orvocmn::store();
  if (orvocmn::storeIsDamaged(s)) return fail(error, s.error());
  for (const QString& name : s.subKeys(listKey())) {
    if (name.compare(in.name, Qt::CaseInsensitive) == 0) continue;
    const QString key = installerKey(name);
    if (s.readString(key, kFolder).compare(in.folder, Qt::CaseInsensitive) == 0)
      return fail(error, QStringLiteral("handler %1 already uses the folder %2").arg(name, in.folder));
    if (static_cast<uint32_t>(s.readInt(key, kArea, 0)) == in.area)
      return fail(error, QStringLiteral("handler %1 already uses the area code %2").arg(name).arg(in.area));
  }
  const QString key = installerKey(in.name);
  bool ok = s.writeString(key, kFolder, in.folder);
  ok = ok && s.writeString(key, kFilter, in.filter);
  ok = ok && s.writeInt(key, kArea, static_cast<int32_t>(in.area));
  ok = ok && s.writeString(key, kFile, in.library);
  ok = ok && s.writeInt(key, kCreator, in.creator);
  if (!ok) return fail(error, s.error());
  return true;
}

bool removeInstaller(const QString& name) {
  if (!oneComponent(name)) return false;
  return orvocmn::store().deleteKey(installerKey(name));
}

bool filterMatches(const QString& filter, const QString& fileName) {
  const QStringList fields = filter.split('|');
  for (qsizetype i = 1; i < fields.size(); i += 2) {
    for (const QString& pattern : fields.at(i).split(';', Qt::SkipEmptyParts)) {
      const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern.trimmed()),
                                  QRegularExpression::CaseInsensitiveOption);
      if (re.match(fileName).hasMatch()) return true;
    }
  }
  return false;
}

}  // namespace instqueue
