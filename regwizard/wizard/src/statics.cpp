/*
 * Implements the simple controls a script can put on a wizard page: captions, edit boxes, frames,
 * rules, pictures and a windowless value holder. The constructors read their starting text,
 * height, flags or bitmap from the parsed statement arguments. Text goes through toText on its way
 * to Qt and through toBytes on its way back, so callers deal in bytes. The edit box wraps one of
 * two Qt editors and watches its focus to select text and send a notification.
 */
#include "regwizard/wizard/statics.h"

#include <platform/ui/dialog.h>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "bytes.h"
#include "logging.h"

namespace regwizard::wizard {

WzCaption::WzCaption(QWidget* parent, const engine::StatementArguments& arguments)
    : QLabel(parent), WzWind(this) {
  // Without this QLabel guesses the format, and script text that looks like markup would be
  // rendered instead of shown as written.
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  platform::setControlId(this, kControlId);
  setWindowText(arguments.text);
}

void WzCaption::setWindowText(QByteArrayView text) { setText(toText(text)); }

QByteArray WzCaption::windowText() const { return toBytes(text()); }

// Any first letter but C or R aligns left, and the second character is ignored.
void WzCaption::applyAlignment(char first, char) {
  const Qt::Alignment horizontal = first == 'C'   ? Qt::AlignHCenter
                                   : first == 'R' ? Qt::AlignRight
                                                  : Qt::AlignLeft;
  setAlignment(horizontal | Qt::AlignTop);
}

WzEdit::WzEdit(QWidget* parent, const engine::StatementArguments& arguments, uint32_t defaultFlags,
               bool startsTabGroup)
    : QWidget(parent), WzWind(this), startsTabGroup_(startsTabGroup) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  const bool framed = !(defaultFlags & engine::flag::kNoClientEdge);
  QWidget* editor = nullptr;
  // Exactly one of plain_ and line_ gets created here, and the other methods branch on plain_. A
  // height equal to the limit still gives the one-line editor.
  if (arguments.rect.height() > kSingleLineHeight) {
    plain_ = new QPlainTextEdit(this);
    // Tab has to move on to the next control; by default this editor would insert a tab character.
    plain_->setTabChangesFocus(true);
    if (!framed) plain_->setFrameStyle(QFrame::NoFrame);
    editor = plain_;
  } else {
    line_ = new QLineEdit(this);
    line_->setFrame(framed);
    editor = line_;
  }
  layout->addWidget(editor);
  platform::setControlId(editor, kControlId);
  setFocusProxy(editor);
  // Focus lands on the inner editor because of the proxy, so the focus events must be watched
  // there, not on this wrapper.
  editor->installEventFilter(this);
  setWindowText(arguments.text);
}

QWidget* WzEdit::editor() const { return plain_ ? static_cast<QWidget*>(plain_) : line_; }

void WzEdit::setWindowText(QByteArrayView text) {
  if (plain_) {
    QString value = toText(text);
    value.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    plain_->setPlainText(value);
  } else {
    line_->setText(toText(text));
  }
}

// The multi-line editor holds bare line feeds, so line ends are widened again: "a\r\nb" is stored
// as "a\nb" and read back as "a\r\nb".
QByteArray WzEdit::windowText() const {
  if (!plain_) return toBytes(line_->text());
  QString value = plain_->toPlainText();
  value.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  return toBytes(value);
}

// Focus is set before the range, because the focus-in handling in eventFilter selects the whole
// text and would overwrite it. A negative end means the end of the text: 2, -1 on "hello" selects
// "llo".
void WzEdit::selectText(int start, int end) {
  editor()->setFocus(Qt::OtherFocusReason);
  if (plain_) {
    QTextCursor cursor = plain_->textCursor();
    // The document counts its closing paragraph mark as a character, so an empty text has count 1
    // and length 0.
    const int length = plain_->document()->characterCount() - 1;
    cursor.setPosition(std::clamp(start, 0, length));
    cursor.setPosition(end < 0 ? length : std::clamp(end, 0, length), QTextCursor::KeepAnchor);
    plain_->setTextCursor(cursor);
  } else {
    const int length = static_cast<int>(line_->text().size());
    const int from = std::clamp(start, 0, length);
    line_->setSelection(from, (end < 0 ? length : std::clamp(end, 0, length)) - from);
  }
}

bool WzEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor()) {
    if (event->type() == QEvent::FocusIn) {
      if (plain_) {
        plain_->selectAll();
        plain_->ensureCursorVisible();
      } else {
        line_->selectAll();
      }
    } else if (event->type() == QEvent::FocusOut) {
      if (plain_) {
        QTextCursor cursor = plain_->textCursor();
        cursor.clearSelection();
        plain_->setTextCursor(cursor);
      } else {
        line_->deselect();
      }
      // Sent whenever focus leaves, whether or not the text changed.
      notify(engine::command::kEditLeft);
    }
  }
  return QWidget::eventFilter(watched, event);
}

WzBox::WzBox(QWidget* parent, const engine::StatementArguments& arguments) : QGroupBox(parent), WzWind(this) {
  platform::setControlId(this, kControlId);
  setWindowText(arguments.text);
}

void WzBox::setWindowText(QByteArrayView text) { setTitle(toText(text)); }

QByteArray WzBox::windowText() const { return toBytes(title()); }

WzHorizRule::WzHorizRule(QWidget* parent, const engine::StatementArguments&)
    : QWidget(parent), WzWind(this) {}

void WzHorizRule::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(QColor(0x55, 0x55, 0x55));
  painter.drawLine(0, 0, 999, 0);
  painter.setPen(QColor(0xEE, 0xEE, 0xEE));
  painter.drawLine(0, 1, 999, 1);
}

WzDibWind::WzDibWind(QWidget* parent, const engine::StatementArguments& arguments)
    : CDibWnd(parent), WzWind(this) {
  QWidget::setWindowTitle(QStringLiteral("BMap"));
  platform::setControlId(this, kControlId);
  setEnabled(false);
  if (!dib().loadResource(arguments.bitmap))
    qCWarning(lcWizard) << "The picture" << arguments.bitmap << "is missing:" << dib().errorString();
  dib().setBackground(arguments.flags & 0x1);
  // The script supplies just the position; the size is the bitmap's own, so this must follow
  // loadResource.
  setGeometry(QRect(arguments.rect.topLeft(), dib().size()));
}

WzDataHolder::WzDataHolder(const engine::StatementArguments& arguments)
    : WzWind(nullptr), value_(arguments.text) {}

}  // namespace regwizard::wizard
