#pragma once
// Driving modal windows from a test: the action runs on the next modal window that
// opens (a dialog's DoModal, a message box shown for real), from inside its event loop.
// When no new modal window opens within the time, the test fails.
#include <functional>

class QWidget;

namespace testsupport {

void onNextModal(std::function<void(QWidget* modal)> action, int timeoutMs = 5000);

}  // namespace testsupport
