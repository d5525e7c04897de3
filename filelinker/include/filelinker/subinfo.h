#pragma once
// One file link: an outside file bound to one category of one handheld application, for
// one desktop user. The members are public and other libraries read and write them
// directly, so their order and types are part of the interface. Texts are kept as
// QString and stored in Windows-1252 in Subsc.dat.
#include <QString>
#include <cstdint>

#include "filelinker/filelinker_export.h"
#include "platform/localtime.h"

namespace platform {
class ArchiveReader;
class ArchiveWriter;
}  // namespace platform

// Link frequencies (m_nFrequency); any other value is a link never due by schedule.
enum SubFrequency : int32_t { SubFreqAutomatic = 0, SubFreqDaily = 1, SubFreqWeekly = 2, SubFreqMonthly = 3 };

// Removal modes (m_nRemoveMode).
enum SubRemoveMode : int32_t {
  SubActive = -1,           // the link is in force
  SubRemoveKeepAll = 0,     // removed; the category and all its records stay
  SubRemoveKeepEdited = 1,  // removed; the category and the records the user changed stay
  SubRemoveDeleteAll = 2,   // removed; the category and all its records go
};

class FILELINKER_EXPORT CSubInfo {
 public:
  // The class name and schema that Subsc.dat stores with the first link.
  static constexpr char kClassName[] = "CSubInfo";
  static constexpr uint16_t kSchema = 1;

  // A fresh link: switched off, active, no link id, last updated now.
  CSubInfo();
  virtual ~CSubInfo();
  CSubInfo(const CSubInfo&) = delete;
  CSubInfo& operator=(const CSubInfo&) = delete;

  // Copies every member of the source except m_nIndex.
  void Copy(const CSubInfo& source);
  bool IsActive() const { return m_nRemoveMode == SubActive; }

  // Writes the record (the object tag is the list's business).
  void Serialize(platform::ArchiveWriter& ar) const;
  // Reads a record stored under `schema`: any schema but 1 fails the archive and reads
  // nothing. On failure the record is left as it was.
  bool Serialize(platform::ArchiveReader& ar, uint16_t schema);

  int32_t m_nIndex = 0;  // position in the link list, set on the caller's copy
  QString m_strCategory;
  int32_t m_nLinkId = -1;  // -1: none
  int32_t m_nFrequency = SubFreqAutomatic;
  platform::TimeValue m_timeLastUpdate;  // stored as 32 bits
  QString m_strFilePath;
  QString m_strLogFileName;  // file name of the link's record log, no folder
  QString m_strReserved;
  QString m_strFieldMapping;
  int32_t m_bForceUpdate = 0;
  int32_t m_bDisabled = 1;
  int32_t m_nRemoveMode = SubActive;
  int32_t m_bRenamed = 0;
  QString m_strOldCategory;
};
