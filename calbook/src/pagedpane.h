#pragma once
// What the Week and Month panes share: the row of navigation controls above their grid
// (previous 6662, "&Go to" 6660, next 6663, the date heading 6016, "T&oday" 6661), the
// layout that keeps Today's right edge on the grid's right edge, Enter on those buttons,
// Tab out of the grid, and Today, which shows the Day pane at the current time.
#include <QPointer>

#include "calbookpane.h"

class CDateHeader;
class COwnerDrawButton;
class QPushButton;

// Controls of the two templates (5301, 5302).
inline constexpr int kPrevButtonId = 6662;
inline constexpr int kGotoButtonId = 6660;
inline constexpr int kNextButtonId = 6663;
inline constexpr int kTodayButtonId = 6661;
inline constexpr int kPaneHeaderId = 6016;
// Bitmaps of the paging buttons.
inline constexpr unsigned kPrevBitmap = 5156;
inline constexpr unsigned kNextBitmap = 5155;

class CPagedPane : public CCalbookPane {
 public:
  CPagedPane(QWidget* folder, CCalbookView* view, unsigned headerStyle);
  ~CPagedPane() override;

  void FocusGrid() override;
  void GoPrevious() override { OnPrevious(); }
  void GoNext() override { OnNext(); }
  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

  // The date the pane shows (the Week pane: the first day of its week).
  platform::TimeValue PaneDate() const { return m_timePane; }
  CDateHeader* Header() const { return m_pHeader; }
  QWidget* Grid() const { return m_pGrid; }

  // The commands of the navigation row.
  virtual void OnPrevious() = 0;
  virtual void OnNext() = 0;
  virtual void OnGoto() = 0;
  // The view's current date becomes now (its time of day kept) and the Day pane shows.
  void OnToday();

 protected:
  // Makes the grid's window (of the template's class, at the template's place) after
  // the navigation row; the derived pane creates its grid from it.
  QWidget* MakeGrid(const QString& className, int id, const QRect& unitsRect);
  // Fits the grid to the pane's new size.
  virtual void FitGrid() = 0;
  // A picked date (0x1D69: wParam the year, lParam month << 16 | day).
  virtual void OnDatePicked(int year, int month, int day) = 0;
  void SetPaneDate(platform::TimeValue date) { m_timePane = date; }

  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  COwnerDrawButton* m_pNext = nullptr;
  COwnerDrawButton* m_pPrev = nullptr;
  QPushButton* m_pToday = nullptr;
  QPushButton* m_pGoto = nullptr;
  CDateHeader* m_pHeader = nullptr;
  QWidget* m_pGrid = nullptr;
  platform::TimeValue m_timePane = 0;
  int m_nHeadingGap = 0;
  int m_bFirstResize = 1;

 private:
  // Enter on a navigation button; true when it was taken.
  bool OnEnter(QObject* button);
  void FocusTabStop(bool next);
};
