/*
 * Narrows what can be typed into a line edit and pairs that edit with two arrow buttons that step
 * its number. The buttons' clicks and the edit's Up and Down keys, caught by an event filter, both
 * end in Step, which reads the edit's text afresh and writes the new number back. The text is thus
 * the only store of the value, and SetBuddy must come before stepping can have an effect.
 */
#include "numericedit.h"

#include <QKeyEvent>
#include <QToolButton>

#include "deskcore/ui/uistrings.h"
#include "platform/messagebox.h"

CNumericEdit::CNumericEdit(QWidget* parent) : QLineEdit(parent) {}

// On failure the caller's value is left untouched. Empty text fails, while a pasted "-5" passes,
// so a caller needing a range must check it.
bool CNumericEdit::GetWholeNumber(int& value) {
  bool ok = false;
  const int read = text().trimmed().toInt(&ok);
  if (ok) {
    value = read;
    return true;
  }
  platform::AfxMessageBox(deskcore::ui::LoadUiString(deskcore::ui::IDS_ENTER_WHOLE_NUMBER),
                          platform::MB_OK | platform::MB_ICONEXCLAMATION);
  setFocus(Qt::OtherFocusReason);
  selectAll();
  return false;
}

void CNumericEdit::keyPressEvent(QKeyEvent* event) {
  const QString typed = event->text();
  const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  // A typed character (not a key's command, nor backspace) must be one of the digits.
  if (!command && typed.size() == 1 && typed.front().isPrint() && !m_strAccepted.contains(typed.front())) {
    platform::MessageBeep(0x0FFFFFFF);
    return;
  }
  QLineEdit::keyPressEvent(event);
}

CUpDown::CUpDown(QWidget* parent)
    : QWidget(parent), m_pUp(new QToolButton(this)), m_pDown(new QToolButton(this)) {
  for (QToolButton* button : {m_pUp, m_pDown}) {
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
  }
  m_pUp->setArrowType(Qt::UpArrow);
  m_pDown->setArrowType(Qt::DownArrow);
  QObject::connect(m_pUp, &QToolButton::clicked, this, [this] { Step(1); });
  QObject::connect(m_pDown, &QToolButton::clicked, this, [this] { Step(-1); });
}

void CUpDown::SetBuddy(CNumericEdit* buddy) {
  if (m_pBuddy) m_pBuddy->removeEventFilter(this);
  m_pBuddy = buddy;
  if (!buddy) return;
  buddy->installEventFilter(this);
  // Aligned right: the control takes the buddy's right end.
  const QRect r = buddy->geometry();
  // Two thirds of the buddy's height, at least 12: a height of 21 gives 14, a height of 12 gives
  // 12 rather than 8.
  const int width = std::max(12, r.height() * 2 / 3);
  buddy->setGeometry(r.x(), r.y(), std::max(0, r.width() - width), r.height());
  setGeometry(r.x() + r.width() - width, r.y(), width, r.height());
}

void CUpDown::SetRange(int lower, int upper) {
  m_nLower = std::min(lower, upper);
  m_nUpper = std::max(lower, upper);
}

void CUpDown::Step(int direction) {
  if (!m_pBuddy) return;
  bool ok = false;
  int value = m_pBuddy->text().trimmed().toInt(&ok);
  // Unreadable or out-of-range text becomes the lower end without a step. With 1..99, 150 gives 1
  // in either direction, 99 stepped up gives 1, and 1 stepped down gives 99.
  if (!ok || value < m_nLower || value > m_nUpper) {
    value = m_nLower;
  } else {
    value += direction;
    if (value > m_nUpper) value = m_nLower;
    if (value < m_nLower) value = m_nUpper;
  }
  m_pBuddy->setText(QString::number(value));
}

bool CUpDown::eventFilter(QObject* watched, QEvent* event) {
  // While this control is hidden, the arrow keys stay with the edit.
  if (watched == m_pBuddy && event->type() == QEvent::KeyPress && !isHidden()) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      Step(key == Qt::Key_Up ? 1 : -1);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void CUpDown::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int half = height() / 2;
  m_pUp->setGeometry(0, 0, width(), half);
  // The lower button takes the odd pixel: a height of 21 splits into 10 and 11.
  m_pDown->setGeometry(0, half, width(), height() - half);
}
