/*
 * Fills a combo box with the install queue's users, sorted and with profiles marked by a suffix,
 * and turns a shown entry back into the plain name.
 */
#include "installtool/userlist.h"

#include <QComboBox>
#include <algorithm>

#include "installtool/errorbox.h"
#include "installtool/strings.h"
#include "instqueue/instqueue.h"
#include "platform/messagebox.h"

namespace installtool {

bool fillUserCombo(QComboBox* combo, QWidget* owner) {
  combo->clear();
  const int count = InstQUserCount();
  if (count <= 0) {
    // A count of zero is reported as a missing users file; a negative count is itself the error
    // code.
    InstallErrorBox(owner, count == 0 ? kInstQNoUsersFile : count,
                    platform::MB_OK | platform::MB_ICONEXCLAMATION, {}, {});
    return false;
  }
  const QString suffix = text(IDS_PROFILE_SUFFIX);
  QStringList entries;
  for (int i = 0; i < count; ++i) {
    char name[256];
    if (InstQUserName(i, name, uint32_t(sizeof name)) <= 0) continue;
    QString entry = QString::fromUtf8(name);
    if (InstQIsProfile(name) > 0) entry += suffix;
    entries << entry;
  }
  // Ignoring case puts bob between Ann and Office.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  combo->addItems(entries);
  return true;
}

QString userName(const QString& shown) {
  const QString suffix = text(IDS_PROFILE_SUFFIX);
  return shown.contains(suffix) ? shown.left(shown.size() - suffix.size()) : shown;
}

void selectUser(QComboBox* combo, const QString& name) {
  int row = 0;
  for (int i = 0; !name.isEmpty() && i < combo->count(); ++i) {
    if (combo->itemText(i).compare(name, Qt::CaseInsensitive) == 0) {
      row = i;
      break;
    }
  }
  // Row 0 stands when the name is empty or matches nothing; an empty combo gets -1, no selection.
  combo->setCurrentIndex(combo->count() > 0 ? row : -1);
}

}  // namespace installtool
