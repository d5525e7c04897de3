#pragma once
// Where the conduit registry keeps its entries in the settings store.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace conduitreg::keys {

// Entries are sub-keys named by the creator code in hexadecimal, because key names in the
// settings store ignore case and creators do not ('Date' and 'date' are two creators).
QString conduitList();             // ...\Conduit
QString moduleList();              // ...\Module
QString core();                    // ...\Core
QString entryName(uint32_t code);  // "64617465"
// Decodes a sub-key name; false when it is not eight hexadecimal digits.
bool codeFromEntryName(const QString& name, uint32_t* code);

// A caller's key text: the creator's four characters. False for anything else.
bool codeFromKey(const char* key, uint32_t* code);

inline const QString kCreator = QStringLiteral("Creator");
inline const QString kKind = QStringLiteral("Kind");
inline const QString kFile = QStringLiteral("File");
inline const QString kProgram = QStringLiteral("Program");
inline const QString kDirectory = QStringLiteral("Directory");
inline const QString kName = QStringLiteral("Name");
inline const QString kRemote = QStringLiteral("Remote");
inline const QString kHandheld = QStringLiteral("Handheld");
inline const QString kPriority = QStringLiteral("Priority");
inline const QString kInfo = QStringLiteral("Info");
inline const QString kListed = QStringLiteral("Listed");
inline const QString kArguments = QStringLiteral("Arguments");
inline const QString kExtra = QStringLiteral("Extra");

inline const QString kBackupConduit = QStringLiteral("BackupConduit");
inline const QString kHelpFile = QStringLiteral("HelpFile");
inline const QString kPcId = QStringLiteral("PCIdentifier");
inline const QString kDirectComPort = QStringLiteral("DirectComPort");
inline const QString kModemComPort = QStringLiteral("ModemComPort");

}  // namespace conduitreg::keys
