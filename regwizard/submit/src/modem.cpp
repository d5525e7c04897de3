#include "regwizard/submit/modem.h"

#include <QDir>
#include <memory>

#include <platform/messagebox.h>
#include <platform/settings.h>
#include <regwizard/wizard/displayer.h>
#include <regwizard/wizard/regwind.h>

#include "logging.h"
#include "regwizard/submit/exchanger.h"
#include "regwizard/submit/packet.h"
#include "regwizard/submit/servicesettings.h"
#include "regwizard/submit/tapihayes.h"
#include "regwizard/submit/tips.h"
#include "statusscope.h"
#include "submittexts.h"

namespace regwizard::submit {
namespace {

constexpr int kStatusGapTenths = 15;
constexpr int kIconDialling = 2014;
constexpr int kIconConnected = 2016;
constexpr int kIconX25 = 2035;
constexpr int kIconDone = 2021;

// The built-in logon secrets (fictional), scrambled with the built-in key.
constexpr char kDefaultKey[] = "Qv7#mK2p";
constexpr char kDefaultUserId[] = "\x14\x38\x65\x13\x21\x06\x61\x24";
constexpr char kDefaultPassword[] = "\x1a\x0e\x0e\x51\x1a\x66\x06\x42";

bool breaksScript(const QByteArray& line) {
  return line.contains('\n') || line.contains('\r') || line.contains('\0');
}

// A file the device's log and dumps go to in diagnostic mode.
struct Diagnostics {
  std::unique_ptr<wizard::FileDisplayer> file;
  wizard::Dumper dumper;
};

}  // namespace

x25::Secrets x25::Secrets::read() {
  const platform::SettingsStore& store = platform::SettingsStore::instance();
  const QString key = QString::fromLatin1(serviceSettings::kKey);
  Secrets secrets;
  secrets.scrambledUserId =
      store.readBinary(key, QString::fromLatin1(kUserIdValue), QByteArray(kDefaultUserId, 8));
  secrets.scrambledPassword =
      store.readBinary(key, QString::fromLatin1(kPasswordValue), QByteArray(kDefaultPassword, 8));
  secrets.key =
      store.readString(key, QString::fromLatin1(kKeyValue), QString::fromLatin1(kDefaultKey)).toLatin1();
  if (secrets.key.size() != 8) {
    qCWarning(lcSubmit) << "The X.25 key is not 8 characters: the built-in key is used";
    secrets.key = kDefaultKey;
  }
  return secrets;
}

void x25::registerLogonScript(engine::WizardContext& context, const Secrets& secrets) {
  auto secret = [](const QByteArray& line, const char* what) {
    if (!breaksScript(line)) return line;
    qCWarning(lcSubmit) << "The scrambled X.25" << what << "holds a line end or a zero byte: it is not used";
    return QByteArray();
  };
  const QList<QByteArray> lines = {"NUI",
                                   secret(secrets.scrambledUserId, "user id"),
                                   secret(secrets.scrambledPassword, "password"),
                                   "PROF 3",
                                   "SET 6:1,4:2",
                                   "SET 2:0",
                                   "SET 118:0,119:0,120:0",
                                   "SET 2:0,3:0",
                                   kNetworkAddress,
                                   "...",
                                   "",
                                   "",
                                   "",
                                   "",
                                   kGreeting,
                                   "password",
                                   "connected",
                                   "active"};
  context.resourceTexts.add(kLogonScript, lines.join('\n'));
}

bool isX25Number(QByteArrayView number) {
  QByteArray digits;
  for (char c : number)
    if (c >= '0' && c <= '9' && digits.size() < 40) digits += c;
  if (digits.size() <= 7) return false;
  if (digits.contains(service::kDirectNumber)) return false;
  if (digits.startsWith("1800") || digits.startsWith("1888")) return false;
  return true;
}

int X25::logon() {
  CommDevice& d = device_;
  d.log(QStringLiteral("Starting X25 logon"));
  if (!d.connected()) return 0;
  d.log(QStringLiteral("Modem ConnectStat is true"));
  d.showStatusVerbose(QStringLiteral("Connected - Starting X25 Login"));
  d.sendIndirectLine(x25::kLogonScript, 10, '\r', false);
  d.log(QStringLiteral("Dots are sent"));
  d.delay(20);
  const QByteArray greeting = d.context().resourceTextLine(x25::kLogonScript, 15);
  if (d.waitForText(greeting, 300, 10) != 0) return kFailed;
  d.log(QStringLiteral("Waiting for response"));
  d.showStatusVerbose(QStringLiteral("Got Net Logon String"));
  d.delay(20);
  d.sendIndirectLine(x25::kLogonScript, 1, ' ', false);
  d.sendIndirectLine(x25::kLogonScript, 2, '\r', true);
  d.showStatusVerbose(QStringLiteral("Sending NUI's"));
  d.delay(10);
  if (d.waitForText(d.context().resourceTextLine(x25::kLogonScript, 16), 300, 0) != 0) return kFailed;
  d.sendIndirectLine(x25::kLogonScript, 3, '\r', true);
  if (d.waitForText(d.context().resourceTextLine(x25::kLogonScript, 18), 300, 0) != 0) return kFailed;
  for (int line : {4, 5, 6}) {
    d.sendIndirectLine(x25::kLogonScript, line, '\r', false);
    d.delay(5);
    d.flush(1, 100);
  }
  d.sendIndirectLine(x25::kLogonScript, 9, '\r', false);
  d.showStatusVerbose(QStringLiteral("Waiting for Final X25 Connected Msg"));
  d.delay(10);
  if (d.waitForText(d.context().resourceTextLine(x25::kLogonScript, 17), 1200, 0) != 0) return kFailed;
  d.showStatusVerbose(QStringLiteral("X25 Connected"));
  return 0;
}

bool submitByModem(wizard::RegWind& wizard, const engine::FieldList& fields, const Packet* header) {
  engine::WizardContext& context = wizard.context();
  x25::registerLogonScript(context, x25::Secrets::read());
  bool result = false;
  StatusScope status(wizard, kStatusGapTenths);
  wizard::StatusDialog& dialog = status.dialog();

  // The sinks outlive the device, which hangs up (and writes) as it goes.
  wizard::Dumper dumper(wizard.logSink());
  Diagnostics diagnostics;
  TapiHayes device(context, ModemSettings::read());
  device.setDeviceName(fields.get("CmDv"));
  device.setExternalCancelFlag(&context.cancelFlag);
  device.setStatusSink(&status.sink());
  device.setLogSink(wizard.logSink());
  device.setDumper(&dumper);
  device.setScrambleKey(x25::Secrets::read().key);
  if (fields.get("FNAM").compare("ModemDump", Qt::CaseInsensitive) == 0) {
    diagnostics.file =
        std::make_unique<wizard::FileDisplayer>(QDir::current().filePath("ModemDump.txt"), *context.clock);
    diagnostics.dumper.setSink(diagnostics.file.get());
    device.setLogSink(diagnostics.file.get());
    device.setDumper(&diagnostics.dumper);
    device.setVerbose(true);
    platform::MessageBeep(platform::MB_OK);
  }

  QByteArray number = fields.get("_CAL");
  if (number.isEmpty()) number = service::kLocalNumber;
  const bool needsX25 = isX25Number(number);
  number = fields.get("dlpr") + number;

  status.say(rgwnModem::kChecking);
  status.picture(kIconDialling);
  if (!device.callNumber(number)) {
    device.hangUpLine();
    status.say(context.cancelFlag ? rgwnModem::kCancelled : rgwnModem::kFailed);
    device.delay(35);
    device.close();
    status.hide();
    if (!context.cancelFlag) showTips(wizard, Tips::ModemNoConnection);
    return false;
  }
  status.picture(kIconConnected);
  device.log(QStringLiteral("Before Flush"));
  device.delay(5);
  device.flush(10, 0);
  device.log(QStringLiteral("After Flush"));
  if (needsX25) {
    if (X25(device).logon() != 0) {
      status.sayText(QStringLiteral("X25"));
      status.say(rgwnModem::kX25Failed);
      device.delay(20);
      return false;
    }
    status.picture(kIconX25);
  }

  try {
    PacketExchanger exchanger(device, false);
    exchanger.start();
    device.log(QStringLiteral("After Exchg"));
    engine::FieldList scratch;
    scratch.set("TYPE", wizard.registeredBefore() ? "Order" : "Register");
    // The packet made here is the first of this object (sequence 1); the type packet is
    // started in it anew (2) and the record packet after it (3), as the service counts.
    Packet packet;
    packet.start(packetType::kData);
    QByteArray typeRecord;
    scratch.begin()->appendRecord(typeRecord);
    packet.append(typeRecord);
    packet.finish();
    exchanger.send(packet);
    status.say(rgwnModem::kSendingProduct);
    dialog.animate(wizard::StatusDialog::kPictureId, 2017, 2018);
    if (header) exchanger.send(*header);

    packet.start(packetType::kData);
    writeFields(packet, fields, fieldFilter::kUnderscore);
    packet.finish();
    status.say(rgwnModem::kSendingYours);
    exchanger.send(packet);
    dialog.animate(wizard::StatusDialog::kPictureId, 2019, 2020);

    status.say(rgwnModem::kReceiving);
    Packet answer;
    exchanger.receive(answer, true, false, 0);
    dialog.stop(kIconDialling);
    device.delay(20);
    device.hangUpLine();
    device.close();
    status.picture(kIconDone);
    AnswerWalk walk(answer);
    AnswerRecord record;
    while (walk.next(record)) wizard.performServiceCommand(record.bytes);
    wizard.setRegisteredBefore(true);
    result = true;
  } catch (const CommFailure&) {
    if (context.cancelFlag) {
      status.say(rgwnModem::kCancelled);
      device.delay(35);
    } else {
      status.say(rgwnModem::kFailed);
      status.hide();
      showTips(wizard, Tips::ModemNotReceived);
    }
    device.setCancelled(false);
    device.hangUpLine();
    device.close();
  }
  return result;
}

}  // namespace regwizard::submit
