/*
 * Reads and writes the program's settings by section and name. Each call turns the section into a
 * key with orvocmn::sectionKey and hands it to the shared orvocmn::store(), so nothing is kept
 * here between calls. The overloads that take numbers look up both words with KeyWord and go on to
 * the text forms, which leaves one path to the store.
 */
#include "shell/profile.h"

#include "deskcore/keywords.h"
#include "orvocmn/support.h"
#include "platform/settings.h"

namespace shell::profile {

int readInt(const QString& section, const QString& name, int def) {
  return orvocmn::store().readInt(orvocmn::sectionKey(section), name, def);
}

QString readString(const QString& section, const QString& name, const QString& def) {
  return orvocmn::store().readString(orvocmn::sectionKey(section), name, def);
}

bool writeInt(const QString& section, const QString& name, int value) {
  return orvocmn::store().writeInt(orvocmn::sectionKey(section), name, value);
}

bool writeString(const QString& section, const QString& name, const QString& value) {
  return orvocmn::store().writeString(orvocmn::sectionKey(section), name, value);
}

// Takes the section's key as a whole; a single name cannot be removed through these calls.
bool deleteSection(const QString& section) {
  return orvocmn::store().deleteKey(orvocmn::sectionKey(section));
}

int readInt(uint32_t section, uint32_t name, int def) {
  return readInt(KeyWord(section), KeyWord(name), def);
}

QString readString(uint32_t section, uint32_t name, const QString& def) {
  return readString(KeyWord(section), KeyWord(name), def);
}

bool writeInt(uint32_t section, uint32_t name, int value) {
  return writeInt(KeyWord(section), KeyWord(name), value);
}

bool writeString(uint32_t section, uint32_t name, const QString& value) {
  return writeString(KeyWord(section), KeyWord(name), value);
}

}  // namespace shell::profile
