/*
 * Numbers each new name by the table's size; nothing is removed, so numbers stay distinct and the
 * third name gets 0xC002.
 */
#include "windowmessages.h"

#include <QHash>

namespace calbook {

uint32_t RegisterWindowMessage(const QString& name) {
  static QHash<QString, uint32_t> numbers;
  const auto it = numbers.constFind(name);
  if (it != numbers.constEnd()) return *it;
  const uint32_t number = 0xC000u + uint32_t(numbers.size());
  numbers.insert(name, number);
  return number;
}

}  // namespace calbook
