#pragma once
// The progress window of a Vexlink operation (template 10014, "Vexlink Progress"): the
// user, a status line, three pictures and Cancel. It is modeless; its owner (the main
// window) is disabled while it is up and gets command 101 when the person cancels.
#include <cstdint>
#include <memory>

#include "platform/ui/dialog.h"
#include "vexlink/vexlink_ui_export.h"

class CBmpCtrl;
class COrvoBitmapButton;
class QLabel;
class QPixmap;
class QTimer;

namespace platform {
class MessageTarget;
}

namespace vexlink::ui {

class VEXLINK_UI_EXPORT CProgressDlg : public platform::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 10014;
  static constexpr int kStatusId = 10030;
  static constexpr int kUserId = 10031;
  static constexpr int kConnectPictureId = 10033;
  static constexpr int kUserPictureId = 10035;
  static constexpr int kAnimationPictureId = 389;
  static constexpr int kLogoButtonId = 1045;
  static constexpr int kCancelCommand = 101;
  static constexpr int kAnimationMs = 55;

  // `owner` gets command 101 (WM_COMMAND) on Cancel; null sends nothing.
  explicit CProgressDlg(platform::MessageTarget* owner, QWidget* parent = nullptr);
  ~CProgressDlg() override;

  void SetStatus(const QString& text);
  void SetUser(const QString& text);
  // 0 and 1 light the PC and the user, 2 starts the animation, 3 stops it.
  void SetPicture(int mode);
  bool Animating() const;
  // The animation's frame (1 to 11), and how often its timer was started.
  int AnimationFrame() const { return m_nFrame; }
  int AnimationStarts() const { return m_nTimerStarts; }
  // One tick of the animation: the next frame, from 11 back to 1.
  void OnAnimationTimer();

 protected:
  void OnInitDialog() override;
  void OnCancel() override;

 private:
  void layoutPictures();

  platform::MessageTarget* m_pOwner;
  QLabel* m_status;
  QLabel* m_user;
  CBmpCtrl* m_pictures[3];
  std::unique_ptr<QPixmap> m_strips[3];
  COrvoBitmapButton* m_logo;
  QTimer* m_timer;
  int m_nFrame = 1;
  int m_nTimerStarts = 0;
};

}  // namespace vexlink::ui
