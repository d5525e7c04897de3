#pragma once
// Go to of the Week and Month panes: a date picker over the pane that follows every pick
// at once (the picker posts 0x1D69 to the pane), a button that picks today, OK (or a
// double click) to keep the pick, and Cancel to go back to where the pane was.
#include <array>

#include "deskcore/ui/basedialog.h"
#include "platform/localtime.h"

class CDatePicker;
class CCalbookPane;

// The part the two dialogs share.
class CSelectPeriodDlg : public CBaseDialog {
 public:
  static constexpr int kPickerId = 6647;

  CDatePicker* Picker() const { return m_pPicker; }

 protected:
  // date: where the pane is (-1 for none); the picker's style chooses weeks or months.
  CSelectPeriodDlg(uint32_t templateId, platform::TimeValue date, CCalbookPane* pane, unsigned pickerStyle,
                   QSize units, QRect pickerUnits, std::array<int, 3> buttonX, int buttonY, int todayId,
                   uint32_t todayText, uint32_t caption);

  void OnInitDialog() override;
  void OnCancel() override;
  void OnButton(int id) override;

  CCalbookPane* m_pPane;
  platform::TimeValue m_timeStart;

 private:
  CDatePicker* m_pPicker = nullptr;
  int m_nTodayId;
};

// "Select Week" (template 5303): whole weeks; "&This Week" 6024.
class CSelectWeekDlg : public CSelectPeriodDlg {
 public:
  static constexpr uint32_t kTemplateId = 5303;
  CSelectWeekDlg(platform::TimeValue date, CCalbookPane* pane);
};

// "Select Month" (template 5304): year and month only; "&This Month" 6032. The focus
// starts on the months.
class CSelectMonthDlg : public CSelectPeriodDlg {
 public:
  static constexpr uint32_t kTemplateId = 5304;
  CSelectMonthDlg(platform::TimeValue date, CCalbookPane* pane);

 protected:
  void OnInitDialog() override;
};
