#pragma once
// Scripted answers to message boxes for one test. While the object lives it answers
// every box: each expected box in turn (its text must contain the given part, and the
// answer must be one of the box's buttons); a box that was not expected fails the test
// with its text. Beeps are recorded. The object puts the previous answerer back when it
// goes, and fails the test when expected boxes never came.
#include <QString>
#include <deque>
#include <vector>

#include "platform/messagebox.h"

namespace testsupport {

class MessageBoxScript {
 public:
  MessageBoxScript();
  ~MessageBoxScript();
  MessageBoxScript(const MessageBoxScript&) = delete;
  MessageBoxScript& operator=(const MessageBoxScript&) = delete;

  // The next box must contain `textPart` in its text; it is answered with `answer`.
  MessageBoxScript& expect(const QString& textPart, int answer = platform::IDOK);

  const std::vector<platform::MessageBoxRequest>& shown() const { return shown_; }
  const std::vector<unsigned>& beeps() const { return beeps_; }
  int pending() const { return int(expected_.size()); }

 private:
  int answer(const platform::MessageBoxRequest& request);

  struct Expected {
    QString textPart;
    int answer;
  };
  std::deque<Expected> expected_;
  std::vector<platform::MessageBoxRequest> shown_;
  std::vector<unsigned> beeps_;
  platform::MessageBoxHook previousAnswerer_;
  platform::MessageBeepHook previousBeep_;
};

// The answerer that the shared test main installs: any box fails the test with its text.
int failOnUnexpectedMessageBox(const platform::MessageBoxRequest& request);

}  // namespace testsupport
