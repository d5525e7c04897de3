#pragma once
// The About box (Help, "About Orvo Desktop..."): the desktop's picture with the bold
// version line above it.
#include <QPixmap>

#include "deskcore/ui/basedialog.h"
#include "shell/shell_export.h"

class CBmpCtrl;
class QLabel;
class QPushButton;

namespace shell {

// Template 20001 "About Orvo Desktop"; counted, does not block a Vexlink operation.
class SHELL_EXPORT CAboutDlg : public CBaseDialog {
 public:
  static constexpr uint32_t kTemplateId = 20001;
  static constexpr int kVersionLineId = 20140;
  static constexpr int kBitmapId = 20062;
  static constexpr unsigned kAboutBitmap = 20028;
  static constexpr int kMoreInfoId = 3;

  explicit CAboutDlg(QWidget* parent = nullptr);
  ~CAboutDlg() override;

  QLabel* versionLine() const { return m_version; }

  // What opens the credits: a right double click on the version line with the left
  // button, Shift and Ctrl held.
  static bool IsCreditsGesture(Qt::MouseButton button, Qt::MouseButtons held, Qt::KeyboardModifiers keys);

 protected:
  // The version line in bold; the dialog laid out around the picture (a margin of 27
  // pixels), centred. Without the picture the dialog keeps its plain layout.
  void OnInitDialog() override;
  // "More Info...": the version sheet.
  void OnButton(int id) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QPixmap m_bitmap;
  QLabel* m_version = nullptr;
  CBmpCtrl* m_picture = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_moreInfo = nullptr;
};

}  // namespace shell
