/*
 * Draws one of two small bitmaps chosen by the direction and turns a left-button release into a
 * message to the parent, which does any scrolling.
 */
#include "eventarrow.h"

#include <QMouseEvent>
#include <QPainter>

#include "eventgrid.h"
#include "module.h"
#include "platform/messages.h"

CEventArrow::CEventArrow(int direction, QWidget* grid) : QWidget(grid), m_nDirection(direction) {
  // Qt then leaves the background unerased, so the bitmap has to cover the whole widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setGeometry(0, 0, 13, 9);
  hide();
}

CEventArrow::~CEventArrow() = default;

void CEventArrow::SetShown(int show) {
  m_bTouched = 1;
  m_bShown = show != 0;
  setVisible(m_bShown);
}

// Also undoes an earlier SetShown: after SetShown(0), which leaves m_bApplies alone, the next
// Enable(1) shows the arrow again.
void CEventArrow::Enable(int applies) {
  m_bTouched = 1;
  if (applies && !m_bShown) {
    m_bShown = 1;
    show();
  } else if (!applies && m_bShown) {
    m_bShown = 0;
    hide();
  }
  m_bApplies = applies != 0;
}

void CEventArrow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(0, 0, calbook::ModuleBitmap(m_nDirection == 0 ? 5171 : 5165));
}

void CEventArrow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    if (auto* grid = dynamic_cast<platform::MessageTarget*>(parentWidget()))
      platform::SendMessage(grid, m_nDirection == 0 ? WM_EVENTARROW_UP : WM_EVENTARROW_DOWN, 0, 0);
  }
  QWidget::mouseReleaseEvent(event);
}
