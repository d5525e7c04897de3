/*
 * Writes displayer output to a label in a dialog or to a plain text edit. Both classes tolerate a
 * missing target by doing nothing; the label shows only the latest text, while the edit keeps
 * adding to its end.
 */
#include "regwizard/wizard/displayer.h"

#include <platform/ui/dialog.h>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "bytes.h"

namespace regwizard::wizard {

DialogStaticDisplayer::DialogStaticDisplayer(QWidget* dialog, int controlId, data::Clock& clock)
    : Displayer(clock),
      label_(dialog && controlId != 0 ? platform::findControl<QLabel>(dialog, controlId) : nullptr) {}

void DialogStaticDisplayer::clear() {
  if (label_) label_->clear();
}

// Replaces the label's text, unlike the text edit's version, which appends.
void DialogStaticDisplayer::rawWrite(QByteArrayView bytes) {
  if (label_) label_->setText(toText(bytes));
}

TextDisplayer::TextDisplayer(QPlainTextEdit* edit, data::Clock& clock) : Displayer(clock), edit_(edit) {}

void TextDisplayer::clear() {
  if (edit_) edit_->clear();
}

void TextDisplayer::rawWrite(QByteArrayView bytes) {
  if (!edit_) return;
  QString text = toText(bytes);
  text.remove(QLatin1Char('\r'));
  // insertPlainText() works at the cursor and replaces a selection, so the cursor first goes to
  // the end; otherwise text the user had marked would be overwritten.
  edit_->moveCursor(QTextCursor::End);
  edit_->ensureCursorVisible();
  edit_->insertPlainText(text);
  edit_->moveCursor(QTextCursor::End);
  edit_->ensureCursorVisible();
}

}  // namespace regwizard::wizard
