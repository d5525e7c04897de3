#pragma once
// The two questions about repeating events: "Repeating Event" (current occurrence or
// all; template 5103) and "Monthly Repeat" (is a date that is both the 4th and the last
// of its weekday the 4th week or the last week; template 5102).
#include "deskcore/ui/basedialog.h"

class QLabel;
class QPushButton;
class QRadioButton;

class CRepeatScopeDlg : public CBaseDialog {
 public:
  static constexpr uint32_t kTemplateId = 5103;
  static constexpr int kAllId = 5101;
  static constexpr int kCurrentId = 5112;
  static constexpr int kMessageId = 6658;
  static constexpr unsigned kIconBitmap = 137;

  // The question is a string id of the module; disableAll greys out All.
  CRepeatScopeDlg(uint32_t messageId, int disableAll, QWidget* parent = nullptr);
  ~CRepeatScopeDlg() override;

  QString m_strMessage;
  int m_bDisableAll;

 protected:
  void OnInitDialog() override;
  void OnButton(int id) override;

 private:
  QPushButton* m_pAll = nullptr;
  QLabel* m_pMessage = nullptr;
};

class CMonthlyRepeatDlg : public CBaseDialog {
 public:
  static constexpr uint32_t kTemplateId = 5102;
  static constexpr int kFourthId = 6642;
  static constexpr int kLastId = 5111;

  explicit CMonthlyRepeatDlg(QWidget* parent = nullptr);
  ~CMonthlyRepeatDlg() override;

  // 0 "4th week", 1 "Last week"; read whichever way the dialog ended.
  int m_nChoice = 0;

 protected:
  void OnInitDialog() override;
  // Only OK reads the buttons: Escape and the close box leave the choice as it was
  // ("4th week" unless preset).
  void OnOK() override;

 private:
  void Exchange();
  QRadioButton* m_pFourth = nullptr;
  QRadioButton* m_pLast = nullptr;
};
