/*
 * Runs a dialog for editing a plain text note, with a toolbar, a search and printing. OnInitDialog
 * puts m_strNote into the edit and OnOK takes it back, so cancelling leaves the note as it was.
 * The find dialog is a separate window that reports through its findReplace signal, and
 * m_strLastSearch tells a new search from a repeated one. Printing works on a copy of the text and
 * cuts it into pages, with fonts that exist only during PrintNote.
 */
#include "deskcore/ui/noteeditdlg.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "deskcore/deskmessages.h"
#include "deskcore/intltime.h"
#include "deskcore/textutil.h"
#include "deskcore/ui/bitmaps.h"
#include "deskcore/ui/findreplacedlg.h"
#include "deskcore/ui/orvoedit.h"
#include "deskcore/ui/printitems.h"
#include "deskcore/ui/textfit.h"
#include "deskcore/ui/uistrings.h"
#include "orvocmn/orvocmn.h"
#include "platform/resources.h"
#include "platform/ui/view.h"

using namespace deskcore::ui;

namespace {

int preference(const char* key) {
  // The value starts at 1, so an option counts as on if the call leaves it untouched.
  int32_t value = 1;
  CmnReadSettingInt("Preferences", key, &value, 1);
  return value;
}

// The print dialog of the program (a test puts its own in place).
bool runPrintDialog(QPrinter& printer, QWidget* parent) {
  // The setter hands back the runner it replaces, so an empty one goes in for a moment to learn
  // the current one. The current one must be put back before it is called, or the next print would
  // find none.
  platform::PrintDialogRunner current = platform::setPrintDialogRunner({});
  platform::setPrintDialogRunner(current);
  platform::PrintInfo info;
  info.printer = &printer;
  return current(printer, info, parent);
}

// The edit notices focus for the dialog: OK stops being the default button, so that
// Enter makes a new line.
class FocusWatcher : public QObject {
 public:
  FocusWatcher(QObject* parent, QPushButton* ok) : QObject(parent), ok_(ok) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn && ok_) {
      ok_->setDefault(false);
      ok_->setAutoDefault(false);
    }
    // The event has to travel on: returning true would keep the edit from ever seeing that it got
    // focus.
    return QObject::eventFilter(watched, event);
  }

 private:
  QPushButton* ok_;
};

}  // namespace

CNoteEditDlg::CNoteEditDlg(const QString& title, QWidget* parent) : CBaseDialog(kTemplateId, parent, 1, 0) {
  m_strTitle = title;
  DoCommonCTORCode();
}

CNoteEditDlg::CNoteEditDlg(QWidget* parent) : CBaseDialog(kTemplateId, parent, 1, 0) { DoCommonCTORCode(); }

CNoteEditDlg::~CNoteEditDlg() = default;

COrvoFindReplaceDlg* CNoteEditDlg::FindDialog() const { return m_pFindDlg; }

// Shared by both constructors. A further call would empty the note and choose the bitmap again,
// but it stops before building a second set of controls, since a widget can have only one layout.
void CNoteEditDlg::DoCommonCTORCode() {
  m_strNote.clear();
  m_nToolbarBitmap = preference("ColorToolbar") ? 119 : 128;
  if (m_pEdit) return;  // the controls exist already

  setWindowTitle(LoadUiString(IDS_NOTE_EDITOR));
  m_pEdit = new COrvoEdit(this);
  m_pEdit->SetMultiLine(true);
  m_pEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_pEdit->setMinimumSize(320, 200);
  platform::setControlId(m_pEdit, kEditId);
  m_pOK = makeButton(LoadUiString(IDS_OK_BUTTON), platform::IDOK, true);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(m_pOK);
  buttons->addWidget(makeButton(LoadUiString(IDS_CANCEL_BUTTON), platform::IDCANCEL));
  buttons->addWidget(makeButton(LoadUiString(IDS_HELP_BUTTON), IDHELP));
  buttons->addStretch();
  auto* body = new QHBoxLayout;
  body->addWidget(m_pEdit, 1);
  body->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  // The watcher is a child of the dialog, which deletes it.
  m_pEdit->installEventFilter(new FocusWatcher(this, m_pOK));
}

COrvoEdit* CNoteEditDlg::Edit() const { return m_pEdit; }

// Finds a button by the command that createToolbar stored in its data. The separator has no data
// and reads as 0. The result is null without a toolbar or a match.
QAction* CNoteEditDlg::ToolAction(int command) const {
  if (!m_pToolBar) return nullptr;
  for (QAction* a : m_pToolBar->actions())
    if (a->data().toInt() == command) return a;
  return nullptr;
}

void CNoteEditDlg::createToolbar() {
  m_pToolBar = new QToolBar(this);
  platform::setControlId(m_pToolBar, kToolbarId);
  m_pToolBar->setIconSize(QSize(16, 16));
  const QPixmap strip =
      LoadMappedBitmap(kDeskcoreModule, m_nToolbarBitmap, palette().color(QPalette::Button));
  const bool tips = preference("Tooltips") != 0;
  struct Button {
    int command;
    int image;
    void (CNoteEditDlg::*handler)();
  } const kButtons[] = {
      {ID_EDIT_CUT, 0, &CNoteEditDlg::OnCut},
      {ID_EDIT_COPY, 1, &CNoteEditDlg::OnCopy},
      {ID_EDIT_PASTE, 2, &CNoteEditDlg::OnPaste},
      {ID_EDIT_UNDO, 3, &CNoteEditDlg::OnUndo},
  };
  m_pToolBar->addSeparator();
  for (const Button& b : kButtons) {
    // The bitmap is a row of images 16 pixels wide, so image 2, for paste, is copied from x = 32.
    QAction* action = m_pToolBar->addAction(QIcon(strip.copy(b.image * 16, 0, 16, 16)), QString());
    action->setData(b.command);
    if (tips) action->setToolTip(OnToolNeedText(b.command));
    // The handler is copied into the lambda, because b refers to a local array that is gone when a
    // button is pressed.
    connect(action, &QAction::triggered, this, [this, h = b.handler] { (this->*h)(); });
  }
  // The cast relies on DoCommonCTORCode having given the dialog a QVBoxLayout. Position 0 puts the
  // toolbar above the edit.
  static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_pToolBar);
}

void CNoteEditDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_pEdit->SetWindowText(m_strNote);
  if (preference("Toolbar") && !m_pToolBar) createToolbar();
  m_pEdit->setFocus();
  m_pEdit->SetMaxChars(kNoteLimit);
  // The buttons follow the selection, the clipboard and the undo history.
  connect(m_pEdit, &QPlainTextEdit::selectionChanged, this, &CNoteEditDlg::UpdateToolbar);
  connect(m_pEdit, &QPlainTextEdit::undoAvailable, this, &CNoteEditDlg::UpdateToolbar);
  connect(m_pEdit, &QPlainTextEdit::textChanged, this, &CNoteEditDlg::UpdateToolbar);
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &CNoteEditDlg::UpdateToolbar);
  // The text was set before the signals were connected, so the buttons need one update by hand to
  // match the opening state.
  UpdateToolbar();
}

QString CNoteEditDlg::OnToolNeedText(int command) const {
  uint32_t id = 0;
  switch (command) {
    case ID_EDIT_UNDO:
      id = IDS_TIP_UNDO;
      break;
    case ID_EDIT_CUT:
      id = IDS_TIP_CUT;
      break;
    case ID_EDIT_COPY:
      id = IDS_TIP_COPY;
      break;
    case ID_EDIT_PASTE:
      id = IDS_TIP_PASTE;
      break;
    // An unknown command gets an empty tip.
    default:
      return {};
  }
  return LoadUiString(id).left(kToolTipBuffer - 1);
}

void CNoteEditDlg::UpdateToolbar() {
  // The lookups below aren't tested for null. They rely on createToolbar adding these four
  // commands, so a button removed there must go from here too.
  if (!m_pToolBar) return;
  const bool selected = m_pEdit->IsTextSelected();
  const QMimeData* clip = QApplication::clipboard()->mimeData();
  ToolAction(ID_EDIT_CUT)->setEnabled(selected);
  ToolAction(ID_EDIT_COPY)->setEnabled(selected);
  ToolAction(ID_EDIT_PASTE)->setEnabled(clip && clip->hasText());
  ToolAction(ID_EDIT_UNDO)->setEnabled(m_pEdit->document()->isUndoAvailable());
}

void CNoteEditDlg::OnUndo() { m_pEdit->undo(); }
void CNoteEditDlg::OnCut() { m_pEdit->cut(); }
void CNoteEditDlg::OnCopy() { m_pEdit->copy(); }
void CNoteEditDlg::OnPaste() { m_pEdit->Paste(); }

void CNoteEditDlg::closeFindDialog() {
  // Later, from the event loop: the find dialog may be the one asking right now.
  if (m_pFindDlg) QMetaObject::invokeMethod(m_pFindDlg.data(), &QWidget::close, Qt::QueuedConnection);
}

void CNoteEditDlg::OnOK() {
  // The close request ends in the find dialog's OnCancel, which emits findReplace once more and so
  // lets OnFindReplace drop the pointer.
  closeFindDialog();
  m_strNote = m_pEdit->GetWindowText();
  EndDialog(platform::IDOK);
}

void CNoteEditDlg::OnCancel() {
  closeFindDialog();
  EndDialog(platform::IDCANCEL);
}

// ---- finding ---------------------------------------------------------------------------

void CNoteEditDlg::OnFind() {
  // A second request brings the open find dialog forward instead of making another.
  if (m_pFindDlg) {
    m_pFindDlg->activateWindow();
    m_pFindDlg->setFocus();
    return;
  }
  m_pFindDlg = new COrvoFindReplaceDlg;
  connect(m_pFindDlg.data(), &COrvoFindReplaceDlg::findReplace, this, &CNoteEditDlg::OnFindReplace);
  // Forgetting the last search makes the first request count as new, so it starts at the top of
  // the note.
  m_strLastSearch.clear();
  // FindNextString only goes forward, so the choice of direction is hidden and set to down. Create
  // also makes this dialog the parent of the find dialog.
  m_pFindDlg->Create(true, QString(), QString(),
                     COrvoFindReplaceDlg::FR_DOWN | COrvoFindReplaceDlg::FR_HIDEUPDOWN, this);
}

void CNoteEditDlg::OnFindReplace() {
  if (!m_pFindDlg) return;
  // The find dialog deletes itself after this signal, so only the pointer is let go here.
  if (m_pFindDlg->IsTerminating()) {
    m_pFindDlg = nullptr;
    return;
  }
  if (!m_pFindDlg->FindNext()) return;
  const QString text = m_pFindDlg->GetFindString();
  if (text.isEmpty()) return;
  int fromTop = 0;
  // New text starts at the top, while the same text goes on after the last match. Changing only
  // the case or whole word option doesn't restart the search.
  if (text != m_strLastSearch) {
    m_strLastSearch = text;
    fromTop = 1;
  }
  FindNextString(m_pFindDlg->MatchCase(), m_pFindDlg->MatchWholeWord(), fromTop);
}

void CNoteEditDlg::FindNextString(int matchCase, int wholeWords, int fromTop) {
  const QString whole = m_pEdit->toPlainText();
  // A repeated search begins at the end of the selection, which is the last match unless the user
  // moved the cursor. Starting any earlier would find the same match again.
  const int start = fromTop ? 0 : m_pEdit->textCursor().selectionEnd();
  const int p = CompareStrings(m_strLastSearch, whole.mid(start), matchCase, wholeWords, 0);
  if (p >= 0) {
    QTextCursor cursor = m_pEdit->textCursor();
    // The result counts from start, so it has to be added back. With start at 10, a result of 4
    // and a search text of 3 characters, positions 14 to 17 are selected.
    cursor.setPosition(start + p);
    cursor.setPosition(start + p + static_cast<int>(m_strLastSearch.size()), QTextCursor::KeepAnchor);
    m_pEdit->setTextCursor(cursor);
    m_pEdit->ensureCursorVisible();
    m_pEdit->setFocus();
    return;
  }
  // Failing from the top means that the text isn't in the note; failing later means only that no
  // further match follows.
  const QString message = platform::FormatString(
      LoadUiString(fromTop ? IDS_TEXT_NOT_FOUND : IDS_NO_MORE_OCCURRENCES), {m_strLastSearch});
  if (m_pFindDlg) {
    m_pFindDlg->SetErrorText(message);
    // This code runs inside the find dialog's own signal. Queuing the call lets OnOK there return
    // before the message box opens.
    QMetaObject::invokeMethod(m_pFindDlg.data(), &COrvoFindReplaceDlg::OnTextNotFound, Qt::QueuedConnection);
  }
  m_strLastSearch.clear();  // the next request starts from the top
}

// ---- printing --------------------------------------------------------------------------

void CNoteEditDlg::CreatePrintFonts(const QPaintDevice* device) {
  const int dpiY = device->logicalDpiY();
  auto make = [&](int points, QFont::Weight weight) {
    auto font = std::make_unique<QFont>(QApplication::font().family());
    // A point is 1/72 inch, so 10 points at 600 dpi give 6000 / 72, or 83 pixels. The lower limit
    // of 1 is there because Qt refuses a pixel size of 0.
    font->setPixelSize(qMax(1, points * dpiY / 72));
    font->setWeight(weight);
    return font;
  };
  m_pTitleFont = make(12, QFont::Bold);
  m_pFooterFont = make(8, QFont::Normal);
  m_pBodyFont = make(10, QFont::Normal);
  m_pBoldFont = make(10, QFont::Bold);
}

void CNoteEditDlg::DestroyPrintFonts() {
  m_pTitleFont.reset();
  m_pFooterFont.reset();
  m_pBodyFont.reset();
  m_pBoldFont.reset();
}

// The leading colons in the call choose the free function. Without them the method would call
// itself without end.
void CNoteEditDlg::TruncateMultiLineText(QString& text, const QFontMetrics& metrics, const QRect& rect) {
  ::TruncateMultiLineText(text, metrics, rect);
}

void CNoteEditDlg::OnPrint() {
  QPrinter printer;
  printer.setPrintRange(QPrinter::AllPages);
  if (!runPrintDialog(printer, this)) return;
  PrintNote(printer);
}

// Prints the note page by page. Each page measures how much of the remaining text fits, draws that
// part and removes it from the front. An empty note never starts the painter and prints nothing.
void CNoteEditDlg::PrintNote(QPrinter& printer) {
  const PAGESETUPDLG* setup = DeskGetPageSetup();
  CreatePrintFonts(&printer);
  const CIntlTime printTime(platform::currentTime());
  QString remaining = m_pEdit->toPlainText();
  printer.setDocName(LoadUiString(IDS_NOTE_EDITOR));
  const int dpiX = printer.logicalDpiX(), dpiY = printer.logicalDpiY();

  QPainter painter;
  for (int page = 1; !remaining.isEmpty(); ++page) {
    if (page == 1) {
      // Starting the painter opens the first page, so newPage is needed only from the second one
      // on. If the start fails, the loop ends and the fonts are still released below.
      if (!painter.begin(&printer)) break;
    } else {
      printer.newPage();
    }
    // The rectangle is built anew for each page, because the margins and the title below shrink
    // it.
    CRect rect(0, 0, printer.width(), printer.height());
    CPageFooter footer(m_pFooterFont.get(), printTime, page);
    if (setup) {
      // Margins are counted in thousandths of an inch: 750 at 600 dpi moves the edge by 450
      // pixels.
      rect.left += setup->rtMargin.left * dpiX / 1000;
      rect.right -= setup->rtMargin.right * dpiX / 1000;
      rect.top += setup->rtMargin.top * dpiY / 1000;
      rect.bottom -= setup->rtMargin.bottom * dpiY / 1000;
    }
    CRect used;
    footer.Print(&painter, rect, used, 0);

    painter.setFont(*m_pTitleFont);
    const QFontMetrics titleMetrics = painter.fontMetrics();
    // The title is left out if the space isn't taller than one line of it. Otherwise the top edge
    // moves below the title, and a rule is drawn there.
    if (titleMetrics.height() < rect.Height()) {
      TruncateText(m_strTitle, titleMetrics, rect.Width(), 1);
      painter.setPen(Qt::black);
      painter.drawText(QRect(rect.left, rect.top, rect.Width(), titleMetrics.height()),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_strTitle);
      rect.top += titleMetrics.height();
      painter.setPen(QPen(Qt::black, 4));
      painter.drawLine(rect.left, rect.top, rect.right, rect.top);
    }
    // Leaves half an inch above the body, whether or not a title was drawn.
    rect.top += dpiY / 2;

    painter.setFont(*m_pBodyFont);
    // Taken from the painter after the font is set, so the measuring uses the same font and
    // printer resolution as the drawing.
    const QFontMetrics bodyMetrics = painter.fontMetrics();
    QRect body = rect.ToQRect();
    QString part = remaining;
    // Margins and title can use up the page. A rectangle without area isn't measured, and the
    // empty part leads to the fallback below.
    if (body.width() > 0 && body.height() > 0)
      TruncateMultiLineText(part, bodyMetrics, body);
    else
      part.clear();
    if (part.isEmpty()) {
      // Not even one line fits: print one line anyway, so that every page makes progress.
      body.setHeight(bodyMetrics.lineSpacing());
      body.setWidth(qMax(body.width(), 1));
      part = remaining;
      TruncateMultiLineText(part, bodyMetrics, body);
      // If even that gives nothing, one character is printed. Something must be taken from
      // remaining on each page, or the loop would never end.
      if (part.isEmpty()) part = remaining.left(1);
    }
    painter.setPen(Qt::black);
    painter.drawText(body, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, part);
    // Relies on part being an unchanged piece from the front of remaining, since only its length
    // is used: 500 characters with 200 printed leave the last 300.
    remaining = remaining.size() > part.size() ? remaining.mid(part.size()) : QString();
  }
  // The painter isn't active if the note was empty or the start failed. It ends before the fonts
  // are destroyed.
  if (painter.isActive()) painter.end();
  DestroyPrintFonts();
}
