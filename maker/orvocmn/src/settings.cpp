// The desktop settings calls on the suite's settings store.
#include "platform/settings.h"
#include "orvocmn/orvocmn.h"
#include "orvocmn/support.h"

using orvocmn::fromC;
using orvocmn::sectionKey;

namespace {

bool validName(const char* text) { return text && *text; }

}  // namespace

extern "C" int CmnReadSettingInt(const char* section, const char* key, int32_t* value, int32_t defaultValue) {
  if (!value) return kCmnBadArgument;
  if (!validName(section) || !key) {
    *value = defaultValue;
    return kCmnBadArgument;
  }
  return orvocmn::readIntValue(orvocmn::store(), sectionKey(fromC(section)), fromC(key), value, defaultValue);
}

extern "C" int CmnReadSettingString(const char* section, const char* key, char* buffer, uint32_t* size,
                                    const char* defaultValue) {
  if (!size) return kCmnBadArgument;
  if (!validName(section) || !key) {
    orvocmn::copyText(QByteArray(defaultValue ? defaultValue : ""), buffer, size);
    return kCmnBadArgument;
  }
  return orvocmn::readStringValue(orvocmn::store(), sectionKey(fromC(section)), fromC(key), buffer, size,
                                  defaultValue);
}

extern "C" int CmnWriteSettingInt(const char* section, const char* key, int32_t value) {
  if (!validName(section) || !validName(key)) return kCmnBadArgument;
  platform::SettingsStore& s = orvocmn::store();
  if (!s.writeInt(sectionKey(fromC(section)), fromC(key), value)) {
    orvocmn::storeIsDamaged(s);
    return kCmnStoreFailed;
  }
  return kCmnOk;
}

extern "C" int CmnWriteSettingString(const char* section, const char* key, const char* text) {
  if (!validName(section) || !validName(key) || !text) return kCmnBadArgument;
  platform::SettingsStore& s = orvocmn::store();
  if (!s.writeString(sectionKey(fromC(section)), fromC(key), fromC(text))) {
    orvocmn::storeIsDamaged(s);
    return kCmnStoreFailed;
  }
  return kCmnOk;
}

extern "C" int CmnDeleteSection(const char* section, int /*reserved*/) {
  if (!validName(section)) return kCmnBadArgument;
  platform::SettingsStore& s = orvocmn::store();
  if (orvocmn::storeIsDamaged(s)) return kCmnStoreFailed;
  const QString k = sectionKey(fromC(section));
  if (!s.keyExists(k)) return kCmnNotFound;
  if (!s.deleteKey(k)) {
    orvocmn::storeIsDamaged(s);
    return kCmnStoreFailed;
  }
  return kCmnOk;
}

extern "C" int CmnSettingValueCount(const char* section, uint32_t* count) {
  if (!count) return kCmnBadArgument;
  *count = 0;
  if (!validName(section)) return kCmnBadArgument;
  platform::SettingsStore& s = orvocmn::store();
  if (orvocmn::storeIsDamaged(s)) return kCmnStoreFailed;
  *count = static_cast<uint32_t>(s.valueNames(sectionKey(fromC(section))).size());
  return kCmnOk;
}

extern "C" int CmnSettingValueAt(const char* section, uint32_t index, char* name, uint32_t* size) {
  if (!size) return kCmnBadArgument;
  if (!validName(section)) return kCmnBadArgument;
  platform::SettingsStore& s = orvocmn::store();
  if (orvocmn::storeIsDamaged(s)) return kCmnStoreFailed;
  const QStringList names = s.valueNames(sectionKey(fromC(section)));
  if (index >= static_cast<uint32_t>(names.size())) {
    orvocmn::clearText(name, size);
    return kCmnNotFound;
  }
  return orvocmn::copyText(names.at(static_cast<qsizetype>(index)), name, size);
}
