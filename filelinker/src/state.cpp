#include "state.h"

#include "filelinker/filelinker.h"
#include "logging.h"

Q_LOGGING_CATEGORY(lcFileLinker, "orvo.filelinker")

namespace filelinker {

State& state() {
  // Lives until the process ends: the links go with it.
  static State s;
  return s;
}

QString lastErrorString() { return state().lastError; }

}  // namespace filelinker
