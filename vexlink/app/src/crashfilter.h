#pragma once
// The manager's crash notice: on the first fatal signal (SIGSEGV, SIGBUS, SIGILL,
// SIGFPE, SIGABRT) the desktop program ("Gull RX-7") is told once that the Vexlink
// operation ended with a failure (0xBEC4, code 3), then the signal takes its course; a
// second fatal signal meanwhile ends the process at once.
namespace vexlink {

// Prepares the notice and installs the handlers; false when the notice cannot be
// prepared (the handlers are installed all the same).
bool installCrashFilter();

}  // namespace vexlink
