#pragma once
// The "Select Date" dialog: a date picker (control 158), OK, Cancel and "&Today" (166).
// After OK, m_nYear, m_nMonth (1-12) and m_nDay hold the chosen date. A double click in
// the picker acts as OK.
#include "deskcore/deskcore_ui_export.h"
#include "deskcore/ui/basedialog.h"
#include "platform/localtime.h"

class CDatePicker;

class DESKCORE_UI_EXPORT CDayPickerDlg : public CBaseDialog {
 public:
  static constexpr uint32_t kTemplateId = 116;
  static constexpr int kPickerId = 158;
  static constexpr int kTodayId = 166;

  // The date to open on (a time value; -1 opens on the picker's own date).
  explicit CDayPickerDlg(platform::TimeValue date, QWidget* parent = nullptr);
  ~CDayPickerDlg() override;

  int m_nYear = 0;
  int m_nMonth = 0;
  int m_nDay = 0;

  CDatePicker* Picker() const;

 protected:
  void OnInitDialog() override;
  void OnOK() override;
  void OnButton(int id) override;
  void OnToday();

 private:
  platform::TimeValue m_lDate;
};
