#pragma once
// The bases of the manager's dialogs and the questions a Vexlink operation asks.
// CAutoDismissDlg ends itself with 101 after its dismiss time, counting down in its
// caption; CManagerDlg also stays in front while counting and stops counting as soon as
// the person touches it.
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/ui/dialog.h"
#include "vexlink/vexlink_dialogs_export.h"

class QCheckBox;
class QLineEdit;

namespace vexlink::ui {

class DismissTimer;

class VEXLINK_DIALOGS_EXPORT CAutoDismissDlg : public platform::Dialog {
 public:
  explicit CAutoDismissDlg(uint32_t templateId, QWidget* parent = nullptr);
  ~CAutoDismissDlg() override;
  // Milliseconds; 0 never dismisses. Set before the dialog is shown.
  void SetDismissTime(int ms) { dismissMs_ = ms; }
  // DefaultDismissTime of the settings (seconds, default 60).
  void ApplyDefaultDismissTime();
  void StopDismiss();
  DismissTimer* Timer() const { return timer_; }
  bool TimedOut() const;

 protected:
  void OnInitDialog() override;
  bool stopOnTouch_ = false;

 private:
  int dismissMs_ = 0;
  DismissTimer* timer_ = nullptr;
};

class VEXLINK_DIALOGS_EXPORT CManagerDlg : public CAutoDismissDlg {
 public:
  explicit CManagerDlg(uint32_t templateId, QWidget* parent = nullptr);
};

// A question of texts and buttons (each button ends the dialog with its id; Escape with
// IDCANCEL), optionally with a check box.
class VEXLINK_DIALOGS_EXPORT CQuestionDlg : public CManagerDlg {
 public:
  struct Button {
    QString text;
    int id;
  };
  CQuestionDlg(uint32_t templateId, const QString& caption, const QStringList& texts,
               const QList<Button>& buttons, QWidget* parent = nullptr, const QString& checkBox = {});
  bool Checked() const;

 protected:
  void OnButton(int id) override;

 private:
  QCheckBox* check_ = nullptr;
};

// 10023: the handheld's password (edit 10039, at most 31 characters).
class VEXLINK_DIALOGS_EXPORT CPasswordDlg : public CManagerDlg {
 public:
  static constexpr uint32_t kTemplateId = 10023;
  static constexpr int kEditId = 10039;
  explicit CPasswordDlg(QWidget* parent = nullptr);
  QString Typed() const;

 private:
  QLineEdit* edit_;
};

// 164: a user of the handheld's name exists with another id.
class VEXLINK_DIALOGS_EXPORT CDuplicateUserDlg : public CManagerDlg {
 public:
  static constexpr uint32_t kTemplateId = 164;
  CDuplicateUserDlg(const QString& userName, QWidget* parent = nullptr);
};

// 20038: Peerhop with the Primary PC (110), a local operation (111) or Cancel.
class VEXLINK_DIALOGS_EXPORT CRelayPromptDlg : public CManagerDlg {
 public:
  static constexpr uint32_t kTemplateId = 20038;
  CRelayPromptDlg(const QString& primaryName, QWidget* parent = nullptr);

 protected:
  void OnButton(int id) override;
};

// 0xBEC9: the person confirms a user's current password (turned to lower case and
// compared with the stored form); a wrong one keeps the question open. IDOK or IDCANCEL.
class VEXLINK_DIALOGS_EXPORT CPasswordQuestionDlg : public CManagerDlg {
 public:
  CPasswordQuestionDlg(const QString& userName, const QByteArray& stored, QWidget* parent = nullptr);
  QLineEdit* Edit() const { return edit_; }

 protected:
  void OnOK() override;

 private:
  QByteArray stored_;
  QLineEdit* edit_;
};

}  // namespace vexlink::ui
