// The vexlink program's windows as a process: another program posts the requests of the
// desktop (Custom, Setup, View Log, File Link) and the program opens its windows for them,
// answering further requests with -1 while one is up.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>

#include "operation_fixture.h"
#include "orvocmn/orvocmn.h"
#include "platform/ipc.h"
#include "testsupport/testenv.h"

namespace {

bool serveUntil(const std::function<bool()>& done, int ms = 20000) {
  QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// The answer of the program's window, -99 when there was none.
int control(uint32_t code, int64_t lParam = 0) {
  const auto answer = platform::SendMessage(platform::FindWindow("Albatross"), 0xBEC5, code, lParam, 10000);
  return answer ? int(*answer) : -99;
}

}  // namespace

TEST(VexlinkProgramWindows, TheDesktopsRequestsOpenTheProgramsWindows) {
  vxtest::OperationTest t;
  t.addDesktopUser("Pat Doe", 4711);
  CmnWriteSettingInt("Vexlink Manager", "Local", 0);
  for (uint32_t code : {4u, 5u, 6u}) {
    SCOPED_TRACE(code);
    QProcess vexlink;
    vexlink.setProcessChannelMode(QProcess::MergedChannels);
    vexlink.start(testsupport::builtProgram("vexlink"));
    ASSERT_TRUE(serveUntil([&] {
      return vexlink.state() == QProcess::NotRunning || bool(platform::FindWindow("Albatross"));
    })) << vexlink.readAll().toStdString();
    EXPECT_EQ(control(2), 0) << "idle";
    // Posted, as the desktop does: the window opens and the request's handler runs.
    ASSERT_TRUE(platform::PostMessage(platform::FindWindow("Albatross"), 0xBEC5, code, 4711));
    EXPECT_TRUE(serveUntil([] { return control(5) == -1; })) << "a window of the request is up";
    EXPECT_EQ(control(2), 0) << "no operation shows progress";
    EXPECT_EQ(control(1), -1) << "no close while the window is up";
    EXPECT_EQ(vexlink.state(), QProcess::Running) << vexlink.readAll().toStdString();
    vexlink.kill();
    vexlink.waitForFinished(10000);
  }
}
