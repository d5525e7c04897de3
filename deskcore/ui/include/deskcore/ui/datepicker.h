#pragma once
// The date picker: a year, the twelve months and the shown month's day grid. The user
// picks a day, or a whole week (week mode), with the mouse or the keyboard, and the
// control reports the chosen date (dateSelected; only for 1970..2031) and a double
// click (doubleClicked). On top of the signals it posts the numbered messages that
// other programs' code listens for: the date to its owner (WM_DATEPICKER_SELECT, wParam
// the year, lParam month << 16 | day) and the double click to its parent
// (WM_DATEPICKER_DBLCLK). The calendar module drags events over it with the messages
// WM_DATEPICKER_DRAGOVER / _DRAGEND / _DROP.
#include <QDate>
#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

#include "deskcore/calendar.h"
#include "deskcore/deskcore_ui_export.h"
#include "platform/localtime.h"
#include "platform/messages.h"

class COwnerDrawButton;

class DESKCORE_UI_EXPORT CDatePicker : public QWidget, public platform::MessageTarget {
  Q_OBJECT
 public:
  // Style bits.
  static constexpr unsigned kMonthsOnly = 0x1000;  // no day grid
  static constexpr unsigned kWeekMode = 0x2000;    // whole weeks are picked
  // Focus areas.
  enum Area { kNone = 0, kYear = 1, kMonths = 2, kDays = 3 };

  explicit CDatePicker(QWidget* parent = nullptr, unsigned style = 0);
  ~CDatePicker() override;

  // Makes the class "DatePicker" known by name; non-zero when it is afterwards.
  static int RegisterThisClass();

  unsigned Style() const { return m_nStyle; }
  void SetStyle(unsigned style);

  // Shows that month of that year and selects the day (or, when the month is shorter,
  // its 1st); notify posts the selection.
  void SetSelection(int year, int month, int day, int notify);
  // The shown year and month and the day number in the selected cell.
  void GetSelection(int& year, int& month, int& day) const;
  // The window that receives the selection instead of the parent.
  void SetNotifyWindow(platform::MessageTarget* window) { m_pNotifyWnd = window; }
  void GetDayRect(QRect& rect) const {
    ensureLayout();
    rect = m_rcDays;
  }
  // Keeps the control's size and vertical place, with its right edge at cx.
  void ParentResized(unsigned type, int cx, int cy);
  // Puts the focus mark on area 1 (year), 2 (months) or 3 (days).
  void SetFocusLocation(int area);
  int FocusLocation() const { return m_nFocusArea; }

  const CCalendar& Calendar() const { return m_calendar; }
  int SelectedCell() const { return m_nSelected; }
  // The rectangles of a month (1-12) and of a grid cell (0-41), in widget coordinates.
  QRect MonthRect(int month) const;
  QRect CellRect(int cell) const;
  QRect YearRect() const {
    ensureLayout();
    return m_rcYear;
  }
  QRect MonthArea() const {
    ensureLayout();
    return m_rcMonths;
  }
  COwnerDrawButton* PastButton() const { return m_pPast; }
  COwnerDrawButton* FutureButton() const { return m_pFuture; }
  // The date of the cell under a point (widget coordinates) at 00:00 local; 0 outside
  // the day area or outside 1970..2031.
  platform::TimeValue DetermineDate(const QPoint& point) const;

  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
  QSize sizeHint() const override;

 signals:
  // A day was chosen (in week mode: a week, by its first day in the desktop's range).
  void dateSelected(const QDate& date);
  void doubleClicked();

 public slots:
  void OnButtonPast();
  void OnButtonFuture();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  bool weekMode() const { return m_nStyle & kWeekMode; }
  bool monthsOnly() const { return m_nStyle & kMonthsOnly; }
  void CalcRects();
  void ensureLayout() const;
  void buildNames();
  int GetDayIndex(int day) const;
  int firstCellOfMonth() const;
  bool cellInMonth(int cell) const;
  int monthAt(const QPoint& point) const;
  int cellAt(const QPoint& point) const;
  int rowStart(int cell) const { return cell - cell % 7; }
  QDate cellDate(int cell) const;

  void showMonth(int month, int year, int day);
  void selectDate(const QDate& date);
  bool stepMonth(int delta, int day);
  void PostSelection();
  void postDate(int year, int month, int day);
  // The numbered messages, posted for each signal.
  void postSelectMessage(const QDate& date);
  void beep();
  void repaintAreas();

  void trackTo(const QPoint& point);
  void OnMonths(int month);
  void OnDayWeek(int cell);
  void OnDays(int cell);
  void OnWeeks(int cell);
  void keyYear(int key);
  void keyMonths(int key);
  void keyDays(int key);
  void keyWeeks(int key);

  CCalendar m_calendar;
  int m_nSelected = 0;
  QString m_names[19];
  COwnerDrawButton* m_pPast = nullptr;
  COwnerDrawButton* m_pFuture = nullptr;
  QRect m_rcPast, m_rcFuture, m_rcYear, m_rcMonths, m_rcDays;
  QSize m_layoutSize;
  QFont m_fontHeavy, m_fontNormal;
  platform::MessageTarget* m_pNotifyWnd = nullptr;
  int m_nFocusArea = kNone;
  int m_nTracking = kNone;
  int m_nTrackOrigin = 0;
  int m_nTracked = 0;
  unsigned m_nStyle = 0;
};
