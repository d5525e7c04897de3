// The fault plan the sync server follows in the next synchronisations.
#include "cli.h"
#include "wire/commands.h"
#include "wire/frame.h"

namespace cli {

using namespace handheld;

namespace {

// A request of a fault: "*" or the name of a call exactly as the sync server counts it.
// A name that can never fire is refused, so a test that plans one cannot pass unawares.
bool knownRequest(const QString& name, QString* error) {
  if (name == QLatin1String("*")) return true;
  QString sameButCase;
  for (int type = 0; type <= 0xFF; ++type) {
    if (!wire::frametype::isRequest(uint8_t(type))) continue;
    const QString call = QString::fromLatin1(wire::cmd::callName(uint8_t(type)));
    if (call.isEmpty()) continue;
    if (call == name) return true;
    if (call.compare(name, Qt::CaseInsensitive) == 0) sameButCase = call;
  }
  *error = sameButCase.isEmpty()
               ? QStringLiteral("no call is named %1 (a call such as SyncReadRecordAt, or *)").arg(name)
               : QStringLiteral("no call is named %1; did you mean %2?").arg(name, sameButCase);
  return false;
}

}  // namespace

int faultCommand(Device& device, const QString& command, const QStringList& words, bool* known) {
  *known = true;
  Args args;
  QString error;
  if (!args.parse(words, {}, {}, &error)) return usage(error);
  const QStringList& p = args.positional();
  if (command == "faults") {
    const FaultConfig f = device.faults();
    out(QStringLiteral("line speed limit: %1")
            .arg(f.baudLimit == 0 ? QStringLiteral("none") : QStringLiteral("%1 baud").arg(f.baudLimit)));
    for (const Fault& x : f.faults) {
      QString line = QStringLiteral("%1 %2 call %3").arg(faultKindName(x.kind), x.request).arg(x.nth);
      if (x.kind == Fault::Kind::Answer) line += QStringLiteral(" -> %1").arg(codeText(x.code));
      out(line);
    }
    return kOk;
  }
  if (command == "fault-add") {
    // fault-add answer REQUEST NTH CODE | fault-add cancel|drop|crash REQUEST NTH
    Fault f;
    qint64 nth = 0, code = 0;
    const bool ok =
        p.size() >= 3 && parseFaultKind(p[0], &f.kind) && !p[1].isEmpty() &&
        parseNumber(p[2], 1, 0x7FFFFFFF, &nth) &&
        (f.kind == Fault::Kind::Answer ? p.size() == 4 && parseNumber(p[3], 0, 0xFFFFFFFFLL, &code)
                                       : p.size() == 3);
    if (!ok)
      return usage(
          "fault-add answer REQUEST NTH CODE | fault-add cancel|drop|crash REQUEST NTH (REQUEST is a call "
          "name or "
          "*)");
    if (!knownRequest(p[1], &error)) return usage(error);
    f.request = p[1];
    f.nth = int(nth);
    f.code = quint32(code);
    FaultConfig config = device.faults();
    config.faults.append(f);
    device.setFaults(config);
    return saveDevice(device);
  }
  if (command == "fault-clear") {
    FaultConfig config = device.faults();
    config.faults.clear();
    device.setFaults(config);
    return saveDevice(device);
  }
  if (command == "set-baud") {
    qint64 baud;
    if (p.size() != 1 || !parseNumber(p[0], 0, 10000000, &baud)) return usage("set-baud RATE (0 = no limit)");
    FaultConfig config = device.faults();
    config.baudLimit = int(baud);
    device.setFaults(config);
    return saveDevice(device);
  }
  *known = false;
  return kUsage;
}

}  // namespace cli
