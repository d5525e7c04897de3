/*
 * Restricts an amount field to digits and one kind of decimal separator, and converts between its
 * text and the stored form, which uses a point. Typed characters are filtered one by one, while
 * clipboard and dropped text goes through pasteText, which enforces the length limit. All paths
 * ask DecimalSeparator, so typing, pasting and conversion agree on the character.
 */
#include "expbook/amountedit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

#include "deskcore/currency.h"
#include "expbook/strings.h"
#include "platform/messagebox.h"
#include "platform/resources.h"

namespace {
void beep() { platform::MessageBeep(0); }
}  // namespace

CAmountEdit::CAmountEdit(QWidget* parent) : COrvoEdit(parent) {}

CAmountEdit::~CAmountEdit() = default;

QChar CAmountEdit::DecimalSeparator() {
  CurrencyFormat format;
  GetDefaultCurrencyFormat(format, 0);
  // Only the first character of the format's separator counts; an empty one falls back to a point.
  return format.DecimalSep.isEmpty() ? QChar(u'.') : format.DecimalSep.front();
}

void CAmountEdit::keyPressEvent(QKeyEvent* event) {
  const QString typed = event->text();
  const bool character =
      typed.size() == 1 && typed[0].isPrint() && !(event->modifiers() & Qt::ControlModifier);
  // Backspace, arrows and Ctrl shortcuts carry no printable text, so they skip the filter.
  if (!character) {
    COrvoEdit::keyPressEvent(event);
    return;
  }
  const QChar c = typed[0];
  const QChar separator = DecimalSeparator();
  // A separator inside the selection is about to be replaced: it does not count.
  const QTextCursor cursor = textCursor();
  const QString text = toPlainText();
  const QString outside = text.left(cursor.selectionStart()) + text.mid(cursor.selectionEnd());
  if (m_bBlock || (c == separator && outside.contains(separator))) {
    beep();
    return;
  }
  if (c == separator || (c >= u'0' && c <= u'9')) {
    COrvoEdit::keyPressEvent(event);
    return;
  }
  beep();
}

void CAmountEdit::Paste() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data || !data->hasText()) {
    update();
    return;
  }
  pasteText(data->text());
}

void CAmountEdit::insertFromMimeData(const QMimeData* source) {
  if (source && source->hasText()) pasteText(source->text());
}

void CAmountEdit::pasteText(const QString& text) {
  const QChar separator = DecimalSeparator();
  // Takes only the leading run: "12 USD" gives "12", while "$12" gives nothing and leaves the
  // field unchanged.
  qsizetype n = 0;
  while (n < text.size() && ((text[n] >= u'0' && text[n] <= u'9') || text[n] == separator)) ++n;
  QString run = text.left(n);
  if (run.isEmpty()) return;
  QTextCursor cursor = textCursor();
  const QString whole = toPlainText();
  // Selected text is not counted because the paste replaces it. With a limit of 10 and 8 counted
  // outside the selection, room is 2, so "12345" becomes "12" after a Yes.
  const int room = m_nMaxChars - GetVirtualCharCount(whole.left(cursor.selectionStart())) -
                   GetVirtualCharCount(whole.mid(cursor.selectionEnd()));
  if (room <= 0) {
    beep();
    return;
  }
  if (run.size() > room) {
    QString question;
    {
      platform::ResourceScope scope(&expbook::Resources());
      question = expbook::String(IDS_EXP_PASTE_TRUNCATED);
    }
    if (platform::AfxMessageBox(question, platform::MB_YESNO | platform::MB_ICONQUESTION) !=
        platform::IDYES) {
      ensureCursorVisible();
      return;
    }
    run.truncate(room);
  }
  // The run goes in place of the selection directly: the clipboard keeps what it holds.
  cursor.insertText(run);
  // textCursor() returned a copy, so the widget's own cursor must be set to follow the insertion.
  setTextCursor(cursor);
  // Drops the undo history, so a paste cannot be undone.
  document()->clearUndoRedoStacks();
  ensureCursorVisible();
}

namespace expbook {

QString AmountForEdit(const QString& stored) {
  QString shown = stored;
  shown.replace(u'.', CAmountEdit::DecimalSeparator());
  return shown;
}

// Skips other characters and stops at a second separator: with a comma, "1.234,50" becomes
// "1234.50" before formatting. Without a digit the result is a null string, not zero.
QString AmountFromEdit(const QString& text, unsigned langId) {
  const QChar separator = CAmountEdit::DecimalSeparator();
  QString number;
  bool point = false, digit = false;
  for (const QChar c : text) {
    if (c >= u'0' && c <= u'9') {
      number += c;
      digit = true;
    } else if (c == separator) {
      if (point) break;
      number += u'.';
      point = true;
    }
  }
  return digit ? FormatAmount(number, langId, 7, 1) : QString();
}

}  // namespace expbook

CAttendeesEditDlg::CAttendeesEditDlg(const QString& heading, QWidget* parent) : CNoteEditDlg(parent) {
  // Set after the base constructor, so the caller's heading replaces any title set there.
  m_strTitle = heading;
}
