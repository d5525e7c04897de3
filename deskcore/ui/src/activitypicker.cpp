/*
 * Draws the activities side by side in a sunken frame and lets the user pick one by mouse, by
 * arrow key or through PickActivity. The members count activities from 1, with 0 for none, while
 * activitySwitched and activityDoubleClicked count from 0; the constructor turns both signals into
 * messages posted to the notify target. A left press starts tracking, moves change only
 * m_nIndicated, and the release makes the activity under the pointer m_nCurrent. While
 * m_nFocusState is 2, painting highlights m_nIndicated with a focus frame; otherwise it highlights
 * m_nCurrent.
 */
#include "deskcore/ui/activitypicker.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "deskcore/deskmessages.h"
#include "deskcore/ui/notifytarget.h"
#include "deskcore/ui/rect3d.h"
#include "deskcore/ui/uimessages.h"
#include "deskcore/ui/uistrings.h"
#include "deskcore/ui/windowclass.h"

using namespace deskcore::ui;

CActivityPicker::CActivityPicker(QWidget* parent) : QWidget(parent) {
  // The order here fixes the numbering: address is activity 1 and to-do is activity 2, in
  // rectangles, painting and signals alike.
  m_names << LoadUiString(IDS_ADDRESS) << LoadUiString(IDS_TODO);
  // The picker takes the focus itself on a click (not in archive mode).
  setFocusPolicy(Qt::TabFocus);
  QFont f = font();
  f.setPointSize(8);
  f.setWeight(QFont::Normal);
  setFont(f);
  connect(this, &CActivityPicker::activitySwitched, this, [this](int index) {
    platform::PostMessage(NotifyTargetOf(this), WM_ACTIVITY_SWITCH, static_cast<platform::WPARAM>(index), 0);
  });
  connect(this, &CActivityPicker::activityDoubleClicked, this, [this](int index) {
    platform::PostMessage(NotifyTargetOf(this), WM_ACTIVITY_DBLCLK, static_cast<platform::WPARAM>(index + 1),
                          0);
  });
}

CActivityPicker::~CActivityPicker() = default;

int CActivityPicker::RegisterThisClass() {
  return RegisterWindowClass(QStringLiteral("ActivityPicker"),
                             [](QWidget* parent) { return new CActivityPicker(parent); })
             ? 1
             : 0;
}

QSize CActivityPicker::sizeHint() const {
  const QFontMetrics fm(font());
  int w = 0;
  for (const QString& n : m_names) w = qMax(w, fm.horizontalAdvance(n));
  // Both columns get the width of the longest name plus 16, and the 4 is the 2-pixel inset on
  // either side: a longest name of 50 pixels gives 2 * 66 + 4 = 136.
  return QSize(2 * (w + 16) + 4, fm.height() + 10);
}

// The client rectangle inset by 2; it follows the control's size.
QRect CActivityPicker::InnerRect() const { return rect().adjusted(2, 2, -2, -2); }

void CActivityPicker::CalcRect(int activity, QRect* r) const {
  const int column = (activity - 1) % 2;
  const int row = (activity - 1) / 2;
  const QRect inner = InnerRect();
  const int columnWidth = inner.width() / 2;
  const int left = inner.left() + column * columnWidth;
  // The second column ends at the inner edge, so it takes the odd pixel: an inner width of 101
  // gives columns of 50 and 51, with no strip left that belongs to neither.
  const int right = column == 1 ? inner.left() + inner.width() : left + columnWidth;
  const int top = inner.top() + row * inner.height();
  *r = QRect(left, top, right - left, inner.height());
}

int CActivityPicker::activityAt(const QPoint& point) const {
  for (int n = 1; n <= m_names.size(); ++n) {
    QRect r;
    CalcRect(n, &r);
    if (r.contains(point)) return n;
  }
  return 0;
}

// Takes an activity counted from 1, or a negative number for the whole inner rectangle. The
// closing repaint is immediate, so callers must set the members before they call this, and a state
// they reset afterwards has already been drawn.
void CActivityPicker::InvalidateActivities(int activity) {
  if (activity < 0) {
    update(InnerRect());
  } else {
    QRect r;
    CalcRect(activity, &r);
    update(r);
  }
  repaint();  // shown at once, as the window is updated straight away
}

void CActivityPicker::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette pal = palette();
  p.fillRect(rect(), gdi::ButtonFace(pal));
  CRect3D(InnerRect().adjusted(-2, -2, 2, 2), 1, CRect3D::kInset).Draw(&p, pal);
  const int shown = m_nFocusState == 2 ? m_nIndicated : m_nCurrent;
  for (int n = 1; n <= m_names.size(); ++n) {
    QRect r;
    CalcRect(n, &r);
    const bool highlighted = n == shown;
    p.fillRect(r, highlighted ? gdi::Highlight(pal) : gdi::Window(pal));
    p.setPen(highlighted ? gdi::HighlightText(pal) : gdi::WindowText(pal));
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, m_names[n - 1]);
    if (highlighted && m_nFocusState == 2) gdi::FocusRect(p, r.adjusted(1, 1, -1, -1));
  }
  p.setPen(QPen(gdi::WindowText(pal), 0));
  // Taken as left plus width because QRect::right() is one pixel less than that; the same goes for
  // the bottom.
  const int right = InnerRect().left() + InnerRect().width();
  const int bottom = InnerRect().top() + InnerRect().height();
  gdi::Line(p, InnerRect().left(), bottom, right, bottom);
  gdi::Line(p, InnerRect().left(), InnerRect().top(), InnerRect().left(), bottom);
}

bool CActivityPicker::archiveMode() const { return DeskIsArchiveMode() != 0; }

void CActivityPicker::ChangeActivityIndication(const QPoint& point) {
  const int n = activityAt(point);
  // A point outside the activities keeps the previous indication.
  if (!n) return;
  m_nIndicated = n;
  InvalidateActivities(-1);
}

void CActivityPicker::beginTracking(const QPoint& point) {
  m_nTracking = 2;
  m_nFocusState = 2;
  // The current activity is noted so that mouseMoveEvent can go back to it when the pointer leaves
  // the inner rectangle during the drag.
  m_nNoted = m_nCurrent;
  m_nIndicated = m_nCurrent;
  ChangeActivityIndication(point);
}

void CActivityPicker::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || archiveMode()) {
    QWidget::mousePressEvent(e);
    return;
  }
  // Tracking has to start before the focus is taken: focusInEvent resets m_nIndicated to the
  // current activity when m_nFocusState is 0, which would lose the activity just pressed.
  if (InnerRect().contains(e->position().toPoint())) beginTracking(e->position().toPoint());
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
}

void CActivityPicker::mouseMoveEvent(QMouseEvent* e) {
  // Moves count only between a press that began tracking and its release.
  if (m_nTracking != 2) return;
  const QPoint pt = e->position().toPoint();
  if (InnerRect().contains(pt)) {
    ChangeActivityIndication(pt);
  } else if (m_nIndicated != m_nNoted) {
    m_nIndicated = m_nNoted;
    InvalidateActivities(-1);
  }
}

void CActivityPicker::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  if (archiveMode()) {
    // No tracking may outlive the click (a double click starts one here too).
    m_nTracking = 0;
    m_nFocusState = 0;
    InvalidateActivities(-1);
    return;
  }
  const QPoint pt = e->position().toPoint();
  if (InnerRect().contains(pt)) {
    const int n = activityAt(pt);
    // A release on the activity that is already current emits nothing, and one outside the inner
    // rectangle leaves the choice as it was.
    if (n && n != m_nCurrent) {
      const int old = m_nCurrent;
      m_nCurrent = n;
      // m_nCurrent is set first, so a slot that runs directly from this signal already finds the
      // new activity.
      emit activitySwitched(n - 1);
      InvalidateActivities(old);
    }
    InvalidateActivities(n);
  } else {
    InvalidateActivities(-1);
  }
  m_nTracking = 0;
  m_nFocusState = 0;
  // Painted once more now that the state is 0, which removes the focus frame and highlights
  // m_nCurrent.
  InvalidateActivities(-1);
}

void CActivityPicker::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint pt = e->position().toPoint();
  // Qt delivers press, release and then the double click, so the first release has normally put
  // the state back to 0. Tracking starts again here to make m_nIndicated the activity under the
  // pointer before it is reported. With activity 2 indicated, the signal carries 1 and the posted
  // message 2.
  if (InnerRect().contains(pt) && m_nFocusState == 0) beginTracking(pt);
  emit activityDoubleClicked(m_nIndicated - 1);
}

void CActivityPicker::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right) {
    // An arrow key steps from the indicated activity and makes the result current at once, without
    // waiting for a release. Left on activity 1 gives 0 and is dropped; since the base class is
    // not called then, the event stays accepted and does not travel on to the parent.
    const int next = m_nIndicated + (e->key() == Qt::Key_Left ? -1 : 1);
    if (next < 1 || next > m_names.size()) return;  // no wrap: dropped
    const int old = m_nIndicated;
    m_nIndicated = m_nCurrent = next;
    m_nFocusState = 2;
    InvalidateActivities(old);
    InvalidateActivities(next);
    emit activitySwitched(next - 1);
    // Reset only after the two repaints above, which need state 2 to draw the focus frame.
    m_nFocusState = 0;
    QWidget::keyPressEvent(e);
    return;
  }
  m_nFocusState = 0;
  QWidget::keyPressEvent(e);
}

void CActivityPicker::focusInEvent(QFocusEvent* e) {
  // State 2 means a mouse press is already tracking, and its indication must survive the focus
  // change. Focus that arrives in state 0, by Tab for instance, starts from the current activity.
  if (m_nFocusState == 0) {
    m_nFocusState = 2;
    m_nIndicated = m_nCurrent;
  }
  InvalidateActivities(-1);
  QWidget::focusInEvent(e);
}

void CActivityPicker::focusOutEvent(QFocusEvent* e) {
  m_nFocusState = 0;
  // An indication that was not made current is given up with the focus.
  m_nIndicated = m_nCurrent;
  InvalidateActivities(-1);
  QWidget::focusOutEvent(e);
}

// Selects by an index from 0, which must belong to an existing name because it is stored
// unchecked. The signal goes out even when that activity was already current.
void CActivityPicker::PickActivity(int index) {
  m_nFocusState = 0;
  const int old = m_nCurrent;
  m_nCurrent = index + 1;
  InvalidateActivities(old);
  InvalidateActivities(m_nCurrent);
  emit activitySwitched(index);
}

int CActivityPicker::FindActivity(QChar character, int start) const {
  const QString wanted = QString(character).toUpper();
  const int count = static_cast<int>(m_names.size());
  if (start < 0) start = 0;
  for (int i = 0; i < count; ++i) {
    // The search wraps round, so each name is tried once: with two names and start 1 it looks at
    // 1, then 0. The result counts from 1, like m_nCurrent.
    const int at = (start + i) % count;
    if (m_names[at] == wanted) return at + 1;
  }
  return -1;
}

platform::LRESULT CActivityPicker::OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  if (msg == platform::WM_COMMAND && platform::LOWORD(wParam) == 101) {
    setFocus();  // the past button's command
    return 0;
  }
  return MessageTarget::OnMessage(msg, wParam, lParam);
}
