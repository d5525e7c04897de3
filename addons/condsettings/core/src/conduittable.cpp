/*
 * Builds the rows of the settings program by walking the registered conduits, loading each library
 * and keeping those that have the needed exports and give a name. A conduit that fails a step is
 * left out, so the returned number can exceed the conduit rows in the table. The system and
 * installation entries come last.
 */
#include "condsettings/conduittable.h"

#include "condsettings/strings.h"
#include "conduitreg/conduitreg.h"
#include "logging.h"
#include "platform/library.h"

namespace condsettings {
namespace {

// A text of the conduit registry, or a null text when it cannot be read.
QString registryText(int (*read)(const char*, char*, uint32_t*), const QByteArray& key) {
  char buffer[260];
  uint32_t size = sizeof buffer;
  if (read(key.constData(), buffer, &size) < 0) return {};
  return QString::fromUtf8(buffer);
}

}  // namespace

QString productWord(const QString& infoText) {
  // "Outlook notes" gives "Outlook"; a text that begins with a space has an empty first word and
  // gives the default.
  const QString word = infoText.section(u' ', 0, 0);
  return word.isEmpty() ? QStringLiteral("Skiffwell") : word;
}

int BuildConduitTable(std::vector<CConduitEntry>* table) {
  table->clear();
  const int count = CondRegConduitCount();
  if (count <= 0) return count;
  QByteArray keys(qsizetype(count) * 12, '\0');
  uint32_t size = uint32_t(keys.size());
  const int listed = CondRegCreatorList(keys.data(), &size);
  table->reserve(size_t(count) + 2);
  for (int i = 0; i < std::min(listed, count); ++i) {
    // Each key has a slot of 12 bytes and ends at its first zero byte.
    const QByteArray key(keys.constData() + i * 12);
    const QString library = registryText(CondRegDllName, key);
    if (library.isNull()) continue;
    platform::Library lib;
    if (!lib.load(library)) {
      qCDebug(lcCondsettings, "%s", qPrintable(lib.errorString()));
      continue;
    }
    if (!lib.symbol(kSetPropertiesExport)) continue;
    auto getName = lib.function<GetConduitNameFn>(kGetConduitNameExport);
    char name[260] = {};
    if (!getName || getName(name, int(sizeof name)) != 0) continue;
    // Ends the text even if the conduit filled the whole buffer.
    name[sizeof name - 1] = '\0';
    CConduitEntry entry;
    entry.m_strLibrary = library;
    entry.m_strName = QString::fromUtf8(name);
    entry.m_strCreator = QString::fromUtf8(key);
    CondRegCreatorCode(key.constData(), &entry.m_creatorCode);
    entry.m_bHasSetProperties = 1;
    entry.m_strProduct = productWord(registryText(CondRegInfoText, key));
    table->push_back(entry);
  }
  CConduitEntry system;
  system.m_strName = text(IDS_SYSTEM_ENTRY);
  system.m_creatorCode = kSystemCreator;
  table->push_back(system);
  CConduitEntry install;
  install.m_strName = text(IDS_INSTALL_ENTRY);
  install.m_creatorCode = kInstallCreator;
  table->push_back(install);
  return count;
}

}  // namespace condsettings
