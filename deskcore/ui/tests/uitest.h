#pragma once
// Helpers of the widget tests: a parent window that records the messages its controls
// send and post, and showing a window active so that it takes keyboard focus.
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/messages.h"

namespace deskcore_test {

struct Message {
  uint32_t msg;
  platform::WPARAM wParam;
  platform::LPARAM lParam;
};

class RecordingWindow : public QWidget, public platform::MessageTarget {
 public:
  explicit RecordingWindow(QWidget* parent = nullptr) : QWidget(parent) { resize(400, 300); }
  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM w, platform::LPARAM l) override {
    messages.push_back({msg, w, l});
    return answer ? answer(msg, w, l) : 0;
  }
  // Messages of one number, in the order they came.
  std::vector<Message> of(uint32_t msg) const {
    std::vector<Message> out;
    for (const Message& m : messages)
      if (m.msg == msg) out.push_back(m);
    return out;
  }
  std::vector<Message> messages;
  std::function<platform::LRESULT(uint32_t, platform::WPARAM, platform::LPARAM)> answer;
};

// Lets posted messages arrive.
inline void pump() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

inline bool showActive(QWidget* w) {
  w->show();
  QApplication::setActiveWindow(w);
  w->activateWindow();
  return QTest::qWaitForWindowActive(w);
}

}  // namespace deskcore_test
