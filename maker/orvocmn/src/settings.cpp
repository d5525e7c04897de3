// The desktop settings calls on the suite's settings store.
#include "orvocmn/orvocmn.h"
#include "orvocmn/support.h"
#include "platform/settings.h"

using orvocmn::fromC;
using orvocmn::sectionKey;

namespace {

bool validName(const char* text) { return text && *text; }

}  // namespace

extern "C" int CmnReadSettingInt(const char* section, const char* key, int32_t* value, int32_t defaultValue) {
  if (!value) return kCmnBadArgument;
  *value = defaultValue;
  if (!validName(section) || !key) return kCmnBadArgument;
  platform::SettingsStore& s = orvocmn::store();
  if (orvocmn::storeIsDamaged(s)) return kCmnStoreFailed;
  const QString k = sectionKey(fromC(section));
  const QString name = fromC(key);
  if (!s.contains(k, name)) return kCmnOk;
  const std::optional<int32_t> n = s.readIntIfPresent(k, name);
  if (!n) return kCmnWrongType;
  *value = *n;
  return kCmnOk;
}

extern "C" int CmnReadSettingString(const char* section, const char* key, char* buffer, uint32_t* size,
                                   const char* defaultValue) {
  if (!size) return kCmnBadArgument;
  const QByteArray fallback = defaultValue ? QByteArray(defaultValue) : QByteArray();
  if (!validName(section) || !key) {
    orvocmn::copyText(fallback, buffer, size);
    return kCmnBadArgument;
  }
  platform::SettingsStore& s = orvocmn::store();
  if (orvocmn::storeIsDamaged(s)) {
    const int r = orvocmn::copyText(fallback, buffer, size);
    return r == kCmnOk ? kCmnStoreFailed : r;
  }
  const QString k = sectionKey(fromC(section));
  const QString name = fromC(key);
  if (!s.contains(k, name)) return orvocmn::copyText(fallback, buffer, size);
  // The settings store cannot tell a stored number from a text of digits, so a number
  // reads as its decimal text here.
  const QString text = s.readString(k, name);
  return orvocmn::copyText(text, buffer, size);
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
    if (name && *size > 0) name[0] = '\0';
    return kCmnNotFound;
  }
  return orvocmn::copyText(names.at(static_cast<qsizetype>(index)), name, size);
}
