/*
 * Scripts the answers to message boxes in a test. While the object lives it holds the platform's
 * answerer and beep hooks; expect() queues answers, and answer() uses them up in order and records
 * each box shown. A surplus box, a wrong text or an answer left over fails the test, yet the
 * calling code still gets a button value and runs on.
 */
#include "testsupport/messageboxscript.h"

#include <gtest/gtest.h>

namespace testsupport {

// Both hooks capture this. Nested scripts must end in reverse order, because each puts back the
// hooks it found.
MessageBoxScript::MessageBoxScript() {
  previousAnswerer_ = platform::setMessageBoxAnswerer(
      [this](const platform::MessageBoxRequest& request) { return answer(request); });
  previousBeep_ = platform::setMessageBeepObserver([this](unsigned type) { beeps_.push_back(type); });
}

MessageBoxScript::~MessageBoxScript() {
  platform::setMessageBoxAnswerer(std::move(previousAnswerer_));
  platform::setMessageBeepObserver(std::move(previousBeep_));
  for (const Expected& e : expected_) {
    ADD_FAILURE() << "An expected message box did not come: \"" << e.textPart.toStdString() << "\"";
  }
}

MessageBoxScript& MessageBoxScript::expect(const QString& textPart, int answer) {
  expected_.push_back({textPart, answer});
  return *this;
}

int MessageBoxScript::answer(const platform::MessageBoxRequest& request) {
  shown_.push_back(request);
  if (expected_.empty()) return failOnUnexpectedMessageBox(request);
  // Copied, because pop_front() destroys the element a reference would name.
  const Expected next = expected_.front();
  expected_.pop_front();
  EXPECT_TRUE(request.text.contains(next.textPart))
      << "Message box \"" << request.text.toStdString() << "\" came where one with \""
      << next.textPart.toStdString() << "\" was expected";
  // A wrong text alone still gets the scripted answer; only an answer without a button is swapped
  // for the default.
  if (!platform::isMessageBoxAnswer(request.type, next.answer)) {
    ADD_FAILURE() << "The script answers " << next.answer << " to message box \""
                  << request.text.toStdString() << "\", which has no such button (type 0x" << std::hex
                  << request.type << ")";
    return platform::messageBoxDefaultAnswer(request.type);
  }
  return next.answer;
}

int failOnUnexpectedMessageBox(const platform::MessageBoxRequest& request) {
  ADD_FAILURE() << "Unexpected message box \"" << request.caption.toStdString()
                << "\": " << request.text.toStdString();
  return platform::messageBoxDefaultAnswer(request.type);
}

}  // namespace testsupport
