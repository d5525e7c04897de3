#pragma once
// Messages known by name (the window system's registered messages): the first call with a
// name gives it a number from 0xC000 on, later calls give the same number. Main thread.
#include <QString>
#include <cstdint>

namespace calbook {

uint32_t RegisterWindowMessage(const QString& name);

}  // namespace calbook
