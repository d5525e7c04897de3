#include "library.h"

#include <vector>

#include "conduitmonitor/loglines.h"
#include "conduitreg/conduitreg.h"
#include "orvocmn/orvocmn.h"
#include "platform/resources.h"

namespace expconduit {

platform::ResourceModule& expenseResources() {
  static const std::vector<platform::StringEntry> table = conduitmonitor::withLogStrings({});
  static platform::ResourceModule module(QStringLiteral("expconduit"), table.data(), table.size());
  return module;
}

QString helpFileFor(const QString& registryText) {
  if (registryText.isEmpty()) return {};
  const qsizetype dot = registryText.lastIndexOf(QLatin1Char('.'));
  return (dot < 0 ? registryText : registryText.left(dot)) + QStringLiteral(".hlp");
}

QString readHelpFile() {
  uint32_t size = 256;
  std::vector<char> buffer(size);
  int r = CondRegHelpDirectory(buffer.data(), &size);
  if (r == kCmnTooSmall && size > buffer.size()) {
    buffer.resize(size);
    r = CondRegHelpDirectory(buffer.data(), &size);
  }
  return r == kCmnOk ? helpFileFor(QString::fromUtf8(buffer.data())) : QString();
}

}  // namespace expconduit
