#pragma once
// The weekday picker of the Change Repeat dialog ("PickDays"): seven day cells in the
// order of the user's week, each toggled by a click; at least one stays selected. Every
// change made by a click is told through daysChanged (owners connect it queued: the
// change arrives as a posted message would). The mask outside is the event's: bit 0
// Sunday .. bit 6 Saturday; inside, bit i is the i-th cell from the left.
#include <QFont>
#include <QStringList>
#include <QWidget>
#include <cstdint>

#include "deskcore/rect.h"

class CPickDays : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kControlId = 5127;

  explicit CPickDays(QWidget* parent = nullptr);
  ~CPickDays() override;

  // Registers the window class "PickDays" (registering again succeeds).
  static bool RegisterThisClass();

  // Takes a weekday mask (bit 0 Sunday) and repaints.
  void SetDays(uint16_t weekdayMask);
  uint16_t GetDays() const;
  // Cell 1..7 (any other n counts modulo 7).
  void GetCellRect(int n, CRect& rect) const;
  // The selection in display order and the cells' day names.
  uint16_t Selection() const { return m_nSelection; }
  const QStringList& DayNames() const { return m_names; }
  const CRect& CellArea() const { return m_rectCells; }

 signals:
  void daysChanged(uint8_t weekdayMask);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  // The class takes no double clicks: two fast clicks are two clicks.
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnClick(int x);
  CRect Inner() const;

  CRect m_rectCells;
  uint16_t m_nSelection = 1;
  QFont m_font;
  QStringList m_names;
};
