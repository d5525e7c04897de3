/*
 * Logs on to an X.25 network through a connected modem by following a text script. Secrets::read()
 * takes the scrambled logon data from the settings, registerLogonScript() puts it into a script
 * resource, and logon() later sends or waits for that script's lines by number. The script must
 * therefore be registered before logon() runs, and the line numbers in the two functions must
 * agree.
 */
#include "regwizard/submitcore/x25.h"

#include <QList>

#include <platform/settings.h>

#include "regwizard/submitcore/commdevice.h"
#include "regwizard/submitcore/logging.h"
#include "regwizard/submitcore/servicesettings.h"

namespace regwizard::submit {
namespace {

// The built-in logon secrets (fictional), scrambled with the built-in key.
constexpr char kDefaultKey[] = "Qv7#mK2p";
constexpr char kDefaultUserId[] = "\x14\x38\x65\x13\x21\x06\x61\x24";
constexpr char kDefaultPassword[] = "\x1a\x0e\x0e\x51\x1a\x66\x06\x42";

// The script is one text split at line ends, so a line end inside a secret would shift the number
// of each line after it.
bool breaksScript(const QByteArray& line) {
  return line.contains('\n') || line.contains('\r') || line.contains('\0');
}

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
  // A key of another length is replaced as a whole, not padded or cut.
  if (secrets.key.size() != 8) {
    qCWarning(lcSubmit) << "The X.25 key is not 8 characters: the built-in key is used";
    secrets.key = kDefaultKey;
  }
  return secrets;
}

void x25::registerLogonScript(engine::CoreContext& context, const Secrets& secrets) {
  auto secret = [](const QByteArray& line, const char* what) {
    if (!breaksScript(line)) return line;
    qCWarning(lcSubmit) << "The scrambled X.25" << what << "holds a line end or a zero byte: it is not used";
    // The empty text still takes up its line, so the lines after it keep their numbers.
    return QByteArray();
  };
  // Lines count from 1: the user id is 2, the password 3, the settings start at 4, the address is
  // 9, the dots 10, the greeting 15, and the replies "password", "connected" and "active" are 16,
  // 17 and 18. Removing one of the blank lines would break logon().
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

// Compares digits only, so punctuation does not matter: "1-800-555-0100" becomes "18005550100" and
// is refused for its prefix, and "555-0147" is refused because it has just seven digits.
bool isX25Number(QByteArrayView number) {
  QByteArray digits;
  for (char c : number)
    if (c >= '0' && c <= '9' && digits.size() < 40) digits += c;
  if (digits.size() <= 7) return false;
  if (digits.contains(service::kDirectNumber)) return false;
  if (digits.startsWith("1800") || digits.startsWith("1888")) return false;
  return true;
}

// Sends the dots and waits for the greeting, then sends the user id, waits for "password", sends
// the password and waits for "active". The terminal settings and the network address follow, and
// "connected" ends the logon. A wait that does not find its text returns kFailed at once, leaving
// the line as it is.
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
  // Ends in a space instead of a carriage return, so that this word and the user id reach the
  // network as one command.
  d.sendIndirectLine(x25::kLogonScript, 1, ' ', false);
  // The last argument marks the line as secret, which keeps it out of the dumps.
  d.sendIndirectLine(x25::kLogonScript, 2, '\r', true);
  d.showStatusVerbose(QStringLiteral("Sending NUI's"));
  d.delay(10);
  if (d.waitForText(d.context().resourceTextLine(x25::kLogonScript, 16), 300, 0) != 0) return kFailed;
  d.sendIndirectLine(x25::kLogonScript, 3, '\r', true);
  if (d.waitForText(d.context().resourceTextLine(x25::kLogonScript, 18), 300, 0) != 0) return kFailed;
  for (int line : {4, 5, 6}) {
    d.sendIndirectLine(x25::kLogonScript, line, '\r', false);
    d.delay(5);
    // Discards what came back for this setting, so it does not pile up in front of the text
    // awaited next.
    d.flush(1, 100);
  }
  d.sendIndirectLine(x25::kLogonScript, 9, '\r', false);
  d.showStatusVerbose(QStringLiteral("Waiting for Final X25 Connected Msg"));
  d.delay(10);
  // This wait gets a limit of 1200 where the earlier ones get 300.
  if (d.waitForText(d.context().resourceTextLine(x25::kLogonScript, 17), 1200, 0) != 0) return kFailed;
  d.showStatusVerbose(QStringLiteral("X25 Connected"));
  return 0;
}

}  // namespace regwizard::submit
