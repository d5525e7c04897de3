#include "desktoproot.h"

#include <QDir>
#include <QFileInfo>

#include "platform/paths.h"
#include "platform/settings.h"

namespace queueinstall {
namespace {

// A set-up wrote the value as text of at most 2000 bytes (terminator included); anything
// else does not count, and an empty text names no folder.
constexpr int kMaxPathBytes = 2000;

std::optional<QString> readPath(const platform::SettingsStore& store, const QString& key) {
  const QString name = QStringLiteral("Path");
  if (store.valueType(key, name) != platform::SettingsValueType::String) return std::nullopt;
  const QString path = store.readString(key, name);
  if (path.isEmpty() || path.toUtf8().size() + 1 > kMaxPathBytes) return std::nullopt;
  return path;
}

}  // namespace

std::optional<QString> desktopRoot() {
  const platform::SettingsStore& store = platform::SettingsStore::instance();
  const QString root =
      readPath(store, QString::fromLatin1(kCoreKey))
          .value_or(readPath(store, QString::fromLatin1(kFallbackCoreKey)).value_or(platform::dataHome()));
  if (!QFileInfo(root).isDir()) return std::nullopt;
  return QDir::cleanPath(root);
}

}  // namespace queueinstall
