/*
 * Wraps the plain C calls for the desktop settings, the conduit registry and the user store in Qt
 * types. Texts pass as UTF-8 through byte buffers, and a failed text read gives an empty string.
 */
#include "settingsio.h"

#include <QByteArray>
#include <cstring>
#include <vector>

#include "conduitreg/conduitreg.h"
#include "orvocmn/orvocmn.h"
#include "userstore/userstore.h"

namespace vexlink::ui {

namespace {

constexpr char kSection[] = "Vexlink Manager";
constexpr char kPrimaryKey[] = "PrimaryPC";

QString textOf(const std::vector<char>& buffer) {
  // Stops at the first zero byte or at the buffer's end, so a text that fills the buffer without a
  // terminator is not read past it.
  return QString::fromUtf8(buffer.data(), qsizetype(strnlen(buffer.data(), buffer.size())));
}

}  // namespace

int readManagerInt(const char* key, int defaultValue) {
  // Starts as the default because the call's result is not checked.
  int32_t value = defaultValue;
  CmnReadSettingInt(kSection, key, &value, defaultValue);
  return value;
}

void writeManagerInt(const char* key, int value) { CmnWriteSettingInt(kSection, key, value); }

QString readSettingText(const char* section, const char* key, int limit) {
  // One byte more for the closing zero: a limit of 260 makes a buffer of 261.
  std::vector<char> buffer(size_t(limit) + 1, 0);
  uint32_t size = uint32_t(buffer.size());
  if (CmnReadSettingString(section, key, buffer.data(), &size, "") != 0) return {};
  return textOf(buffer);
}

void writeManagerText(const char* key, const QString& text) {
  CmnWriteSettingString(kSection, key, text.toUtf8().constData());
}

QString readStoredPort(int id) {
  std::vector<char> buffer(512, 0);
  uint32_t size = uint32_t(buffer.size());
  // Only a negative result counts as failure here, whereas CmnReadSettingString must return 0.
  if (CondRegReadCoreString(id, buffer.data(), &size) < 0) return {};
  return textOf(buffer);
}

void writeStoredPort(int id, const QString& port) { CondRegWriteCoreString(id, port.toUtf8().constData()); }

int readPrimaryPC(uint32_t userId, int defaultValue) {
  int32_t value = defaultValue;
  UserStoreReadInt(userId, kSection, kPrimaryKey, &value, defaultValue);
  return value;
}

}  // namespace vexlink::ui
