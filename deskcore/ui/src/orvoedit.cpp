/*
 * A plain text field that checks typing, input method commits and pastes against m_nMaxChars
 * before they change the text, counting a line break as one character. Inside the widget breaks
 * are LF, while GetWindowText hands out CR LF and SetWindowText takes either. Typed keys go from
 * keyPressEvent to typeCharacter, and pastes go through insertFromMimeData to pasteText, which may
 * offer to cut the text. m_bBlock refuses edits and mouse access without making the widget
 * read-only, so each event handler tests it itself.
 */
#include "deskcore/ui/orvoedit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>

#include "deskcore/ui/uistrings.h"
#include "platform/messagebox.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// The widget holds line breaks as LF alone.
QString toWidgetText(QString text) {
  // CR LF must go first; otherwise its CR would become a second LF and double the line break.
  text.replace(kCrLf, QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  return text;
}

QString toRecordText(QString text) {
  text.replace(QStringLiteral("\n"), kCrLf);
  return text;
}

// Delete and Escape can carry a control code as their text, so a non-empty text alone does not
// prove a typed character. Backspace does pass as one, and typeCharacter makes the exception for
// it.
bool isCharacter(const QKeyEvent* e) {
  if (e->text().isEmpty()) return false;
  switch (e->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Escape:
      return false;
    default:
      return true;
  }
}
}  // namespace

COrvoEdit::COrvoEdit(QWidget* parent) : QPlainTextEdit(parent) {
  setAcceptDrops(false);  // the window system's edit takes no drops; a drop would skip the limit
  setTabChangesFocus(true);
  updateLineMode();
}

COrvoEdit::~COrvoEdit() = default;

void COrvoEdit::SetMultiLine(bool multiLine) {
  m_bMultiLine = multiLine;
  updateLineMode();
}

void COrvoEdit::updateLineMode() {
  if (m_bMultiLine) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Lifts the fixed height that single-line mode sets, so that a switch back to several lines
    // can grow again.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
  } else {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // sizeHint depends on m_bMultiLine, so the flag has to be set before this runs.
    const int h = sizeHint().height();
    setFixedHeight(h);
  }
  updateGeometry();
}

QSize COrvoEdit::sizeHint() const {
  if (m_bMultiLine) return QPlainTextEdit::sizeHint();
  const int line = fontMetrics().height();
  // The document margin and the frame each count on both sides: a 15-high line with margin 4 and
  // frame 1 gives 15 + 8 + 2 = 25.
  const int margins = static_cast<int>(2 * document()->documentMargin()) + 2 * frameWidth();
  return QSize(fontMetrics().averageCharWidth() * 20 + margins, line + margins);
}

QSize COrvoEdit::minimumSizeHint() const {
  if (m_bMultiLine) return QPlainTextEdit::minimumSizeHint();
  return QSize(fontMetrics().averageCharWidth() * 4, sizeHint().height());
}

QString COrvoEdit::GetWindowText() const { return toRecordText(toPlainText()); }

// The limit is not applied here, so the field can hold more than m_nMaxChars afterwards. A
// single-line field keeps just the text before the first break.
void COrvoEdit::SetWindowText(const QString& text) {
  QString shown = toWidgetText(text);
  if (!m_bMultiLine) shown = shown.section(u'\n', 0, 0);
  setPlainText(shown);
}

int COrvoEdit::GetVirtualCharCount() const {
  // The widget keeps a line break as one character already.
  return static_cast<int>(toPlainText().size());
}

int COrvoEdit::GetVirtualCharCount(const QString& text) {
  // Expects breaks as CR LF: "ab\r\ncd" has 6 characters and counts as 5. A lone CR or LF still
  // counts as one.
  return static_cast<int>(text.size() - text.count(kCrLf));
}

bool COrvoEdit::IsTextSelected() const { return textCursor().hasSelection(); }

void COrvoEdit::Paste() { paste(); }

// Cuts text so that at most room characters remain by the virtual count, where CR is free and LF
// counts. The cut never splits a CR LF pair: "ab\r\ncd" with room 3 gives "ab\r\n", and with room
// 2 the LF is one too many, so the cut moves back before the CR and gives "ab".
QString COrvoEdit::FitPasteText(const QString& text, int room) {
  int counted = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r') continue;
    if (++counted > room) {
      qsizetype cut = i;
      if (text[i] == u'\n' && i > 0 && text[i - 1] == u'\r') --cut;
      return text.left(cut);
    }
  }
  return text;
}

void COrvoEdit::beepAndReportFull() {
  platform::MessageBeep(0xFFFFFFFF);
  emit fieldFull();
}

void COrvoEdit::typeCharacter(QKeyEvent* e) {
  const int repeat = qMax(1, e->count());
  const bool isBackspace = e->key() == Qt::Key_Backspace;
  // A selection lets the key through at the limit because typing replaces it, and Backspace
  // because it shortens the text. A compressed auto-repeat event counts for all its repeats.
  if (GetVirtualCharCount() + repeat <= m_nMaxChars || IsTextSelected() || isBackspace) {
    QPlainTextEdit::keyPressEvent(e);
    return;
  }
  if (e->key() == Qt::Key_Tab) return;  // dropped without a sound
  beepAndReportFull();
}

void COrvoEdit::keyPressEvent(QKeyEvent* e) {
  const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  if (!m_bMultiLine && enter) {
    e->ignore();  // the dialog's default button
    return;
  }
  if (e->key() == Qt::Key_Tab && (e->modifiers() & Qt::ControlModifier)) {
    // Ctrl+Tab types a tab into a note; at the limit it is refused.
    if (GetVirtualCharCount() + qMax(1, e->count()) > m_nMaxChars && !IsTextSelected()) {
      beepAndReportFull();
      return;
    }
    if (m_bMultiLine && !m_bBlock)
      insertPlainText(QStringLiteral("\t"));
    else
      e->ignore();
    return;
  }
  // Caught ahead of the base class so that a blocked field can refuse it; otherwise the text
  // reaches pasteText by way of insertFromMimeData.
  if (e->matches(QKeySequence::Paste)) {
    if (m_bBlock) {
      platform::MessageBeep(0xFFFFFFFF);
      return;
    }
    Paste();
    return;
  }
  // Ctrl combinations can carry control codes as text; leaving them out keeps shortcuts such as
  // copy from being counted as typing.
  const bool character = isCharacter(e) && !(e->modifiers() & Qt::ControlModifier);
  if (m_bBlock && (character || e->matches(QKeySequence::Cut) || e->key() == Qt::Key_Delete ||
                   e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo))) {
    platform::MessageBeep(0xFFFFFFFF);
    return;
  }
  if (character) {
    typeCharacter(e);
    return;
  }
  QPlainTextEdit::keyPressEvent(e);
}

void COrvoEdit::inputMethodEvent(QInputMethodEvent* e) {
  // An event with only preedit text has an empty commit string and passes, since composing has not
  // yet added to the text.
  const QString commit = e->commitString();
  if (!commit.isEmpty() &&
      (m_bBlock || (GetVirtualCharCount() + commit.size() > m_nMaxChars && !IsTextSelected()))) {
    beepAndReportFull();
    e->ignore();
    return;
  }
  QPlainTextEdit::inputMethodEvent(e);
}

void COrvoEdit::mousePressEvent(QMouseEvent* e) {
  if (m_bBlock) {
    // Accepting also keeps the press from travelling on to the parent widget.
    e->accept();  // neither activates nor reaches the field
    return;
  }
  QPlainTextEdit::mousePressEvent(e);
}

void COrvoEdit::mouseDoubleClickEvent(QMouseEvent* e) {
  if (m_bBlock) {
    e->accept();
    return;
  }
  QPlainTextEdit::mouseDoubleClickEvent(e);
}

void COrvoEdit::contextMenuEvent(QContextMenuEvent* e) {
  if (m_bBlock) {
    e->accept();
    return;
  }
  QPlainTextEdit::contextMenuEvent(e);
}

bool COrvoEdit::canInsertFromMimeData(const QMimeData* source) const { return source && source->hasText(); }

void COrvoEdit::insertFromMimeData(const QMimeData* source) {
  if (!source || !source->hasText()) {
    viewport()->update();
    return;
  }
  pasteText(source->text());
}

void COrvoEdit::pasteText(QString text) {
  if (text.isEmpty()) return;
  // Clipboard texts of this platform break lines with LF alone.
  text = toRecordText(toWidgetText(text));
  // A form feed becomes a line break; one at the very end is dropped.
  if (text.endsWith(QChar(12))) text.chop(1);
  // This needs the CR LF form made above, because both the single-line cut and GetVirtualCharCount
  // look for that pair.
  text.replace(QChar(12), kCrLf);
  if (!m_bMultiLine) text = text.section(kCrLf, 0, 0);

  QTextCursor cursor = textCursor();
  const QString whole = toPlainText();
  // What would stay once the selection is replaced. Cursor positions count a break as one, as
  // toPlainText does, so they can index whole directly. With 95 characters, 10 of them selected,
  // 85 remain; at a limit of 100 a paste of 20 leads to the question below.
  const int remaining = static_cast<int>(whole.size() - (cursor.selectionEnd() - cursor.selectionStart()));
  if (remaining + GetVirtualCharCount(text) <= m_nMaxChars) {
    cursor.insertText(toWidgetText(text));
    setTextCursor(cursor);
    ensureCursorVisible();
    return;
  }
  const int answer =
      platform::MessageBox(this, deskcore::ui::LoadUiString(deskcore::ui::IDS_PASTE_TRUNCATE),
                           platform::applicationCaption(), platform::MB_YESNO | platform::MB_ICONQUESTION);
  if (answer != platform::IDYES) return;
  const int start = cursor.selectionStart();
  const QString rest = whole.left(start) + whole.mid(cursor.selectionEnd());
  // In the same example 100 - 85 leaves room for 15 characters.
  const int room = m_nMaxChars - static_cast<int>(rest.size());
  // The text outside the selection already fills the field, so agreeing to the cut only deletes
  // the selection.
  if (room <= 0) {
    cursor.removeSelectedText();
    setTextCursor(cursor);
    beepAndReportFull();
    return;
  }
  // Cut in CR LF form, where FitPasteText keeps pairs whole, and only then turned to LF so that
  // its size matches cursor positions.
  const QString inserted = toWidgetText(FitPasteText(text, room));
  // The text is written anew as a whole: this paste cannot be undone.
  setPlainText(rest.left(start) + inserted + rest.mid(start));
  QTextCursor caret(document());
  caret.setPosition(start + static_cast<int>(inserted.size()));
  setTextCursor(caret);
  ensureCursorVisible();
  viewport()->update();
  emit fieldFull();
}
