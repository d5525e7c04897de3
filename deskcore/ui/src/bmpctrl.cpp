/*
 * Shows one frame at a time from a strip of equally wide images laid side by side. The strip is
 * only pointed to, so the caller must keep it alive while this widget may paint.
 */
#include "deskcore/ui/bmpctrl.h"

#include <QPainter>

#include "deskcore/ui/windowclass.h"

CBmpCtrl::CBmpCtrl(QWidget* parent) : QWidget(parent) {}

CBmpCtrl::~CBmpCtrl() = default;

int CBmpCtrl::RegisterThisClass() {
  return deskcore::ui::RegisterWindowClass(QStringLiteral("BmpCtrl"),
                                           [](QWidget* parent) { return new CBmpCtrl(parent); })
             ? 1
             : 0;
}

void CBmpCtrl::SetBitmap(const QPixmap* strip, int frames) {
  m_pBitmap = strip;
  m_nFrames = frames;
  m_nFrame = 0;
  if (strip && !strip->isNull() && frames > 0) {
    // Integer division: a 100-pixel strip of 3 frames gives frames of 33 pixels, and its last
    // pixel column is not shown.
    m_nFrameWidth = strip->width() / frames;
    m_nFrameHeight = strip->height();
    resize(m_nFrameWidth, m_nFrameHeight);
  } else {
    m_nFrameWidth = m_nFrameHeight = 0;
  }
  update();
}

int CBmpCtrl::SetFrame(int frame, int redraw) {
  if (frame < 0 || frame >= m_nFrames) return 0;
  m_nFrame = frame;
  if (redraw) repaint();
  return 1;
}

void CBmpCtrl::paintEvent(QPaintEvent*) {
  if (!m_pBitmap || m_pBitmap->isNull() || m_nFrameWidth <= 0) return;
  QPainter p(this);
  p.drawPixmap(QPoint(0, 0), *m_pBitmap, QRect(m_nFrame * m_nFrameWidth, 0, m_nFrameWidth, m_nFrameHeight));
}
