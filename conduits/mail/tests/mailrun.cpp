/*
 * Builds a desktop mail store and a simulated handheld for one test and runs the conduit between
 * them inside the test process. The constructor clears state shared by the process, prepares the
 * store and its profile and creates the mail database. A test then writes sync.ini with setUp
 * where it needs one, adds messages on either side and calls run or open. Both hand a callable to
 * inSession, which fills in the sync properties, holds the simulated session and the log open
 * around the call, and returns the result with the log text.
 */
#include "mailrun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "mailconduit/mailsettings.h"
#include "mailconduit/mapimailsync.h"
#include "mailconduit/openconduit.h"
#include "maildir/profiles.h"
#include "maildir/store.h"
#include "platform/bytes.h"
#include "platform/settings.h"
#include "synclog/synclog.h"
#include "testkit/simsession.h"

namespace mailtest {

QByteArray HandheldMail::pack() const {
  // The date packs years since 1904 above four bits of month and five of day: 15 March 2024 is 120
  // << 9 | 3 << 5 | 15 = 61551. The time is the hour in the high byte and the minute in the low
  // one, so 10:12 is 2572.
  const quint16 date = year == 0 ? 0 : quint16((year - 1904) << 9 | month << 5 | day);
  const quint16 time = year == 0 ? 0 : quint16(hour << 8 | minute);
  const quint16 flags = quint16((read ? 0x8000 : 0) | priority << 10);
  platform::ByteWriter fixed(platform::ByteOrder::BigEndian);
  for (quint16 v : {date, time, flags}) fixed.u16(v);
  QByteArray r = fixed.take();
  // Eight texts follow the six fixed bytes, each ended by a zero byte. The two empty ones hold the
  // places between bcc and body; without them the body would be read as another field.
  for (const QByteArray& t : {subject, from, to, cc, bcc, QByteArray(), QByteArray(), body}) r += t + '\0';
  return r;
}

QByteArray mailFile(const QString& subject, const QString& from, const QString& body, const QString& date) {
  // The values go in by number, not in parameter order: date is %3 and body %4. The one arg call
  // fills them all in a single pass, so a percent sign inside a subject or body is not expanded
  // again.
  return QStringLiteral("From: %1\nTo: Pat <pat@example.org>\nSubject: %2\nDate: %3\n\n%4\n")
      .arg(from, subject, date, body)
      .toUtf8();
}

MailWorld::MailWorld() {
  // The settings instance and the room budget outlive a single world, so both are reset before
  // anything is built on them; otherwise one test's values could reach the next.
  platform::SettingsStore::resetInstance();
  mailconduit::CMailSync::resetRoomBudget();
  maildir::MaildirStore(store()).prepare();
  EXPECT_TRUE(maildir::writeProfile(platform::SettingsStore::instance(),
                                    {"Work", store(), "pat@example.org", "Pat"}, true));
  QDir().mkpath(conduitFolder());
  handheld::DeviceSetup setup;
  setup.user.name = "Pat";
  setup.user.userId = 4711;
  setup.clock.fixed = true;
  // The fixed clock stands at the same instant as mailFile's default Date header, 10:12 UTC, and
  // keeps time from varying between runs.
  setup.clock.fixedTime = 1710497520;
  device = handheld::Device::create(env.root() + "/hh", setup);
  handheld::DatabaseInfo info;
  info.name = kDatabase;
  info.type = 0x44415441;
  info.creator = kCreator;
  device->createDatabase(info);
}

MailWorld::~MailWorld() = default;

void MailWorld::setUp(const QString& interfaceWord, const QByteArray& extra) {
  // Opening for writing empties the file, so a second call replaces the first setup. The extra
  // lines land in the Mail section because they follow it directly.
  QFile f(user() + "/sync.ini");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[Mail]\nSystem=s:Maildir store\nInterface=s:" + interfaceWord.toUtf8() +
          "\nProfile=s:Work\nUserAccount=s:pat\n" + extra);
}

QString MailWorld::deliver(const QString& name, const QByteArray& message, bool read) {
  // In a Maildir a seen message lies in cur with its flags after ":2,", S meaning seen, and a
  // fresh one lies in new. The name returned is the unique part without the flags.
  const QString path = read ? store() + "/incoming/cur/" + name + ":2,S" : store() + "/incoming/new/" + name;
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(message);
  return name;
}

QStringList MailWorld::files(const QString& maildir) const {
  return QDir(store() + "/" + maildir).entryList(QDir::Files, QDir::Name);
}

QByteArray MailWorld::file(const QString& relative) const {
  QFile f(store() + "/" + relative);
  // A file that cannot be opened gives the same empty result as an empty file, so use files() to
  // tell whether it exists.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

handheld::Database* MailWorld::database() const { return device->findDatabase(kDatabase); }

quint32 MailWorld::addRecord(const HandheldMail& mail, int category) {
  return addRawRecord(mail.pack(), category);
}

quint32 MailWorld::addRawRecord(const QByteArray& data, int category) {
  return database()->userAdd(data, category);
}

QStringList MailWorld::records() const {
  QStringList out;
  handheld::Database* db = database();
  for (int i = 0; i < db->entryCount(); ++i) {
    const handheld::Record* r = db->recordAt(i);
    // Entries with attribute bit 0x80 still count in the database but are not live records, so
    // they are passed over.
    if (r->attributes & 0x80) continue;
    const QByteArray data = r->data;
    // The search starts at 6 because the packed date, time and flags may contain zero bytes. If no
    // terminator follows, the rest of the record is taken as the subject.
    const qsizetype end = data.indexOf('\0', 6);
    out << QStringLiteral("%1:%2")
               .arg(r->category)
               .arg(QString::fromLatin1(data.mid(6, end < 0 ? -1 : end - 6)));
  }
  return out;
}

void MailWorld::setPreference(quint16 id, const QByteArray& data) {
  handheld::AppPreference p;
  p.creator = kCreator;
  p.id = id;
  p.data = data;
  device->setPreference(p);
}

void MailWorld::planAnswer(const char* request, int nth, quint32 code) {
  handheld::FaultConfig config;
  handheld::Fault fault;
  fault.kind = handheld::Fault::Kind::Answer;
  fault.request = request;
  fault.nth = nth;
  fault.code = code;
  config.faults.append(fault);
  device->setFaults(config);
}

RunOutcome MailWorld::run(int syncType) {
  return inSession([&](vexlink::SyncProperties& props) {
    props.syncType = syncType;
    mailconduit::CMailSettings settings;
    mailconduit::CSimpleMapiMailSync adapter([](const char*) { return 0; }, props, settings);
    return adapter.RunSync();
  });
}

namespace {
// The callback is a plain function pointer with no room for context, so open() leaves the target
// list here for the length of one run. It is cleared afterwards because the list belongs to the
// caller; null means the texts are ignored.
QStringList* g_progress = nullptr;
int recordProgress(const char* text) {
  if (g_progress) *g_progress << QString::fromUtf8(text);
  return 0;
}
}  // namespace

RunOutcome MailWorld::open(int syncType, bool versionAsked, QStringList* progress) {
  g_progress = progress;
  const RunOutcome out = inSession([&](vexlink::SyncProperties& props) {
    props.syncType = syncType;
    mailconduit::CMailSettings settings;
    return mailconduit::openConduit(recordProgress, &props, versionAsked, settings, this);
  });
  g_progress = nullptr;
  return out;
}

RunOutcome MailWorld::inSession(const std::function<int32_t(vexlink::SyncProperties&)>& call) {
  const QString logFile = user() + "/Vexlink.Log";
  // The old log goes first, so that RunOutcome holds the lines of this run alone.
  QFile::remove(logFile);
  LogOpenSession();
  LogSetFile(logFile);
  vexlink::SyncProperties props{};
  const QByteArray folder = QFile::encodeName(conduitFolder());
  // props starts zeroed, so a path shorter than the field ends in a zero byte without one being
  // copied.
  std::copy(folder.begin(), folder.end(), props.localFolder);
  props.remoteNames[0] = kDatabase;
  props.remoteCount = 1;
  props.creator = kCreator;
  props.databaseType = 0x44415441;
  RunOutcome out;
  {
    // The session lives in its own block so that it has finished and been destroyed before the log
    // is closed and read.
    simtest::SimSession session(*device);
    EXPECT_EQ(session.initResult(), 0);
    out.result = call(props);
    session.finish(0);
  }
  LogCloseSession();
  QFile f(logFile);
  if (f.open(QIODevice::ReadOnly)) out.log = QString::fromUtf8(f.readAll());
  return out;
}

}  // namespace mailtest
