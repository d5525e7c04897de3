/*
 * Adds a fold-out panel to the shared find dialog and switches the window between two fixed sizes.
 * The constructor fits the button and the panel into the layout the base class built, Create
 * measures both sizes while the panel still takes up room, and ShowSize then applies one or the
 * other. Button clicks arrive by id in OnButton, which hands the ids it doesn't know to the base
 * class. The setters only fill the panel's fields, whether it is folded or not.
 */
#include "calendarfinddlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "calbookstrings.h"
#include "deskcore/intltime.h"
#include "deskcore/ui/basedialog.h"
#include "deskcore/ui/orvoedit.h"

using calbook::Text;

namespace {

COrvoEdit* MakeDisplay(QWidget* parent, int id) {
  auto* edit = new COrvoEdit(parent);
  platform::setControlId(edit, id);
  edit->SetMultiLine(true);
  edit->SetBlockMouse(1);
  return edit;
}

}  // namespace

CCalendarFindDlg::CCalendarFindDlg() {
  setWindowTitle(Text(calbook::IDS_DLG_FIND_CAPTION));
  auto* grid = qobject_cast<QGridLayout*>(layout());
  m_pMoreLess = makeButton(Text(calbook::IDS_FIND_MORE), kMoreLessId);
  // The third column of the first row is expected to hold a nested vertical layout. The new button
  // goes in before its last entry: with 4 entries it takes index 3 and the old last one moves to
  // 4. If the layout differs, the button is left unplaced.
  if (QLayoutItem* column = grid ? grid->itemAtPosition(0, 2) : nullptr; column && column->layout()) {
    auto* buttons = qobject_cast<QVBoxLayout*>(column->layout());
    if (buttons) buttons->insertWidget(buttons->count() - 1, m_pMoreLess);
  }
  m_pLower = new QWidget(this);
  auto* lower = new QGridLayout(m_pLower);
  lower->setContentsMargins(0, 0, 0, 0);
  m_pEventLine = new QLabel(m_pLower);
  platform::setControlId(m_pEventLine, kEventLineId);
  m_pDescription = MakeDisplay(m_pLower, kDescriptionId);
  m_pNote = MakeDisplay(m_pLower, kNoteId);
  m_pNote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  lower->addWidget(new QLabel(Text(calbook::IDS_DLG_FIND_EVENT), m_pLower), 0, 0);
  lower->addWidget(m_pEventLine, 0, 1);
  lower->addWidget(new QLabel(Text(calbook::IDS_DLG_FIND_DESCRIPTION), m_pLower), 1, 0, Qt::AlignTop);
  lower->addWidget(m_pDescription, 1, 1);
  lower->addWidget(new QLabel(Text(calbook::IDS_DLG_FIND_NOTE), m_pLower), 2, 0, Qt::AlignTop);
  lower->addWidget(m_pNote, 2, 1);
  lower->setColumnStretch(1, 1);
  // rowCount() is the first index past the existing rows, so the panel lands below everything and
  // spans the full width.
  if (grid) grid->addWidget(m_pLower, grid->rowCount(), 0, 1, grid->columnCount());
}

CCalendarFindDlg::~CCalendarFindDlg() = default;

bool CCalendarFindDlg::Create(bool findOnly, const QString& findWhat, const QString& replaceWith,
                              unsigned flags, QWidget* parent) {
  if (!COrvoFindReplaceDlg::Create(findOnly, findWhat, replaceWith, flags, parent)) return false;
  if (QWidget* help = GetDlgItem(kHelpId)) help->show();
  // The template's size is the full one; the dialog opens collapsed to the bottom of the
  // More button plus 8 pixels.
  layout()->activate();
  m_sizeFull = layout()->sizeHint().expandedTo(minimumSizeHint());
  // The button's position is valid only after the dialog has its full size and the layout has run
  // again, so this must come before the collapsed height is read.
  resize(m_sizeFull);
  layout()->activate();
  // QRect::bottom() is the last row inside the rectangle, hence the extra 1: a button at y 90 and
  // 23 high has bottom 112, which gives a height of 121.
  m_sizeCollapsed = QSize(m_sizeFull.width(), m_pMoreLess->geometry().bottom() + 1 + 8);
  ShowSize(false);
  return true;
}

void CCalendarFindDlg::ShowSize(bool expanded) {
  m_bExpanded = expanded ? 1 : 0;
  m_pLower->setVisible(expanded);
  setFixedSize(expanded ? m_sizeFull : m_sizeCollapsed);
  m_pMoreLess->setText(Text(expanded ? calbook::IDS_FIND_LESS : calbook::IDS_FIND_MORE));
}

void CCalendarFindDlg::OnMoreLess() { ShowSize(!m_bExpanded); }

void CCalendarFindDlg::OnButton(int id) {
  if (id == kMoreLessId)
    OnMoreLess();
  else if (id == kHelpId)
    ShowHelpContext(0x20000 + kTemplateId);
  else
    COrvoFindReplaceDlg::OnButton(id);
}

void CCalendarFindDlg::SetDescription(const QString& text) { m_pDescription->SetWindowText(text); }

void CCalendarFindDlg::SetNote(const QString& text) { m_pNote->SetWindowText(text); }

void CCalendarFindDlg::ShowNotFound(const QString& text) {
  // The text is set before the command is posted, because the handler runs later, from the message
  // loop.
  SetErrorText(text);
  platform::PostMessage(this, platform::WM_COMMAND, kTextNotFoundCommand, 0);
}

void CCalendarFindDlg::SetEventTime(platform::TimeValue start, platform::TimeValue second) {
  QString line;
  // The date comes from the start, so an event running past midnight shows the day it begins. With
  // both values -1 the line stays empty, which clears the previous event.
  if (start != -1) {
    // Each formatting call reuses the object's result string: take copies.
    CIntlTime from(start), to(second);
    const QString startTime = from.FormatTime();
    const QString endTime = to.FormatTime();
    const QString date = from.FormatDate(SHORT_DATE);
    line = startTime + QLatin1Char('-') + endTime + QStringLiteral(", ") + date;
  } else if (second != -1) {
    CIntlTime date(second);
    line = Text(calbook::IDS_FIND_UNTIMED) + date.FormatDate(SHORT_DATE);
  }
  m_pEventLine->setText(line);
}
