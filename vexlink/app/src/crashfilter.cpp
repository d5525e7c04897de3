/*
 * Builds the crash notice at start-up, so that the handler just posts it before handing the signal
 * to its default action.
 */
#include "crashfilter.h"

#include <unistd.h>

#include <csignal>

#include "platform/ipc.h"

namespace vexlink {

namespace {

platform::PreparedPost gNotice;
volatile sig_atomic_t gFirst = 1;

// Only async-signal-safe calls: the notice's bytes were made at start-up.
void onFatalSignal(int signal) {
  if (!gFirst) _exit(128 + signal);
  gFirst = 0;
  gNotice.post();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  // The signal is blocked while its own handler runs, so this one stays pending and takes effect
  // when the handler returns.
  raise(signal);
}

}  // namespace

bool installCrashFilter() {
  const bool prepared = gNotice.prepare(QStringLiteral("Gull RX-7"), 0xBEC4, 3, 0);
  struct sigaction action {};
  action.sa_handler = onFatalSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) sigaction(signal, &action, nullptr);
  return prepared;
}

}  // namespace vexlink
