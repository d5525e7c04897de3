/*
 * Carries a registration over the modem from dialling to hang-up. The device is set up with its
 * sinks, the number is called, an X25 logon follows if the number needs it, and then the type,
 * header and user packets are sent and the service's answer is received. Failures before the
 * exchange return directly, while those inside it arrive as exceptions in one handler. The result
 * is true only after the whole answer has been worked through.
 */
#include "regwizard/submit/modem.h"

#include <QDir>
#include <memory>

#include <platform/messagebox.h>
#include <regwizard/enginecore/sinks.h>
#include <regwizard/submitcore/exchanger.h>
#include <regwizard/submitcore/packet.h>
#include <regwizard/submitcore/tapihayes.h>
#include <regwizard/submitcore/x25.h>
#include <regwizard/wizard/regwind.h>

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

// A file the device's log and dumps go to in diagnostic mode.
struct Diagnostics {
  // Declared before the dumper, which may point to it, so that the dumper is destroyed first.
  std::unique_ptr<engine::FileDisplayer> file;
  engine::Dumper dumper;
};

}  // namespace

bool submitByModem(wizard::RegWind& wizard, const engine::FieldList& fields, const Packet* header) {
  engine::WizardContext& context = wizard.context();
  x25::registerLogonScript(context, x25::Secrets::read());
  bool result = false;
  StatusScope status(wizard, kStatusGapTenths);
  wizard::StatusDialog& dialog = status.dialog();

  // The sinks outlive the device, which hangs up (and writes) as it goes.
  engine::Dumper dumper(wizard.logSink());
  Diagnostics diagnostics;
  TapiHayes device(context, ModemSettings::read());
  device.setDeviceName(fields.get("CmDv"));
  device.setExternalCancelFlag(&context.cancelFlag);
  device.setStatusSink(&status.sink());
  device.setLogSink(wizard.logSink());
  device.setDumper(&dumper);
  device.setScrambleKey(x25::Secrets::read().key);
  // This name, in any letter case, turns on diagnostic mode: log and dumps then go to
  // ModemDump.txt in the current folder in place of the wizard's log, and a beep marks it.
  if (fields.get("FNAM").compare("ModemDump", Qt::CaseInsensitive) == 0) {
    diagnostics.file =
        std::make_unique<engine::FileDisplayer>(QDir::current().filePath("ModemDump.txt"), *context.clock);
    diagnostics.dumper.setSink(diagnostics.file.get());
    device.setLogSink(diagnostics.file.get());
    device.setDumper(&diagnostics.dumper);
    device.setVerbose(true);
    platform::MessageBeep(platform::MB_OK);
  }

  QByteArray number = fields.get("_CAL");
  if (number.isEmpty()) number = service::kLocalNumber;
  // Tested on the bare number, before dlpr is put in front: with "9," and "123" the test sees
  // "123" and the modem dials "9,123".
  const bool needsX25 = isX25Number(number);
  number = fields.get("dlpr") + number;

  status.say(rgwnModem::kChecking);
  status.picture(kIconDialling);
  if (!device.callNumber(number)) {
    device.hangUpLine();
    // The cancel flag separates an owner's cancel from a failed call; after a cancel no tips are
    // shown.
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
    // Any answer but 0 is a failure. This return leaves the hang-up to the device's destruction.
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
    // The type record is built from the one field in the scratch list, so begin is valid here.
    scratch.begin()->appendRecord(typeRecord);
    packet.append(typeRecord);
    packet.finish();
    exchanger.send(packet);
    status.say(rgwnModem::kSendingProduct);
    dialog.animate(wizard::StatusDialog::kPictureId, 2017, 2018);
    // The header is optional; with a null pointer the user packet follows the type packet
    // directly.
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
    // The whole answer is in memory by now, so the service's commands run after the line is
    // closed. They may move the wizard to another page, which dispatch checks afterwards.
    AnswerWalk walk(answer);
    AnswerRecord record;
    while (walk.next(record)) wizard.performServiceCommand(record.bytes);
    // Reached only when nothing above failed, so a retry after a failure sends the same TYPE as
    // before.
    wizard.setRegisteredBefore(true);
    result = true;
  } catch (const CommFailure&) {
    // After a cancel the text stays up for a moment; after a failure the status dialog is hidden
    // before the modal tips appear.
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
