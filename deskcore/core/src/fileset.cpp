/*
 * Keeps a list of files and folders relative to a source folder, copies them to a destination
 * folder and can remove either side again. Initialize must succeed first, then AddFileName and
 * AddSubDirectory fill the list that Copy walks. AddSubDirectory lists a folder ahead of its
 * contents, so Copy makes it before its files, and Remove, going backwards, empties it before
 * deleting it.
 */
#include "deskcore/fileset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/paths.h"

bool CFileSet::Initialize(const QString& source, const QString& destination) {
  if (!QFileInfo(source).isDir() || !QFileInfo(destination).isDir()) return false;
  m_strSource = source;
  m_strDestination = destination;
  m_entries.clear();
  m_created.clear();
  return true;
}

bool CFileSet::AddFileName(const QString& relative) {
  if (!IsValid()) return false;
  const QFileInfo info(m_strSource + '/' + relative);
  if (!info.isFile()) return false;
  m_entries.append(relative);
  return true;
}

bool CFileSet::AddSubDirectory(const QString& relative) {
  if (!IsValid()) return false;
  const QFileInfo info(m_strSource + '/' + relative);
  // An absent folder is no error here, unlike an absent file in AddFileName: nothing is added and
  // the caller goes on.
  if (!info.isDir()) return true;
  // A linked folder is not followed: it could lead back into the set, or out of it.
  if (info.isSymLink()) return true;
  m_entries.append(relative);
  const QDir dir(info.filePath());
  const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QFileInfo& f : files)
    if (f.exists()) m_entries.append(relative + '/' + f.fileName());  // a dangling link has nothing to copy
  const QFileInfoList folders =
      dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
  for (const QFileInfo& f : folders)
    if (!AddSubDirectory(relative + '/' + f.fileName())) return false;
  return true;
}

// A failure stops the copy at once. What was made up to then stays on disk and in m_created, from
// which RemoveDestination can take it away.
bool CFileSet::Copy() {
  if (!IsValid() || m_entries.isEmpty()) return false;
  for (const QString& entry : m_entries) {
    const QFileInfo from(m_strSource + '/' + entry);
    const QString to = m_strDestination + '/' + entry;
    if (!from.exists()) return false;
    if (from.isDir()) {
      if (QFileInfo(to).isDir()) continue;
      if (!platform::makePrivateFolder(to)) return false;
      m_created.append(entry);
      continue;
    }
    const bool existed = QFileInfo::exists(to);
    // QFile::copy does not overwrite, so the old file has to go first. Having existed, it stays
    // out of m_created and RemoveDestination leaves the new one in place.
    if (existed && !QFile::remove(to)) return false;
    if (!QFile::copy(from.filePath(), to)) {
      QFile::remove(to);  // a partial copy is not left behind
      return false;
    }
    if (!existed) m_created.append(entry);
  }
  return true;
}

bool CFileSet::Remove(const QString& base, const QStringList& entries) {
  // One failure does not end the loop. Each removal stands before "&& ok", so it still runs after
  // an earlier one has failed.
  bool ok = true;
  for (qsizetype i = entries.size() - 1; i >= 0; --i) {
    const QString path = base + '/' + entries[i];
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) continue;
    // isDir() is also true for a link to a folder, which has to be removed as a file; rmdir takes
    // real folders, and only empty ones.
    if (info.isDir() && !info.isSymLink())
      ok = QDir().rmdir(path) && ok;
    else
      ok = QFile::remove(path) && ok;
  }
  return ok;
}

bool CFileSet::RemoveSource() {
  if (!IsValid() || m_entries.isEmpty()) return false;
  return Remove(m_strSource, m_entries);
}

bool CFileSet::RemoveDestination() {
  if (!IsValid() || m_entries.isEmpty()) return false;
  return Remove(m_strDestination, m_created);
}
