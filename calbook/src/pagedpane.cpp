/*
 * Builds a row of navigation controls over a grid, keeps the row aligned with that grid and turns
 * clicks, Enter and messages into the pane's commands. Paging, Go to, picked dates and the fitting
 * of the grid are left to virtual methods of the derived pane, while Today is handled here. The
 * constructor makes the row; the derived pane then calls MakeGrid, and until that has succeeded a
 * resize lays out nothing. One event filter on the row's controls serves both Enter and the ending
 * of an in-place edit in the grid.
 */
#include "pagedpane.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QResizeEvent>

#include "calbookstrings.h"
#include "calbookview.h"
#include "dateheader.h"
#include "deskcore/ui/bitmapbutton.h"
#include "deskcore/ui/uimessages.h"
#include "deskcore/ui/windowclass.h"
#include "eventgrid.h"
#include "platform/ui/dialog.h"

CPagedPane::CPagedPane(QWidget* folder, CCalbookView* view, unsigned headerStyle)
    : CCalbookPane(folder, view) {
  resize(DialogRect(0, 0, 382, 322).size());
  m_pPrev = new COwnerDrawButton(this);
  m_pPrev->Create(kPrevButtonId, DialogRect(5, 4, 11, 12), this, QString(), kPrevBitmap,
                  QStringLiteral("calbook"));
  m_pPrev->setFocusPolicy(Qt::ClickFocus);
  auto makeButton = [this](int id, uint32_t text, const QRect& r) {
    auto* button = new QPushButton(calbook::Text(text), this);
    platform::setControlId(button, id);
    button->setGeometry(r);
    // These buttons never look like (or act as) default buttons.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
  };
  m_pGoto = makeButton(kGotoButtonId, calbook::IDS_BUTTON_GOTO, DialogRect(18, 4, 50, 12));
  m_pNext = new COwnerDrawButton(this);
  m_pNext->Create(kNextButtonId, DialogRect(69, 4, 11, 12), this, QString(), kNextBitmap,
                  QStringLiteral("calbook"));
  m_pNext->setFocusPolicy(Qt::ClickFocus);
  // The result is null when no window is made or it has another type, so each later use of the
  // heading tests it first.
  m_pHeader =
      dynamic_cast<CDateHeader*>(deskcore::ui::CreateWindowOfClass(QStringLiteral("DateHeader"), this));
  if (m_pHeader) {
    platform::setControlId(m_pHeader, kPaneHeaderId);
    m_pHeader->SetHeaderStyle(headerStyle);
    m_pHeader->setGeometry(DialogRect(84, 4, 239, 12));
  }
  m_pToday = makeButton(kTodayButtonId, calbook::IDS_BUTTON_TODAY, DialogRect(326, 4, 50, 12));

  // These calls are resolved at click time, so the derived pane's overrides run although that part
  // of the object is not yet constructed here.
  QObject::connect(m_pPrev, &QAbstractButton::clicked, this, [this] { OnPrevious(); });
  QObject::connect(m_pNext, &QAbstractButton::clicked, this, [this] { OnNext(); });
  QObject::connect(m_pGoto, &QAbstractButton::clicked, this, [this] { OnGoto(); });
  QObject::connect(m_pToday, &QAbstractButton::clicked, this, [this] { OnToday(); });
  for (QWidget* w : {static_cast<QWidget*>(m_pPrev), static_cast<QWidget*>(m_pNext),
                     static_cast<QWidget*>(m_pGoto), static_cast<QWidget*>(m_pToday)})
    w->installEventFilter(this);
  // OnEnter does not know the heading, so for it the filter matters only for mouse presses.
  if (m_pHeader) m_pHeader->installEventFilter(this);
}

CPagedPane::~CPagedPane() = default;

// The rectangle is in the same template units as the navigation row and goes through DialogRect.
// On failure null is returned and the tab order stays as it was.
QWidget* CPagedPane::MakeGrid(const QString& className, int id, const QRect& unitsRect) {
  m_pGrid = deskcore::ui::CreateWindowOfClass(className, this);
  if (!m_pGrid) return nullptr;
  platform::setControlId(m_pGrid, id);
  m_pGrid->setGeometry(DialogRect(unitsRect.x(), unitsRect.y(), unitsRect.width(), unitsRect.height()));
  // Tab order of the templates: Go to, Today, the grid.
  setTabOrder(m_pGoto, m_pToday);
  setTabOrder(m_pToday, m_pGrid);
  return m_pGrid;
}

void CPagedPane::FocusGrid() {
  if (m_pGrid) m_pGrid->setFocus(Qt::OtherFocusReason);
}

void CPagedPane::OnToday() {
  if (!m_pView) return;
  // The time of day is kept, as the panes have always stored it.
  m_pView->SetCurrentDate(platform::currentTime());
  // Without a folder the current date still changes, but no pane is switched.
  if (CalbookFolder* folder = m_pView->Folder()) folder->SelectPane(kDayPaneId);
}

// The grid is the last stop, so leaving it forwards wraps to Go to and backwards reaches Today. If
// the target is disabled, the focus stays where it is.
void CPagedPane::FocusTabStop(bool next) {
  // The tab stops in order: Go to, Today, the grid.
  QWidget* target = next ? static_cast<QWidget*>(m_pGoto) : static_cast<QWidget*>(m_pToday);
  if (target && target->isEnabled()) target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

platform::LRESULT CPagedPane::OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  switch (msg) {
    case deskcore::ui::WM_DATEPICKER_SELECT:
      // The month is in the high word and the day in the low word: an lParam of 0x0003000F gives
      // month 3, day 15.
      OnDatePicked(static_cast<int>(wParam & 0xFFFF), static_cast<int>((lParam >> 16) & 0xFFFF),
                   static_cast<int>(lParam & 0xFFFF));
      return 0;
    case WM_PANE_NEXTCTL:
      FocusTabStop(true);
      return 0;
    case WM_PANE_PREVCTL:
      FocusTabStop(false);
      return 0;
    default:
      return CCalbookPane::OnMessage(msg, wParam, lParam);
  }
}

void CPagedPane::resizeEvent(QResizeEvent* event) {
  CCalbookPane::resizeEvent(event);
  if (m_pGrid && m_pToday && m_pHeader && m_pNext) {
    if (m_bFirstResize) {
      // Measured once, before Today is first moved, so the template's spacing survives later
      // resizes. A heading ending at x 300 (right() is 299) with Today at 310 gives 310 - 300 + 4
      // = 14.
      m_nHeadingGap = m_pToday->geometry().left() - (m_pHeader->geometry().right() + 1) + 4;
      m_bFirstResize = 0;
    }
    // The grid must be fitted first, since Today and the heading are placed from its new right
    // edge.
    FitGrid();
    const QRect g = m_pGrid->geometry();
    const int gridRight = g.x() + g.width();
    QRect today = m_pToday->geometry();
    today.moveLeft(gridRight - today.width());
    m_pToday->setGeometry(today);
    const int nextRight = m_pNext->geometry().x() + m_pNext->geometry().width();
    // The second value is Today's new left edge less the gap: a grid edge of 600, a Today width of
    // 75 and a gap of 14 give 511.
    m_pHeader->SetHeaderWidth(nextRight + 4, gridRight - today.width() - m_nHeadingGap);
    m_pHeader->update();
  }
}

// Covers presses on the pane's own surface; those on the row's controls are caught in eventFilter.
void CPagedPane::mousePressEvent(QMouseEvent* event) {
  EndGridEdit();
  CCalbookPane::mousePressEvent(event);
}

// Go to and Today have auto-default switched off, so Qt would not click them on Enter; the command
// is run here instead.
bool CPagedPane::OnEnter(QObject* button) {
  if (button == m_pGoto) {
    OnGoto();
    if (m_pToday) m_pToday->setFocus(Qt::OtherFocusReason);
    return true;
  }
  if (button == m_pToday) {
    OnToday();
    return true;
  }
  if (button == m_pPrev || button == m_pNext) {
    if (button == m_pPrev)
      OnPrevious();
    else
      OnNext();
    // Enter pages again from here.
    static_cast<QWidget*>(button)->setFocus(Qt::OtherFocusReason);
    return true;
  }
  return false;
}

bool CPagedPane::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Returning true consumes the key, so the button does not handle the same Enter again.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && OnEnter(watched)) return true;
  } else if (event->type() == QEvent::MouseButtonPress) {
    // A click on the pane's controls ends the grid's in-place edit first.
    EndGridEdit();
  }
  return CCalbookPane::eventFilter(watched, event);
}
