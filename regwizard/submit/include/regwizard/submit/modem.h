#pragma once
// The modem method: the wizard dials the registration service (through an X.25 network
// when the number is one of its access numbers), sends the type, header and record
// packets, receives the service's answer, hangs up and hands the answer's commands to
// the wizard window.
//
// The X.25 logon's secrets (the network user id and its password, kept scrambled, and
// the 8-character key that scrambles them) are settings of
// Software\QuillonTech\Enrolmaster\Service ("X25UserId", "X25Password", "X25Key"), with
// built-in defaults; their clear values never reach a log or a dump.
#include <QByteArray>
#include <QByteArrayView>

#include <regwizard/engine/context.h>

#include "regwizard/submit/regwizard_submit_export.h"

namespace regwizard::wizard {
class RegWind;
}

namespace regwizard::submit {

class CommDevice;
class Packet;

namespace service {
// The registration service's own numbers: a local call and the direct long-distance one.
inline constexpr char kLocalNumber[] = "5550147";
inline constexpr char kDirectNumber[] = "15555550148";
}  // namespace service

// The X.25 logon script (resource 803) and where its secrets come from.
namespace x25 {
inline constexpr uint32_t kLogonScript = 803;
inline constexpr char kUserIdValue[] = "X25UserId";      // binary: the scrambled user id
inline constexpr char kPasswordValue[] = "X25Password";  // binary: the scrambled password
inline constexpr char kKeyValue[] = "X25Key";            // the scrambling key, 8 characters
inline constexpr char kNetworkAddress[] = "31105550147";
inline constexpr char kGreeting[] = "ENROLNET";

struct REGWIZARD_SUBMIT_EXPORT Secrets {
  QByteArray scrambledUserId;
  QByteArray scrambledPassword;
  QByteArray key;
  // The settings, or the built-in defaults for what is absent.
  static Secrets read();
};

// Registers resource 803 (18 lines) in the context with the secrets' scrambled lines; a
// scrambled line that would break the script (a line end or a zero byte) stays empty.
REGWIZARD_SUBMIT_EXPORT void registerLogonScript(engine::WizardContext& context, const Secrets& secrets);
}  // namespace x25

// True when the number needs the X.25 logon: more than seven digits, not the service's
// direct number, not toll-free (1800, 1888).
REGWIZARD_SUBMIT_EXPORT bool isX25Number(QByteArrayView number);

// The X.25 network's logon on a connected device.
class REGWIZARD_SUBMIT_EXPORT X25 {
 public:
  static constexpr int kFailed = -108;
  explicit X25(CommDevice& device) : device_(device) {}
  // 0 when logged on (or when the device has no connection), kFailed otherwise.
  int logon();

 private:
  CommDevice& device_;
};

// Runs the modem method with the record's user fields; true when the exchange completed.
// `header` is the header packet the dispatch built (sent after the type packet).
REGWIZARD_SUBMIT_EXPORT bool submitByModem(wizard::RegWind& wizard, const engine::FieldList& fields,
                                           const Packet* header);

}  // namespace regwizard::submit
