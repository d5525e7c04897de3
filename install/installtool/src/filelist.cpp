/*
 * Makes one blank-separated text of the command line's files and later splits it again to queue
 * them one by one. The text carries no marks between names, so the split relies on each file
 * starting with an absolute path.
 */
#include "installtool/filelist.h"

#include <QDir>
#include <QFileInfo>

#include "installtool/errorbox.h"
#include "instqueue/instqueue.h"
#include "platform/cmdline.h"
#include "platform/messagebox.h"

namespace installtool {
namespace {

// A rest of the list that begins another file's absolute path.
bool startsNewName(const QString& rest) {
  if (rest.startsWith(u'/')) return true;
  return rest.size() > 3 && rest[0].isLetter() && rest[1] == u':' && (rest[2] == u'\\' || rest[2] == u'/');
}

}  // namespace

CommandLine readCommandLine(const QStringList& arguments, const QString& currentFolder) {
  CommandLine line;
  line.user = platform::commandLineSwitchValue(arguments, u'u');
  // A user switch wins over files: the list stays empty then.
  if (line.user) return line;
  QStringList files;
  const QDir here(currentFolder);
  for (const QString& a : arguments)
    files << (a.startsWith(u'"') || !QFileInfo(a).isRelative() ? a : here.absoluteFilePath(a));
  line.files = files.join(u' ');
  return line;
}

QStringList splitFileList(const QString& list) {
  QStringList names;
  QString text = list;
  while (!text.isEmpty()) {
    const qsizetype blank = text.indexOf(u' ');
    if (blank < 0) {
      names << text;
      break;
    }
    QString name = text.left(blank);
    QString rest = text.mid(blank + 1);
    text.clear();
    for (;;) {
      if (rest.isEmpty()) break;
      if (startsNewName(rest)) {
        text = rest;
        break;
      }
      name += u' ';
      // Three characters or fewer are too short for a drive path with a name, so they end the
      // current name.
      if (rest.size() <= 3) {
        name += rest;
        break;
      }
      const qsizetype next = rest.indexOf(u' ');
      if (next < 0) {
        name += rest;
        break;
      }
      name += rest.left(next);
      rest = rest.mid(next + 1);
    }
    names << name;
  }
  return names;
}

// Cancel skips the remaining files, but those already queued stay queued and counted.
int queueFileList(QWidget* owner, const QString& user, const QString& text) {
  int queued = 0;
  const QByteArray userName = user.toUtf8();
  for (const QString& name : splitFileList(text)) {
    const int r = InstQQueueFile(userName.constData(), name.toUtf8().constData());
    if (r == 0) {
      ++queued;
      continue;
    }
    if (InstallErrorBox(owner, r, platform::MB_OKCANCEL | platform::MB_ICONEXCLAMATION, name, user) ==
        platform::IDCANCEL)
      break;
  }
  return queued;
}

}  // namespace installtool
