#pragma once
// The hour labels on the left of a time grid: one push button per hour row and one for
// the untimed band, drawn by the grid (not windows). They draw their row's label, the
// hour separator across the grid and a half-hour tick, and can be pressed: the grid acts
// on a click completed over the button.
#include <QString>

#include "deskcore/rect.h"

class QPainter;

class CTimeColumnButton {
 public:
  // hour: 0..23, or -1 for the untimed band's button.
  CTimeColumnButton(int hour, const CRect& rect);
  virtual ~CTimeColumnButton();

  // Draws with the right edge of the separator lines, the grid's vertical scroll offset
  // (y origin less the untimed band) and the top of the first visible hour row.
  virtual void Draw(QPainter& painter, int lineEndX, int verticalOffset, int firstRowLimit) = 0;
  bool HitTest(int x, int y) const;
  // The label: "%d%s00" on a 24-hour clock; "12%s00", "12%s00p" and "%d%s00 " on a
  // 12-hour clock.
  QString GetLabel() const;

  // Pressing: the grid drives the press (mouse moves and the release) and repaints.
  void SetDown();
  void SetUp();
  // A mouse move during the press: pushed in while over the button.
  void TrackMove(int x, int y);
  // The release: 1 when over the button; the button is raised.
  int TrackRelease(int x, int y);

  int Hour() const { return m_nHour; }
  bool IsPressed() const { return m_bPressed; }
  const CRect& Rect() const { return m_rect; }
  CRect& Rect() { return m_rect; }
  // The offset the button was last drawn at.
  int VerticalOffset() const { return m_nOffset; }

 protected:
  CRect m_rect;
  int m_nHour;
  int m_nOffset = 0;
  bool m_bPressed = false;
};

class CHourButton : public CTimeColumnButton {
 public:
  using CTimeColumnButton::CTimeColumnButton;
  void Draw(QPainter& painter, int lineEndX, int verticalOffset, int firstRowLimit) override;
};

// The button of the untimed band (the row above the hours); it does not scroll.
class CTopRowButton : public CTimeColumnButton {
 public:
  using CTimeColumnButton::CTimeColumnButton;
  void Draw(QPainter& painter, int lineEndX, int verticalOffset, int firstRowLimit) override;
};
