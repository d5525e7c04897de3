// The modem method against orvo-regservice, the service's modem, X.25 network and
// packet exchange run as a separate process on a pseudo-terminal. These run on the real
// clock: the service takes real time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include <platform/messagebox.h>
#include <platform/settings.h>
#include <regwizard/enginecore/sinks.h>
#include <regwizard/submit/dispatcher.h>
#include <regwizard/submit/modem.h>
#include <regwizard/submit/tips.h>
#include <regwizard/submitcore/commdevice.h>
#include <regwizard/submitcore/linemgr.h>
#include <regwizard/submitcore/x25.h>
#include <regwizard/wizard/status.h>

#include "peerprocess.h"
#include "submitrun.h"
#include "testsupport/modal.h"

namespace regwizard::submit {
namespace {

using test::PeerProcess;

// What the wizard logs, as text.
class LogSink : public engine::Displayer {
 public:
  LogSink() : Displayer(data::systemClock()) {}
  void clear() override {}
  QByteArray text;

 protected:
  void rawWrite(QByteArrayView bytes) override { text += bytes.toByteArray(); }
};

TEST(ModemNumbers, WhichNumbersNeedTheX25Logon) {
  const struct {
    const char* number;
    bool x25;
  } cases[] = {{"5550147", false},        {"555-0147", false},      {"18005550147", false},
               {"1 888 555 0100", false}, {"18055550100", true},    {"12345678", true},
               {"15555550148", false},    {"0015555550148", false}, {"", false},
               {"+44 20 7946 0000", true}};
  for (const auto& c : cases) EXPECT_EQ(isX25Number(c.number), c.x25) << c.number;
  // The methods: an empty or unknown ";MTH" is the modem.
  for (const char* value : {"", ";XYZ", ";MDR"})
    EXPECT_EQ(Dispatcher::methodOf(value), Dispatcher::Modem) << value;
}

TEST(ModemNumbers, TheLogonScriptCarriesTheScrambledSecrets) {
  engine::WizardContext context;
  x25::Secrets secrets = x25::Secrets::read();
  EXPECT_EQ(secrets.key.size(), 8);
  x25::registerLogonScript(context, secrets);
  EXPECT_EQ(context.resourceTextLine(x25::kLogonScript, 1), "NUI");
  EXPECT_EQ(descramble(context.resourceTextLine(x25::kLogonScript, 2), secrets.key), "ENR0LMST");
  EXPECT_EQ(descramble(context.resourceTextLine(x25::kLogonScript, 3), secrets.key), "Kx9rw-42");
  EXPECT_EQ(context.resourceTextLine(x25::kLogonScript, 15), x25::kGreeting);
  EXPECT_EQ(context.resourceTextLine(x25::kLogonScript, 18), "active");
  // A scrambled value that would break the script is not used.
  secrets.scrambledPassword = "ab\ncd";
  x25::registerLogonScript(context, secrets);
  EXPECT_EQ(context.resourceTextLine(x25::kLogonScript, 3), "");
  EXPECT_EQ(context.resourceTextLine(x25::kLogonScript, 4), "PROF 3");
}

// The machine's clock, which also tells the test whenever the wizard waits (a status line
// stays while it does).
class WatchingClock : public data::SystemClock {
 public:
  std::function<void()> onSleep;
  void sleep(qint64 ms) override {
    if (onSleep) onSleep();
    SystemClock::sleep(ms);
  }
};

// The status line of the status dialog that shows, or null.
QString statusLine() {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* status = dynamic_cast<wizard::StatusDialog*>(top))
      if (auto* line = status->item<QLabel>(wizard::StatusDialog::kStatusId)) return line->text();
  return {};
}

class Modem : public ::testing::Test {
 protected:
  void SetUp() override {
    s.run.context.clock = &clock;
    s.wizard().setLogSink(&log);
    s.record().userFields.set("LNAM", "Smith");
    s.record().userFields.set(";MTH", ";MDR");
    s.record().userFields.set("dlpr", "9,");
    s.record().userFields.set("_CAL", "");
    s.wizard().showPage(5);
  }
  void TearDown() override { s.wizard().setLogSink(nullptr); }
  void startService(const QStringList& extra) {
    service = std::make_unique<PeerProcess>("orvo-regservice", QStringList{"--pty"} + extra);
    const QString pty = service->waitForLine("pty: ");
    ASSERT_FALSE(pty.isEmpty()) << service->output().toStdString();
    setPort(pty);
  }
  // The service's modem on the network, on loopback.
  void startServiceOnTcp(const QStringList& extra) {
    service = std::make_unique<PeerProcess>("orvo-regservice", QStringList{"--tcp", "127.0.0.1:0"} + extra);
    const QString port = service->waitForLine("tcp: ");
    ASSERT_FALSE(port.isEmpty()) << service->output().toStdString();
    setPort("tcp:127.0.0.1:" + port);
  }
  void writeAnswer(const QByteArray& lines) {
    QFile answer(path("answer.txt"));
    ASSERT_TRUE(answer.open(QIODevice::WriteOnly));
    answer.write(lines);
  }
  static void setPort(const QString& port) {
    platform::SettingsStore::instance().writeString(QString::fromLatin1(ModemSettings::kKey),
                                                    QStringLiteral("Port"), port);
  }
  QString path(const char* name) const { return s.run.env.path(name); }
  static QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
  }
  // Closes the tips dialog that comes and keeps its id.
  void expectTips() {
    testsupport::onNextModal(
        [this](QWidget* modal) {
          auto* tips = dynamic_cast<TipsDialog*>(modal);
          ASSERT_NE(tips, nullptr);
          tipsId = int(tips->templateId());
          tips->EndDialog(platform::IDOK);
        },
        60000);
  }

  WatchingClock clock;
  test::SubmitRun s;
  LogSink log;
  std::unique_ptr<PeerProcess> service;
  int tipsId = 0;
};

TEST_F(Modem, RegisterSendsTheRecordAndAppliesTheAnswerAfterHangingUp) {
  writeAnswer("SETF dlpr 8,\nHIDF LOCA\nTCMD -MOD\n");
  startService({"--answer", path("answer.txt"), "--received", path("received.txt")});

  // Through the pages and the Register button, as the owner does it.
  wizard::test::WizardRun& run = s.run;
  Dispatcher dispatcher;
  run.wizard().setSubmissionDispatch(&dispatcher);
  run.wizard().showPage(0);
  wizard::test::click(run, "-NEX");
  wizard::test::fillDetails(run, "CANADA");
  for (int i = 0; i < 3; ++i) wizard::test::click(run, "-NEX");
  ASSERT_EQ(run.pageName(), "-MOD");
  run.find<engine::WzControl>(";MDR").setState(1);
  run.find("dlpr").setValue("9,");
  wizard::test::click(run, "-REG");
  run.wizard().setSubmissionDispatch(nullptr);
  EXPECT_EQ(test::registrationState("KXRW").left(1), "M") << log.text.toStdString();
  EXPECT_EQ(run.pageName(), "-BYB");
  EXPECT_TRUE(run.wizard().registeredBefore()) << "a second submission would be an order";
  EXPECT_EQ(service->finish(), 0) << service->output().toStdString();
  // The page's number (the toll-free one: no X.25 logon) behind the dialling prefix.
  EXPECT_TRUE(service->output().contains("dialled: 9,1-800-555-0147")) << service->output().toStdString();

  const QByteArray received = contents(path("received.txt"));
  // The location list's first entry is a value like the others.
  for (const char* line : {"TYPE:Register\n", "LNAM:Smith\n", ";MTH:;MDR\n", "dlpr:9,\n",
                           "LOCA:In the United States or Canada\n"})
    EXPECT_TRUE(received.contains(line)) << line << " in " << received.toStdString();
  EXPECT_FALSE(received.contains("_CAL")) << received.toStdString();

  // The service's commands, after the line was hung up: SETF and HIDF applied, TCMD not run.
  EXPECT_EQ(run.find("dlpr").value(), "8,");
  EXPECT_TRUE(run.find("LOCA").platformWindow()->isHidden());
  EXPECT_TRUE(log.text.contains("Service command TCMD ignored.")) << log.text.toStdString();
}

// The same road with the modem on the network; the second submission of the run is an
// order. The service checks that the type, header and record packets come numbered 2, 1
// and 3 (it ends with 6 otherwise).
TEST_F(Modem, OverTheNetworkAndASecondTimeAsAnOrder) {
  writeAnswer("SETF dlpr 8,\n");
  Dispatcher dispatcher;
  for (const char* type : {"TYPE:Register\n", "TYPE:Order\n"}) {
    s.wizard().showPage(5);
    startServiceOnTcp({"--answer", path("answer.txt"), "--received", path("received.txt")});
    EXPECT_TRUE(dispatcher.dispatch(s.wizard())) << log.text.toStdString();
    EXPECT_EQ(service->finish(), 0) << service->output().toStdString();
    EXPECT_TRUE(contents(path("received.txt")).contains(type)) << type;
    EXPECT_EQ(s.run.pageName(), "-BYB");
    EXPECT_EQ(s.run.find("dlpr").value(), "8,");
  }
  EXPECT_EQ(test::registrationState("KXRW").left(1), "M");
}

// An answer that moves the wizard to another page (PSCR here, with an empty body) makes
// the submission count as failed, with no success page; the records after it are still
// applied.
TEST_F(Modem, TheServiceMovingThePageFailsTheSubmission) {
  writeAnswer("HEX 5053435200000000\nSETF COMM moved back\n");
  startService({"--answer", path("answer.txt")});
  Dispatcher dispatcher;
  EXPECT_FALSE(dispatcher.dispatch(s.wizard())) << log.text.toStdString();
  EXPECT_EQ(service->finish(), 0) << service->output().toStdString();
  EXPECT_EQ(s.run.pageName(), "-MK2");
  EXPECT_EQ(s.run.find("COMM").value(), "moved back");
  EXPECT_EQ(test::registrationState("KXRW").left(1), "F");
  EXPECT_TRUE(s.wizard().registeredBefore()) << "the exchange itself went through";
}

// The carrier goes in the middle of the exchange while the line stays open: the modem's
// NO CARRIER ends the call at once, not the waits for a packet.
TEST_F(Modem, ACarrierThatDropsEndsTheCallAtOnce) {
  startService({"--fault", "drop-carrier"});
  expectTips();
  Dispatcher dispatcher;
  EXPECT_FALSE(dispatcher.dispatch(s.wizard()));
  EXPECT_EQ(service->finish(), 7) << service->output().toStdString();
  EXPECT_EQ(tipsId, 2130);
  EXPECT_TRUE(log.text.contains("The carrier was lost")) << log.text.toStdString();
  EXPECT_TRUE(log.text.contains("Line was closed")) << log.text.toStdString();
  EXPECT_FALSE(log.text.contains("only got -999"))
      << "a wait for a packet ran out: " << log.text.toStdString();
  EXPECT_EQ(test::registrationState("KXRW").left(1), "F");
}

TEST_F(Modem, TheX25LogonKeepsItsSecretsOutOfTheDump) {
  startService({"--x25", "ENR0LMST:Kx9rw-42", "--received", path("received.txt")});
  s.record().userFields.set("_CAL", "18055550100");
  s.record().userFields.set("FNAM", "modemdump");
  const QString before = QDir::currentPath();
  QDir::setCurrent(s.run.env.root());
  Dispatcher dispatcher;
  const bool sent = dispatcher.dispatch(s.wizard());
  QDir::setCurrent(before);
  EXPECT_TRUE(sent) << service->output().toStdString();
  EXPECT_EQ(service->finish(), 0) << service->output().toStdString();
  EXPECT_TRUE(service->output().contains("x25: logged on"));
  const QByteArray dump = contents(s.run.env.root() + "/ModemDump.txt");
  EXPECT_TRUE(dump.contains("Sent")) << dump.toStdString();
  EXPECT_TRUE(dump.contains("Waiting for....ENROLNET"));
  for (const char* secret : {"ENR0LMST", "Kx9rw-42"}) EXPECT_FALSE(dump.contains(secret)) << secret;
}

TEST_F(Modem, ABusyLineShowsTheConnectionTips) {
  startService({"--fault", "busy"});
  expectTips();
  Dispatcher dispatcher;
  EXPECT_FALSE(dispatcher.dispatch(s.wizard()));
  EXPECT_EQ(tipsId, 2120);
  EXPECT_TRUE(log.text.contains("Line is busy")) << log.text.toStdString();
  EXPECT_EQ(test::registrationState("KXRW").left(1), "F");
  EXPECT_EQ(s.run.pageName(), "-MOD");
  EXPECT_TRUE(s.wizard().isEnabled());
}

TEST_F(Modem, BrokenAnswersAreRefusedAndTheGoodOneTaken) {
  writeAnswer("SETF dlpr 7,\n");
  // A length of almost four gigabytes, then a record whose length runs past the packet
  // after a good one.
  startService({"--answer", path("answer.txt"), "--fault", "oversize-length"});
  Dispatcher dispatcher;
  ASSERT_TRUE(dispatcher.dispatch(s.wizard())) << log.text.toStdString();
  EXPECT_TRUE(log.text.contains("Packet too long")) << log.text.toStdString();
  EXPECT_EQ(s.run.find("dlpr").value(), "7,");
  EXPECT_EQ(service->finish(), 0) << service->output().toStdString();

  s.wizard().showPage(5);
  startService({"--answer", path("answer.txt"), "--fault", "bad-answer-record"});
  s.run.find("dlpr").setValue("");
  ASSERT_TRUE(dispatcher.dispatch(s.wizard())) << log.text.toStdString();
  EXPECT_EQ(s.run.find("dlpr").value(), "7,") << "the good record before the broken one is applied";
}

// The service's end of the line closes in the middle of the exchange: the wizard sees the
// line end at once, not after its waits for a packet have run out, and shows the lost
// line and the tips of an exchange that failed.
TEST_F(Modem, AClosedLineEndsTheExchangeAtOnce) {
  startService({"--fault", "drop-after-header"});
  expectTips();
  Dispatcher dispatcher;
  EXPECT_FALSE(dispatcher.dispatch(s.wizard()));
  EXPECT_EQ(service->finish(), 4) << service->output().toStdString();
  EXPECT_EQ(tipsId, 2130);
  EXPECT_TRUE(log.text.contains("Line was closed")) << log.text.toStdString();
  EXPECT_FALSE(log.text.contains("only got -999"))
      << "a wait for a packet ran out on a closed line: " << log.text.toStdString();
  EXPECT_EQ(test::registrationState("KXRW").left(1), "F");
  EXPECT_EQ(s.run.pageName(), "-MOD");
}

TEST_F(Modem, CancelWhileDiallingEndsWithoutTips) {
  startService({"--fault", "silent"});
  // Presses Cancel once the status line says the call is being dialled; notes any tips.
  bool pressed = false;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* tips = dynamic_cast<TipsDialog*>(top); tips && tips->isVisible()) {
        tipsId = int(tips->templateId());
        tips->EndDialog(platform::IDOK);
      }
      auto* status = dynamic_cast<wizard::StatusDialog*>(top);
      if (!status || pressed) continue;
      auto* line = status->item<QLabel>(wizard::StatusDialog::kStatusId);
      if (line && line->text().contains("Dialing Call")) {
        status->item<QPushButton>(wizard::StatusDialog::kCancelId)->click();
        pressed = true;
      }
    }
  });
  watcher.start(100);
  QStringList seen;
  clock.onSleep = [&] { seen << statusLine(); };
  Dispatcher dispatcher;
  EXPECT_FALSE(dispatcher.dispatch(s.wizard()));
  clock.onSleep = nullptr;
  EXPECT_TRUE(pressed);
  EXPECT_TRUE(seen.contains("Connection Cancelled")) << seen.join(" | ").toStdString();
  EXPECT_EQ(tipsId, 0) << "no tips after a cancel";
  EXPECT_EQ(test::registrationState("KXRW").left(1), "F");
}

TEST_F(Modem, WithoutAPortThereIsNoLine) {
  platform::SettingsStore::instance().deleteValue(QString::fromLatin1(ModemSettings::kKey),
                                                  QStringLiteral("Port"));
  expectTips();
  Dispatcher dispatcher;
  EXPECT_FALSE(dispatcher.dispatch(s.wizard()));
  EXPECT_EQ(tipsId, 2120);
  EXPECT_TRUE(log.text.contains("There is no line available")) << log.text.toStdString();
}

}  // namespace
}  // namespace regwizard::submit
