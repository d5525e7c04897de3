#pragma once
// Driving modal windows from a test: the action runs on the next modal window that
// opens (a dialog's DoModal, a message box shown for real), from inside its event loop.
// When no new modal window opens within the time, the test fails; so does a window that
// is still open 30 s after the action began (it is then closed, so no test hangs).
#include <functional>

class QWidget;

namespace testsupport {

void onNextModal(std::function<void(QWidget* modal)> action, int timeoutMs = 5000);

}  // namespace testsupport
