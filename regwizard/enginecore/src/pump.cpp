#include "regwizard/enginecore/pump.h"

#include <QCoreApplication>

namespace regwizard::engine {

bool pump(CoreContext& context) {
  // A pump inside a handler run by a pump handles nothing more: that handler's caller
  // is still waiting on the events it started.
  static int depth = 0;
  if (context.idle) context.idle();
  if (context.cancelFlag) return true;
  if (depth == 0) {
    ++depth;
    QCoreApplication::processEvents();
    --depth;
  }
  return false;
}

Backgrounder::Backgrounder(CoreContext& context) : context_(context) { context_.idle = nullptr; }

Backgrounder::~Backgrounder() { context_.idle = nullptr; }

}  // namespace regwizard::engine
