/*
 * Tests messages between objects of one process: SendMessage calls the target's OnMessage
 * directly, PostMessage leaves the call to the main thread's event loop, and
 * SendMessageToDescendants walks a QObject tree. The targets note what they receive, and the tests
 * read order and count from those notes. Posted messages need a running loop, so processEvents or
 * qWaitFor comes before the checks. Handles let a worker thread post to a target that may be gone
 * by then, in which case the post is refused or its message dropped.
 */
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::LPARAM;
using platform::LRESULT;
using platform::WPARAM;

// The defaulted comparison covers all four fields, so one check on a log entry compares receiver,
// number and both parameters.
struct Received {
  std::string who;
  uint32_t msg;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Received&) const = default;
};

// A window-like object: a QObject in a tree that also answers messages.
class Node : public QObject, public platform::MessageTarget {
 public:
  // The log is shared between nodes and not owned, so it has to outlive them; the tests declare it
  // first.
  Node(const char* name, QObject* parent, std::vector<Received>* log) : QObject(parent), log_(log) {
    setObjectName(name);
  }
  LRESULT OnMessage(uint32_t msg, WPARAM w, LPARAM l) override {
    log_->push_back({objectName().toStdString(), msg, w, l});
    // Writing through the caller's pointer relies on a sent message being handled before
    // SendMessage returns, while the caller's variable still exists.
    if (msg == 0xBEC2 && w == 1) *reinterpret_cast<int*>(l) = 1234;  // an out pointer
    // The answer depends on both inputs, so a test can tell that it came from this call: 0xBEC4
    // with 5 gives 0xBEC9.
    return LRESULT(msg) + LRESULT(w);
  }

 private:
  std::vector<Received>* log_;
};

TEST(Messages, SendCallsTheTargetAtOnceAndGivesItsAnswer) {
  std::vector<Received> log;
  Node node("main", nullptr, &log);
  EXPECT_EQ(platform::SendMessage(&node, 0xBEC4, 5, -1), LRESULT(0xBEC4 + 5));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], (Received{"main", 0xBEC4, 5, -1}));

  int userId = 0;
  platform::SendMessage(&node, 0xBEC2, 1, reinterpret_cast<LPARAM>(&userId));
  EXPECT_EQ(userId, 1234);

  EXPECT_EQ(platform::SendMessage(nullptr, 0xBEC4, 0, 0), 0);
  platform::MessageTarget plain;  // the base answers nothing
  EXPECT_EQ(platform::SendMessage(&plain, 0xBEC4, 0, 0), 0);
}

TEST(Messages, PostedMessagesArriveLaterInOrderAndNotAfterTheTargetIsGone) {
  std::vector<Received> log;
  Node node("main", nullptr, &log);
  // Held by pointer so that it can be destroyed between the post and its delivery.
  auto doomed = std::make_unique<Node>("doomed", nullptr, &log);
  EXPECT_TRUE(platform::PostMessage(&node, 0xBEC4, 4, 20124));
  // True means that the message was queued, not that it will arrive: this one is dropped with its
  // target.
  EXPECT_TRUE(platform::PostMessage(doomed.get(), 0xBEC4, 4, 1));
  EXPECT_TRUE(platform::PostMessage(&node, 0xBEC4, 4, 20165));
  EXPECT_FALSE(platform::PostMessage(nullptr, 0xBEC4, 0, 0));
  EXPECT_TRUE(log.empty());  // nothing happens until the event loop runs
  doomed.reset();
  QCoreApplication::processEvents();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], (Received{"main", 0xBEC4, 4, 20124}));
  EXPECT_EQ(log[1], (Received{"main", 0xBEC4, 4, 20165}));
}

TEST(Messages, PostingFromAHandlerQueuesBehindTheOthers) {
  std::vector<std::string> order;
  struct Poster : platform::MessageTarget {
    std::vector<std::string>* order;
    LRESULT OnMessage(uint32_t msg, WPARAM w, LPARAM) override {
      order->push_back(std::to_string(msg) + ":" + std::to_string(w));
      // Posted while 7:2 is still waiting, so it must come after it. The new message carries 3,
      // which posts nothing further, so the chain ends.
      if (w == 1) platform::PostMessage(this, msg, 3, 0);
      return 0;
    }
  } poster;
  poster.order = &order;
  platform::PostMessage(&poster, 7, 1, 0);
  platform::PostMessage(&poster, 7, 2, 0);
  QCoreApplication::processEvents();
  // A second round, so that the result does not depend on whether the first one also delivers what
  // was posted during it.
  QCoreApplication::processEvents();
  EXPECT_EQ(order, (std::vector<std::string>{"7:1", "7:2", "7:3"}));
}

// A target on the main thread that notes where and in which order posts arrive.
struct ThreadNoting : platform::MessageTarget {
  // Message 1 is noted as sent by handle, other numbers as sent through the main window. The
  // vectors have no lock and rely on delivery on the main thread, which offMainThread checks.
  LRESULT OnMessage(uint32_t msg, WPARAM w, LPARAM) override {
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) ++offMainThread;
    (msg == 1 ? fromHandle : fromMainWindow).push_back(w);
    return 0;
  }
  std::vector<WPARAM> fromHandle, fromMainWindow;
  int offMainThread = 0;
};

TEST(MessagesFromAWorkerThread, ArriveOnTheMainThreadInTheOrderPosted) {
  ThreadNoting target;
  platform::setMainWindowTarget(&target);
  // Taken before the worker starts, so that the worker posts by handle and does not touch the
  // target itself.
  const platform::MessageTargetHandle handle = target.handle();
  constexpr WPARAM kCount = 500;
  std::atomic<int> refused{0};
  std::thread worker([&] {
    for (WPARAM i = 0; i < kCount; ++i) {
      if (!platform::PostMessage(handle, 1, i)) ++refused;
      if (!platform::PostMessage(platform::mainWindowHandle(), 2, i)) ++refused;
    }
  });
  // The main thread goes on with its event loop while the worker posts.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return target.fromHandle.size() == kCount && target.fromMainWindow.size() == kCount; }));
  worker.join();
  // Cleared because the target lives on this test's stack and must not stay registered as the main
  // window.
  platform::setMainWindowTarget(nullptr);
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(target.offMainThread, 0);
  // Each route must deliver 0 to 499 in order; how the two routes interleave is left open.
  std::vector<WPARAM> expected(kCount);
  for (WPARAM i = 0; i < kCount; ++i) expected[i] = i;
  EXPECT_EQ(target.fromHandle, expected);
  EXPECT_EQ(target.fromMainWindow, expected);
}

TEST(MessagesFromAWorkerThread, ATargetThatGoesAwayMeanwhileGetsNothingMore) {
  auto target = std::make_unique<ThreadNoting>();
  platform::setMainWindowTarget(target.get());
  const platform::MessageTargetHandle handle = target->handle();
  std::atomic<int> posted{0};
  std::thread worker([&] {
    // Posts through both ways until both fail: the target is gone.
    for (;;) {
      // Both posts are made before either result is tested, so one that fails does not keep the
      // other from being tried.
      const bool byHandle = platform::PostMessage(handle, 1, 0);
      const bool byMainWindow = platform::PostMessage(platform::mainWindowHandle(), 2, 0);
      if (!byHandle && !byMainWindow) break;
      posted += int(byHandle) + int(byMainWindow);
    }
  });
  // Waits for 50 deliveries so that the worker is known to be posting when the target is
  // destroyed.
  ASSERT_TRUE(QTest::qWaitFor([&] { return target->fromHandle.size() >= 50; }));
  // Counted now, because the vectors go away with the target.
  const size_t seen = target->fromHandle.size() + target->fromMainWindow.size();
  target.reset();  // the main window goes while the worker still posts to it
  EXPECT_FALSE(platform::mainWindowHandle());
  worker.join();                      // it ends by itself once its posts fail
  QCoreApplication::processEvents();  // what was queued for the dead target is dropped
  // Checked after the join, since the worker adds to posted only after a round's posts and could
  // lag behind the deliveries. Posted may exceed seen by the messages that were dropped.
  EXPECT_GE(posted.load(), static_cast<int>(seen));
  EXPECT_FALSE(platform::PostMessage(handle, 1, 0));
  EXPECT_FALSE(platform::PostMessage(platform::mainWindowHandle(), 2, 0));
}

TEST(Messages, BroadcastReachesChildrenOrAllDescendants) {
  std::vector<Received> log;
  Node frame("frame", nullptr, &log);
  Node viewA("viewA", &frame, &log);
  QObject plainPane;  // not a target: skipped, but its children are reached
  plainPane.setParent(&frame);
  Node grandchild("grandchild", &viewA, &log);
  Node underPlain("underPlain", &plainPane, &log);
  Node viewB("viewB", &frame, &log);

  // Without deep, only direct children are asked: plainPane is no target, and underPlain below it
  // is not reached.
  platform::SendMessageToDescendants(&frame, 0xBEBF, 0, 1, /*deep=*/false);
  std::vector<std::string> names;
  for (const auto& r : log) names.push_back(r.who);
  EXPECT_EQ(names, (std::vector<std::string>{"viewA", "viewB"}));

  log.clear();
  names.clear();
  platform::SendMessageToDescendants(&frame, 0xBEC6, 0, 0);
  for (const auto& r : log) names.push_back(r.who);
  // Depth first in child order, a parent before its children: viewA comes before grandchild, and
  // plainPane's child before viewB. The frame itself gets nothing.
  EXPECT_EQ(names, (std::vector<std::string>{"viewA", "grandchild", "underPlain", "viewB"}));
  for (const auto& r : log) EXPECT_EQ(r.msg, 0xBEC6u);
  plainPane.setParent(nullptr);  // it lives on the stack: keep the frame from deleting it
}

TEST(Messages, BroadcastSurvivesAHandlerThatRemovesASibling) {
  std::vector<Received> log;
  QObject root;
  struct Killer : QObject, platform::MessageTarget {
    QObject* victim = nullptr;
    LRESULT OnMessage(uint32_t, WPARAM, LPARAM) override {
      delete victim;
      victim = nullptr;
      return 0;
    }
  };
  // Given to root before the victim, so the broadcast reaches it first and the victim is deleted
  // while its turn is still to come. Root deletes the killer at the end; the victim has by then
  // left root's child list.
  auto* killer = new Killer;
  killer->setParent(&root);
  auto* victim = new Node("victim", &root, &log);
  killer->victim = victim;
  platform::SendMessageToDescendants(&root, 1, 0, 0);
  EXPECT_TRUE(log.empty());
}

TEST(Messages, WordHelpers) {
  EXPECT_EQ(platform::LOWORD(0x1234E901u), 0xE901);
  EXPECT_EQ(platform::HIWORD(0x1234E901u), 0x1234);
  // The low word comes first: 0xE900 plus 1 shifted up by 16 bits is 0x1E900.
  EXPECT_EQ(platform::MAKEWPARAM(0xE900, 1), WPARAM(0x1E900));
}

}  // namespace
