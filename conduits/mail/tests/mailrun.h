#pragma once
// A user's mail world for the conduit's tests: a Maildir store with its Simple MAPI
// profile, the user's sync.ini, the conduit's folder and a simulated handheld with a mail
// database. Messages go into the desktop inbox as files and onto the handheld as packed
// records; runs happen in the test process against the simulator.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "conduitapi/conduit_api.h"

#include "handheld/device.h"
#include "testsupport/testenv.h"

namespace mailtest {

inline constexpr char kDatabase[] = "MailDB";
inline constexpr quint32 kCreator = 0x6D61696C;  // 'mail'

// A handheld mail record from its fields, packed by the published layout.
struct HandheldMail {
  QByteArray subject, from, to, cc, bcc, body;
  int year = 0, month = 1, day = 1, hour = 0, minute = 0;  // year 0: no date
  bool read = false;
  int priority = 1;
  QByteArray pack() const;
};

// One run's outcome: its result and the lines it added to the user's log.
struct RunOutcome {
  int32_t result = 0;
  QString log;
};

class MailWorld {
 public:
  MailWorld();
  ~MailWorld();

  QString store() const { return env.root() + "/mail"; }
  QString user() const { return env.root() + "/root/Pat"; }
  QString conduitFolder() const { return user() + "/Mail/"; }
  QString mailDat() const { return conduitFolder() + "mail.dat"; }

  // Writes sync.ini's Mail section (System set: mail is set up).
  void setUp(const QString& interfaceWord = "mapi32", const QByteArray& extra = {});
  // A message file in incoming/new (or cur with the read flag); its unique name.
  QString deliver(const QString& name, const QByteArray& message, bool read = false);
  QStringList files(const QString& maildir) const;  // e.g. "incoming/new"
  QByteArray file(const QString& relative) const;

  quint32 addRecord(const HandheldMail& mail, int category);
  quint32 addRawRecord(const QByteArray& data, int category);
  handheld::Database* database() const;
  // The live records as "category:subject".
  QStringList records() const;
  void setPreference(quint16 id, const QByteArray& data);
  void planAnswer(const char* request, int nth, quint32 code);

  // One run of the Simple MAPI adapter (as OpenConduit builds it) for the sync type.
  RunOutcome run(int syncType = 0);
  // OpenConduit's choice and run; *progress gets the texts given to the callback.
  RunOutcome open(int syncType, bool versionAsked, QStringList* progress);

  testsupport::TestEnvironment env;
  std::unique_ptr<handheld::Device> device;

 private:
  RunOutcome inSession(const std::function<int32_t(vexlink::SyncProperties&)>& call);
};

// A plain message file as a mail program leaves it.
QByteArray mailFile(const QString& subject, const QString& from = "Ann Smith <ann@example.org>",
                    const QString& body = "Hello", const QString& date = "Fri, 15 Mar 2024 10:12:00 +0000");

}  // namespace mailtest
