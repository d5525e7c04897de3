#pragma once
// What keeps the program answering while a long operation runs on its thread: the pump
// the communication loops call, and the idle callback it calls first.
#include <functional>

#include "regwizard/enginecore/context.h"
#include "regwizard/enginecore/regwizard_enginecore_export.h"

namespace regwizard::engine {

// Calls the idle callback; when the cancel flag is set reports true without handling
// events; otherwise handles the events that are waiting and reports false.
REGWIZARD_ENGINECORE_EXPORT bool pump(CoreContext& context);

// Sets the context's idle callback for as long as it lives (none before and after).
class REGWIZARD_ENGINECORE_EXPORT Backgrounder {
 public:
  explicit Backgrounder(CoreContext& context);
  ~Backgrounder();
  Backgrounder(const Backgrounder&) = delete;
  Backgrounder& operator=(const Backgrounder&) = delete;
  void set(std::function<void()> callback) { context_.idle = std::move(callback); }

 private:
  CoreContext& context_;
};

}  // namespace regwizard::engine
