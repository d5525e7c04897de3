#pragma once
// Script texts are Windows-1252 bytes; widgets take Unicode at their edge.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdio>

#include <platform/codepage.h>

namespace regwizard::wizard {

inline QString toText(QByteArrayView bytes) { return platform::fromCp1252(bytes.data(), bytes.size()); }
inline QByteArray toBytes(const QString& text) { return platform::toCp1252(text); }

// printf into bytes (formats of the wizard's fixed texts and dumps).
template <typename... Args>
QByteArray formatBytes(const char* format, Args... args) {
  const int size = std::snprintf(nullptr, 0, format, args...);
  if (size <= 0) return {};
  QByteArray out(size, '\0');
  std::snprintf(out.data(), static_cast<size_t>(size) + 1, format, args...);
  return out;
}

}  // namespace regwizard::wizard
