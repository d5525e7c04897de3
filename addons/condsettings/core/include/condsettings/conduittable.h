#pragma once
// The table of what the settings program shows per user: each registered Tidewell
// conduit (a library that exports "SetProperties" and names itself through
// "GetConduitName"), then the system entry and the installation entry.
#include <QString>
#include <cstdint>
#include <vector>

#include "condsettings/condsettings_core_export.h"

class QString;

// What a Tidewell conduit library exports, looked up by name.
extern "C" {
// Shows the conduit's own settings for one user; the two actions are read and written
// through the pointers (next -1 means none). Non-zero when the user changed something.
typedef int (*SetPropertiesFn)(QString* dataFolder, int* permanentAction, int* nextAction);
// The conduit's display name into the buffer: 0 on success.
typedef int (*GetConduitNameFn)(char* buffer, int size);
}

namespace condsettings {

inline constexpr char kSetPropertiesExport[] = "SetProperties";
inline constexpr char kGetConduitNameExport[] = "GetConduitName";
// The creator codes of the two entries that are not conduits.
inline constexpr uint32_t kSystemCreator = 0xFFFFFFFF;  // -1
inline constexpr uint32_t kInstallCreator = 0;

struct CConduitEntry {
  QString m_strLibrary;        // the conduit's library file
  QString m_strName;           // display name
  QString m_strCreator;        // the conduit registry key
  uint32_t m_creatorCode = 0;  // four characters, or one of the two codes above
  int m_bHasSetProperties = 0;
  QString m_strProduct;  // the product word of the conduit's one-shot key

  bool IsConduit() const { return m_bHasSetProperties != 0; }
  bool IsSystem() const { return !IsConduit() && m_creatorCode == kSystemCreator; }
  bool IsInstallation() const { return !IsConduit() && m_creatorCode == kInstallCreator; }
};

// Fills the table; gives the number of registered conduits (0 or below: none is
// registered, and the table stays empty).
CONDSETTINGS_CORE_EXPORT int BuildConduitTable(std::vector<CConduitEntry>* table);

// The product word of a conduit's info text: its first word, "Skiffwell" for none.
CONDSETTINGS_CORE_EXPORT QString productWord(const QString& infoText);

}  // namespace condsettings
