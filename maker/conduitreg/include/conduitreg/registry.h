#pragma once
// Writing and listing the conduit registry from C++: what the condreg tool and the
// suite's set-up use. The CondReg* calls of conduitreg.h read the same entries.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "conduitreg/conduitreg_export.h"

namespace conduitreg {

// The longest text an entry may hold, in UTF-8 bytes: every caller's buffer holds it.
constexpr int kMaxText = 255;

// Four characters 0x20..0x7E.
CONDUITREG_EXPORT bool isValidCreator(const QByteArray& text);
CONDUITREG_EXPORT uint32_t creatorCode(const QByteArray& text);  // first character in the top byte
CONDUITREG_EXPORT QByteArray creatorText(uint32_t code);

struct ConduitEntry {
  QByteArray creator;
  int32_t kind = 0;   // 0 conduit, 1 application entry
  QString library;    // conduit library (path)
  QString program;    // application entry: program to start
  QString directory;  // folder name under each user's folder
  QString displayName;
  QString localFile;    // desktop data file name
  QString handheldDbs;  // handheld database name(s)
  QString info;
  QString arguments;                // application entry: argument template
  std::optional<int32_t> priority;  // 0..4; absent reads as a failed priority
  bool listed = true;               // application entry: shown on the launcher
};

struct ModuleEntry {
  QByteArray creator;
  QString library;
  QString directory;
  QString dataFile;
};

// Registry order. Entries whose key is damaged are left out.
CONDUITREG_EXPORT std::vector<ConduitEntry> conduits();
CONDUITREG_EXPORT std::vector<ModuleEntry> modules();
CONDUITREG_EXPORT std::optional<ConduitEntry> findConduit(const QByteArray& creator);
CONDUITREG_EXPORT std::optional<ModuleEntry> findModule(const QByteArray& creator);

// Adds the entry at the end of the registry, or replaces an entry of the same creator in
// its place. Refuses (false, with the reason) a bad creator, kind or priority, or a text
// longer than kMaxText; nothing is written then.
CONDUITREG_EXPORT bool putConduit(const ConduitEntry& entry, QString* error = nullptr);
CONDUITREG_EXPORT bool putModule(const ModuleEntry& entry, QString* error = nullptr);
// False, with the reason, when no such entry is registered or the settings cannot be
// changed.
CONDUITREG_EXPORT bool removeConduit(const QByteArray& creator, QString* error = nullptr);
CONDUITREG_EXPORT bool removeModule(const QByteArray& creator, QString* error = nullptr);

CONDUITREG_EXPORT QString backupLibrary();
// An empty path removes the backup conduit.
CONDUITREG_EXPORT bool setBackupLibrary(const QString& path, QString* error = nullptr);

}  // namespace conduitreg
