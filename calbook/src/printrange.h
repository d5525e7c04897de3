#pragma once
// What the calendar prints: the range chosen in the print dialog's range section (today,
// dates as a list, or months as grids, with or without notes), and one entry per event
// occurrence of that range.
#include <QPointer>
#include <QWidget>
#include <memory>

#include "platform/localtime.h"

class CEditDate;
class COrvoBitmapButton;
class QCheckBox;
class QLabel;
class QRadioButton;

namespace rectables {
class CCalBkRecord;
}

namespace calbook {

// The print dialog's choices and the pane they started from.
struct PrintRangeRecord {
  int printNotes = 0;
  int monthFormat = 0;  // 1: month grids, 0: the list
  int addendum = 0;     // 1 while the overflow list of a month prints
  platform::TimeValue rangeStart = 0;
  platform::TimeValue rangeEnd = 0;
  int pane = 100;  // 100 day, 101 week, 102 month
  platform::TimeValue viewDate = 0;
  int retry = 0;   // the range last chosen ended before it began
  int months = 0;  // months still to print in month format
};

// One occurrence to print: its start, its length in seconds and its record (a series'
// occurrences share one; the first entry is marked as its owner). An entry without a
// record stands for an empty range (one page is printed).
struct PrintEntry {
  platform::TimeValue start = 0;
  platform::TimeValue duration = 0;
  std::shared_ptr<rectables::CCalBkRecord> record;
  int ownsRecord = 0;
};

// The range section of the print dialog (controls 5117-5126, 6653), shown as a tab of
// the print dialog and alone before a preview. It starts from the pane's dates and
// writes the choice into the record when OK is checked.
class CPrintRangeSection : public QWidget {
 public:
  static constexpr int kTodayId = 5117;
  static constexpr int kDatesId = 5118;
  static constexpr int kMonthsId = 5119;
  static constexpr int kFromId = 5120;
  static constexpr int kToId = 5122;
  static constexpr int kFromDayId = 5123;
  static constexpr int kToDayId = 5124;
  static constexpr int kFromPickId = 5125;
  static constexpr int kToPickId = 5126;
  static constexpr int kNotesId = 6653;
  // The day-picker buttons' faces.
  static constexpr unsigned kPickBitmap = 5143;
  static constexpr unsigned kPickDisabledBitmap = 5164;

  // The section over the record (pane, view date and retry are read; the rest written);
  // today is the date that "Toda&y" stands for.
  CPrintRangeSection(PrintRangeRecord& record, platform::TimeValue today, QWidget* parent = nullptr);
  ~CPrintRangeSection() override;

  // OK: the choice into the record; false when a date field does not read ("Invalid date
  // entered.", the focus in that field), and the dialog stays open.
  bool Check();

  // The range the section opens with for a pane (100, 101, 102) and a view date.
  static void InitialRange(int pane, platform::TimeValue viewDate, platform::TimeValue& from,
                           platform::TimeValue& to);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ChooseMonths(bool months);
  void PickDay(CEditDate* field, QLabel* label);
  void ShowWeekday(CEditDate* field, QLabel* label);
  void FieldEdited(CEditDate* field);

  PrintRangeRecord& m_record;
  platform::TimeValue m_timeToday;
  QRadioButton* m_pToday;
  QRadioButton* m_pDates;
  QRadioButton* m_pMonths;
  CEditDate* m_pFrom;
  CEditDate* m_pTo;
  QLabel* m_pFromDay;
  QLabel* m_pToDay;
  COrvoBitmapButton* m_pFromPick;
  COrvoBitmapButton* m_pToPick;
  QCheckBox* m_pNotes;
  QString m_strFromSeen, m_strToSeen;
  bool m_bFocusFrom = false;
};

}  // namespace calbook
