// The internet method against orvo-test-netd, the service's HTTP redirect and FTP server
// run as a separate process on loopback.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>

#include <platform/settings.h>
#include <regwizard/enginecore/sinks.h>
#include <regwizard/submit/dispatcher.h>
#include <regwizard/submit/internet.h>
#include <regwizard/submit/recordtext.h>
#include <regwizard/submit/tips.h>
#include <regwizard/submitcore/servicesettings.h>
#include <regwizard/wizard/status.h>

#include "peerprocess.h"
#include "submitrun.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"

namespace regwizard::submit {
namespace {

using test::PeerProcess;

// 2024-12-14 20:55:07 UTC.
constexpr platform::TimeValue kUploadTime = 1734209707;

// Keeps every text written to the status line.
class RecordingSink : public engine::Displayer {
 public:
  explicit RecordingSink(data::Clock& clock) : Displayer(clock) {}
  void clear() override {}
  std::vector<QString> lines;

 protected:
  // Drops a write that is just a line end and keeps every other one, an empty text included. A
  // status line that is blanked therefore shows up in the compared lists as "".
  void rawWrite(QByteArrayView bytes) override {
    if (bytes != "\r\n") lines.push_back(QString::fromLatin1(bytes));
  }
};

// Writes the setting that serviceSettings::uploadHosts() reads back. The store is one instance for
// the whole process, so SetUp writes the value again for each fixture test.
void setUploadHosts(const QString& hosts) {
  platform::SettingsStore::instance().writeString(QString::fromLatin1(serviceSettings::kKey),
                                                  QString::fromLatin1(serviceSettings::kUploadHosts), hosts);
}

// Gives each test a service process over a root folder inside the test's environment.
// startService() has to come before location(), which needs the port that the service printed.
class Internet : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixed time decides the expected names and states: 14 December, 20:55:07 gives
    // KXRW1214205507.reg (month to second), and "T 2412142055" holds the same moment from year to
    // minute.
    s.run.clock.setNow(kUploadTime);
    setUploadHosts("127.0.0.1");
    s.record().userFields.set("LNAM", "Smith");
    s.record().userFields.set(";MTH", ";FTP");
    s.record().userFields.set("_CAL", "5550147");
  }
  // Reads the ports from the service's output, so no port is fixed in the tests. A second call
  // replaces the peer: the new process is started first, then dropping the old PeerProcess kills
  // it.
  void startService(const QStringList& extra = {}) {
    service = std::make_unique<PeerProcess>("orvo-test-netd", QStringList{"--root", root()} + extra);
    httpPort = service->waitForLine("http: ");
    ftpPort = service->waitForLine("ftp: ");
    ASSERT_FALSE(ftpPort.isEmpty()) << service->output().toStdString();
  }
  QString root() const { return s.run.env.path("service"); }
  QByteArray location(const char* scheme = "http") const {
    return QByteArray(scheme) + "://127.0.0.1:" + httpPort.toLatin1() + "/kxrw/upload.txt";
  }
  // Paths are relative to the root. A root folder that does not exist gives an empty list, the
  // same as one with nothing stored.
  QStringList storedFiles() const {
    QStringList files;
    for (QDirIterator it(root(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
      files << QDir(root()).relativeFilePath(it.next());
    return files;
  }
  static QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
  }

  // Declared before service and so destroyed after it: the process is ended while the environment
  // that holds its root folder still exists.
  test::SubmitRun s;
  std::unique_ptr<PeerProcess> service;
  QString httpPort;
  QString ftpPort;
};

TEST(InternetRedirect, HostAndPathOfTheAnswer) {
  const struct {
    const char* answer;
    std::optional<Redirect> expected;
  } cases[] = {
      {"ftp.enrolmaster.example/incoming/kxrw/\r\nmore",
       Redirect{"ftp.enrolmaster.example", "/incoming/kxrw/"}},
      {"127.0.0.1:2121/in\nx", Redirect{"127.0.0.1:2121", "/in"}},
      {"host/", Redirect{"host", "/"}},
      {"/incoming/\r\n", Redirect{"", "/incoming/"}},
      {"no folder here\r\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseRedirect(c.answer), c.expected) << c.answer;
}

// The "%" is escaped too: "%0d%0a" becomes "%250d%250a", which decodes to the same six characters
// and not to a line end that would begin another FTP command. Escaping ";", "?", "@" and "#" keeps
// them in the path, where they could otherwise start a transfer type, a query or a fragment, or
// end a user name.
TEST(InternetRedirect, ThePathCannotBecomeACommandOrAnotherAddress) {
  EXPECT_EQ(ftpAddress("h:21", "/incoming/KXRW1214205507.reg"), "ftp://h:21/incoming/KXRW1214205507.reg");
  EXPECT_EQ(ftpAddress("h", "/a b/%0d%0aDELE x;type=i?@y#z"),
            "ftp://h/a%20b/%250d%250aDELE%20x%3Btype%3Di%3F%40y%23z");
}

// The whole host must match, without regard to case, port or IPv6 brackets. A listed name with
// something appended is refused, as are an unclosed bracket and a second port.
TEST(InternetRedirect, OnlyListedHostsReceiveTheRecord) {
  const QStringList allowed{"ftp.enrolmaster.example", "127.0.0.1", "::1"};
  const struct {
    const char* host;
    bool allowed;
  } cases[] = {{"ftp.enrolmaster.example", true},
               {"FTP.Enrolmaster.Example:21", true},
               {"127.0.0.1:2121", true},
               {"[::1]:2121", true},
               {"::1", true},
               {"evil.example", false},
               {"ftp.enrolmaster.example.evil", false},
               {"", false},
               {"[::1", false},
               {"127.0.0.1:21:21", false}};
  for (const auto& c : cases)
    EXPECT_EQ(serviceSettings::isUploadHostAllowed(c.host, allowed), c.allowed) << c.host;
  // With no value stored, the list falls back to the built-in host.
  platform::SettingsStore::instance().deleteValue(QString::fromLatin1(serviceSettings::kKey),
                                                  QString::fromLatin1(serviceSettings::kUploadHosts));
  EXPECT_EQ(serviceSettings::uploadHosts(), QStringList{"ftp.enrolmaster.example"});
  // Commas and runs of blanks both separate entries, without leaving empty ones, and names come
  // back in lower case.
  setUploadHosts("Ftp.One.example, ftp.two.example  127.0.0.1");
  EXPECT_EQ(serviceSettings::uploadHosts(), (QStringList{"ftp.one.example", "ftp.two.example", "127.0.0.1"}));
}

TEST_F(Internet, RegisterUploadsTheRecordAndRecordsT) {
  startService();
  s.wizard().setFtpRedirectLocation(location());
  s.wizard().showPage(5);
  // What goes is the record as it stands when Register is pressed.
  const QByteArray expected = withCrLf(recordText(RecordForm::Internet, s.record(), s.wizard().context()));
  Dispatcher dispatcher;
  // The ";FTP" that SetUp put in ";MTH" leads the dispatcher to the internet method.
  ASSERT_TRUE(dispatcher.dispatch(s.wizard()));
  EXPECT_EQ(test::registrationState(), "T 2412142055");
  EXPECT_EQ(s.run.pageName(), "-BYB");

  // The service is another process, so its own report of the stored file is awaited before the
  // folder is read.
  const QString stored = service->waitForLine("stored: ");
  // The blank at the end of the prefix marks where the file name stops, so a longer name would not
  // pass.
  EXPECT_TRUE(stored.startsWith(root() + "/incoming/KXRW1214205507.reg ")) << stored.toStdString();
  EXPECT_EQ(storedFiles(), QStringList{"incoming/KXRW1214205507.reg"});
  const QByteArray sent = contents(root() + "/incoming/KXRW1214205507.reg");
  EXPECT_EQ(sent.toStdString(), expected.toStdString());
  EXPECT_TRUE(sent.startsWith(">BeginFields\r\nMFGR:TRED\r\nPROD:KXRW\r\n")) << sent.toStdString();
  EXPECT_TRUE(sent.contains("\r\nLNAM:Smith\r\n"));
  EXPECT_TRUE(sent.endsWith("\r\n>EndFields\r\n"));
  for (const char* internal : {";MTH", "_CAL", "dlpr"}) EXPECT_FALSE(sent.contains(internal)) << internal;
}

TEST_F(Internet, TheRecordGoesInPiecesOfAtMost2048Bytes) {
  startService();
  RecordingSink sink(s.run.clock);
  StreamFTPToNet stream(s.wizard().context(), location(), "big.reg", &sink);
  // 5000 bytes make two full pieces and a rest: 2048 + 2048 + 904.
  const QByteArray record(5000, 'r');
  ASSERT_TRUE(stream.upload(record));
  EXPECT_EQ(stream.pieces(), (std::vector<qsizetype>{2048, 2048, 904}));
  EXPECT_EQ(contents(root() + "/incoming/big.reg"), record);
  // The last entry is the empty text that blanks the status line once the upload is over.
  const std::vector<QString> expected{"Checking for internet connection", "Attempting to connect to internet",
                                      "Sending File", "Registration sent...closing connection", ""};
  EXPECT_EQ(sink.lines, expected);
}

// Each case stops the upload one stage further on or for another reason, and the last status shows
// the stage reached. A bad redirect answer or a failed https handshake ends before "Attempting to
// connect to internet"; a host off the list or an empty one ends after it; a refused file ends
// after "Sending File".
TEST_F(Internet, FailuresSayWhereTheyHappenedAndSendNothing) {
  const struct {
    const char* what;
    QStringList serviceArguments;
    const char* scheme;
    const char* uploadHosts;
    std::vector<QString> statuses;  // from the second on
    const char* box;
  } cases[] = {
      {"answer without /",
       {"--redirect", "no folder here\r\n"},
       "http",
       "127.0.0.1",
       {"Unable to connect to site"},
       nullptr},
      {"https against the plain server", {}, "https", "127.0.0.1", {"Unable to connect to site"}, nullptr},
      {"host not allowed",
       {},
       "http",
       "ftp.enrolmaster.example",
       {"Attempting to connect to internet", "Unable to connect to site"},
       nullptr},
      {"empty server",
       {"--redirect", "/incoming/\r\n"},
       "http",
       "127.0.0.1",
       {"Attempting to connect to internet"},
       "Bad URL"},
      {"upload refused",
       {"--refuse-upload"},
       "http",
       "127.0.0.1",
       {"Attempting to connect to internet", "Sending File"},
       "553"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh service on new ports, so location() is called after this.
    startService(c.serviceArguments);
    setUploadHosts(c.uploadHosts);
    testsupport::MessageBoxScript boxes;
    if (c.box) boxes.expect(c.box);
    RecordingSink sink(s.run.clock);
    StreamFTPToNet stream(s.wizard().context(), location(c.scheme), "KXRW1214205507.reg", &sink);
    EXPECT_FALSE(stream.upload("record"));
    std::vector<QString> expected{"Checking for internet connection"};
    expected.insert(expected.end(), c.statuses.begin(), c.statuses.end());
    EXPECT_EQ(sink.lines, expected);
    // The cases share one root folder, so a file stored by an earlier case would show here too.
    EXPECT_EQ(storedFiles(), QStringList());
  }
}

// The host is on the list whatever its port, so the upload goes as far as connecting to port 1 and
// fails there. The error's wording is left open; it just has to name the address.
TEST_F(Internet, AnFtpServerThatIsNotThereShowsTheConnectionError) {
  startService({"--redirect", "127.0.0.1:1/incoming/\r\n"});
  RecordingSink sink(s.run.clock);
  StreamFTPToNet stream(s.wizard().context(), location(), "KXRW1214205507.reg", &sink);
  EXPECT_FALSE(stream.upload("record"));
  ASSERT_EQ(sink.lines.size(), 3u);
  EXPECT_EQ(sink.lines[1], "Attempting to connect to internet");
  EXPECT_TRUE(sink.lines[2].contains("127.0.0.1")) << sink.lines[2].toStdString();
}

TEST_F(Internet, AFailedUploadBlanksTheStatusAndShowsTheInternetTips) {
  startService({"--refuse-upload"});
  s.wizard().setFtpRedirectLocation(location());
  s.wizard().language().set("DE");
  testsupport::MessageBoxScript boxes;
  boxes.expect("553");
  int tipsId = 0;
  QString tipsText;
  QString statusLine = "<no status dialog>";
  // Set up before the submission, because submitByInternet() does not return until the tips dialog
  // is closed. The handler copies what it needs into locals, which are checked afterwards.
  testsupport::onNextModal([&](QWidget* modal) {
    auto* tips = dynamic_cast<TipsDialog*>(modal);
    ASSERT_NE(tips, nullptr);
    tipsId = int(tips->templateId());
    tipsText = tips->item<QLabel>(TipsDialog::kFirstText)->text();
    // The status dialog still exists behind the tips at this moment. The starting text of
    // statusLine tells a missing dialog from a blanked line.
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* status = dynamic_cast<wizard::StatusDialog*>(top))
        statusLine = status->item<QLabel>(wizard::StatusDialog::kStatusId)->text();
    tips->EndDialog(platform::IDOK);
  });
  EXPECT_FALSE(submitByInternet(s.wizard()));
  // The internet tips have the base id 2140, and German lies three steps of 200 above it: 2740.
  EXPECT_EQ(tipsId, 2140 + 3 * 200);
  EXPECT_TRUE(tipsText.startsWith("Die Registrierung über das Internet")) << tipsText.toStdString();
  EXPECT_EQ(statusLine, "");
  EXPECT_TRUE(s.wizard().isEnabled());
  for (QWidget* top : QApplication::topLevelWidgets())
    EXPECT_EQ(dynamic_cast<wizard::StatusDialog*>(top), nullptr) << "the status dialog is gone";
}

}  // namespace
}  // namespace regwizard::submit
