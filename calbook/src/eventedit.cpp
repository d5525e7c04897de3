/*
 * Gives a time grid's in-place editor its keyboard, focus and menu behaviour. Plain Tab, plain
 * Enter and Escape are turned into key presses for the parent grid, while other keys go on to the
 * base edit. Losing focus is reported to the grid as a message. The context menu and the grid's
 * own calls work on the same text cursor, document and undo stack.
 */
#include "eventedit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>

#include "calbookstrings.h"
#include "eventgrid.h"
#include "module.h"
#include "platform/messages.h"

CEventEdit::CEventEdit(QWidget* grid) : COrvoEdit(grid) {
  SetMultiLine(true);
  setFrameShape(QFrame::NoFrame);
  // Together with the Tab case in keyPressEvent: were this true, Qt would use Tab to move the
  // focus and the grid would not get the key.
  setTabChangesFocus(false);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFont(calbook::ViewFont(0));
  document()->setDocumentMargin(0);
  // Switching undo off empties the undo stack, so the editor starts without any step to undo.
  setUndoRedoEnabled(false);
  setUndoRedoEnabled(true);
  setGeometry(0, 0, 0, 0);
  hide();
}

// Defined here because the header only forward-declares QMenu, and unique_ptr needs the complete
// type to delete it.
CEventEdit::~CEventEdit() = default;

void CEventEdit::SetActive(int active) {
  // Stored before show() or hide(), because hiding a focused editor runs focusOutEvent, and
  // IsActive() must already give the new state by then.
  m_nActive = active;
  if (active == 1)
    show();
  else
    hide();
}

bool CEventEdit::CanUndo() const { return document()->isUndoAvailable(); }
void CEventEdit::Undo() { undo(); }

void CEventEdit::SelectAll() { selectAll(); }

void CEventEdit::Clear() {
  // textCursor() returns a copy, so the changed cursor has to be set back.
  QTextCursor cursor = textCursor();
  cursor.removeSelectedText();
  setTextCursor(cursor);
}

void CEventEdit::DeleteNext() {
  QTextCursor cursor = textCursor();
  cursor.deleteChar();
  setTextCursor(cursor);
}

bool CEventEdit::HasSelection() const { return textCursor().hasSelection(); }

bool CEventEdit::IsEmptyText() const {
  // A block's length counts its closing separator, so an empty document is one block of length 1.
  return document()->blockCount() == 1 && document()->firstBlock().length() <= 1;
}

// Counts paragraphs; a long line that wraps still counts as one.
int CEventEdit::LineCount() const { return document()->blockCount(); }

void CEventEdit::ScrollCaret() { ensureCursorVisible(); }

void CEventEdit::SendKeyToGrid(int key, Qt::KeyboardModifiers modifiers) {
  QWidget* grid = parentWidget();
  if (!grid) return;
  // The event lives on the stack, which works only because sendEvent delivers it before returning.
  QKeyEvent event(QEvent::KeyPress, key, modifiers);
  QCoreApplication::sendEvent(grid, &event);
}

void CEventEdit::keyPressEvent(QKeyEvent* event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      if (!ctrl) {
        SendKeyToGrid(event->key(), event->modifiers());
        return;
      }
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!ctrl) {
        // Enter ends the editing as Escape does; the text is kept.
        SendKeyToGrid(Qt::Key_Escape, Qt::NoModifier);
        return;
      }
      {
        // Ctrl+Enter: a line break.
        QKeyEvent plain(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        // The base class gets a Return without Ctrl, so it treats it as an ordinary line break.
        COrvoEdit::keyPressEvent(&plain);
      }
      return;
    case Qt::Key_Escape:
      SendKeyToGrid(Qt::Key_Escape, Qt::NoModifier);
      return;
    default:
      break;
  }
  COrvoEdit::keyPressEvent(event);
}

void CEventEdit::focusOutEvent(QFocusEvent* event) {
  COrvoEdit::focusOutEvent(event);
  // LPARAM carries the widget that has the focus now, null if none has.
  if (auto* grid = dynamic_cast<platform::MessageTarget*>(parentWidget()))
    platform::SendMessage(grid, WM_EVENTEDIT_KILLFOCUS, 0,
                          reinterpret_cast<platform::LPARAM>(QApplication::focusWidget()));
}

void CEventEdit::RunMenuCommand(int id) {
  switch (id) {
    case ID_EDITOR_UNDO:
      undo();
      break;
    case ID_EDITOR_CUT:
      // Copy comes first, since Clear removes the selection it reads.
      copy();
      Clear();
      break;
    case ID_EDITOR_COPY:
      copy();
      break;
    case ID_EDITOR_PASTE:
      Paste();
      viewport()->update();
      break;
    case ID_EDITOR_DELETE:
      Clear();
      break;
    case ID_EDITOR_SELECT_ALL:
      selectAll();
      ensureCursorVisible();
      break;
    case ID_EDITOR_EDIT:
      if (auto* grid = dynamic_cast<CEventGrid*>(parentWidget())) grid->OnCommand(ID_EVENT_EDIT);
      break;
    default:
      break;
  }
}

void CEventEdit::contextMenuEvent(QContextMenuEvent* event) {
  // Replacing the pointer deletes the previous menu. The menu is a member because popup() returns
  // while it is still open.
  m_pMenu = std::make_unique<QMenu>(this);
  auto add = [this](uint32_t text, int id, bool enabled) {
    QAction* action = m_pMenu->addAction(calbook::Text(text));
    action->setData(id);
    action->setEnabled(enabled);
    QObject::connect(action, &QAction::triggered, this, [this, id] { RunMenuCommand(id); });
  };
  // The enabled states are worked out once, as the menu opens.
  const bool selection = HasSelection();
  const QMimeData* clip = QApplication::clipboard()->mimeData();
  add(calbook::IDS_EDITOR_UNDO, ID_EDITOR_UNDO, CanUndo());
  m_pMenu->addSeparator();
  add(calbook::IDS_EDITOR_CUT, ID_EDITOR_CUT, selection);
  add(calbook::IDS_EDITOR_COPY, ID_EDITOR_COPY, selection);
  add(calbook::IDS_EDITOR_PASTE, ID_EDITOR_PASTE, clip && clip->hasText());
  add(calbook::IDS_EDITOR_DELETE, ID_EDITOR_DELETE, selection);
  m_pMenu->addSeparator();
  add(calbook::IDS_EDITOR_SELECT_ALL, ID_EDITOR_SELECT_ALL, !IsEmptyText());
  m_pMenu->addSeparator();
  add(calbook::IDS_EDITOR_EDIT, ID_EDITOR_EDIT, true);
  m_pMenu->popup(event->globalPos());
}
