#pragma once
// A set of files and folders given by paths relative to a source and a destination
// folder, copied and removed as a whole (the move of the desktop data set).
#include <QString>
#include <QStringList>

#include "deskcore/deskcore_core_export.h"

class DESKCORE_CORE_EXPORT CFileSet {
 public:
  // Both folders must exist.
  bool Initialize(const QString& source, const QString& destination);
  bool IsValid() const { return !m_strSource.isEmpty() && !m_strDestination.isEmpty(); }
  void Dump() const {}

  // Adds the entry when source/relative is a file.
  bool AddFileName(const QString& relative);
  // Adds source/relative when it is a folder, then its files and, recursively, its
  // subfolders, folders before their contents. Not a folder: adds nothing, succeeds.
  bool AddSubDirectory(const QString& relative);

  // Copies every entry in order; stops at the first failure.
  bool Copy();
  // Delete the entries (in reverse order) below the source, or those that Copy created
  // below the destination. False when any deletion failed; missing entries are fine.
  bool RemoveSource();
  bool RemoveDestination();

  const QStringList& Entries() const { return m_entries; }
  const QString& GetSource() const { return m_strSource; }
  const QString& GetDestination() const { return m_strDestination; }

 private:
  bool Remove(const QString& base, const QStringList& entries);

  QStringList m_entries;
  QString m_strSource;
  QString m_strDestination;
  QStringList m_created;  // entries Copy made below the destination, in order
};
