// Feeds arbitrary bytes to the settings file parser: it must refuse with a reason or
// accept, and what it accepts must be written and read back to the same settings (and
// the same bytes the second time), so a file the store reads is never changed by saving.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "settingsformat.h"

using platform::detail::parseSettings;
using platform::detail::serialiseSettings;
using platform::detail::SettingsTree;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  SettingsTree tree;
  QString problem;
  if (!parseSettings(bytes, &tree, &problem)) {
    if (problem.isEmpty()) std::abort();
    return 0;
  }
  const QByteArray written = serialiseSettings(tree);
  SettingsTree again;
  if (!parseSettings(written, &again, &problem) || again.keys != tree.keys) std::abort();
  if (serialiseSettings(again) != written) std::abort();
  // The lookups walk what was read without tripping over any of it.
  for (const platform::detail::SettingsKey& k : tree.keys) {
    tree.subKeys(k.path);
    for (const QString& name : tree.valueNames(k.path)) {
      if (tree.valueType(k.path, name) == platform::SettingsValueType::Absent) std::abort();
      tree.readIntIfPresent(k.path, name);
      tree.readBinary(k.path, name);
    }
  }
  return 0;
}
