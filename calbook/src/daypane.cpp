/*
 * Puts together the Day pane, keeps its date displays in step and turns clicks, keys and messages
 * into work on the day grid and the side lists. The constructor creates the controls before it
 * wires and fills them, since the start-up steps use the finished widgets. The view holds the
 * current date and the chosen categories, so date commands write to the view first and then bring
 * heading, grid and picker into line. m_nSideList picks which of the two side lists a command
 * means: 1 for to-do, 0 for addresses. Drags started in the grid report back through
 * GridDragFeedback, which also handles the end of a side-list drag.
 */
#include "daypane.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>

#include "addresssidelist.h"
#include "calbookdoc.h"
#include "calbookstrings.h"
#include "calbookview.h"
#include "dateheader.h"
#include "daycolumn.h"
#include "daywnd.h"
#include "deskcore/deskmessages.h"
#include "deskcore/ui/activitypicker.h"
#include "deskcore/ui/componentview.h"
#include "deskcore/ui/datepicker.h"
#include "deskcore/ui/linkedlistview.h"
#include "deskcore/ui/uimessages.h"
#include "eventitem.h"
#include "lookupedit.h"
#include "module.h"
#include "modulelinks.h"
#include "orvocmn/support.h"
#include "platform/settings.h"
#include "platform/ui/dialog.h"
#include "rectables/address.h"
#include "rectables/todo.h"
#include "todolistbox.h"

using platform::TimeValue;
namespace ui = deskcore::ui;

namespace {

const QString kSection = QStringLiteral("Calbook");
const QString kPaneSelection = QStringLiteral("PaneSelection");

// Gives local midnight, not the present moment, so a date has to be cut to its own midnight before
// it is compared with this.
TimeValue Today() { return platform::localMidnight(platform::currentTime()); }

bool IsToday(TimeValue date) { return platform::localMidnight(date) == Today(); }

// Packs x into the low 16 bits and y into the high 16: (300, 200) becomes 200 * 65536 + 300 =
// 13107500. The mask keeps a negative x, as on a screen left of the main one, from spilling into
// the y half: -1 turns into 0xFFFF.
platform::LPARAM ScreenPointParam(QPoint global) {
  return platform::LPARAM((global.x() & 0xFFFF) | ((global.y() & 0xFFFF) << 16));
}

}  // namespace

// ------------------------------------------------------------------ combo

void CPaneCategoryCombo::showPopup() {
  // Sent before the list opens, so the pane has cleared m_bComboClosed before a choice can be
  // made.
  emit droppedDown();
  CCategoryCombo::showPopup();
}

// The queued call is bound to this combo, so Qt drops it if the combo is destroyed before the
// event loop gets there.
void CPaneCategoryCombo::hidePopup() {
  CCategoryCombo::hidePopup();
  // A choice arrives after the list has closed: the close-up is handled after it.
  QMetaObject::invokeMethod(
      this, [this] { emit closedUp(); }, Qt::QueuedConnection);
}

// ------------------------------------------------------------------ construction

CDayPane::CDayPane(QWidget* folder, CCalbookView* view) : CCalbookPane(folder, view) {
  // A missing setting reads as 0, and a stored value other than 1 is treated as 0 too, so
  // m_nSideList holds just 0 or 1. It has to be set before InitPane, which chooses the activity,
  // the categories and the visible list by it.
  const int stored = orvocmn::store().readInt(orvocmn::sectionKey(kSection), kPaneSelection, 0);
  m_nSideList = stored == 1 ? 1 : 0;
  setFont(calbook::ViewFont(1));
  resize(DialogRect(0, 0, 382, 322).size());
  BuildControls();
  InitPane();
  // Remembers the last two focus holders for FocusLeftToday. Both are QPointers, so a widget
  // destroyed in the meantime reads as null instead of dangling.
  m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    m_pFocusBefore = m_pFocusNow;
    m_pFocusNow = now;
  });
}

CDayPane::~CDayPane() {
  // The children's focus goes as they go, after the pane's own members.
  disconnect(m_focusWatch);
  // Written under the same key the constructor reads, so the next Day pane opens with the list
  // shown last.
  orvocmn::store().writeInt(orvocmn::sectionKey(kSection), kPaneSelection, m_nSideList);
  // A pending in-place edit reaches the table while the pane still stands.
  EndGridEdit();
}

// Creates the children at their template positions, in dialog units, and connects them. Nothing is
// filled here; InitPane does that once every control exists.
void CDayPane::BuildControls() {
  m_pHeader = new CDateHeader(this, CDateHeader::kDayStyle);
  m_pHeader->setGeometry(DialogRect(5, 2, 207, 12));
  platform::setControlId(m_pHeader, IDC_HEADER);
  m_pGrid = new CDayWnd(this, m_pView, this, DialogRect(5, 16, 207, 289));
  platform::setControlId(m_pGrid, CDayWnd::kControlId);
  // Auto-default is off so that Enter does not press a button through a surrounding dialog. The
  // event filter takes Enter itself for Today and New, and also sees the mouse presses that end an
  // in-place edit.
  const auto button = [this](uint32_t text, int id, QRect at) {
    auto* made = new QPushButton(calbook::Text(text), this);
    made->setGeometry(at);
    made->setAutoDefault(false);
    platform::setControlId(made, id);
    made->installEventFilter(this);
    return made;
  };
  m_pToday = button(calbook::IDS_DAYPANE_TODAY, IDC_TODAY, DialogRect(47, 307, 45, 12));
  m_pEdit = button(calbook::IDS_DAYPANE_EDIT, IDC_EDIT, DialogRect(105, 307, 45, 12));
  m_pNew = button(calbook::IDS_DAYPANE_NEW, IDC_NEW, DialogRect(167, 307, 45, 12));
  connect(m_pToday, &QPushButton::clicked, this, [this] { OnToday(); });
  connect(m_pEdit, &QPushButton::clicked, this, [this] {
    if (m_pGrid) m_pGrid->EditSelectedEvent();
  });
  connect(m_pNew, &QPushButton::clicked, this, [this] { NewEvent(); });

  m_pDatePicker = new CDatePicker(this);
  m_pDatePicker->setGeometry(DialogRect(219, 2, 157, 115));
  platform::setControlId(m_pDatePicker, IDC_DATEPICKER);
  m_pActivityPicker = new CActivityPicker(this);
  m_pActivityPicker->setGeometry(DialogRect(219, 125, 75, 13));
  platform::setControlId(m_pActivityPicker, IDC_ACTIVITY);
  m_pCombo = new CPaneCategoryCombo(this);
  const QRect comboAt = DialogRect(296, 125, 80, 73);
  // Only position and width come from the template rectangle. The closed combo takes the height
  // the style asks for, so the 73 units are not used.
  m_pCombo->setGeometry(comboAt.x(), comboAt.y(), comboAt.width(), m_pCombo->sizeHint().height());
  platform::setControlId(m_pCombo, IDC_CATEGORY);
  // These three connections form one cycle: opening sets m_bComboClosed to 0, an accepted choice
  // sets it to 1, and the close-up handler reads it to tell a choice from a cancelled list.
  connect(m_pCombo, &CCategoryCombo::selectionAccepted, this, [this](int) { OnCategoryChosen(); });
  connect(m_pCombo, &CPaneCategoryCombo::droppedDown, this, [this] { m_bComboClosed = 0; });
  connect(m_pCombo, &CPaneCategoryCombo::closedUp, this, [this] { OnCategoryCloseUp(); });

  // Both lists start at the same corner, (219, 139), so just one may be visible. StartAddressList,
  // StartToDoList and SwitchSideList hide the other one.
  m_pToDoList = new CToDoListBox(this);
  m_pToDoList->setGeometry(DialogRect(219, 139, 157, 180));
  platform::setControlId(m_pToDoList, IDC_TODO_LIST);
  m_pAddressList = new CAddressSideList(this);
  m_pAddressList->setGeometry(DialogRect(219, 139, 157, 164));
  platform::setControlId(m_pAddressList, IDC_ADDRESS_LIST);
  m_pLookupLabel = new QLabel(calbook::Text(calbook::IDS_DAYPANE_LOOKUP), this);
  m_pLookupLabel->setGeometry(DialogRect(219, 307, 29, 10));
  platform::setControlId(m_pLookupLabel, IDC_LOOKUP_LABEL);
  m_pLookup = new CLookupEdit(this);
  m_pLookup->setGeometry(DialogRect(250, 307, 126, 12));
  platform::setControlId(m_pLookup, IDC_LOOKUP);

  connect(m_pToDoList, &CToDoListBox::rowReleased, this,
          [this](int row) { SetLinkedRow(IDC_TODO_LIST, row); });
  connect(m_pToDoList, &CToDoListBox::dragStarted, this,
          [this](rectables::CToDoRecord* record) { BeginSideListDrag(IDC_TODO_LIST, record); });
  connect(m_pToDoList, &CSideListBox::rowDoubleClicked, this, [this](int) { OpenToDoModule(); });
  connect(m_pAddressList, &CAddressSideList::rowReleased, this,
          [this](int row) { SetLinkedRow(IDC_ADDRESS_LIST, row); });
  connect(m_pAddressList, &CAddressSideList::lookupRowChanged, this, [this] { OnAddressRowChanged(); });
  connect(m_pAddressList, &CAddressSideList::dragStarted, this,
          [this](rectables::CAddressRecord* record) { BeginSideListDrag(IDC_ADDRESS_LIST, record); });
  connect(m_pAddressList, &CSideListBox::rowDoubleClicked, this, [this](int) { OpenAddressModule(); });
  connect(m_pLookup, &CLookupEdit::lookupRowChanged, this, [this] { OnAddressRowChanged(); });
  // A press on any other control ends the grid's in-place edit.
  for (QWidget* control : std::initializer_list<QWidget*>{
           m_pHeader, m_pDatePicker, m_pActivityPicker, m_pCombo, m_pToDoList->viewport(),
           m_pAddressList->viewport(), m_pLookupLabel, m_pLookup->viewport()})
    control->installEventFilter(this);
}

// The lists and the lookup field are linked to each other and to the combo first, since the start
// steps at the end already work through the combo. Without a view the pane opens on today's date.
void CDayPane::InitPane() {
  m_pLookup->SetList(m_pAddressList);
  m_pAddressList->m_pLookup = m_pLookup;
  m_pToDoList->m_pCombo = m_pCombo;
  m_pAddressList->m_pCombo = m_pCombo;
  EnableEditButton(false);
  const TimeValue date = m_pView ? m_pView->CurrentDate() : Today();
  SetHeaderDate(date);
  const platform::LocalParts d = platform::splitLocal(date);
  m_pDatePicker->SetSelection(d.year, d.month, d.day, 0);
  m_pActivityPicker->PickActivity(m_nSideList);
  StartAddressList();
  StartToDoList();
}

// Makes the pane available under kDayPaneId; the factory hands ownership of each new pane to its
// caller. The grid's window class is registered first, as each pane builds a CDayWnd in its
// constructor.
void CDayPane::RegisterDayPane() {
  CDayWnd::RegisterDayWndClass();
  RegisterPaneFactory(kDayPaneId, [](QWidget* folder, CCalbookView* view) -> std::unique_ptr<CCalbookPane> {
    return std::make_unique<CDayPane>(folder, view);
  });
}

// ------------------------------------------------------------------ layout

void CDayPane::resizeEvent(QResizeEvent* event) {
  CCalbookPane::resizeEvent(event);
  Layout();
}

void CDayPane::Layout() {
  // The constructor sizes the pane before BuildControls has run, so the grid may still be null
  // here.
  if (!m_pGrid) return;
  // The grid lays itself out first, because the buttons, the address list and the heading take
  // their positions from its right and bottom edges.
  m_pGrid->RecalcLayout();
  const int w = m_pToday->width();
  const int R = m_pGrid->x() + m_pGrid->width();
  const int B = m_pGrid->y() + m_pGrid->height();
  // The three buttons end flush with the grid's right edge, 4 pixels apart. With R = 300 and w =
  // 60, Today starts at 112, Edit at 176 and New at 240. The formula expects Today, Edit and New
  // to be equally wide.
  m_pToday->move(R - 3 * w - 8, B + 6);
  m_pEdit->move(R - 2 * w - 4, B + 6);
  m_pNew->move(R - w, B + 6);
  // The picker's template rectangle ends at 219 + 157 = 376 of the pane's 382 units. The
  // difference of the two converted widths is that right margin in pixels, taken off the pane's
  // present width.
  m_pDatePicker->ParentResized(
      0, width() - (DialogRect(0, 0, 382, 0).width() - DialogRect(0, 0, 376, 0).width()), height());
  // The two arguments are the left and right edges of the heading, not a left edge and a width.
  // New ends where the grid ends, so the heading spans the grid.
  m_pHeader->SetHeaderWidth(m_pGrid->x(), m_pNew->x() + m_pNew->width());
  const int left = m_pDatePicker->x();
  const int right = m_pDatePicker->x() + m_pDatePicker->width();
  m_pActivityPicker->move(left, m_pActivityPicker->y());
  m_pCombo->move(right - m_pCombo->width(), m_pCombo->y());
  // The to-do list reaches down to the lower edge of the buttons, while the address list below
  // stops at the grid's bottom to leave room for the lookup row. std::max keeps the height from
  // going negative in a very low pane.
  m_pToDoList->setGeometry(left, m_pToDoList->y(), m_pDatePicker->width(),
                           std::max(0, m_pEdit->y() + m_pEdit->height() - m_pToDoList->y()));
  m_pAddressList->setGeometry(left, m_pAddressList->y(), m_pDatePicker->width(),
                              std::max(0, B - m_pAddressList->y()));
  m_pLookup->setGeometry(right - m_pLookup->width(), m_pEdit->y(), m_pLookup->width(), m_pEdit->height());
  m_pLookupLabel->setGeometry(left, m_pEdit->y(), m_pLookupLabel->width(), m_pEdit->height());
}

// ------------------------------------------------------------------ pane operations

void CDayPane::EndGridEdit() {
  if (m_pGrid) m_pGrid->CommitEdit(true);
}

// With reloadDate the pane goes through GoToDate to the view's current date; otherwise the grid
// just reloads its events. The shown side list's module is then asked again for its table and
// view, and the list is refilled only with reloadSideList. NewEvent, for one, passes (1, 0, 0):
// date and grid are renewed, list rows and combo stay.
void CDayPane::RefreshPane(int reloadDate, int reloadSideList, int noUpdate) {
  if (m_pGrid) {
    if (reloadDate && m_pView) {
      const platform::LocalParts d = platform::splitLocal(m_pView->CurrentDate());
      GoToDate(d.year, d.month, d.day, 0, noUpdate);
    } else {
      m_pGrid->ReloadEvents();
    }
  }
  if (m_nSideList == 1) {
    // Starts as null, so a query that nobody answers leaves the document without a table and the
    // list ends up empty.
    rectables::CToDoTable* table = nullptr;
    calbook::SendLinkQuery(WM_DESK_TODOLINK, kLinkQueryTable, reinterpret_cast<platform::LPARAM>(&table));
    CComponentView* todoView = nullptr;
    calbook::SendLinkQuery(WM_DESK_TODOLINK, kToDoQueryView, reinterpret_cast<platform::LPARAM>(&todoView));
    m_pToDoView = calbook::LinkedList(todoView) ? todoView : nullptr;
    CCalbookDoc* doc = m_pView ? m_pView->GetDocument() : nullptr;
    if (!doc) return;
    // In an archive the side list and the combo are emptied, and the return comes before the
    // document's table pointer is changed.
    if (InArchive()) {
      m_pToDoList->FreeRecords();
      m_pToDoList->ResetContent();
      m_pCombo->clear();
      return;
    }
    doc->m_pToDoTable = table;
    if (reloadSideList) {
      FillCategoryCombo();
      RefreshToDoList();
    }
    return;
  }
  rectables::CAddressTable* table = nullptr;
  calbook::SendLinkQuery(WM_DESK_ADDRESSLINK, kLinkQueryTable, reinterpret_cast<platform::LPARAM>(&table));
  CComponentView* addressView = nullptr;
  calbook::SendLinkQuery(WM_DESK_ADDRESSLINK, kAddressQueryView,
                         reinterpret_cast<platform::LPARAM>(&addressView));
  m_pAddressView = calbook::LinkedList(addressView) ? addressView : nullptr;
  CCalbookDoc* doc = m_pView ? m_pView->GetDocument() : nullptr;
  if (!doc) return;
  if (InArchive()) {
    m_pAddressList->FreeRows();
    m_pAddressList->ResetContent();
    m_pCombo->clear();
    return;
  }
  // The document and the address list each keep the table pointer, so both are renewed together
  // before the rows are filled.
  doc->m_pAddressTable = table;
  m_pAddressList->m_pTable = table;
  if (reloadSideList) {
    FillCategoryCombo();
    RefreshAddressList();
    m_pLookup->ClearLookup();
    m_pLookup->setFocus(Qt::OtherFocusReason);
  }
}

void CDayPane::ReloadPaneEvents() {
  if (m_pGrid) m_pGrid->ReloadEvents();
}

void CDayPane::SetHeaderDate(TimeValue date) {
  const platform::LocalParts d = platform::splitLocal(date);
  m_pHeader->SetHeaderDate(d.year, d.month, d.day, IsToday(date) ? 1 : 0);
}

// Moves the whole pane to a date: view, heading, grid and picker. The fourth parameter is ignored.
// noUpdate suppresses only the immediate repaint(); the heading and the grid are still marked for
// a later update. An invisible difference to OnDateSelected is that the picker's selection is set
// here as well.
void CDayPane::GoToDate(int year, int month, int day, int, int noUpdate) {
  const TimeValue date = platform::makeLocal(year, month, day);
  if (m_pView) m_pView->SetCurrentDate(date);
  SetHeaderDate(date);
  if (m_pGrid) m_pGrid->SetDate(year, month, day, 0);
  m_pHeader->update();
  if (!noUpdate) repaint();
  if (m_pGrid) m_pGrid->update();
  m_pDatePicker->SetSelection(year, month, day, 0);
}

// Both ends belong to the range. On an ordinary day starting at t, last is t + 86399; on a 25-hour
// day it is t + 89999.
void CDayPane::GetDateRange(TimeValue& first, TimeValue& last) {
  first = m_pView ? platform::localMidnight(m_pView->CurrentDate()) : Today();
  // A day ends at its own last second, 23 or 25 hours long on a clock change.
  last = platform::addDays(first, 1) - 1;
}

// The view's current date is the starting value for the dialog, with the day's bounds beside it.
// The pane is refreshed only when the grid reports true, so a dialog without a result leaves the
// display as it is.
void CDayPane::NewEvent() {
  if (!m_pGrid || !m_pView) return;
  TimeValue first = 0, last = 0;
  GetDateRange(first, last);
  if (m_pGrid->NewEventDialog(m_pView->CurrentDate(), first, last)) RefreshPane(1, 0, 0);
}

// Runs like NewEvent, but the typed character is handed to the grid as the start of the new event.
void CDayPane::TypeNewEvent(QChar ch) {
  if (!m_pGrid || !m_pView) return;
  TimeValue first = 0, last = 0;
  GetDateRange(first, last);
  if (m_pGrid->NewEventFromChar(ch, m_pView->CurrentDate(), first, last)) RefreshPane(1, 0, 0);
}

void CDayPane::FocusGrid() {
  if (m_pGrid) m_pGrid->setFocus(Qt::OtherFocusReason);
}

void CDayPane::ForwardTimeChange() { platform::SendMessage(m_pDatePicker, platform::WM_TIMECHANGE, 0, 0); }

bool CDayPane::FocusLeftToday() const {
  // Qt reports the change after the new widget has its focus-in; either order is read.
  if (!m_pToday) return false;
  // On Shift+Tab from Today, m_pFocusNow is still the button if focusChanged has not arrived yet.
  // Once it has, m_pFocusNow is the grid and m_pFocusBefore the button. Both states give true.
  return m_pFocusNow == m_pToday || (m_pFocusNow == m_pGrid && m_pFocusBefore == m_pToday);
}

void CDayPane::EnableEditButton(bool enable) {
  if (m_pEdit) m_pEdit->setEnabled(enable);
}

// ------------------------------------------------------------------ commands

void CDayPane::OnToday() {
  const TimeValue today = Today();
  // Compares midnights, so a current date that carries a time of day still counts as today and
  // nothing is redrawn.
  if (!m_pView || platform::localMidnight(m_pView->CurrentDate()) == today) return;
  m_pView->SetCurrentDate(today);
  SetHeaderDate(today);
  m_pHeader->update();
  const platform::LocalParts d = platform::splitLocal(today);
  if (m_pGrid) m_pGrid->SetDate(d.year, d.month, d.day, 0);
  m_pDatePicker->SetSelection(d.year, d.month, d.day, 0);
  update();
}

// Answers the picker's own selection message, so the picker is not set again here, unlike in
// GoToDate. The view takes the date before the heading and the grid follow.
void CDayPane::OnDateSelected(int year, int month, int day) {
  const TimeValue date = platform::makeLocal(year, month, day);
  if (m_pView) m_pView->SetCurrentDate(date);
  SetHeaderDate(date);
  if (m_pGrid) m_pGrid->SetDate(year, month, day, 0);
  m_pHeader->update();
  // Leaves the scroll bar's strip out of the repaint: a grid 400 pixels wide with a 16-pixel bar
  // updates the left 384.
  if (m_pGrid)
    m_pGrid->update(0, 0, std::max(0, m_pGrid->width() - m_pGrid->ScrollBarWidth()), m_pGrid->height());
}

// m_nSideList changes first, because FillCategoryCombo picks table and category by it. The new
// list is filled before it is shown, so its earlier rows do not flash up.
void CDayPane::SwitchSideList(int sideList) {
  m_nSideList = sideList == 1 ? 1 : 0;
  FillCategoryCombo();
  if (m_nSideList == 1) {
    RefreshToDoList();
    m_pAddressList->hide();
    m_pLookupLabel->hide();
    m_pLookup->hide();
    m_pToDoList->show();
    return;
  }
  RefreshAddressList();
  m_pAddressList->show();
  m_pLookupLabel->show();
  m_pLookup->show();
  m_pToDoList->hide();
  m_pLookup->ClearLookup();
}

// Loads the combo with the categories of the shown list's table and selects the one the view
// remembers. Without a table the combo keeps the categories it has.
void CDayPane::FillCategoryCombo() {
  CCalbookDoc* doc = m_pView ? m_pView->GetDocument() : nullptr;
  if (!doc) return;
  rectables::CBaseTable* table = nullptr;
  if (m_nSideList == 1)
    table = ToDoTable();
  else
    table = AddressTable();
  if (table) m_pCombo->SetCategoryManager(table->GetCategoryManager(), CCategoryCombo::kAddAll);
  const int wanted = m_nSideList == 1 ? m_pView->ToDoCategory() : m_pView->AddressCategory();
  // A negative result means the remembered category is not in the combo, for instance after it was
  // deleted. View and combo then both go back to kAll, so the next refill does not look for it
  // again.
  if (m_pCombo->SelCatID(wanted) < 0) {
    if (m_nSideList == 1)
      m_pView->SetToDoCategory(CCategoryCombo::kAll);
    else
      m_pView->SetAddressCategory(CCategoryCombo::kAll);
    m_pCombo->SelCatID(CCategoryCombo::kAll);
  }
}

void CDayPane::OnCategoryChosen() {
  // Set before anything can return, so that the queued close-up that follows does not put the old
  // category back.
  m_bComboClosed = 1;
  CCalbookDoc* doc = m_pView ? m_pView->GetDocument() : nullptr;
  if (!doc) return;
  const int id = m_pCombo->GetSelID();
  if (m_nSideList == 1) {
    if (rectables::CToDoTable* table = ToDoTable()) {
      // The list's category is set before Refill, which gets only the table and no category. The
      // view stores the choice further down even when there is no table.
      m_pToDoList->m_nCategory = id;
      if (m_pToDoView) m_pToDoView->SetTransferCategory(id);
      m_pToDoList->Refill(table, 1);
      m_pToDoList->SetCurSel(0);
    }
    m_pView->SetToDoCategory(id);
    return;
  }
  if (rectables::CAddressTable* table = AddressTable()) {
    m_pAddressList->m_nCategory = id;
    if (m_pAddressView) m_pAddressView->SetTransferCategory(id);
    m_pAddressList->FillAddresses(table, id);
    m_pAddressList->SetCurSel(0);
  }
  m_pView->SetAddressCategory(id);
  // The typed lookup text belonged to the rows of the previous category, so it is cleared and the
  // field made ready for new input.
  m_pLookup->ClearLookup();
  m_pLookup->setFocus(Qt::OtherFocusReason);
}

void CDayPane::OnCategoryCloseUp() {
  // Still 0 means the list was closed without an accepted choice. The combo may then show an entry
  // the user merely moved over, so it goes back to the category the visible list is filled with.
  if (!m_bComboClosed) {
    m_bComboClosed = 1;
    const int used = m_nSideList == 1 ? m_pToDoList->m_nCategory : m_pAddressList->m_nCategory;
    m_pCombo->SelCatID(used);
  }
  m_pCombo->update();
}

// ------------------------------------------------------------------ event drags over the picker

int CDayPane::GridDragFeedback(QPoint* point, uint32_t mouseMessage, TimeValue* dropDate) {
  // Called with the pointer in grid coordinates for each move and for the button's release.
  // kDragGoesOn leaves the matter to the grid, kDroppedOnPicker says the release hit the picker's
  // days, and kDroppedElsewhere says a side-list drag ended outside both. Other mouse messages
  // change nothing.
  if (!m_pDatePicker || !m_pGrid || !point) return kDragGoesOn;
  const QPoint global = m_pGrid->mapToGlobal(*point);
  // GetDayRect answers in the picker's coordinates. It is moved to screen coordinates so that it
  // can be tested against the pointer, which comes from another widget.
  QRect days;
  m_pDatePicker->GetDayRect(days);
  const QRect dayArea(m_pDatePicker->mapToGlobal(days.topLeft()), days.size());
  if (mouseMessage == WM_MOUSEMOVE_TRACK) {
    // A side-list record over the grid's tracking changes only the cursor; the picker gets no
    // drag-over messages while it moves.
    if (m_bDragging) {
      const bool overGrid = m_pGrid->rect().contains(*point);
      const bool todo = m_nDragSource == IDC_TODO_LIST;
      ShowDragCursor(overGrid ? (todo ? kToDoOverGrid : kAddressOverGrid)
                              : (todo ? kToDoElsewhere : kAddressElsewhere));
      m_bOverPicker = 0;
      return kDragGoesOn;
    }
    if (dayArea.contains(global)) {
      m_bOverPicker = 1;
      platform::SendMessage(m_pDatePicker, ui::WM_DATEPICKER_DRAGOVER, 0, ScreenPointParam(global));
    } else if (m_bOverPicker) {
      // m_bOverPicker remembers the last move, so the picker is told once, when the pointer leaves
      // its days, and not on each move outside.
      platform::SendMessage(m_pDatePicker, ui::WM_DATEPICKER_DRAGEND, 0, 0);
      m_bOverPicker = 0;
    }
    return kDragGoesOn;
  }
  if (mouseMessage != WM_LBUTTONUP_TRACK) return kDragGoesOn;
  m_bOverPicker = 0;
  if (dayArea.contains(global)) {
    const TimeValue date =
        TimeValue(platform::SendMessage(m_pDatePicker, ui::WM_DATEPICKER_DROP, 0, ScreenPointParam(global)));
    if (dropDate) *dropDate = date;
    // Zero or less means that no day was hit. The caller gets that value in dropDate too and still
    // receives kDroppedOnPicker, so it has to check the date before using it.
    if (date <= 0) {
      platform::SendMessage(m_pDatePicker, ui::WM_DATEPICKER_DRAGEND, 0, 0);
    } else {
      SetHeaderDate(date);
      m_pHeader->update();
      const platform::LocalParts d = platform::splitLocal(date);
      m_pDatePicker->SetSelection(d.year, d.month, d.day, 0);
    }
    m_bDragging = false;
    return kDroppedOnPicker;
  }
  // The record was let go over the grid: the event made for it stays and loses its selection. The
  // pane forgets it and arms m_bCreateOnMove for the next drag. m_pTrackedEvent is left alone,
  // since DroppedEventTracked still has to recognise the event.
  if ((m_bDragging || m_pNewEvent) && m_pGrid->rect().contains(*point)) {
    if (CDayColumn* column = m_pGrid->CurrentColumn()) column->Invalidate(false);
    m_pGrid->SelectEvent(nullptr, CEventGrid::kSelect | CEventGrid::kRepaint);
    m_pNewEvent = nullptr;
    m_bCreateOnMove = 1;
    m_pGrid->update();
    m_bDragging = false;
    return kDragGoesOn;
  }
  if (m_bDragging) {
    m_bDragging = false;
    return kDroppedElsewhere;
  }
  return kDragGoesOn;
}

// ------------------------------------------------------------------ keys and messages

bool CDayPane::eventFilter(QObject* watched, QEvent* event) {
  // Edit is left out, so pressing it does not close a running in-place edit. The press itself is
  // not swallowed; it goes on to the control below.
  if (event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && watched != m_pEdit)
    EndGridEdit();
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Enter runs the button's command and passes the focus on, from Today to New and from New to
      // the date picker. Returning true keeps the key from being handled a second time.
      if (watched == m_pToday) {
        OnToday();
        m_pNew->setFocus(Qt::TabFocusReason);
        return true;
      }
      if (watched == m_pNew) {
        NewEvent();
        m_pDatePicker->setFocus(Qt::TabFocusReason);
        return true;
      }
    }
  }
  return CCalbookPane::eventFilter(watched, event);
}

platform::LRESULT CDayPane::OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  switch (msg) {
    case ui::WM_DATEPICKER_SELECT:
      // The year travels in wParam, the month in the high half of lParam and the day in the low
      // half: 14 March 2024 arrives as 2024 and 0x0003000E.
      OnDateSelected(int(wParam), int((lParam >> 16) & 0xFFFF), int(lParam & 0xFFFF));
      return 0;
    case ui::WM_ACTIVITY_SWITCH:
      SwitchSideList(int(wParam));
      return 0;
    case ui::WM_ACTIVITY_DBLCLK:
      if (wParam == 1)
        OpenAddressModule();
      else
        OpenToDoModule();
      return 0;
    case WM_PANE_NEXTCTL:
    case WM_PANE_PREVCTL:
      if (m_pGrid) {
        // Walks Qt's focus chain from the grid, past widgets that are hidden, disabled, not
        // reachable by Tab or outside the pane. The chain is a ring, so if nothing fits, the walk
        // ends at the grid and the focus returns there.
        QWidget* next =
            msg == WM_PANE_NEXTCTL ? m_pGrid->nextInFocusChain() : m_pGrid->previousInFocusChain();
        while (next && next != m_pGrid &&
               (!next->isVisibleTo(this) || !(next->focusPolicy() & Qt::TabFocus) || !next->isEnabled() ||
                !isAncestorOf(next)))
          next = msg == WM_PANE_NEXTCTL ? next->nextInFocusChain() : next->previousInFocusChain();
        if (next) next->setFocus(msg == WM_PANE_NEXTCTL ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      }
      return 0;
    case WM_SIDELIST_SETROW:
      SetLinkedRow(int(wParam), int(lParam));
      return 0;
    case platform::WM_COMMAND: {
      // The control's id is in the low half and the notification code in the high half: a
      // double-click in the address list is 0x00021809, code 2 and id 6153.
      const int id = int(wParam & 0xFFFF);
      const int code = int((wParam >> 16) & 0xFFFF);
      if (id == IDC_LOOKUP_NOTIFY) {
        OnAddressRowChanged();
        return 0;
      }
      if (code == LBN_DBLCLK && id == IDC_ADDRESS_LIST) {
        OpenAddressModule();
        return 0;
      }
      if (code == LBN_DBLCLK && id == IDC_TODO_LIST) {
        OpenToDoModule();
        return 0;
      }
      break;
    }
    default:
      // This message number comes from a function call, so it cannot be a case label and is
      // compared here. wParam names the source list and lParam carries the record.
      if (msg == BeginDragDropMessage()) {
        BeginSideListDrag(int(wParam), reinterpret_cast<void*>(lParam));
        return 0;
      }
      break;
  }
  return CCalbookPane::OnMessage(msg, wParam, lParam);
}

void CDayPane::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) EndGridEdit();
  CCalbookPane::mousePressEvent(event);
}

void CDayPane::mouseMoveEvent(QMouseEvent* event) {
  if (m_bDragging)
    DragMouseMove(event->globalPosition().toPoint());
  else
    CCalbookPane::mouseMoveEvent(event);
}

void CDayPane::mouseReleaseEvent(QMouseEvent* event) {
  // The second test matters when GridDragFeedback has already cleared m_bDragging while the pane
  // still holds the mouse; without it the grab would outlive the release.
  if (m_bDragging || QWidget::mouseGrabber() == this)
    DragButtonUp();
  else
    CCalbookPane::mouseReleaseEvent(event);
}
