// Commands on the device as a whole: create, info, user, password, versions, clock, log,
// network settings and features.
#include <QDateTime>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <string>

#include "cli.h"
#include "password/scramble.h"

namespace cli {

using namespace handheld;

namespace {

// Changes just the versions whose option was given, so the others keep what the caller put in. A
// failure can come after an earlier version was already written to *info; callers therefore pass a
// working copy and drop it when this returns false.
bool applyVersions(const Args& args, SystemInfo* info, QString* error) {
  int major, minor;
  if (args.has("--rom")) {
    // The ROM version is stored in two 8-bit fields, hence 255; the OS and product versions have
    // 16 bits for each part. The limits keep the casts below from cutting off digits.
    if (!parseVersion(args.value("--rom"), 255, &major, &minor)) {
      *error = QStringLiteral("--rom takes a version such as 3.5");
      return false;
    }
    info->romMajor = quint8(major);
    info->romMinor = quint8(minor);
  }
  if (args.has("--os")) {
    if (!parseVersion(args.value("--os"), 0xFFFF, &major, &minor)) {
      *error = QStringLiteral("--os takes a version such as 3.5");
      return false;
    }
    info->osMajor = quint16(major);
    info->osMinor = quint16(minor);
  }
  if (args.has("--product")) {
    if (!parseVersion(args.value("--product"), 0xFFFF, &major, &minor)) {
      *error = QStringLiteral("--product takes a version such as 2.0");
      return false;
    }
    info->productMajor = quint16(major);
    info->productMinor = quint16(minor);
  }
  return true;
}

// Works like applyVersions: fields without an option stay as they are, and after a failure *user
// may be partly changed and must not be stored.
bool applyUser(const Args& args, UserBlock* user, QString* error) {
  qint64 n;
  if (args.has("--name")) {
    QByteArray name;
    // The length is checked after conversion, on the bytes that will be stored. A zero byte inside
    // the name is refused as well.
    if (!toHandheldText(args.value("--name"), &name) || name.size() > 63 || name.contains('\0')) {
      *error = QStringLiteral("the user name must be at most 63 characters of the handheld's character set");
      return false;
    }
    user->name = name;
  }
  struct Field {
    const char* option;
    quint32* target;
  } fields[] = {
      {"--id", &user->userId}, {"--last-pc", &user->lastPcId}, {"--last-sync", &user->lastSyncTime}};
  // The table ties each option to its field, so the three numbers share one range check and one
  // message. A new 32-bit field needs just another row.
  for (const Field& f : fields) {
    if (!args.has(f.option)) continue;
    if (!parseNumber(args.value(f.option), 0, 0xFFFFFFFFLL, &n)) {
      *error = QStringLiteral("%1 takes a number from 0 to 4294967295").arg(f.option);
      return false;
    }
    *f.target = quint32(n);
  }
  return true;
}

// Zero is shown without a date, since as seconds since 1970 it would otherwise read as a real day.
// Other values are followed by the date in the local time zone of the host.
QString timeText(quint32 t) {
  return t == 0
             ? QStringLiteral("0")
             : QStringLiteral("%1 (%2)").arg(t).arg(QDateTime::fromSecsSinceEpoch(t).toString(Qt::ISODate));
}

int info(Device& device) {
  const SystemInfo s = device.system();
  const UserBlock u = device.user();
  out(QStringLiteral("folder: %1").arg(device.folder()));
  out(QStringLiteral("rom version: %1.%2").arg(s.romMajor).arg(s.romMinor));
  out(QStringLiteral("os version: %1.%2").arg(s.osMajor).arg(s.osMinor));
  out(QStringLiteral("product version: %1.%2").arg(s.productMajor).arg(s.productMinor));
  // Names are kept as handheld bytes, so they go through showBytes, which also keeps a control
  // character from reaching the terminal.
  out(QStringLiteral("user name: %1").arg(showBytes(u.name)));
  out(QStringLiteral("user id: %1").arg(u.userId));
  // The stored form is a secret: only whether there is one.
  out(QStringLiteral("password: %1").arg(password::isNoPassword(u.password) ? "none" : "set"));
  out(QStringLiteral("last pc id: %1").arg(u.lastPcId));
  out(QStringLiteral("last sync: %1").arg(timeText(u.lastSyncTime)));
  for (int c = 0; c < device.cardCount(); ++c) {
    const CardInfo card = device.cardInfo(c);
    out(QStringLiteral("card %1: %2, %3 ROM and %4 RAM databases, %5 of %6 bytes free")
            .arg(c)
            .arg(showBytes(card.name))
            .arg(card.romDbCount)
            .arg(card.ramDbCount)
            .arg(card.freeRam)
            .arg(card.ramSize));
  }
  const ClockSetting clock = device.clock();
  // A positive offset gets an explicit plus and a negative one brings its own sign: 3600 shows as
  // "host +3600 s", -60 as "host -60 s".
  out(QStringLiteral("clock: %1, now %2")
          .arg(clock.fixed
                   ? QStringLiteral("fixed")
                   : QStringLiteral("host %1%2 s").arg(clock.offset >= 0 ? "+" : "").arg(clock.offset))
          .arg(timeText(device.now())));
  out(QStringLiteral("log: %1 of %2 bytes").arg(device.log().size()).arg(device.logCapacity()));
  const NetworkSettings n = device.network();
  // The four values go into one arg call, which fills all places in a single pass. With chained
  // calls, a "%3" inside a PC name would be taken for a place to fill.
  out(QStringLiteral("network: peerhop %1, primary pc \"%2\", address \"%3\", mask \"%4\"")
          .arg(n.peerhop ? "on" : "off", showBytes(n.primaryPcName), showBytes(n.primaryPcAddress),
               showBytes(n.subnetMask)));
  quint32 value = 0;
  // Whether the feature can be read decides between on and off; the value itself is not looked at.
  out(QStringLiteral("network feature: %1")
          .arg(device.readFeature(fourCC("netl"), 0, &value) == code::kOk ? "on" : "off"));
  const SessionState ss = device.session();
  // A negative status stands for no recorded end of sync, so zero is still printed as a real
  // status.
  out(QStringLiteral("last end of sync: %1")
          .arg(ss.lastEndStatus < 0 ? QStringLiteral("none") : QString::number(ss.lastEndStatus)));
  out(QStringLiteral("reboot requested: %1").arg(ss.rebootRequested ? "yes" : "no"));
  out(QStringLiteral("remote module calls: %1").arg(ss.remoteModuleCalls));
  return kOk;
}

}  // namespace

int createDevice(const QString& folder, const QStringList& words) {
  Args args;
  QString error;
  // Two mistakes share this branch: a parse failure, which sets error, and stray positional words,
  // which leave it empty and get the general message.
  if (!args.parse(words, {"--name", "--id", "--rom", "--os", "--product", "--log-capacity", "--clock"},
                  {"--second-card", "--no-network"}, &error) ||
      !args.positional().isEmpty()) {
    return usage(error.isEmpty() ? QStringLiteral("create takes options only") : error);
  }
  // Everything is collected in setup first, and Device::create runs after the last check, so a
  // wrong option creates nothing. Options that are not given leave the defaults of DeviceSetup.
  DeviceSetup setup;
  if (!applyVersions(args, &setup.system, &error) || !applyUser(args, &setup.user, &error))
    return usage(error);
  qint64 n;
  if (args.has("--log-capacity")) {
    // The upper limit is the largest 32-bit int, so the cast below keeps the value.
    if (!parseNumber(args.value("--log-capacity"), 0, 0x7FFFFFFF, &n))
      return usage("--log-capacity takes a byte count");
    setup.logCapacity = int(n);
  }
  if (args.has("--clock")) {
    if (!parseNumber(args.value("--clock"), 0, 0xFFFFFFFFLL, &n))
      return usage("--clock takes seconds since 1970");
    // The flag and the time belong together: the flag makes the clock stand at the given second,
    // even when that is 0.
    setup.clock.fixed = true;
    setup.clock.fixedTime = quint32(n);
  }
  setup.secondCard = args.has("--second-card");
  setup.networkFeature = !args.has("--no-network");
  if (!Device::create(folder, setup, &error)) return fail(error);
  out(QStringLiteral("created a handheld in %1").arg(folder));
  return kOk;
}

// Runs one command of this group. The commands that change something follow one pattern: take a
// copy of the settings, change it, hand it back with the setter, then save. Errors in the
// arguments return before the setter, so a refused command leaves the device as it was. When no
// name matches, *known becomes false and the returned kUsage comes without a printed message.
int deviceCommand(Device& device, const QString& command, const QStringList& words, bool* known) {
  *known = true;
  Args args;
  QString error;
  if (command == "info") return info(device);

  if (command == "set-user") {
    if (!args.parse(words, {"--name", "--id", "--last-pc", "--last-sync"}, {}, &error)) return usage(error);
    UserBlock user = device.user();
    // Starting from the stored block keeps the password and every field without an option.
    if (!applyUser(args, &user, &error)) return usage(error);
    device.setUser(user);
    return saveDevice(device);
  }
  if (command == "set-password") {
    // Read from standard input so that the password shows in no process list.
    std::string line;
    std::getline(std::cin, line);
    // getline removes the line feed but leaves the carriage return of a line ending in CR LF,
    // which would otherwise become part of the password.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const QString text = QString::fromStdString(line);
    // The limit applies to the decoded text, not to the UTF-8 bytes that were read.
    if (text.size() > password::kMaxTypedLength) {
      return usage(QStringLiteral("a password has at most %1 characters").arg(password::kMaxTypedLength));
    }
    // An empty line, or input that ends at once, takes the password away: the stored form is then
    // an empty array.
    UserBlock user = device.user();
    // The user's salt: the same password set again gives the form the PC holds.
    user.password = text.isEmpty() ? QByteArray() : password::scramble(text, user.userId, user.name);
    device.setUser(user);
    const int r = saveDevice(device);
    // The success message waits for the save, so it is not printed when the change did not reach
    // the disk.
    if (r == kOk) out(text.isEmpty() ? QStringLiteral("password removed") : QStringLiteral("password set"));
    return r;
  }
  if (command == "set-version") {
    if (!args.parse(words, {"--rom", "--os", "--product"}, {}, &error)) return usage(error);
    SystemInfo info = device.system();
    if (!applyVersions(args, &info, &error)) return usage(error);
    device.setSystem(info);
    return saveDevice(device);
  }
  if (command == "set-clock") {
    // set-clock fixed SECONDS | set-clock host [OFFSET]
    if (!args.parse(words, {}, {}, &error)) return usage(error);
    const QStringList& p = args.positional();
    // This starts from a new ClockSetting, not the stored one, so switching to the host clock also
    // drops an earlier fixed time.
    ClockSetting clock;
    qint64 n = 0;
    // The second word is parsed within the condition, so a bad number falls through to the usage
    // text. "host" alone leaves n at 0, which means no offset; "host -3600" sets the clock one
    // hour back.
    if (p.size() == 2 && p[0] == "fixed" && parseNumber(p[1], 0, 0xFFFFFFFFLL, &n)) {
      clock.fixed = true;
      clock.fixedTime = quint32(n);
    } else if ((p.size() == 1 || p.size() == 2) && p[0] == "host" &&
               (p.size() == 1 || parseNumber(p[1], -0xFFFFFFFFLL, 0xFFFFFFFFLL, &n))) {
      clock.offset = n;
    } else {
      return usage("set-clock fixed SECONDS | set-clock host [OFFSET]");
    }
    device.setClock(clock);
    return saveDevice(device);
  }
  if (command == "set-log-capacity") {
    qint64 n;
    if (!args.parse(words, {}, {}, &error) || args.positional().size() != 1 ||
        !parseNumber(args.positional()[0], 0, 0x7FFFFFFF, &n)) {
      return usage("set-log-capacity BYTES");
    }
    device.setLogCapacity(int(n));
    return saveDevice(device);
  }
  if (command == "log") {
    QByteArray log = device.log();
    // The last line end is removed so that split does not return an empty piece after it: "a\nb\n"
    // prints two lines, not three.
    if (log.endsWith('\n')) log.chop(1);
    // Splitting an empty array would still give one empty piece, and so one blank line.
    if (!log.isEmpty()) {
      for (const QByteArray& line : log.split('\n')) out(showBytes(line));
    }
    return kOk;
  }
  if (command == "clear-log") {
    device.clearLog();
    return saveDevice(device);
  }
  if (command == "set-network") {
    if (!args.parse(words, {"--peerhop", "--primary", "--address", "--mask"}, {}, &error))
      return usage(error);
    // All changes go into this copy. If the third option is wrong, the first two are dropped with
    // it, because setNetwork runs after the loop.
    NetworkSettings n = device.network();
    if (args.has("--peerhop")) {
      const QString v = args.value("--peerhop");
      if (v != "on" && v != "off") return usage("--peerhop takes on or off");
      n.peerhop = v == "on";
    }
    struct Field {
      const char* option;
      QByteArray* target;
      int max;
    } fields[] = {{"--primary", &n.primaryPcName, 255},
                  {"--address", &n.primaryPcAddress, 100},
                  {"--mask", &n.subnetMask, 100}};
    for (const Field& f : fields) {
      if (!args.has(f.option)) continue;
      QByteArray bytes;
      // The limits count converted bytes, and each field has its own: 255 for the name, 100 for
      // the address and the mask.
      if (!toHandheldText(args.value(f.option), &bytes) || bytes.size() > f.max || bytes.contains('\0')) {
        return usage(QStringLiteral("%1 takes at most %2 characters").arg(f.option).arg(f.max));
      }
      *f.target = bytes;
    }
    device.setNetwork(n);
    return saveDevice(device);
  }
  if (command == "set-feature" || command == "remove-feature") {
    const bool set = command == "set-feature";
    quint32 creator;
    qint64 number, value = 0;
    // Both commands share the checks for creator and number. The value is parsed just for
    // set-feature, which needs three words; remove-feature needs exactly two, so an extra value
    // there is an error.
    if (!args.parse(words, {}, {}, &error) || args.positional().size() != (set ? 3 : 2) ||
        !parseFourCC(args.positional()[0], &creator) ||
        !parseNumber(args.positional()[1], 0, 0xFFFF, &number) ||
        (set && !parseNumber(args.positional()[2], 0, 0xFFFFFFFFLL, &value))) {
      return usage(set ? "set-feature CREATOR NUMBER VALUE" : "remove-feature CREATOR NUMBER");
    }
    if (set) {
      device.setFeature(creator, quint16(number), quint32(value));
    } else {
      device.removeFeature(creator, quint16(number));
    }
    return saveDevice(device);
  }
  *known = false;
  return kUsage;
}

}  // namespace cli
