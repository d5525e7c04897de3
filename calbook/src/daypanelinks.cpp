// The Day pane's links to the to-do and address modules: their tables and views found by
// the link queries, the side lists filled under the modules' own settings, the category
// and row handed over when the user moves between the calendar and those modules, a
// module opened on a double-clicked row, and a record dragged from a side list made into
// an event on the day grid.
#include <QApplication>
#include <QLabel>

#include "addresssidelist.h"
#include "calbookdoc.h"
#include "calbookview.h"
#include "daycolumn.h"
#include "daypane.h"
#include "daywnd.h"
#include "deskcore/deskmessages.h"
#include "deskcore/ui/componentview.h"
#include "deskcore/ui/linkedlistview.h"
#include "eventitem.h"
#include "lookupedit.h"
#include "module.h"
#include "modulelinks.h"
#include "platform/ipc.h"
#include "rectables/address.h"
#include "rectables/todo.h"
#include "todolistbox.h"

using platform::LPARAM;

namespace {

// Passes the address of a caller's variable as a message parameter. The answer is written through
// it, so the variable must have a default that also makes sense when nobody answers.
template <typename T>
LPARAM Out(T* value) {
  return reinterpret_cast<LPARAM>(value);
}

// The view a view query gives, when it has the list interface.
CComponentView* AskView(uint32_t msg, int code) {
  CComponentView* view = nullptr;
  calbook::SendLinkQuery(msg, platform::WPARAM(code), Out(&view));
  return calbook::LinkedList(view) ? view : nullptr;
}

}  // namespace

// The pane keeps no copy of the table: the document holds it, so a pointer renewed by RefreshPane
// is seen at once. Null stands for no view, no document or no table.
rectables::CToDoTable* CDayPane::ToDoTable() const {
  CCalbookDoc* doc = m_pView ? m_pView->GetDocument() : nullptr;
  return doc ? doc->m_pToDoTable : nullptr;
}

rectables::CAddressTable* CDayPane::AddressTable() const {
  CCalbookDoc* doc = m_pView ? m_pView->GetDocument() : nullptr;
  return doc ? doc->m_pAddressTable : nullptr;
}

// A pane without a document counts as not being in an archive.
bool CDayPane::InArchive() const {
  CCalbookDoc* doc = m_pView ? m_pView->GetDocument() : nullptr;
  return doc && doc->IsArchive();
}

// ------------------------------------------------------------------ start-up

void CDayPane::StartAddressList() {
  rectables::CAddressTable* table = nullptr;
  calbook::SendLinkQuery(WM_DESK_ADDRESSLINK, kLinkQueryTable, Out(&table));
  // Stored before FillCategoryCombo runs, which reads the table back through AddressTable.
  if (CCalbookDoc* doc = m_pView ? m_pView->GetDocument() : nullptr) doc->m_pAddressTable = table;
  m_pAddressList->m_nCategory = -999;
  m_pAddressList->m_pView = m_pView;
  m_pAddressList->m_pCombo = m_pCombo;
  m_pAddressList->m_pTable = table;
  m_pAddressView = AskView(WM_DESK_ADDRESSLINK, kAddressQueryView);
  FillCategoryCombo();
  if (InArchive()) {
    m_pCombo->clear();
  } else if (CLinkedListView* linked = calbook::LinkedList(m_pAddressView);
             linked && linked->CurrentRow() >= 0) {
    // Only a valid row of the module's view replaces the remembered one; a negative row leaves
    // m_nAddressRow at its earlier value, 0 for a new pane.
    m_nAddressRow = linked->CurrentRow();
  }
  m_pAddressList->SetRedraw(false);
  OnAddressRowChanged();
  m_pAddressList->SetRedraw(true);
  if (m_pAddressList->GetCount() > 0) m_pAddressList->SetCurSel(m_nAddressRow);
  if (m_nSideList == 0) m_pToDoList->hide();
  // Sends the row that was settled on back to the module's view, so list and module start on the
  // same record.
  SetLinkedRow(IDC_ADDRESS_LIST, m_nAddressRow);
}

void CDayPane::StartToDoList() {
  rectables::CToDoTable* table = nullptr;
  calbook::SendLinkQuery(WM_DESK_TODOLINK, kLinkQueryTable, Out(&table));
  if (CCalbookDoc* doc = m_pView ? m_pView->GetDocument() : nullptr) doc->m_pToDoTable = table;
  m_pToDoList->m_nCategory = -999;
  m_pToDoList->m_pView = m_pView;
  m_pToDoList->m_pCombo = m_pCombo;
  m_pToDoView = AskView(WM_DESK_TODOLINK, kToDoQueryView);
  if (CLinkedListView* linked = calbook::LinkedList(m_pToDoView); linked && linked->CurrentRow() >= 0) {
    m_nToDoRow = linked->CurrentRow();
    m_pToDoList->SetCurSel(m_nToDoRow);
  }
  // The call in StartAddressList ran before the to-do table was stored, so a pane that opens with
  // the to-do list needs this second one to get its categories.
  FillCategoryCombo();
  if (InArchive()) m_pCombo->clear();
  // The counterpart of the hide in StartAddressList: between them the two start steps leave one
  // list visible.
  if (m_nSideList == 1) {
    m_pAddressList->hide();
    m_pLookupLabel->hide();
    m_pLookup->hide();
  }
  SetLinkedRow(IDC_TODO_LIST, m_nToDoRow);
}

// ------------------------------------------------------------------ refreshing the lists

void CDayPane::HandOverCategory(int category, bool addresses) {
  // Takes over the category the user had in the other module. If the combo does not know it, kAll
  // replaces it before it is stored, so that list, view and module all end up with a category the
  // combo can show.
  if (m_pCombo->SelCatID(category) < 0) {
    m_pCombo->SelCatID(CCategoryCombo::kAll);
    category = CCategoryCombo::kAll;
  }
  if (addresses) {
    m_pAddressList->m_nCategory = category;
    m_pView->SetAddressCategory(category);
    if (m_pAddressView) m_pAddressView->SetTransferCategory(m_pCombo->GetSelID());
  } else {
    m_pToDoList->m_nCategory = category;
    m_pView->SetToDoCategory(category);
    if (m_pToDoView) m_pToDoView->SetTransferCategory(m_pCombo->GetSelID());
  }
  // Ends the hand-over. The next refresh then uses the view's own category again instead of taking
  // the module's a second time.
  m_pView->ClearReactivated();
}

// Refills the address list after deciding on category and row. Right after a switch from the
// address module both come from the module's state; otherwise the category is the view's and the
// row that of the linked view. Without a view, document or table the list is emptied.
void CDayPane::RefreshAddressList() {
  rectables::CAddressTable* table = AddressTable();
  if (!m_pView || !m_pView->GetDocument() || !table) {
    m_pAddressList->FreeRows();
    m_pAddressList->ResetContent();
    return;
  }
  AddressLinkState state;
  calbook::SendLinkQuery(WM_DESK_ADDRESSLINK, kLinkQueryState, Out(&state));
  int switchState = 0;
  platform::SendMessage(m_pView, WM_GET_ADDR_SWITCH_STATE, 0, Out(&switchState));
  // Both conditions are needed: the view has just been reactivated and it reports a switch from
  // the address module. After a plain return to the calendar the category chosen there stays.
  if (m_pView->Reactivated() && switchState)
    HandOverCategory(state.category, true);
  else
    m_pAddressList->m_nCategory = m_pView->AddressCategory();
  // With no switch and no linked view neither branch runs, and the remembered row is kept.
  if (switchState)
    m_nAddressRow = state.selectedRow;
  else if (CLinkedListView* linked = calbook::LinkedList(m_pAddressView))
    m_nAddressRow = linked->CurrentRow();
  SetLinkedRow(IDC_ADDRESS_LIST, m_nAddressRow);
  m_pAddressList->m_bHidePrivate = m_bHidePrivate;
  // The view's category is right on both paths, because HandOverCategory has stored the module's
  // choice there. The private-record setting is passed on before this, as it has to be in place
  // when the rows are chosen.
  m_pAddressList->FillAddresses(table, m_pView->AddressCategory());
  // Selecting and scrolling come after the fill, since a row can be selected only once it exists.
  // The selected row is brought to the top of the list.
  m_pAddressList->SetCurSel(m_nAddressRow);
  m_pAddressList->SetTopIndex(m_nAddressRow);
}

void CDayPane::SelectAndSendToDoRow(int row) {
  m_pToDoList->SetCurSel(row);
  SetLinkedRow(IDC_TODO_LIST, row);
}

// Copies the to-do module's display settings into the list, settles the category, refills and then
// looks for the row to select. The settings have to be in place before Refill, which builds the
// rows from them.
void CDayPane::RefreshToDoList() {
  rectables::CToDoTable* table = ToDoTable();
  if (!m_pView || !m_pView->GetDocument() || !table) {
    m_pToDoList->FreeRecords();
    m_pToDoList->ResetContent();
    return;
  }
  ToDoLinkState state;
  // Refill further down uses state.table, so the document's table is entered here and holds unless
  // the answer replaces it.
  state.table = table;
  calbook::SendLinkQuery(WM_DESK_TODOLINK, kLinkQueryState, Out(&state));
  m_pToDoList->m_bShowDueDates = state.showDueDates;
  m_pToDoList->Layout();
  m_pToDoList->m_bShowPriorities = state.showPriorities;
  m_pToDoList->Layout();
  m_pToDoList->m_bShowOnlyDue = state.showOnlyDue;
  m_pToDoList->m_bHideCompleted = state.hideCompleted;
  m_pToDoList->m_bHidePrivate = m_bHidePrivate;
  m_pToDoList->m_nSortOrder = state.sortOrder;
  int switchState = 0;
  platform::SendMessage(m_pView, WM_GET_TODO_SWITCH_STATE, 0, Out(&switchState));
  if (m_pView->Reactivated() && switchState)
    HandOverCategory(state.category, false);
  else
    m_pToDoList->m_nCategory = m_pView->ToDoCategory();
  m_pToDoList->m_nCompletionDate = state.recordCompletionDate;
  m_pToDoList->Refill(state.table, 1);
  // With no rows there is nothing to select, and m_nToDoRow keeps its value for a later refill.
  if (m_pToDoList->GetCount() == 0) return;
  if (!switchState) {
    if (CLinkedListView* linked = calbook::LinkedList(m_pToDoView)) m_nToDoRow = linked->CurrentRow();
    SelectAndSendToDoRow(m_nToDoRow);
    return;
  }
  // After a switch the module's row is used if it exists in this list: with 5 rows, 4 is accepted,
  // while 5 or -1 falls through. Next comes the remembered row if it is above 0, and row 0 is the
  // last resort.
  if (state.selectedRow >= 0 && state.selectedRow < m_pToDoList->GetCount()) {
    SelectAndSendToDoRow(state.selectedRow);
    return;
  }
  if (m_nToDoRow > 0) {
    // Selects in the list only; unlike the other branches, this one does not send the row to the
    // module's view.
    m_pToDoList->SetCurSel(m_nToDoRow);
    return;
  }
  SelectAndSendToDoRow(0);
}

// ------------------------------------------------------------------ rows and opening a module

void CDayPane::OnAddressRowChanged() {
  // A list without a selection (still empty at start-up) keeps the remembered row, which
  // else would overwrite the address module's own row with none.
  const int selected = m_pAddressList->GetCurSel();
  // Changes just the pane's copy of the row. The module's view learns of it with the next
  // SetLinkedRow.
  if (selected >= 0 && m_nAddressRow != selected) m_nAddressRow = selected;
}

// Remembers the row and passes it to the module's view when there is one. A list id other than
// IDC_TODO_LIST is taken as the address list.
void CDayPane::SetLinkedRow(int list, int row) {
  if (list == IDC_TODO_LIST) {
    m_nToDoRow = row;
    if (CLinkedListView* linked = calbook::LinkedList(m_pToDoView)) linked->SetCurrentRow(row);
    return;
  }
  m_nAddressRow = row;
  if (CLinkedListView* linked = calbook::LinkedList(m_pAddressView)) linked->SetCurrentRow(row);
}

void CDayPane::OpenAddressModule() {
  // Category and row go to the module's view before the command that opens it, so the module comes
  // up on the record chosen here.
  if (m_pAddressView) m_pAddressView->SetTransferCategory(m_pCombo->GetSelID());
  m_nAddressRow = m_pAddressList->GetCurSel();
  SetLinkedRow(IDC_ADDRESS_LIST, m_nAddressRow);
  if (!m_pAddressView) return;
  const platform::LRESULT command =
      platform::SendMessage(m_pAddressView, WM_DESK_ADDRESSLINK, kAddressQueryCommand, 0);
  // The view answers with the menu command that opens its module, or -1 for none. The main window
  // carries it out; the mask keeps the notification half of the WM_COMMAND parameter at 0.
  if (command != -1)
    platform::SendMessage(platform::messageTargetOf(calbook::MainWindow()), platform::WM_COMMAND,
                          platform::WPARAM(command & 0xFFFF), 0);
}

void CDayPane::OpenToDoModule() {
  if (m_pToDoView) m_pToDoView->SetTransferCategory(m_pCombo->GetSelID());
  m_nToDoRow = m_pToDoList->GetCurSel();
  SetLinkedRow(IDC_TODO_LIST, m_nToDoRow);
  // For to-do the main window is asked for the command, not the module's view as in
  // OpenAddressModule. Row and category have been handed over by now even if this returns early.
  platform::MessageTarget* main = platform::messageTargetOf(calbook::MainWindow());
  if (!m_pToDoView || !main) return;
  const platform::LRESULT command = platform::SendMessage(main, WM_DESK_TODOLINK, kToDoQueryCommand, 0);
  if (command != -1) platform::SendMessage(main, platform::WM_COMMAND, platform::WPARAM(command & 0xFFFF), 0);
}

// ------------------------------------------------------------------ the side-list drag

bool CDayPane::VexlinkBusy() {
  // Asks in two steps. The window found by title must first answer the control message with that
  // message's own number, which shows that it understands the protocol; only then is its busy
  // state requested, where -1 means busy.
  const platform::RemoteWindow manager = platform::FindWindow(QStringLiteral("Albatross"));
  if (!manager) return false;
  const auto present = platform::SendMessage(manager, WM_VEXLINK_CONTROL, 0, 0);
  if (!present || *present != platform::LRESULT(WM_VEXLINK_CONTROL)) return false;
  // No answer counts as not busy, like no manager.
  const auto busy = platform::SendMessage(manager, WM_VEXLINK_CONTROL, 2, 0);
  return busy && *busy == -1;
}

// Keeps the id next to the cursor so that DragCursor can report it. The hot spot is the bitmap's
// top left corner.
void CDayPane::ShowDragCursor(unsigned id) {
  m_nDragCursor = id;
  if (id == 0) {
    setCursor(Qt::ArrowCursor);
    return;
  }
  setCursor(QCursor(calbook::ModuleMappedBitmap(id, qRgb(255, 0, 0), qRgba(0, 0, 0, 0)), 0, 0));
}

// The type behind the untyped record has to match the source: a to-do record for IDC_TODO_LIST, an
// address record otherwise. The pane only borrows it until DragButtonUp.
void CDayPane::BeginSideListDrag(int source, void* record) {
  // Read before grabMouse, after which the grabber would be the pane itself and the earlier holder
  // lost.
  m_pPreviousCapture = QWidget::mouseGrabber();
  m_savedCursor = cursor();
  grabMouse();
  // Arms the drag: the first move over the grid makes the event, and TrackDroppedRecord then
  // clears the flag so that later moves do not make more.
  m_bCreateOnMove = 1;
  m_bDragging = true;
  m_nDragSource = source;
  if (source == IDC_TODO_LIST)
    m_pDraggedToDo = static_cast<rectables::CToDoRecord*>(record);
  else
    m_pDraggedAddress = static_cast<rectables::CAddressRecord*>(record);
}

void CDayPane::DragMouseMove(QPoint global) {
  // While a Vexlink operation runs, moves are ignored, so no event is created in the meantime.
  if (!m_bDragging || VexlinkBusy()) return;
  const bool todo = m_nDragSource == IDC_TODO_LIST;
  QWidget* under = QApplication::widgetAt(global);
  if (!under) {
    ShowDragCursor(kToDoElsewhere);
    return;
  }
  if (m_pGrid && (under == m_pGrid || m_pGrid->isAncestorOf(under))) {
    const QPoint local = m_pGrid->mapFromGlobal(global);
    // The scroll bar's strip is no place for a drop: in a grid 400 pixels wide with a 16-pixel
    // bar, x from 384 on shows the "elsewhere" cursor and creates nothing.
    if (local.x() >= m_pGrid->width() - m_pGrid->ScrollBarWidth()) {
      ShowDragCursor(todo ? kToDoElsewhere : kAddressElsewhere);
      return;
    }
    platform::SendMessage(m_pGrid, QueryDropMessage(), platform::WPARAM(m_nDragSource), 0);
    ShowDragCursor(todo ? kToDoOverGrid : kAddressOverGrid);
    TrackDroppedRecord(m_nDragSource, QApplication::keyboardModifiers(), global);
    return;
  }
  ShowDragCursor(todo ? kToDoElsewhere : kAddressElsewhere);
}

// Makes the dragged record into an event on the first move over the grid, then moves the pointer
// position inside the event's box and lets the grid track it as if the user had taken hold of the
// event itself.
void CDayPane::TrackDroppedRecord(int source, Qt::KeyboardModifiers flags, QPoint global) {
  if (!m_pGrid) return;
  QPoint point = m_pGrid->mapFromGlobal(global);
  bool madeNow = false;
  if (m_bCreateOnMove) {
    QString text;
    QString note;
    int isPrivate = 0;
    if (source == IDC_TODO_LIST && m_pDraggedToDo) {
      text = m_pDraggedToDo->GetDescription();
      if (m_pDraggedToDo->IsNote()) note = m_pDraggedToDo->GetNote();
      isPrivate = m_pDraggedToDo->IsPrivate();
    } else {
      text = CAddressSideList::DragText();
    }
    CDayColumn* column = m_pGrid->DayColumn();
    if (column) {
      platform::TimeValue start = 0, end = 0;
      // A nonzero answer means that the point lies in the untimed part of the day, so the event is
      // created without a time.
      const int untimed = m_pGrid->PointToTimes(column, point.x(), point.y(), start, end, true);
      m_pGrid->CreateEvent(column, untimed != 0, start, end, false, false);
      // CreateEvent's result is not used; the new event is picked up as the grid's selected one.
      // That can be null, hence the checks below.
      m_pNewEvent = m_pGrid->SelectedEvent();
      m_bCreateOnMove = 0;
      madeNow = true;
      if (m_pNewEvent) {
        m_pNewEvent->m_bPending = 1;
        m_pNewEvent->SetDescription(text);
        if (source == IDC_TODO_LIST) {
          if (!note.isEmpty()) m_pNewEvent->SetNote(note);
          m_pNewEvent->SetPrivate(isPrivate);
        }
      }
    }
  }
  if (m_pNewEvent) {
    // The pane lets go of the mouse here because the grid takes it before tracking starts.
    releaseMouse();
    const CRect box = m_pNewEvent->m_rect;
    if (m_pGrid->rect().contains(point) && point.x() > box.right) point.setX(box.right);
    // With a box from 50 to 200, x = 40 becomes 90. In a wide enough grid, x = 230 is first cut to
    // 200 by the line above and then moved to 197, just inside the right edge.
    if (point.x() <= box.left)
      point.setX(point.x() + box.left);
    else if (point.x() >= box.right)
      point.setX(point.x() - 3);
    if (madeNow && m_pNewEvent->IsUntimed()) {
      if (point.y() <= 1) {
        point.setY(point.y() + box.top);
      } else {
        const int lines = m_pGrid->UntimedLines();
        // The band covers all untimed lines: with 3 lines of 18 pixels it is 54 high, so y = 40
        // within the box's width is set to the top of the event, whichever line the pointer was
        // on.
        const int band = lines > 0 ? box.Height() * lines : box.Height();
        if (point.x() >= box.left && point.x() <= box.right && point.y() < band) point.setY(box.top);
      }
    } else {
      point.setY(point.y() + 3);
    }
    // Also undoes the shift above where that went too far: with a bottom edge of 120, y = 118
    // becomes 121 and then 118 again.
    if (point.y() >= box.bottom) point.setY(point.y() - 3);
    // The grid follows the pointer from here until the button is released.
    m_pGrid->grabMouse();
    // Set before TrackEvent, because GridDragFeedback may clear m_pNewEvent during tracking, and
    // DroppedEventTracked needs this pointer to know its event.
    m_pTrackedEvent = m_pNewEvent;
    m_pGrid->TrackEvent(m_pNewEvent, flags, point);
  }
}

void CDayPane::DroppedEventTracked(CEventItem* item, int result) {
  // Ends of tracking for other events in the grid have nothing to do with the side lists and are
  // ignored.
  if (!item || item != m_pTrackedEvent) return;
  m_pTrackedEvent = nullptr;
  if (m_pGrid && QWidget::mouseGrabber() == m_pGrid) m_pGrid->releaseMouse();
  // The event is not kept: it is removed, the pane drops its pointer so that no later move tracks
  // it, and the flag is armed so that coming back over the grid makes a new one.
  if (result == 0) {
    m_pGrid->DeleteEvent(item, false);
    m_pNewEvent = nullptr;
    m_bCreateOnMove = 1;
  }
  ShowDragCursor(0);
  if (QGuiApplication::mouseButtons() & Qt::LeftButton) {
    // The pointer left the grid with the button held: the drag goes on from the pane.
    grabMouse();
    return;
  }
  DragButtonUp();
}

// Ends the drag however it went and resets its state. Any event already on the grid stays there;
// only the pane's pointers to it and to the borrowed record are dropped.
void CDayPane::DragButtonUp() {
  m_bDragging = false;
  if (QWidget::mouseGrabber() == this) releaseMouse();
  // The earlier holder gets the mouse back for a moment and gives it up a few lines below, so no
  // widget is left with a grab. The QPointer is null if that widget is gone by now.
  if (m_pPreviousCapture && m_pPreviousCapture != this) m_pPreviousCapture->grabMouse();
  setCursor(m_savedCursor);
  m_nDragCursor = 0;
  if (m_pPreviousCapture && m_pPreviousCapture != this) m_pPreviousCapture->releaseMouse();
  m_pPreviousCapture = nullptr;
  m_pNewEvent = nullptr;
  m_pDraggedToDo = nullptr;
  m_pDraggedAddress = nullptr;
}
