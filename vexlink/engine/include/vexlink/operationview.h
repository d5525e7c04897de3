#pragma once
// What a Vexlink operation shows without asking anything: the progress window's calls,
// the notices at its end and the tray tip. The program runs without one (nothing is
// shown) until a user interface supplies it; tests use a recording one.
#include <QString>

#include "vexlink/vexlink_engine_export.h"

class CUser;
class CUserMgr;

namespace vexlink {

// Pictures of the progress window.
constexpr int kProgressConnecting = 0;
constexpr int kProgressUser = 1;
constexpr int kProgressAnimate = 2;
constexpr int kProgressDone = 3;

// The end notices: the operation was interrupted, or it only logged messages.
constexpr int kNoticeInterrupted = 10019;
constexpr int kNoticeMessages = 20034;

class VEXLINK_ENGINE_EXPORT OperationView {
 public:
  virtual ~OperationView();
  virtual void OpenProgress() = 0;
  virtual void CloseProgress() = 0;
  virtual bool ProgressIsOpen() const = 0;
  virtual void SetProgressStatus(const QString& text) = 0;
  virtual void SetProgressUser(const QString& text) = 0;
  virtual void SetProgressPicture(int mode) = 0;
  virtual void BringProgressToFront() = 0;
  // An end notice (kNotice*) with the log that goes with it; the view offers the log
  // (the file for kNoticeInterrupted, the user's log viewer for kNoticeMessages). It
  // returns at once: the notice stays up while the manager goes on (the user pointer is
  // not kept).
  virtual void ShowEndNotice(int notice, const QString& logPath, CUserMgr* users, CUser* user) = 0;
  virtual void SetTrayTip(const QString& text) = 0;
};

}  // namespace vexlink
