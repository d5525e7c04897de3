#pragma once
// Notifier libraries: other programs watch and may veto Vexlink operations through a
// library registered under a settings value whose name contains "Notifier".
#include <QString>
#include <memory>
#include <vector>

#include "platform/library.h"
#include "vexlink/vexlink_engine_export.h"

namespace vexlink {

constexpr int kNotifyMayStart = 0;
constexpr int kNotifyStarted = 1;
constexpr int kNotifyEndedOk = 2;
constexpr int kNotifyEndedFailed = 3;
constexpr int kNotifyUsersChanged = 4;

extern "C" {
typedef int (*VxNotifyFn)(int code, int argument);
}

class VEXLINK_ENGINE_EXPORT CNotifier {
 public:
  explicit CNotifier(const QString& path) : path_(path) {}
  // 1 when it loaded the library now.
  int Load();
  // The library's answer; 0 when it is not loaded or has no VX_Notify.
  int Notify(int code, int argument);
  void Free() { library_.unload(); }
  const QString& Path() const { return path_; }

 private:
  QString path_;
  platform::Library library_;
};

// The notifiers of the settings, in their order. Each call answers 0 or 0x10008009;
// refusals write their verbose line when `verbose`.
class VEXLINK_ENGINE_EXPORT CNotifierList {
 public:
  void LoadFromSettings();
  int Count() const { return static_cast<int>(items_.size()); }
  const CNotifier* At(int index) const;

  // Loads the libraries not loaded yet (NotifyEnded frees them after each call, so a
  // caller that tells several users loads them again in between).
  void LoadAll();

  int32_t NotifyMayStart(bool verbose);
  int32_t NotifyStarted(uint32_t userId, bool hasUser, bool verbose);
  int32_t NotifyEnded(bool ok, uint32_t userId, bool hasUser);
  int32_t NotifyUsersChanged(bool verbose);

 private:
  std::vector<std::unique_ptr<CNotifier>> items_;
};

}  // namespace vexlink
