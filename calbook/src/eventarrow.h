#pragma once
// The small arrow buttons at the right edge of a time grid: shown while events lie above
// (direction 0) or below (1) the visible hours; a click asks the grid to scroll to the
// nearest such event (0x4B4 up, 0x4B5 down, sent to the parent grid).
#include <QWidget>

class CEventArrow : public QWidget {
 public:
  // Created hidden, 13 x 9 pixels, as a child of the grid.
  CEventArrow(int direction, QWidget* grid);
  ~CEventArrow() override;

  // Shown flag and window follow `show`.
  void SetShown(int show);
  // The grid wants the arrow (events beyond) or not: shown or hidden when that changes.
  void Enable(int applies);
  // The names the grid uses in its own Part.
  void Show(int show) { SetShown(show); }
  void SetActive(int active) { Enable(active); }

  int Direction() const { return m_nDirection; }
  int Applies() const { return m_bApplies; }
  int Shown() const { return m_bShown; }
  int Touched() const { return m_bTouched; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int m_bApplies = 0;
  int m_bShown = 0;
  int m_bTouched = 0;
  int m_nDirection;
};
