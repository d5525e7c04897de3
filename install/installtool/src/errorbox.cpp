/*
 * Turns a result code of the install queue into a sentence from the string table and shows it in a
 * message box. Several codes share one sentence, and depending on the code the path, the user or
 * both are filled in.
 */
#include "installtool/errorbox.h"

#include <QWidget>
#include <algorithm>

#include "installtool/strings.h"
#include "platform/messagebox.h"

namespace installtool {

QString errorText(int code, const QString& path, const QString& user) {
  switch (code) {
    case -500:
    case -503:
      return text(IDS_NO_USERS_FILE);
    case -501:
    case -502:
    case -555:
      return text(IDS_USER_INFO_UNREADABLE);
    case -504:
    case -506:
    case -507:
    case -509:
    case -511:
      return format(IDS_CANNOT_COPY, {path});
    case -505:
      return format(IDS_INVALID_USER, {user});
    case -508:
    case -553:
      return {};
    case -510:
      return text(IDS_REGISTRY);
    case -512: {
      // Only the file name is shown: "/a/b.hrc" gives "b.hrc". Without a separator both searches
      // give -1, so the cut starts at 0 and keeps the whole text.
      const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
      return format(IDS_ALREADY_QUEUED, {path.mid(cut + 1), user});
    }
    case -513:
      return format(IDS_FILE_MISSING, {path});
    case -515:
      return format(IDS_UNSUPPORTED_TYPE, {path});
    case -551:
      return format(IDS_NO_USER_FOLDER, {user});
    case -552:
      return text(IDS_NO_USER_INFO);
    case -554:
      return format(IDS_INVALID_FILE_NAME, {path});
    default:
      return format(IDS_UNKNOWN_ERROR, {QString::number(code)});
  }
}

// Gives back the button pressed, which callers with several files use to stop at Cancel.
int InstallErrorBox(QWidget* owner, int code, unsigned style, const QString& path, const QString& user) {
  return platform::MessageBox(owner, errorText(code, path, user), text(IDS_ERROR_CAPTION), style);
}

}  // namespace installtool
