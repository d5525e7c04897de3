#include "platform/messages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::LPARAM;
using platform::LRESULT;
using platform::WPARAM;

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
  Node(const char* name, QObject* parent, std::vector<Received>* log) : QObject(parent), log_(log) {
    setObjectName(name);
  }
  LRESULT OnMessage(uint32_t msg, WPARAM w, LPARAM l) override {
    log_->push_back({objectName().toStdString(), msg, w, l});
    if (msg == 0xBEC2 && w == 1) *reinterpret_cast<int*>(l) = 1234;  // an out pointer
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
  auto doomed = std::make_unique<Node>("doomed", nullptr, &log);
  EXPECT_TRUE(platform::PostMessage(&node, 0xBEC4, 4, 20124));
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
      if (w == 1) platform::PostMessage(this, msg, 3, 0);
      return 0;
    }
  } poster;
  poster.order = &order;
  platform::PostMessage(&poster, 7, 1, 0);
  platform::PostMessage(&poster, 7, 2, 0);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(order, (std::vector<std::string>{"7:1", "7:2", "7:3"}));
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

  platform::SendMessageToDescendants(&frame, 0xBEBF, 0, 1, /*deep=*/false);
  std::vector<std::string> names;
  for (const auto& r : log) names.push_back(r.who);
  EXPECT_EQ(names, (std::vector<std::string>{"viewA", "viewB"}));

  log.clear();
  names.clear();
  platform::SendMessageToDescendants(&frame, 0xBEC6, 0, 0);
  for (const auto& r : log) names.push_back(r.who);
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
  EXPECT_EQ(platform::MAKEWPARAM(0xE900, 1), WPARAM(0x1E900));
}

}  // namespace
