// The desktop notifier as the manager uses it: loaded by path, VX_Notify called from the
// manager's side while a desktop window ("Gull RX-7") answers 0xBEC4 in this program.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QThread>
#include <memory>
#include <vector>

#include "platform/ipc.h"
#include "platform/library.h"
#include "testsupport/testenv.h"

namespace {

using platform::LPARAM;
using platform::LRESULT;
using platform::WPARAM;
using VxNotifyFn = int (*)(int, int);

// The desktop's window: records what arrives and answers with the answer set.
class Desktop : public platform::MessageTarget {
 public:
  LRESULT OnMessage(uint32_t msg, WPARAM code, LPARAM argument) override {
    received.push_back({msg, code, argument});
    return answer;
  }
  struct Message {
    uint32_t msg;
    WPARAM code;
    LPARAM argument;
    bool operator==(const Message&) const = default;
  };
  std::vector<Message> received;
  LRESULT answer = 0;
};

class Notifier : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library.load(DESKNOTIFY_LIBRARY)) << library.errorString().toStdString();
    notify = library.function<VxNotifyFn>("VX_Notify");
    ASSERT_TRUE(notify);
  }
  // Calls VX_Notify off the main thread (as from another program), while this program's
  // event loop answers the desktop's messages.
  int call(int code, int argument) {
    int result = -99;
    std::unique_ptr<QThread> manager(QThread::create([&] { result = notify(code, argument); }));
    QEventLoop loop;
    QObject::connect(manager.get(), &QThread::finished, &loop, &QEventLoop::quit);
    manager->start();
    loop.exec();
    manager->wait();
    return result;
  }

  testsupport::TestEnvironment env;
  platform::Library library;
  VxNotifyFn notify = nullptr;
};

struct Step {
  const char* name;
  int code;
  LRESULT desktopAnswer;
  int expected;     // VX_Notify's answer
  WPARAM deskCode;  // the 0xBEC4 code the desktop gets
  LPARAM deskArgument;
};

class NotifierSteps : public Notifier, public testing::WithParamInterface<Step> {};

TEST_P(NotifierSteps, EachStepReachesTheDesktopAndItsRefusalRefuses) {
  const Step& s = GetParam();
  Desktop desktop;
  desktop.answer = s.desktopAnswer;
  platform::WindowEndpoint endpoint(&desktop, {0xBEC4});
  ASSERT_TRUE(endpoint.listen("Gull RX-7")) << endpoint.errorString().toStdString();
  EXPECT_EQ(call(s.code, 4711), s.expected);
  EXPECT_EQ(desktop.received, (std::vector<Desktop::Message>{{0xBEC4, s.deskCode, s.deskArgument}}));
}

INSTANTIATE_TEST_SUITE_P(
    Desktop, NotifierSteps,
    testing::Values(Step{"MayStart", 0, 0, 1, 5, 0}, Step{"MayStartRefused", 0, -1, 0, 5, 0},
                    Step{"Starts", 1, 0, 1, 1, 4711}, Step{"StartRefused", 1, -1, 0, 1, 4711},
                    Step{"Ended", 2, 0, 1, 2, 4711}, Step{"EndedAnswerIgnored", 2, -1, 1, 2, 4711},
                    Step{"Failed", 3, 0, 1, 3, 4711},
                    // The desktop answers the user-list notice with -1 by design.
                    Step{"UsersChanged", 4, -1, 1, 6, 0}),
    [](const testing::TestParamInfo<Step>& info) { return std::string(info.param.name); });

TEST_F(Notifier, WithoutADesktopEveryStepIsAllowed) {
  for (int code = 0; code <= 4; ++code) EXPECT_EQ(call(code, 4711), 1) << code;
}

TEST_F(Notifier, AnUnknownStepIsNotPassedOn) {
  Desktop desktop;
  platform::WindowEndpoint endpoint(&desktop, {0xBEC4});
  ASSERT_TRUE(endpoint.listen("Gull RX-7"));
  EXPECT_EQ(call(9, 0), 0);
  EXPECT_TRUE(desktop.received.empty());
}

}  // namespace
