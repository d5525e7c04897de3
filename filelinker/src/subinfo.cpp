/*
 * Copies one file link and moves it to and from an archive. The archive form is a plain run of
 * fields that nothing here labels, so the writing and the reading Serialize must keep the same
 * fields in the same order. A change to either needs the same change in the other, and a new
 * schema number to keep older files from being misread.
 */
#include "filelinker/subinfo.h"

#include <QDateTime>

#include "platform/archive.h"

CSubInfo::CSubInfo() : m_timeLastUpdate(QDateTime::currentSecsSinceEpoch()) {}

CSubInfo::~CSubInfo() = default;

// Leaves out m_nIndex, so the target keeps its own place; a caller that wants that too assigns it
// afterwards, as the reading Serialize does. A field missing here would also be lost on reading.
void CSubInfo::Copy(const CSubInfo& source) {
  m_strCategory = source.m_strCategory;
  m_nLinkId = source.m_nLinkId;
  m_nFrequency = source.m_nFrequency;
  m_timeLastUpdate = source.m_timeLastUpdate;
  m_strFilePath = source.m_strFilePath;
  m_strLogFileName = source.m_strLogFileName;
  m_strReserved = source.m_strReserved;
  m_strFieldMapping = source.m_strFieldMapping;
  m_bForceUpdate = source.m_bForceUpdate;
  m_bDisabled = source.m_bDisabled;
  m_nRemoveMode = source.m_nRemoveMode;
  m_bRenamed = source.m_bRenamed;
  m_strOldCategory = source.m_strOldCategory;
}

void CSubInfo::Serialize(platform::ArchiveWriter& ar) const {
  ar.writeI32(m_nIndex);
  ar.writeText(m_strCategory);
  ar.writeI32(m_nLinkId);
  ar.writeI32(m_nFrequency);
  // The file keeps a 32-bit time.
  ar.writeU32(static_cast<uint32_t>(m_timeLastUpdate));
  ar.writeText(m_strFilePath);
  ar.writeText(m_strLogFileName);
  ar.writeText(m_strReserved);
  ar.writeText(m_strFieldMapping);
  ar.writeI32(m_bForceUpdate);
  ar.writeI32(m_bDisabled);
  ar.writeI32(m_nRemoveMode);
  ar.writeI32(m_bRenamed);
  ar.writeText(m_strOldCategory);
}

bool CSubInfo::Serialize(platform::ArchiveReader& ar, uint16_t schema) {
  if (schema != kSchema) {
    ar.fail(QStringLiteral("links of schema %1 (this program reads schema %2)").arg(schema).arg(kSchema));
    return false;
  }
  // Read into a fresh record first, so that a link cut off by the end of the file is
  // not left half read.
  CSubInfo read;
  read.m_nIndex = ar.readI32();
  read.m_strCategory = ar.readText();
  read.m_nLinkId = ar.readI32();
  read.m_nFrequency = ar.readI32();
  read.m_timeLastUpdate = ar.readU32();
  read.m_strFilePath = ar.readText();
  read.m_strLogFileName = ar.readText();
  read.m_strReserved = ar.readText();
  read.m_strFieldMapping = ar.readText();
  read.m_bForceUpdate = ar.readI32();
  read.m_bDisabled = ar.readI32();
  read.m_nRemoveMode = ar.readI32();
  read.m_bRenamed = ar.readI32();
  read.m_strOldCategory = ar.readText();
  // One check covers all the reads above; when it fails, this link still has every value it had
  // before.
  if (!ar.ok()) return false;
  Copy(read);
  m_nIndex = read.m_nIndex;
  return true;
}
