#pragma once
// The registration service's telephone numbers and the X.25 network's logon, through
// which the modem method reaches the service when the number is one of the network's
// access numbers.
//
// The logon's secrets (the network user id and its password, kept scrambled, and the
// 8-character key that scrambles them) are settings of
// Software\QuillonTech\Enrolmaster\Service ("X25UserId", "X25Password", "X25Key"), with
// built-in defaults; their clear values never reach a log or a dump.
#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>

#include <regwizard/enginecore/context.h>

#include "regwizard/submitcore/regwizard_submitcore_export.h"

namespace regwizard::submit {

class CommDevice;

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

struct REGWIZARD_SUBMITCORE_EXPORT Secrets {
  QByteArray scrambledUserId;
  QByteArray scrambledPassword;
  QByteArray key;
  // The settings, or the built-in defaults for what is absent.
  static Secrets read();
};

// Registers resource 803 (18 lines) in the context with the secrets' scrambled lines; a
// scrambled line that would break the script (a line end or a zero byte) stays empty.
REGWIZARD_SUBMITCORE_EXPORT void registerLogonScript(engine::CoreContext& context, const Secrets& secrets);
}  // namespace x25

// True when the number needs the X.25 logon: more than seven digits, not the service's
// direct number, not toll-free (1800, 1888).
REGWIZARD_SUBMITCORE_EXPORT bool isX25Number(QByteArrayView number);

// The X.25 network's logon on a connected device.
class REGWIZARD_SUBMITCORE_EXPORT X25 {
 public:
  static constexpr int kFailed = -108;
  explicit X25(CommDevice& device) : device_(device) {}
  // 0 when logged on (or when the device has no connection), kFailed otherwise.
  int logon();

 private:
  CommDevice& device_;
};

}  // namespace regwizard::submit
