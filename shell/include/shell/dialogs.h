#pragma once
// The shell's small dialogs: the password dialog (private records, password-protected
// users, deleting or renaming a user), the splash window shown while the desktop starts,
// and the question before an archive is closed.
#include <QByteArray>
#include <QPixmap>
#include <QString>

#include "deskcore/ui/basedialog.h"
#include "shell/shell_export.h"

class CBmpCtrl;
class QLabel;
class QLineEdit;

namespace shell {

// Template 20025 "Show Private Records"; counted, does not block a Vexlink operation.
class SHELL_EXPORT CPasswordDlg : public CBaseDialog {
 public:
  static constexpr uint32_t kTemplateId = 20025;
  static constexpr int kPasswordEditId = 20059;
  static constexpr int kUserNameId = 20154;
  static constexpr int kMaxPasswordLength = 31;

  // `storedPassword` is the user's stored (scrambled) form; with enterCaption set the
  // caption becomes "Enter Password".
  CPasswordDlg(const QByteArray& storedPassword, const QString& userName, int enterCaption,
               QWidget* parent = nullptr);
  ~CPasswordDlg() override;

  QString m_strPassword;
  int m_bEnterCaption;
  QString m_strUserName;

 protected:
  void OnInitDialog() override;
  // A matching password ends the dialog with IDOK; another says 20107 and stays.
  void OnOK() override;

 private:
  QByteArray m_storedPassword;
  QLineEdit* m_edit = nullptr;
  QLabel* m_userName = nullptr;
};

// Template 20027: the picture 20028 without a caption, centred and taking no input.
class SHELL_EXPORT CSplashDlg : public CBaseDialog {
 public:
  static constexpr uint32_t kTemplateId = 20027;
  static constexpr int kBitmapId = 20062;
  static constexpr unsigned kSplashBitmap = 20028;

  // Built and shown at once, modeless.
  explicit CSplashDlg(QWidget* parent = nullptr);
  ~CSplashDlg() override;

 protected:
  void OnInitDialog() override;

 private:
  QPixmap m_bitmap;
  CBmpCtrl* m_picture = nullptr;
};

// Template 20017 "Closing Archive File": IDOK when the user chose to save and close the
// archive, for a switch of module (switchingModules) or of user.
class SHELL_EXPORT CCloseArchiveDlg : public CBaseDialog {
 public:
  static constexpr uint32_t kTemplateId = 20017;
  static constexpr int kIconId = 20042;
  static constexpr int kTextId = 20043;

  CCloseArchiveDlg(int switchingModules, QWidget* parent = nullptr);
  ~CCloseArchiveDlg() override;

  int m_bSwitchingModules;

 protected:
  void OnInitDialog() override;

 private:
  QLabel* m_text = nullptr;
};

}  // namespace shell
