/*
 * Runs the calendar view: it builds the folder, swaps the pane inside it, and connects commands,
 * program messages and activation to that pane. The folder's selection message leads to
 * SwitchPane, which replaces the pane and records its id; PlacePane then fits it into the folder.
 * Command handlers look up the current grid and in-place editor at the moment they run, since
 * panes come and go. The pane id and to-do category travel through the table's string between
 * sessions. The purge functions at the end work on a table alone and need no view.
 */
#include "calbookview.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QResizeEvent>

#include "calbookdialogs.h"
#include "calbookdoc.h"
#include "calbookpane.h"
#include "calbookstrings.h"
#include "datehelpers.h"
#include "deskcore/deskmessages.h"
#include "deskcore/intltime.h"
#include "deskcore/options.h"
#include "deskcore/strings.h"
#include "deskcore/textutil.h"
#include "deskcore/ui/windowclass.h"
#include "eventclip.h"
#include "eventedit.h"
#include "eventgrid.h"
#include "module.h"
#include "modulelinks.h"
#include "platform/commands.h"
#include "platform/messagebox.h"
#include "platform/ui/application.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "rectables/calbook.h"

using calbook::Beep;
using platform::TimeValue;

namespace {

TimeValue Today() { return platform::localMidnight(platform::currentTime()); }

// The command id is stored twice on the action, as its data and as a dynamic property, so code
// that is handed the action can find the command from either.
QAction* MenuItem(QMenu* menu, uint32_t text, uint32_t id) {
  QAction* action = menu->addAction(calbook::Text(text));
  action->setData(id);
  action->setProperty("orvoCommandId", id);
  return action;
}

}  // namespace

CCalbookView::CCalbookView(QWidget* parent) : CComponentView(kTemplateId, parent), m_timeCurrent(Today()) {
  calbook::CreateViewFonts();
  // Timer 7: while the Zizu Vore is shown the program's idle work (the date indicator,
  // the command states) runs at least every three seconds.
  m_timer.setInterval(kTimerPeriodMs);
  QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
    if (platform::FrameWindow* frame = GetParentFrame()) frame->requestCommandUIUpdate();
  });
  // The folder is created by its window class name, so its type is checked by the cast. The plain
  // widget pointer serves as the parent of panes; the typed one is for folder calls and is null
  // when the class is missing or of another type, which is why later code tests each pointer
  // before use.
  m_pFolderWidget = deskcore::ui::CreateWindowOfClass(QStringLiteral("FolderControl"), this);
  m_pFolder = dynamic_cast<CalbookFolder*>(m_pFolderWidget);
  if (m_pFolderWidget) platform::setControlId(m_pFolderWidget, kFolderControlId);
  RegisterCommands();
}

CCalbookView::~CCalbookView() {
  // The menu items come out while the menus that own their actions still exist, and the pane goes
  // while the view's other members and its folder are still alive.
  MergeMenus(false);
  m_pPane.reset();
}

CCalbookDoc* CCalbookView::GetDocument() const { return dynamic_cast<CCalbookDoc*>(View::GetDocument()); }

rectables::CCalBkTable* CCalbookView::GetTable() const {
  CCalbookDoc* doc = GetDocument();
  return doc ? doc->GetTable() : nullptr;
}

bool CCalbookView::TableLoaded() const {
  CCalbookDoc* doc = GetDocument();
  return doc && doc->IsTableLoaded();
}

// Handlers that get true here may use CurrentEditor() without a null test of their own.
bool CCalbookView::EditorShown() const {
  const CEventEdit* editor = calbook::CurrentEditor();
  return editor && editor->IsActive();
}

// ------------------------------------------------------------------ commands

void CCalbookView::RegisterCommands() {
  // The grid is fetched anew at each call instead of being captured, because SwitchPane destroys
  // the pane and a stored pointer could outlive its grid. The result may be null, so each handler
  // tests it.
  auto grid = [] { return calbook::LatestGrid(); };
  auto selected = [grid] { return grid() && grid()->SelectedEvent(); };
  auto newEvent = [this] {
    if (m_pPane) m_pPane->NewEvent();
  };
  onCommand(ID_NEW_EVENT, newEvent);
  onCommand(ID_NEW_ITEM, newEvent);
  onCommand(platform::ID_EDIT_UNDO, [this] {
    if (EditorShown() && calbook::CurrentEditor()->CanUndo()) calbook::CurrentEditor()->Undo();
  });
  onCommand(platform::ID_EDIT_CUT, [grid] {
    if (grid()) grid()->OnEditCut();
  });
  onCommand(platform::ID_EDIT_COPY, [grid] {
    if (grid()) grid()->OnEditCopy();
  });
  onCommand(platform::ID_EDIT_PASTE, [grid] {
    if (grid()) grid()->OnEditPaste();
  });
  onCommand(ID_EDIT_DELETE, [grid] {
    if (grid()) grid()->OnEditDelete();
  });
  onCommand(ID_DELETE_EVENT, [grid] {
    if (grid()) grid()->OnDeleteEvent();
  });
  onCommand(ID_EDIT_SELECT_ALL, [this] {
    if (!EditorShown()) return;
    calbook::CurrentEditor()->SelectAll();
    calbook::CurrentEditor()->ScrollCaret();
  });
  onCommand(ID_EVENT_EDIT_EVENT, [grid] {
    if (grid()) grid()->EditSelectedEvent();
  });
  onCommand(ID_PURGE_EVENTS, [this] { OnPurgeEvents(); });
  onCommand(ID_CALBOOK_FIND, [this] { OnFind(); });
  onCommandRange(ID_VIEW_DAY, ID_VIEW_MONTH, [this](uint32_t id) {
    // The three view commands have consecutive ids, as do the panes: ID_VIEW_WEEK is 32925, so
    // 32925 - 32924 = 1 selects the pane after the Day pane. Reordering either set breaks this
    // mapping.
    if (m_pFolder) m_pFolder->SelectPane(kDayPaneId + static_cast<int>(id - ID_VIEW_DAY));
  });

  // Commands that change events wait for a table that loaded.
  const auto changing = [this](platform::CommandUI& ui, bool enabled) {
    ui.Enable(enabled && TableLoaded());
  };
  onUpdate(ID_NEW_EVENT, [this, changing](platform::CommandUI& ui) { changing(ui, m_pPane != nullptr); });
  onUpdate(ID_NEW_ITEM, [this, changing](platform::CommandUI& ui) { changing(ui, m_pPane != nullptr); });
  // Export is enabled once one event is found that is not archived and not hidden as private; the
  // loop stops there instead of reading the whole table. Without an options object private events
  // count as visible.
  onUpdate(ID_CALBOOK_EXPORT, [this](platform::CommandUI& ui) {
    bool any = false;
    if (rectables::CCalBkTable* table = GetTable()) {
      const CDesktopOptions* options = DeskGetOptions();
      const bool hidePrivate = options && !options->IsShowingPrivate();
      rectables::CCalBkIterator it(table);
      rectables::CCalBkRecord record(table);
      for (long rc = it.FindFirst(record); rc == rectables::RT_OK && !any; rc = it.FindNext(record))
        any = !record.IsArchived() && (!record.IsPrivate() || !hidePrivate);
    }
    ui.Enable(any);
  });
  onUpdate(ID_CALBOOK_IMPORT, [changing](platform::CommandUI& ui) { changing(ui, true); });
  onUpdate(ID_PURGE_EVENTS, [changing](platform::CommandUI& ui) { changing(ui, true); });
  onUpdate(ID_EDIT_CATEGORIES, [](platform::CommandUI& ui) { ui.Enable(false); });
  onUpdate(platform::ID_EDIT_UNDO, [this](platform::CommandUI& ui) {
    ui.Enable(EditorShown() && calbook::CurrentEditor()->CanUndo());
  });
  // With the in-place editor shown the commands act on its text; otherwise on whole
  // events: the selected one, or the clipboard's block onto the current day.
  onUpdate(platform::ID_EDIT_COPY, [this, selected](platform::CommandUI& ui) {
    // Copy changes no event, so unlike Cut it does not go through the loaded-table test.
    ui.Enable(EditorShown() ? calbook::CurrentEditor()->HasSelection() : selected());
  });
  onUpdate(platform::ID_EDIT_CUT, [this, selected, changing](platform::CommandUI& ui) {
    if (EditorShown())
      ui.Enable(calbook::CurrentEditor()->HasSelection());
    else
      changing(ui, selected());
  });
  onUpdate(platform::ID_EDIT_PASTE, [this, grid, changing](platform::CommandUI& ui) {
    if (EditorShown()) {
      const QMimeData* clip = QApplication::clipboard()->mimeData();
      ui.Enable(clip && clip->hasText());
      return;
    }
    // A pasted block needs a day to land on, so a current column is required besides a grid, a
    // loaded table and event data on the clipboard.
    changing(ui, grid() && grid()->CurrentColumn() && calbook::ClipboardHasEventBlock());
  });
  onUpdate(ID_EDIT_DELETE, [this, selected, changing](platform::CommandUI& ui) {
    if (EditorShown())
      ui.Enable(!calbook::CurrentEditor()->GetWindowText().isEmpty());
    else
      changing(ui, selected());
  });
  onUpdate(ID_DELETE_EVENT, [selected, changing](platform::CommandUI& ui) { changing(ui, selected()); });
  onUpdate(ID_EDIT_SELECT_ALL, [this](platform::CommandUI& ui) {
    ui.Enable(EditorShown() && !calbook::CurrentEditor()->IsEmptyText());
  });
  onUpdate(ID_EVENT_EDIT_EVENT, [selected, changing](platform::CommandUI& ui) { changing(ui, selected()); });
  // The date is formatted from the clock at each update, so the timer's periodic update requests
  // also carry the indicator past midnight.
  onUpdate(ID_INDICATOR_DATE, [](platform::CommandUI& ui) {
    CIntlTime now(platform::currentTime());
    ui.SetText(now.FormatDate(SHORT_DATE));
  });
}

// ------------------------------------------------------------------ state and update

void CCalbookView::LoadViewState() {
  rectables::CCalBkTable* table = GetTable();
  if (!table) return;
  // The string is the one OnUpdate writes for kHintStoreState: pane id, space, to-do category.
  // Fewer than two parts, or a part that is not a number, leaves both members as they were; parts
  // after the second are ignored.
  const QStringList parts = table->GetTableString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (parts.size() < 2) return;
  bool paneOk = false, categoryOk = false;
  const int paneId = parts[0].toInt(&paneOk);
  const int category = parts[1].toInt(&categoryOk);
  if (!paneOk || !categoryOk) return;
  // The stored pane applies only to a view that shows none yet.
  if (m_nPaneId == -1) m_nPaneId = paneId;
  // Categories run from 0 to 16 and anything else becomes 16, so a stored 20 or -1 loads as 16.
  m_nToDoCategory = category >= 0 && category <= 16 ? category : 16;
}

void CCalbookView::OnInitialUpdate() {
  LoadViewState();
  if (m_pPane) {
    m_pPane->EndGridEdit();
    m_pPane->RefreshPane(1, 1, 1);
    m_pPane->setFocus(Qt::OtherFocusReason);
  }
  // The set-up test keeps a repeated initial update from adding the tabs again. Tab ids are
  // kDayPaneId plus 0, 1 and 2, which SwitchPane relies on when it checks its range.
  if (m_pFolder && !m_pFolder->IsSetUp()) {
    m_pFolder->SetTabLayout(2);
    m_pFolder->SetTabFont(-12, 0, 400, QStringLiteral("MS San Serif"));
    const uint32_t tabs[] = {calbook::IDS_TAB_DAY, calbook::IDS_TAB_WEEK, calbook::IDS_TAB_MONTH};
    for (int i = 0; i < 3; ++i) {
      const QString text = calbook::Text(tabs[i]);
      if (!text.isNull()) m_pFolder->AddTab(kDayPaneId + i, text);
    }
  }
  if (m_pPane) {
    platform::FrameWindow* frame = GetParentFrame();
    if (frame && frame->GetActiveView() == this) m_pPane->setFocus(Qt::OtherFocusReason);
  }
}

void CCalbookView::OnUpdate(platform::DocumentView*, platform::LPARAM hint, platform::HintObject*) {
  if (hint == kHintStoreState) {
    if (rectables::CCalBkTable* table = GetTable())
      table->SetTableString(QStringLiteral("%1 %2").arg(m_nPaneId).arg(m_nToDoCategory));
    if (m_pPane) m_pPane->EndGridEdit();
  } else if (hint == kHintImported) {
    if (m_pPane) m_pPane->RefreshPane(0, 0, 0);
  }
}

void CCalbookView::SystemParametersChanged() {
  if (!m_pPane) return;
  m_pPane->EndGridEdit();
  m_pPane->RefreshPane(1, 0, 0);
}

// ------------------------------------------------------------------ panes

void CCalbookView::SwitchPane(int paneId) {
  // The old pane is destroyed before the new one is made, so the two never share the folder. The
  // resource handler covers the creation of the pane and ends with the block. m_nPaneId changes
  // after CreatePane returns, so a pane that asks the view during its construction still reads the
  // previous id.
  m_pPane.reset();
  if (paneId >= kDayPaneId && paneId <= kMonthPaneId && m_pFolderWidget) {
    CDllResourceHandler resources(calbook::Resources());
    m_pPane = CreatePane(paneId, m_pFolderWidget, this);
  }
  m_nPaneId = paneId;
  PlacePane();
}

void CCalbookView::PlacePane() {
  if (!m_pPane || !m_pFolder) return;
  const CRect area = m_pFolder->PaneRect();
  // The pane keeps a margin of 5 on each side: an area 400 wide gives a pane 390 wide. An area
  // narrower than 10 gives width 0 instead of a negative size.
  m_pPane->setGeometry(5, 5, std::max(0, area.Width() - 10), std::max(0, area.Height() - 10));
  m_pPane->show();
}

void CCalbookView::resizeEvent(QResizeEvent* event) {
  CComponentView::resizeEvent(event);
  // The folder is resized first because PlacePane takes its rectangle from the folder's new size.
  if (m_pFolder) m_pFolder->Resize(0, event->size().width(), event->size().height());
  PlacePane();
}

void CCalbookView::focusInEvent(QFocusEvent* event) {
  CComponentView::focusInEvent(event);
  if (m_pPane) m_pPane->setFocus(Qt::OtherFocusReason);
}

void CCalbookView::ShowToday() {
  if (!m_pPane) return;
  const TimeValue now = platform::currentTime();
  const platform::LocalParts today = platform::splitLocal(now);
  // The Month pane has its own call for moving to a date. The other two use GoToDate, and for the
  // Week pane the view's date is first set to the current moment, time of day included.
  if (m_nPaneId == kMonthPaneId) {
    m_pPane->ShowMonthOf(today.year, today.month, today.day);
    return;
  }
  if (m_nPaneId == kWeekPaneId) m_timeCurrent = now;
  m_pPane->GoToDate(today.year, today.month, today.day, 0, 0);
}

void CCalbookView::TypeCharacter(QChar ch) {
  if (m_pPane && (m_nPaneId == kDayPaneId || m_nPaneId == kWeekPaneId)) m_pPane->TypeNewEvent(ch);
}

// ------------------------------------------------------------------ activation and menus

void CCalbookView::MergeMenus(bool add) {
  if (add) {
    // The File menu pointer doubles as the flag that the items are merged, so adding twice or
    // removing twice does nothing.
    if (m_pFileItems) return;
    m_pFileItems = std::make_unique<QMenu>();
    MenuItem(m_pFileItems.get(), calbook::IDS_MENU_IMPORT, ID_CALBOOK_IMPORT);
    MenuItem(m_pFileItems.get(), calbook::IDS_MENU_EXPORT, ID_CALBOOK_EXPORT);
    m_pEditItems = std::make_unique<QMenu>();
    MenuItem(m_pEditItems.get(), calbook::IDS_MENU_NEW_EVENT, ID_NEW_EVENT);
    MenuItem(m_pEditItems.get(), calbook::IDS_MENU_EDIT_EVENT, ID_EVENT_EDIT_EVENT);
    MenuItem(m_pEditItems.get(), calbook::IDS_MENU_DELETE_EVENT, ID_DELETE_EVENT);
    m_pToolsItems = std::make_unique<QMenu>();
    MenuItem(m_pToolsItems.get(), calbook::IDS_MENU_PURGE_EVENTS, ID_PURGE_EVENTS);
    InsertComponentMenuItems(0, 4, m_pFileItems.get(), 1);
    InsertComponentMenuItems(1, 8, m_pEditItems.get(), 0);
    InsertComponentMenuItems(3, 3, m_pToolsItems.get(), 1);
    return;
  }
  if (!m_pFileItems) return;
  // The counts must match what was inserted. The File and Tools parts went in with a last argument
  // of 1 and take one item more than their menus hold: 2 + 1 = 3 for File and 1 + 1 = 2 for Tools,
  // against 3 for Edit. They are read from the menus, so the menus are released afterwards.
  RemoveComponentMenuItems(0, 4, static_cast<unsigned>(m_pFileItems->actions().size() + 1));
  RemoveComponentMenuItems(1, 8, static_cast<unsigned>(m_pEditItems->actions().size()));
  RemoveComponentMenuItems(3, 3, static_cast<unsigned>(m_pToolsItems->actions().size() + 1));
  m_pFileItems.reset();
  m_pEditItems.reset();
  m_pToolsItems.reset();
}

void CCalbookView::OnActivateView(bool activate, platform::View* activateView, platform::View* deactiveView) {
  const bool activating = activate && activateView == this;
  if (activating && !m_timer.isActive()) m_timer.start();
  if (!activating && m_timer.isActive()) m_timer.stop();
  // Both views are the same when the window merely regains activation. Then the menus and the
  // current date stay as they are, and the pane gets the focus without a reload.
  const bool switched = activateView != deactiveView;
  if (switched) {
    if (activating) m_bReactivated = true;
    MergeMenus(activating);
    if (platform::currentTime() != -1) m_timeCurrent = Today();
  }
  CComponentView::OnActivateView(activate, activateView, deactiveView);
  if (activating) {
    if (CCalbookDoc* doc = GetDocument()) {
      // The queries pass the address of a local pointer for the answer. The pointers start as
      // null, so a module that does not answer leaves the document with no table instead of an old
      // pointer.
      rectables::CToDoTable* todo = nullptr;
      rectables::CAddressTable* address = nullptr;
      calbook::SendLinkQuery(WM_DESK_TODOLINK, 0, reinterpret_cast<platform::LPARAM>(&todo));
      calbook::SendLinkQuery(WM_DESK_ADDRESSLINK, 0, reinterpret_cast<platform::LPARAM>(&address));
      doc->m_pToDoTable = todo;
      doc->m_pAddressTable = address;
    }
    // No tab is selected until the first activation, which opens the pane loaded from the table
    // or, without one, the Day pane.
    if (m_pFolder && m_pFolder->SelectedTab() < 0) {
      if (m_nPaneId == -1) m_nPaneId = kDayPaneId;
      m_pFolder->SelectPane(m_nPaneId);
    }
    if (m_pPane) {
      if (switched) {
        m_pPane->RefreshPane(1, 1, 1);
        update();
      } else {
        m_pPane->setFocus(Qt::OtherFocusReason);
      }
    }
    // A pending go-to comes last, after the tab has been chosen and the pane refreshed, so that
    // neither step overrides the place it shows.
    if (m_lGotoItem != -1) GotoItem();
  } else if (m_pPane) {
    // On leaving, the side list of the pane is reported as two opposite switch states: with
    // m_nSideList at 0 the address switch gets 1 and the to-do switch 0.
    const bool addresses = m_pPane->m_nSideList == 0;
    platform::SendMessage(this, WM_SET_ADDR_SWITCH_STATE, 0, addresses ? 1 : 0);
    platform::SendMessage(this, WM_SET_TODO_SWITCH_STATE, 0, addresses ? 0 : 1);
  }
}

// ------------------------------------------------------------------ messages

platform::LRESULT CCalbookView::OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  switch (msg) {
    case WM_FOLDER_SELECT:
      // A go-to may have made the pane of the tab already.
      if (static_cast<int>(wParam) != m_nPaneId || !m_pPane) SwitchPane(static_cast<int>(wParam));
      return 0;
    case WM_FOLDER_TODAY:
      ShowToday();
      return 0;
    case WM_DESK_DATAPATH: {
      const auto* path = reinterpret_cast<const QString*>(lParam);
      if (path && GetDocument()) GetDocument()->m_strDataPath = *path;
      return 0;
    }
    case WM_DESK_SHOWPRIVATE:
      if (m_pPane) {
        // wParam tells whether private events are shown, so the pane's hide flag is its opposite.
        // A non-zero lParam sets the flag without a refresh.
        m_pPane->m_bHidePrivate = wParam ? 0 : 1;
        if (!lParam) m_pPane->RefreshPane(0, 1, 0);
      }
      return 0;
    case WM_DESK_OPTIONSCHANGED:
      // The week settings and grid font are renewed before the pane is rebuilt under its own id,
      // so that the new pane is created with the new values.
      calbook::ReadWeekSettings();
      calbook::RemakeGridFont();
      SwitchPane(m_nPaneId);
      return 0;
    case platform::WM_TIMECHANGE:
      OnTimeChange();
      return 0;
    default:
      return CComponentView::OnMessage(msg, wParam, lParam);
  }
}

void CCalbookView::OnTimeChange() {
  m_timeChanged = platform::currentTime();
  if (!m_pPane) return;
  if (m_nPaneId == kDayPaneId) m_pPane->ForwardTimeChange();
  const platform::LocalParts today = platform::splitLocal(m_timeChanged);
  // The month goes into the upper 16 bits and the day into the lower ones: 3 July is (7 << 16) | 3
  // = 458755. The year travels separately in wParam.
  platform::SendMessage(m_pPane.get(), 0x1D69, static_cast<platform::WPARAM>(today.year),
                        static_cast<platform::LPARAM>((today.month << 16) | today.day));
  m_pPane->RefreshPane(1, 1, 1);
}

// ------------------------------------------------------------------ Purge Events

void CCalbookView::OnPurgeEvents() {
  calbook::CalbookDialogs* dialogs = calbook::Dialogs();
  CCalbookDoc* doc = GetDocument();
  if (!dialogs || !doc || !doc->GetTable()) {
    Beep();
    return;
  }
  const CDesktopOptions* options = DeskGetOptions();
  const int archiveOpen = doc->IsArchive();
  calbook::PurgeDialogResult result;
  if (!dialogs->PurgeEvents(options ? options->IsAutoArchive() : 0, archiveOpen, result)) return;
  // PurgeCutoff does no range check of its own, so an index outside 0 to 3 ends the command here,
  // before any event is touched.
  if (result.ageIndex < 0 || result.ageIndex > 3) return;
  if (m_pPane) m_pPane->EndGridEdit();
  // With an archive open, purged events are deleted even if archiving was ticked in the dialog.
  calbook::PurgeEventsBefore(doc->GetTable(), calbook::PurgeCutoff(Today(), result.ageIndex),
                             platform::currentTime(), result.archive && !archiveOpen);
  if (m_pPane) m_pPane->ReloadPaneEvents();
}

namespace calbook {

bool PurgeEventsBefore(rectables::CCalBkTable* table, TimeValue cutoff, TimeValue now, bool archive) {
  if (!table) return false;
  auto mark = [archive](rectables::CCalBkRecord& record) {
    if (archive)
      record.SetArchiveBit(1);
    else
      record.SetStatus(rectables::RS_DELETED);
  };
  rectables::CCalBkIterator it(table);
  const long sorted = it.SortByStartDate();
  // An empty sort result is no failure: the loops below then find nothing and the purge succeeds.
  if (sorted != rectables::RT_OK && sorted != rectables::RT_SORT_EMPTY) return false;
  rectables::CCalBkRecord record(table);
  TimeValue firstStart = -1;
  for (long rc = it.FindFirst(record); rc == rectables::RT_OK; rc = it.FindNext(record)) {
    // In start order the first record has the earliest start, which later bounds the search
    // through the series. Repeating events count here too, though this pass does not mark them.
    if (firstStart == -1) firstStart = record.GetStartTime();
    // The order by start also allows stopping at the first later event. An event that starts
    // exactly at the cut-off is still purged.
    if (record.GetStartTime() > cutoff) break;
    if (!record.IsRepeatingEvt()) mark(record);
  }
  rectables::CRepeateEventIterator series(table);
  if (series.SortByStartDate() == rectables::RT_ERR_BAD_RECORD) return false;
  TimeValue occurrence = 0;
  // This pass walks occurrences, not records, from the earliest start up to now. An empty table
  // leaves firstStart at -1, which becomes 0. Exceptions keep the loop going, since ordinary
  // occurrences may follow them.
  for (long rc = series.FindFirstRepEvent(record, std::max<TimeValue>(firstStart, 0), now, occurrence);
       rc == rectables::RT_OK || rc == rectables::RT_REP_EXCEPTION;
       rc = series.FindNextRepEvent(record, std::max<TimeValue>(firstStart, 0), now, occurrence)) {
    if (occurrence > cutoff) continue;
    // Only "no occurrence left" after the cut-off day removes a series (an exception
    // counts as an occurrence); any other answer keeps it.
    TimeValue next = 0;
    // The search starts at the midnight after the cut-off day: a cut-off on the 13th at 23:59:59
    // asks for an occurrence from the 14th at 0:00 on.
    if (record.CalcNextOccurrance(platform::addDays(platform::localMidnight(cutoff), 1), next) ==
        rectables::RT_NOT_FOUND)
      mark(record);
  }
  return true;
}

TimeValue PurgeCutoff(TimeValue today, int ageIndex) {
  TimeValue day = platform::localMidnight(today);
  // Seen from the 20th, index 0 goes back 7 days to the 13th and index 1 goes back 14 days to the
  // 6th. The end of the day is then built from the calendar parts, not by adding seconds, which
  // would miss 23:59:59 on a day when the clocks change.
  IncrDate(day, -7 * (ageIndex + 1));
  const platform::LocalParts p = platform::splitLocal(day);
  return platform::makeLocal(p.year, p.month, p.day, 23, 59, 59);
}

}  // namespace calbook
