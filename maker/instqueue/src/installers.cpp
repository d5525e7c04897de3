/*
 * Keeps the install handlers as subkeys of one settings section, and decides by a handler's filter
 * which file names it takes. installers() builds the list from the store on each call and holds no
 * copy, so index-based callers see a change at their next call. putInstaller() checks the values
 * on their own first and against the other handlers inside the write batch. The list is not empty
 * even with nothing registered: the built-in handler stands in.
 */
#include "instqueue/installers.h"

#include "orvocmn/support.h"
#include "platform/paths.h"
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

// The order is the one subKeys() gives. It matters to callers that stop at the first handler that
// fits, as queueing a file does.
std::vector<Installer> installers() {
  platform::SettingsStore& s = orvocmn::store();
  std::vector<Installer> out;
  for (const QString& name : s.subKeys(listKey())) {
    const QString key = installerKey(name);
    Installer i;
    i.name = name;
    i.folder = s.readString(key, kFolder);
    i.filter = s.readString(key, kFilter);
    // The code is a bit pattern kept as a signed number: 0x80000000 is stored as a negative value
    // and the cast brings it back. Without a stored code the area is 0, which matches no bit of an
    // install mark.
    i.area = static_cast<uint32_t>(s.readInt(key, kArea, 0));
    i.library = s.readString(key, kFile);
    i.creator = s.readInt(key, kCreator, 0);
    // A hand-edited handler whose folder could leave the user's folder is not used.
    if (!platform::isPlainName(i.folder)) continue;
    out.push_back(std::move(i));
  }
  // One usable registered handler is enough to make the built-in one disappear. To keep the
  // Install folder beside a new handler, register defaultInstaller() too.
  if (out.empty()) out.push_back(defaultInstaller());
  return out;
}

bool putInstaller(const Installer& in, QString* error) {
  if (!platform::isPlainName(in.name) || in.name.toUtf8().size() > 63)
    return fail(error, QStringLiteral("the handler's name must be 1 to 63 bytes without separators"));
  // Lengths are counted in UTF-8 bytes, not characters. 63 leaves room for the terminator in the
  // record's 64-byte folder field, and 255 does the same for the two 256-byte fields.
  if (!platform::isPlainName(in.folder) || in.folder.toUtf8().size() > 63)
    return fail(error, QStringLiteral("the folder must be one folder name of 1 to 63 bytes"));
  if (in.filter.isEmpty() || in.filter.toUtf8().size() > 255)
    return fail(error, QStringLiteral("the file filter must be 1 to 255 bytes"));
  if (in.library.toUtf8().size() > 255)
    return fail(error, QStringLiteral("the library path is longer than 255 bytes"));
  // One bit for each area lets a user's mark hold several areas and lose one without touching the
  // rest. 0 has no bit and 6 has two (4 and 2), so both are refused.
  if (std::popcount(in.area) != 1)
    return fail(error, QStringLiteral("the install area code must be one bit (1, 2, 4, ...)"));
  platform::SettingsStore& s = orvocmn::store();
  QString conflict;
  // The check and the write are one batch, so two programs registering at once cannot
  // both take the same folder or area code.
  const bool ok = s.edit([&](platform::SettingsEditor& e) {
    for (const QString& name : e.subKeys(listKey())) {
      // The handler's own entry is no conflict, so putting a handler again replaces its values.
      if (name.compare(in.name, Qt::CaseInsensitive) == 0) continue;
      const QString key = installerKey(name);
      if (e.readString(key, kFolder).compare(in.folder, Qt::CaseInsensitive) == 0)
        conflict = QStringLiteral("handler %1 already uses the folder %2").arg(name, in.folder);
      else if (static_cast<uint32_t>(e.readInt(key, kArea, 0)) == in.area)
        conflict = QStringLiteral("handler %1 already uses the area code %2").arg(name).arg(in.area);
      if (!conflict.isEmpty()) {
        e.cancel();
        return;
      }
    }
    const QString key = installerKey(in.name);
    e.writeString(key, kFolder, in.folder);
    e.writeString(key, kFilter, in.filter);
    e.writeInt(key, kArea, static_cast<int32_t>(in.area));
    e.writeString(key, kFile, in.library);
    e.writeInt(key, kCreator, in.creator);
  });
  if (!ok) return fail(error, s.errorString());
  if (!conflict.isEmpty()) return fail(error, conflict);
  return true;
}

bool removeInstaller(const QString& name, QString* error) {
  // A name with a separator would build a key path of more than one level below the section, so it
  // is answered as unknown before the store is touched.
  if (!platform::isPlainName(name))
    return fail(error, QStringLiteral("no install handler %1 is registered").arg(name));
  platform::SettingsStore& s = orvocmn::store();
  bool found = false;
  if (!s.edit([&](platform::SettingsEditor& e) { found = e.deleteKey(installerKey(name)); }))
    return fail(error, s.errorString());
  if (!found) return fail(error, QStringLiteral("no install handler %1 is registered").arg(name));
  return true;
}

// Splitting at '|' puts descriptions at even places and patterns at odd ones.
// "Apps|*.hrc|Data|*.hdb" gives patterns at 1 and 3, so "x.hdb" fails the first and matches the
// second. A filter without '|' has only place 0 and matches nothing.
bool filterMatches(const QString& filter, const QString& fileName) {
  const QStringList fields = filter.split('|');
  for (qsizetype i = 1; i < fields.size(); i += 2) {
    for (const QString& pattern : fields.at(i).split(';', Qt::SkipEmptyParts)) {
      // The converted wildcard is anchored at both ends: "*.hrc" takes "app.hrc" but not
      // "app.hrc.txt".
      const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern.trimmed()),
                                  QRegularExpression::CaseInsensitiveOption);
      if (re.match(fileName).hasMatch()) return true;
    }
  }
  return false;
}

}  // namespace instqueue
