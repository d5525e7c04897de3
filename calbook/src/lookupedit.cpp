/*
 * Applies a typed key to the text first and only then asks the list whether some row begins with
 * the result; a miss is undone. Moves of the list's row go through ShowMatch or SelectFirstRow,
 * which drop the old selection, set the new one and emit lookupRowChanged. The list is borrowed,
 * may be null, and is checked before use.
 */
#include "lookupedit.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QScrollBar>

#include "addresssidelist.h"
#include "platform/messagebox.h"

CLookupEdit::CLookupEdit(QWidget* parent) : COrvoEdit(parent) {}

CLookupEdit::~CLookupEdit() = default;

void CLookupEdit::ClearLookup() {
  selectAll();
  ensureCursorVisible();
  textCursor().removeSelectedText();
  SetWindowText(QString());
}

void CLookupEdit::SelectFirstRow() {
  if (m_pList) {
    m_pList->SetCurSel(-1);
    m_pList->SetCurSel(0);
  }
  emit lookupRowChanged();
}

// A row out of view gets its predecessor above it when two rows fit: with rows 20 high and a
// client height of 100, row 7 appears under row 6; at height 30 row 7 itself is on top.
void CLookupEdit::ShowMatch(int row) {
  if (!m_pList) return;
  const CRect item = m_pList->GetItemRect(row);
  const int clientHeight = m_pList->viewport()->height();
  if (item.top < 0 || item.bottom > clientHeight) {
    const bool room = clientHeight >= 2 * m_pList->ItemHeight() && row > 0;
    m_pList->SetTopIndex(room ? row - 1 : row);
  }
  m_pList->SetCurSel(-1);
  m_pList->SetCurSel(row);
  emit lookupRowChanged();
}

void CLookupEdit::OnChar(QKeyEvent* event) {
  const QString before = GetWindowText();
  typeCharacter(event);
  const QString after = GetWindowText();
  if (after.isEmpty()) {
    SelectFirstRow();
    return;
  }
  const int row = m_pList ? m_pList->FindPrefix(after) : -1;
  if (row >= 0) {
    ShowMatch(row);
    return;
  }
  // True when the key was appended: "Sm" plus "x" gives "Smx", so "Sm" comes back. An insertion in
  // the middle or over a selection fails this test, and the whole look-up starts again.
  if (after == before + event->text()) {
    // The character is refused: the text before comes back.
    SetWindowText(before);
    moveCursor(QTextCursor::End);
  } else {
    ClearLookup();
    SelectFirstRow();
  }
  platform::MessageBeep(0xFFFFFFFF);
}

void CLookupEdit::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (m_pList) {
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
        QCoreApplication::sendEvent(m_pList, &copy);
      }
      return;
    default:
      break;
  }
  const QString text = event->text();
  // Backspace carries text in Qt and is not excluded here, so it runs through OnChar and the
  // shortened text is looked up again.
  const bool character = !text.isEmpty() && !(event->modifiers() & Qt::ControlModifier) &&
                         event->key() != Qt::Key_Delete && event->key() != Qt::Key_Escape &&
                         event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter &&
                         event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab;
  if (character) {
    OnChar(event);
    return;
  }
  COrvoEdit::keyPressEvent(event);
}
