// The fault plan the sync server follows in the next synchronisations.
#include "cli.h"

namespace cli {

using namespace handheld;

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
    // fault-add answer REQUEST NTH CODE | fault-add cancel|drop REQUEST NTH
    Fault f;
    qint64 nth = 0, code = 0;
    const bool ok =
        p.size() >= 3 && parseFaultKind(p[0], &f.kind) && !p[1].isEmpty() &&
        parseNumber(p[2], 1, 0x7FFFFFFF, &nth) &&
        (f.kind == Fault::Kind::Answer ? p.size() == 4 && parseNumber(p[3], 0, 0xFFFFFFFFLL, &code)
                                       : p.size() == 3);
    if (!ok)
      return usage(
          "fault-add answer REQUEST NTH CODE | fault-add cancel|drop REQUEST NTH (REQUEST is a call name or "
          "*)");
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
