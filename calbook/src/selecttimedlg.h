#pragma once
// "Select Time" (template 5106): an event's start and end picked with the mouse from a
// list of the 24 hours and a list of minutes in steps of five, shown in two read-only
// time fields, with "&No Time". The dialog keeps the pair consistent while the user
// clicks: a moved start takes the end along (AdjustEnd), an end before the start is
// refused or corrected, and nothing runs past 23:55. After OK the caller reads the two
// fields' hours and minutes (hour -1 in both: no time).
#include "deskcore/ui/basedialog.h"

class CTimeEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class CSelectTimeDlg : public CBaseDialog {
 public:
  static constexpr uint32_t kTemplateId = 5106;
  static constexpr int kHourListId = 5115;
  static constexpr int kMinuteListId = 5116;
  static constexpr int kNoTimeId = 6659;
  static constexpr int kStartLabelId = 6667;
  static constexpr int kStartRadioId = 6665;
  static constexpr int kEndLabelId = 6668;
  static constexpr int kEndRadioId = 6666;
  static constexpr int kStartFieldId = 5113;
  static constexpr int kEndFieldId = 5114;

  CSelectTimeDlg(int startHour, int startMinute, int endHour, int endMinute, int dayStartHour,
                 QWidget* parent = nullptr);
  ~CSelectTimeDlg() override;

  CTimeEdit* StartField() const { return m_pStart; }
  CTimeEdit* EndField() const { return m_pEnd; }
  // 0 the lists edit the start, 1 the end.
  int Target() const { return m_nTarget; }

  // The end follows a start moved from (oldHour, oldMinute) to (hour, minute).
  void AdjustEnd(int oldHour, int oldMinute, int hour, int minute);
  // "No Time": both fields show "None", both lists lose their selection.
  void ClearTimes();
  // The selected row of a list; -1 for none.
  static int SelectedRow(const QListWidget* list);

 protected:
  void OnInitDialog() override;
  void OnButton(int id) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnHourChanged(int row);
  void OnMinuteChanged(int row);
  void ChooseTarget(int target);
  void SetTime(CTimeEdit* field, int hour, int minute);
  void SelectRow(QListWidget* list, int row);

  QListWidget* m_pHours = nullptr;
  QListWidget* m_pMinutes = nullptr;
  CTimeEdit* m_pStart = nullptr;
  CTimeEdit* m_pEnd = nullptr;
  QRadioButton* m_pStartRadio = nullptr;
  QRadioButton* m_pEndRadio = nullptr;
  QPushButton* m_pNoTime = nullptr;
  int m_nTarget = 0;
  int m_nStartHour, m_nStartMinute, m_nEndHour, m_nEndMinute, m_nDayStart;
};
