#pragma once
// The heading line above each calendar pane's grid: the day, the week (its first and
// last day and its number) or the month that the pane shows, today's in red, in a sunken
// frame. Made by the window class "DateHeader"; the style bits choose the heading.
#include <QFont>
#include <QWidget>

#include "deskcore/intltime.h"
#include "deskcore/rect.h"
#include "platform/localtime.h"

class CDateHeader : public QWidget {
 public:
  static constexpr unsigned kDayStyle = 0x100;
  static constexpr unsigned kWeekStyle = 0x200;
  static constexpr unsigned kMonthStyle = 0x400;

  explicit CDateHeader(QWidget* parent = nullptr, unsigned style = 0);
  ~CDateHeader() override;

  void SetHeaderStyle(unsigned style) { m_dwStyle = style; }
  unsigned HeaderStyle() const { return m_dwStyle; }
  // Stores the date and whether it is today; the caller repaints.
  void SetHeaderDate(int year, int month, int day, int today);
  // The width becomes right - left; the height stays the one the header was made with.
  void SetHeaderWidth(int left, int right);
  // The text the header shows for its width.
  QString HeaderText() const;
  const QFont& HeaderFont() const { return m_font; }
  platform::TimeValue Date() const { return m_date; }
  int IsToday() const { return m_bToday; }

  // Registers "DateHeader" as a window class; true when it stands registered.
  static bool RegisterDateHeaderClass();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString WeekText() const;

  int m_nWidth = 0;
  CRect m_rectClient;
  unsigned m_dwStyle;
  platform::TimeValue m_date = 0;
  CIntlTime m_dateCopy;
  QFont m_font;
  int m_bToday = 0;
};
