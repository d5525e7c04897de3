#pragma once
// The one state of the link store in a process: what every export works on.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "linkfiles.h"
#include "platform/library.h"

namespace filelinker {

struct State {
  LinkList links;             // the links of the last SubLoadInfo, as changed since
  std::vector<uint32_t> log;  // the record log of the current link
  QString userName;           // the current user, for the link wizard and the binding
  QString userFolder;         //   to the application conduits
  QStringList appCategories;  // the application's categories, filled by the wizard
  platform::Library conduit;  // the one application conduit library held, if any
  QString lastError;          // why the last load or save failed
};

State& state();

}  // namespace filelinker
