/*
 * Holds the helpers shared by the import during a run and the wizard's calls: log texts, category
 * lookup, file type and log names.
 */
#include "linktables.h"

#include <QFileInfo>
#include <vector>

#include "conduitmonitor/loglines.h"
#include "filelinker/filelinker.h"
#include "rectables/memo.h"

namespace linkconduit {

const platform::ResourceModule& resources() {
  // The module is handed a pointer into this table, so the table is static too and is built before
  // it.
  static const std::vector<platform::StringEntry> table = conduitmonitor::withLogStrings({
      {kTextImported, "   - %1 records of %2 came into the category %3."},
      {kTextNotImported, "   - %1 was not brought into the category %2: %3"},
      {kTextNoCategory, "   - The category %1 has no room on the handheld: its file waits."},
      {kTextOrderIgnored,
       "   - The field order of the category %1 does not fit its file: the file's order is used."},
      {kTextLinksUnreadable, "   - The file links cannot be read: %1"},
      {kTextNotSaved, "   - The file links could not be saved: %1"},
  });
  static const platform::ResourceModule module(QStringLiteral("testlinkconduit"), table.data(), table.size());
  return module;
}

QString text(uint32_t id, const QStringList& args) {
  return platform::FormatString(resources().loadString(id), args);
}

int ensureCategory(rectables::CMemoTable& table, const QString& name) {
  rectables::CCategoryMgr* categories = table.GetCategoryManager();
  rectables::CCategory* found = nullptr;
  // A name already there skips the rest. Otherwise it is added and looked up again, because the
  // index is taken from the manager's own entry.
  if (categories->FindName(name, found) != rectables::CatOK &&
      (categories->Add(new rectables::CCategory(name)) != rectables::CatOK ||
       categories->FindName(name, found) != rectables::CatOK))
    return -1;
  return found->GetIndex();
}

bool isCommaSeparated(const QString& path) {
  // Only the last suffix counts, in either case: "a.b.CSV" is comma-separated, "csv.txt" is not.
  return QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
}

// Works on the link list now loaded and reserves nothing: until the name is stored in a link or a
// file, the next call gives it again.
QString freeLogName(const QString& folder) {
  QStringList taken;
  CSubInfo link;
  for (int found = SubGetFirstSubscription(&link, 1); found == 0; found = SubGetNextSubscription(&link, 1))
    taken << link.m_strLogFileName;
  for (int n = 1;; ++n) {
    const QString name = QStringLiteral("LINK%1.LOG").arg(n, 4, 10, QLatin1Char('0'));
    // Both tests are needed, as a link may name a log that has no file yet. With LINK0001.LOG in
    // the list and LINK0002.LOG on disk, the result is LINK0003.LOG.
    if (!taken.contains(name) && !QFileInfo::exists(folder + name)) return name;
  }
}

}  // namespace linkconduit
