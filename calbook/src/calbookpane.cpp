/*
 * Provides what the calendar's panes share: default virtual methods that do nothing, the making of
 * a new event, help and key handling, and a table of factories by pane id. A new event starts as
 * an unfilled item, goes through the Edit Event dialog and is written field by field; then the
 * pane either reloads its events or moves to the new event's day. Views get their panes through
 * CreatePane, so a factory must be registered for an id before that id can be opened.
 */
#include "calbookpane.h"

#include <QKeyEvent>
#include <map>
#include <memory>

#include "calbookdialogs.h"
#include "calbookdoc.h"
#include "calbookstrings.h"
#include "calbookview.h"
#include "deskcore/deskmessages.h"
#include "deskcore/options.h"
#include "deskcore/ui/basedialog.h"
#include "eventitem.h"
#include "module.h"
#include "platform/messagebox.h"
#include "platform/ui/dialog.h"

using platform::TimeValue;

CCalbookPane::CCalbookPane(QWidget* folder, CCalbookView* view) : QWidget(folder), m_pView(view) {
  if (const CDesktopOptions* options = DeskGetOptions()) m_bHidePrivate = options->IsShowingPrivate() ? 0 : 1;
  // The templates' font, which the children take.
  setFont(calbook::ViewFont(1));
}

CCalbookPane::~CCalbookPane() = default;

// The result depends on the pane's current font, so the constructor sets the font before any
// layout is calculated.
QRect CCalbookPane::DialogRect(int x, int y, int cx, int cy) const {
  return platform::dialogUnitsToPixels(font(), QRect(x, y, cx, cy));
}

// GetDateRange leaves the caller's values alone, so a caller that passes in 0 and -1 keeps an
// empty range.
void CCalbookPane::RefreshPane(int, int, int) {}
void CCalbookPane::GoToDate(int, int, int, int, int) {}
void CCalbookPane::GetDateRange(platform::TimeValue&, platform::TimeValue&) {}
void CCalbookPane::TypeNewEvent(QChar) {}
void CCalbookPane::ShowMonthOf(int, int, int) {}

void CCalbookPane::NewEvent() { NewEventWith(nullptr); }

void CCalbookPane::NewEventFromKey(QChar ch) { NewEventWith(&ch); }

// A null ch means that the command was used; otherwise ch is the key typed to begin the event. The
// pointer is needed only during this call.
void CCalbookPane::NewEventWith(const QChar* ch) {
  CCalbookDoc* doc = m_pView ? m_pView->GetDocument() : nullptr;
  calbook::CalbookDialogs* dialogs = calbook::Dialogs();
  if (!doc || !dialogs) {
    platform::MessageBeep(0xFFFFFFFF);
    return;
  }
  // The item takes the desktop options' alarm preset when it is made.
  std::unique_ptr<CEventItem> item(calbook::MakeEventItem(doc->GetTable(), nullptr));
  if (!item) {
    platform::AfxMessageBox(calbook::Text(calbook::IDS_NO_MEMORY_FOR_EVENT),
                            platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return;
  }
  calbook::EventDialogRequest request;
  request.item = item.get();
  request.existing = 0;
  request.date = m_pView->CurrentDate();
  // A typed character must not stay selected, or the next key would replace it: after "L", typing
  // "u" has to give "Lu".
  request.keepSelection = ch == nullptr;
  if (ch) request.description = QString(*ch);
  calbook::EventDialogResult res;
  if (!dialogs->EditEvent(request, res) || res.description.isEmpty()) return;

  // The description is written first, and a full table shows up here, before any other field is
  // set.
  if (item->SetDescription(res.description) == -1) {
    platform::AfxMessageBox(calbook::Text(calbook::IDS_TABLE_FULL_EVENT),
                            platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return;
  }
  item->SetTimes(res.start, res.end);
  item->SetUntimed(res.noTime ? 1 : 0);
  item->WriteAlarm(res.alarm, res.alarmUnit, res.alarmAdvance);
  item->SetPrivate(res.isPrivate);
  // The week index counts from 0 in blocks of seven days: the 7th gives 6 / 7 = 0, the 15th gives
  // 14 / 7 = 2 and the 31st gives 30 / 7 = 4.
  if (res.repeatKind != 0) {
    // A monthly rule by weekday takes the week of the month the start lies in.
    const int weekIndex = (platform::splitLocal(res.start).day - 1) / 7;
    item->SetRepeatKind(res.repeatKind, res.start, res.interval, res.repeatEnd, res.dayMask, weekIndex,
                        calbook::WeekStart());
  }
  if (!res.note.isEmpty()) item->SetNote(res.note);
  // Copied out because the item is released on the next line, before the pane reloads.
  const TimeValue start = item->GetStartTime();
  item.reset();

  TimeValue first = 0, last = -1;
  GetDateRange(first, last);
  if (start >= first && start <= last) {
    ReloadPaneEvents();
    return;
  }
  m_pView->SetCurrentDate(platform::localMidnight(start));
  RefreshPane(1, 0, 0);
}

// Both help messages use the same context; the first opens it, the second only reports it. F1
// without modifiers arrives here through keyPressEvent.
platform::LRESULT CCalbookPane::OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  switch (msg) {
    case WM_COMMANDHELP:
      ShowHelpContext(kPaneHelpContext);
      return 1;
    case WM_HELPHITTEST:
      return kPaneHelpContext;
    default:
      return platform::MessageTarget::OnMessage(msg, wParam, lParam);
  }
}

void CCalbookPane::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      // A pane is never ended; the keys go no further.
      event->accept();
      return;
    case Qt::Key_F1:
      if (event->modifiers() == Qt::NoModifier) {
        platform::SendMessage(this, WM_COMMANDHELP, 0, 0);
        return;
      }
      break;
    default:
      break;
  }
  QWidget::keyPressEvent(event);
}

CalbookFolder::~CalbookFolder() = default;

namespace {
// Created at first use, so a registration made during the start-up of another source file finds
// the map ready.
std::map<int, PaneFactory>& Factories() {
  static std::map<int, PaneFactory> factories;
  return factories;
}
}  // namespace

// Registering an id again replaces its factory, and an empty factory removes the entry.
void RegisterPaneFactory(int paneId, PaneFactory factory) {
  if (factory)
    Factories()[paneId] = std::move(factory);
  else
    Factories().erase(paneId);
}

// An id without a factory gives null, which the caller has to handle.
std::unique_ptr<CCalbookPane> CreatePane(int paneId, QWidget* folder, CCalbookView* view) {
  const auto it = Factories().find(paneId);
  return it == Factories().end() ? nullptr : it->second(folder, view);
}
