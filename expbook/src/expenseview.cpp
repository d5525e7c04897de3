// The expense view: its controls, layout and splitter, painting, activation with the
// menus it merges, the document's hints and the numbered messages it answers.
#include "expbook/expenseview.h"
#include "expbook/expensereport.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRubberBand>
#include <QStyle>
#include <QToolTip>

#include "deskcore/deskmessages.h"
#include "deskcore/ui/bitmapbutton.h"
#include "deskcore/ui/categorycombo.h"
#include "deskcore/ui/customcheck.h"
#include "deskcore/ui/editdate.h"
#include "deskcore/ui/findreplacedlg.h"
#include "deskcore/ui/orvocombo.h"
#include "deskcore/ui/orvoedit.h"
#include "deskcore/ui/rect3d.h"
#include "deskcore/ui/uimessages.h"
#include "expbook/amountedit.h"
#include "expbook/expensedoc.h"
#include "expbook/strings.h"
#include "orvocmn/support.h"
#include "platform/resources.h"
#include "platform/settings.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "rectables/expense.h"
#include "viewcombos.h"

using expbook::DropDownCombo;

namespace {

// Pixel height shared by the attendees and note fields. RecalcLayout uses it both to add up the
// height of the form and to place the two rows, so the sum and the rows stay in step.
constexpr int kMultiLineHeight = 44;
constexpr int kComboWidth = 130;

// The constructor reads the splitter position and mouseReleaseEvent writes it. Both take the
// section from here, so they cannot drift apart.
QString splitterKey() { return orvocmn::sectionKey(expbook::String(IDS_EXP_SECTION)); }

int iconSize() { return QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize); }

}  // namespace

// The controls have to exist before LeaveDetailsMode and connectControls run. The resource scope
// covers the whole body because the captions are read while the controls are made.
CExpenseView::CExpenseView(QWidget* parent) : CComponentView(IDD_EXP_FORM, parent) {
  platform::ResourceScope scope(&expbook::Resources());
  createControls();
  // The default 0 means that no position is stored. RecalcLayout takes 0 as a request to put the
  // splitter 300 pixels from the right edge.
  m_nSplitterPos = orvocmn::store().readInt(splitterKey(), expbook::String(IDS_EXP_SPLITTER_KEY), 0);
  LeaveDetailsMode();
  registerCommands();
  connectControls();
}

CExpenseView::~CExpenseView() {
  if (m_pFindDlg) m_pFindDlg->close();
}

// The cast gives null when there is no document or when it is of another class, so callers test
// the result before they use it.
CExpenseDoc* CExpenseView::GetDocument() const {
  return dynamic_cast<CExpenseDoc*>(platform::View::GetDocument());
}

// A document can be there without a table, so both are tested. The New button is enabled from this
// answer.
bool CExpenseView::hasTable() const {
  const CExpenseDoc* doc = GetDocument();
  return doc && doc->GetExpenseTable();
}

// The text is aligned right because RecalcLayout places a row's label by its right edge, 5 pixels
// before the field. The label is a child of the view, which deletes it.
QLabel* CExpenseView::makeLabel(int id, uint32_t text) {
  auto* label = new QLabel(expbook::String(text), this);
  label->setAlignment(Qt::AlignRight | Qt::AlignTop);
  platform::setControlId(label, id);
  return label;
}

void CExpenseView::createControls() {
  // Each control made through this helper gets the id by which findControl can reach it in
  // OnMessage, and sends its events through the view's eventFilter first.
  auto control = [this](QWidget* w, int id) {
    platform::setControlId(w, id);
    w->installEventFilter(this);
    return w;
  };
  m_title = new QLabel(expbook::String(IDS_EXP_FORM_TITLE), this);
  platform::setControlId(m_title, IDC_TITLE);
  auto* showCategory = new DropDownCombo<CCategoryCombo>(this);
  // The callback is set through the local pointer, which still has the DropDownCombo type, before
  // the combo is kept in the member.
  showCategory->onDropDown = [this](bool open) { OnShowCategoryDropDown(open); };
  m_showCategory = showCategory;
  control(m_showCategory, IDC_SHOW_CATEGORY);
  m_list = new CExpenseListBox(this);
  control(m_list, IDC_LIST);
  m_list->SetOwner(this);
  auto button = [this, &control](int id, uint32_t text) {
    auto* b = new QPushButton(expbook::String(text), this);
    // With auto-default off, Enter pressed in a field does not push one of these buttons when the
    // form sits in a dialog.
    b->setAutoDefault(false);
    b->setDefault(false);
    control(b, id);
    return b;
  };
  m_btnNew = button(IDC_NEW, IDS_EXP_FORM_NEW);
  m_btnShow = button(IDC_SHOW, IDS_EXP_FORM_SHOW);
  m_lblDragTo = makeLabel(IDC_DRAG_TO, IDS_EXP_FORM_DRAG_TO);
  // Replaces the right alignment set by makeLabel: this label stands above the drag targets and
  // not in front of a field.
  m_lblDragTo->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  m_lblCategory = makeLabel(IDC_CATEGORY_LABEL, IDS_EXP_FORM_CATEGORY);
  auto* detailsCategory = new DropDownCombo<CCategoryCombo>(this);
  detailsCategory->onDropDown = [this](bool open) { OnDetailsCategoryDropDown(open); };
  m_detailsCategory = detailsCategory;
  control(m_detailsCategory, IDC_DETAILS_CATEGORY);
  m_lblAmount = makeLabel(IDC_AMOUNT_LABEL, IDS_EXP_FORM_AMOUNT);
  auto* currency = new DropDownCombo<COrvoComboBox>(this);
  // The currencies are filled in when the list drops down or closes, with the state passed on.
  // OnInitialUpdate makes the same call with false to have the combo ready before it is first
  // opened.
  currency->onDropDown = [this](bool open) { FillCurrencyCombo(open); };
  m_currency = currency;
  m_currency->SetSort(true);
  control(m_currency, IDC_CURRENCY);
  m_distance = new COrvoEdit(this);
  control(m_distance, IDC_DISTANCE);
  m_amount = new CAmountEdit(this);
  control(m_amount, IDC_AMOUNT);
  m_lblType = makeLabel(IDC_TYPE_LABEL, IDS_EXP_FORM_TYPE);
  m_type = new COrvoComboBox(this);
  m_type->SetSort(true);
  control(m_type, IDC_TYPE);
  m_lblDate = makeLabel(IDC_DATE_LABEL, IDS_EXP_FORM_DATE);
  m_date = new CEditDate(this);
  control(m_date, IDC_DATE);
  m_weekday = new COrvoEdit(this);
  // The weekday is for display: it takes no focus, is left out of the tab order, and has no frame
  // of its own because paintEvent draws one around it.
  m_weekday->setFocusPolicy(Qt::NoFocus);
  m_weekday->setFrameShape(QFrame::NoFrame);
  control(m_weekday, IDC_WEEKDAY);
  m_btnDate = new COrvoBitmapButton(this);
  control(m_btnDate, IDC_DATE_BUTTON);
  m_btnDate->setFocusPolicy(Qt::StrongFocus);
  m_lblPayment = makeLabel(IDC_PAYMENT_LABEL, IDS_EXP_FORM_PAYMENT);
  m_payment = new COrvoComboBox(this);
  control(m_payment, IDC_PAYMENT);
  m_lblVendor = makeLabel(IDC_VENDOR_LABEL, IDS_EXP_FORM_VENDOR);
  m_vendor = new COrvoEdit(this);
  control(m_vendor, IDC_VENDOR);
  m_lblCity = makeLabel(IDC_CITY_LABEL, IDS_EXP_FORM_CITY);
  m_city = new COrvoEdit(this);
  control(m_city, IDC_CITY);
  m_lblAttendees = makeLabel(IDC_ATTENDEES_LABEL, IDS_EXP_FORM_ATTENDEES);
  m_attendees = new COrvoEdit(this);
  m_attendees->SetMultiLine(true);
  control(m_attendees, IDC_ATTENDEES);
  m_btnAttendees = new COrvoBitmapButton(this);
  m_btnAttendees->setFocusPolicy(Qt::StrongFocus);
  control(m_btnAttendees, IDC_ATTENDEES_BUTTON);
  m_lblNote = makeLabel(IDC_NOTE_LABEL, IDS_EXP_FORM_NOTE);
  m_note = new COrvoEdit(this);
  m_note->SetMultiLine(true);
  control(m_note, IDC_NOTE);
  m_btnNote = new COrvoBitmapButton(this);
  m_btnNote->setFocusPolicy(Qt::StrongFocus);
  control(m_btnNote, IDC_NOTE_BUTTON);
  m_lblPrivate = makeLabel(IDC_PRIVATE_LABEL, IDS_EXP_FORM_PRIVATE);
  m_private = new CCustomCheck(this);
  control(m_private, IDC_PRIVATE);
  m_btnApply = button(IDC_APPLY, IDS_EXP_FORM_APPLY);
  // Mouse events in these fields go to the viewport and not to the field, so a filter on the field
  // alone would miss the clicks. The arrow replaces the text cursor that an edit shows.
  for (COrvoEdit* field : {m_note, m_attendees, m_distance}) {
    field->viewport()->installEventFilter(this);
    field->viewport()->setCursor(Qt::ArrowCursor);
  }
  m_splitterBand = new QRubberBand(QRubberBand::Rectangle, this);
  m_splitterBand->hide();
  // The distance field shares its place with the currency combo. It stays hidden until
  // RecalcLayout shows it for a distance type.
  m_distance->hide();
  m_lblPrivate->hide();
  m_private->hide();
  // The tab order follows the form.
  QWidget* order[] = {m_showCategory, m_list, m_btnShow, m_btnNew,  m_currency, m_amount, m_detailsCategory,
                      m_type,         m_date, m_btnDate, m_payment, m_vendor,   m_city,   m_attendees,
                      m_btnAttendees, m_note, m_btnNote, m_btnApply};
  // Each call links two neighbours, so the array order is the tab order: list after category
  // combo, Show after list, and so on. A control added to the form has to be put in the array at
  // its place.
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void CExpenseView::firstInitialUpdate() {
  // The list works with the view's own currency and type combos, so these pointers must be set
  // before the list is put to use.
  m_list->m_pCurrencyCombo = m_currency;
  m_list->m_pTypeCombo = m_type;
  for (COrvoEdit* field : {m_attendees, m_note, m_distance}) field->SetBlockMouse(1);
  m_weekday->SetBlockMouse(1);
  m_private->SetID(IDC_PRIVATE);
  QFont titleFont(QStringLiteral("Arial"));
  titleFont.setPixelSize(16);
  titleFont.setBold(true);
  m_title->setFont(titleFont);
  m_distance->hide();
  {
    platform::ResourceScope scope(&expbook::Resources());
    m_dragManager.LoadAllReceptacles(expbook::String(IDS_EXP_SECTION), expbook::String(IDS_EXP_DRAG_PREFIX));
  }
  // The icons are loaded after LoadAllReceptacles, when the count and the receptacles are known.
  // The scope opened by OnInitialUpdate is still in force here.
  for (int i = 0; i < m_dragManager.GetCount(); ++i) m_dragManager.GetReceptacle(i)->LoadDragIcon();
  // Connected once, as this method runs for the first initial update only. A second connection
  // would run tableGoing twice for one signal. Having the view as context ends the connection when
  // the view is destroyed.
  if (CExpenseDoc* doc = GetDocument())
    connect(doc, &CExpenseDoc::tableAboutToGo, this, [this] { tableGoing(); });
}

void CExpenseView::OnInitialUpdate() {
  platform::ResourceScope scope(&expbook::Resources());
  // The exchange lowers the flag before the call, so the one-time set-up is done once, while the
  // rest of this method runs on each initial update.
  if (std::exchange(m_bFirstInit, false)) firstInitialUpdate();
  CComponentView::OnInitialUpdate();
  if (platform::FrameWindow* frame = GetParentFrame(); frame && frame->GetActiveView() == this) {
    // With a current row the click is queued, so it runs from the event loop after the combos are
    // filled and the table settings applied below, not in the middle of them.
    if (m_nCurrentRow >= 0)
      QMetaObject::invokeMethod(
          this, [this] { clickListSide(); }, Qt::QueuedConnection);
    else
      m_list->setFocus();
  }
  fillTypeCombo();
  fillPaymentCombo();
  FillCurrencyCombo(false);
  refillCategoryCombos();
  ApplyTableSettings();
  m_amount->SetMaxChars(7);
  m_vendor->SetMaxChars(24);
  m_city->SetMaxChars(24);
  m_btnNew->setEnabled(hasTable());
  // A view not shown yet (another module is, or the window is not up) is laid out when it
  // is shown: start-up does not measure the rows of a form nobody sees.
  if (isVisible())
    RecalcLayout();
  else
    m_bLayoutPending = true;
}

void CExpenseView::tableGoing() {
  // The rows' records and the pane are of the table that goes: they go first, unsaved.
  m_bListPending = false;
  m_list->ResetContent();
  m_nCurrentRow = -1;
  // OnActivateView, the commit hint and the private setting all save the pane when this flag is
  // up. Lowering it keeps them from writing into a record of the table that is going.
  m_bDirty = false;
  m_bDetailsMode = false;
  m_list->SetActive(1);
  m_strFilledAmount.clear();
}

// ------------------------------------------------------------------ layout

void CExpenseView::showEvent(QShowEvent* event) {
  // RecalcLayout lowers the flag itself, but only past its size check. A view shown with no area
  // therefore keeps the layout pending for the next show or resize.
  if (m_bLayoutPending) RecalcLayout();
  // Filling the list can also be put off until the view is shown. It comes after the layout, so
  // the list already has its size.
  ensureListFilled();
  CComponentView::showEvent(event);
}

void CExpenseView::resizeEvent(QResizeEvent* event) {
  CComponentView::resizeEvent(event);
  if (width() > 0 && height() > 0) RecalcLayout();
}

void CExpenseView::loadButtonBitmaps() {
  // The exchange lets the pictures load once, however often the layout is done.
  if (!std::exchange(m_bButtonBitmapsPending, false)) return;
  m_btnDate->LoadBitmaps(expbook::kModuleName, 157, 158, 160, 159);
  // The size comes from the pictures, so this must follow LoadBitmaps. RecalcLayout then reads it
  // through sizeHint to set the width left for the date, attendees and note fields.
  m_btnDate->SizeToContent();
  m_btnAttendees->LoadBitmaps(expbook::kModuleName, 108, 111, 113, 115);
  m_btnAttendees->SizeToContent();
  m_btnNote->LoadBitmaps(expbook::kModuleName, 108, 111, 113, 115);
  m_btnNote->SizeToContent();
}

// Works from the outside in: it fixes the splitter, derives the two sides and the drag targets
// from it, places the list side, then stacks the detail rows downwards with y as the running top.
// paintEvent and the mouse handlers use the positions left here.
void CExpenseView::RecalcLayout() {
  const int w = width(), h = height();
  if (w <= 0 || h <= 0) return;
  m_bLayoutPending = false;
  // The buttons' pictures come with the first layout (their sizes place the rows), when
  // the form is first shown.
  loadButtonBitmaps();
  int p = m_nSplitterPos;
  // The details side keeps at least 300 pixels. In a width of 1000, a stored 0 or 720 becomes 700,
  // while 650 stays.
  if (p == 0 || p > w - 300) p = w - 300;
  // The lower bound is applied last and so wins in a narrow window: a width of 500 gives 200
  // above, and then 246 here.
  p = std::max(p, 246);
  // The corrected value goes back to the member because painting and hit tests read it. A window
  // made narrow and then wide again keeps the smaller position, but the settings change only when
  // the user drags the bar.
  m_nSplitterPos = p;

  const int ch = iconSize() + 16;
  const int labelHeight = m_lblDragTo->sizeHint().height();
  // The two rectangles serve the click tests. The list side covers x from 0 to p + 15 and the
  // details side starts at p + 19, so the first three columns of the bar belong to neither.
  m_rcListSide = QRect(0, 0, p + 16, h);
  // The second corner is inclusive, hence the -1 here and the + 1 wherever the bottom is turned
  // into a height. With h 600, ch 48 and a label of 16, bottom is 511 and the details height 512.
  m_rcDetailsSide = QRect(QPoint(p + 19, 0), QPoint(w - 1, h - 24 - ch - labelHeight - 1));
  placeDragTargets(p, w, h, m_rcDetailsSide.bottom() + 1);

  const int comboHeight = m_showCategory->sizeHint().height();
  int titleWidth = 105;
  // Keeps the title clear of the category combo. At the smallest p, 246, the test is 262 < 263 and
  // the width becomes 262 - 130 - 28 = 104 instead of 105.
  if (p + 16 < kComboWidth + 133) titleWidth = p + 16 - kComboWidth - 28;
  m_title->setGeometry(10, 10, std::max(titleWidth, 0), comboHeight - 4);
  m_title->setVisible(titleWidth > 0);
  m_showCategory->setGeometry(p - kComboWidth + 8, 8, kComboWidth, comboHeight);
  const QSize newSize = m_btnNew->sizeHint(), showSize = m_btnShow->sizeHint();
  // Leaves 8 pixels between the list and the buttons. With h 600 and combo and button 24 high, the
  // list runs from 40 to 560 and the New button starts at 568. The max keeps a low window from
  // giving a negative height.
  m_list->setGeometry(8, comboHeight + 16, p, std::max(h - newSize.height() - comboHeight - 32, 0));
  m_btnNew->setGeometry(p + 8 - newSize.width(), h - newSize.height() - 8, newSize.width(), newSize.height());
  m_btnShow->setGeometry(p - newSize.width() - showSize.width(), h - showSize.height() - 8, showSize.width(),
                         showSize.height());

  // The details pane: rows from the top while they fit above the Apply button.
  const int x0 = p + 104;
  // The space from p to x0 holds the labels, and the fields end 8 pixels before the right edge.
  // For w 1000 and p 700, x0 is 804 and a is 188, so they end at 992.
  const int a = w - p - 112;
  const int detailsHeight = m_rcDetailsSide.bottom() + 1;
  const int lineHeight = static_cast<QWidget*>(m_vendor)->sizeHint().height();
  const int dateHeight = static_cast<QWidget*>(m_date)->sizeHint().height();
  const QSize applySize = m_btnApply->sizeHint();
  // The height of the full form. The 96 is nine gaps of 8, the 16 under the Apply button, and the
  // 8 taken off the date height. It has to match the test in the placing loop, so a new row must
  // be added here as well.
  const int s = m_currency->sizeHint().height() + m_detailsCategory->sizeHint().height() +
                m_type->sizeHint().height() + m_payment->sizeHint().height() + 2 * lineHeight +
                2 * kMultiLineHeight + (dateHeight - 8) + applySize.height() + 96;
  int y = comboHeight + 16;
  // The rows start level with the list if they fit, and otherwise move up as far as needed but not
  // above 16. With 512 available and a start at 40, a form of 480 starts at 32. One of 500 starts
  // at 16 and loses rows at the end.
  if (y + s > detailsHeight) y = std::max(detailsHeight - s, 16);

  // The x of the rectangle is final, but its y counts from the top of the row. The placing loop
  // moves it down by y once the row's position is known.
  struct Item {
    QWidget* widget;
    QRect rect;
  };
  struct Row {
    QLabel* label;
    std::vector<Item> items;
    // The least width of the row's first item. A row whose first item is narrower is left out.
    int minimum;
  };
  const int bw = m_btnNote->sizeHint().width();
  const int dbw = m_btnDate->sizeHint().width();
  const int comboH = m_currency->sizeHint().height();
  // Makes a row of one control over the full field width. The label is null here and must be set
  // through rows.back() right after, because the placing loop uses it without a test.
  auto field = [&](QWidget* w0, int height) { return Row{nullptr, {{w0, QRect(x0, 0, a, height)}}, 70}; };
  std::vector<Row> rows;
  // Currency and distance get the same place, and only one of them is shown. The first item is 60
  // wide, equal to the minimum, so only lack of height can drop this row.
  rows.push_back({m_lblAmount,
                  {{m_currency, QRect(x0, 0, 60, comboH)},
                   {m_distance, QRect(x0, 0, 60, lineHeight)},
                   {m_amount, QRect(x0 + 68, 0, a - 68, lineHeight)}},
                  60});
  rows.push_back(field(m_detailsCategory, m_detailsCategory->sizeHint().height()));
  rows.back().label = m_lblCategory;
  rows.push_back(field(m_type, comboH));
  rows.back().label = m_lblType;
  {
    const int dateWidth = (a - dbw - 8) / 2;
    const int weekdayWidth = a - dbw - dateWidth - 16;
    Row date{m_lblDate, {}, 70};
    // The weekday is left out when it would be under 40 wide, and the date takes its room. With a
    // button of 20, a of 188 gives a date of 80 and a weekday of 72. With a of 100 the weekday
    // would get 28, so the date becomes 72 wide.
    if (weekdayWidth >= 40) {
      date.items = {{m_date, QRect(x0, 0, dateWidth, dateHeight)},
                    {m_weekday, QRect(x0 + dateWidth + 8, 6, weekdayWidth, dateHeight - 8)},
                    {m_btnDate, QRect(x0 + a - dbw - 2, 0, dbw, m_btnDate->sizeHint().height())}};
    } else {
      date.items = {{m_date, QRect(x0, 0, a - dbw - 8, dateHeight)},
                    {m_btnDate, QRect(x0 + a - dbw - 2, 0, dbw, m_btnDate->sizeHint().height())}};
    }
    rows.push_back(date);
  }
  rows.push_back(field(m_payment, comboH));
  rows.back().label = m_lblPayment;
  rows.push_back(field(m_vendor, lineHeight));
  rows.back().label = m_lblVendor;
  rows.push_back(field(m_city, lineHeight));
  rows.back().label = m_lblCity;
  rows.push_back({m_lblAttendees,
                  {{m_attendees, QRect(x0, 0, a - bw - 8, kMultiLineHeight)},
                   {m_btnAttendees, QRect(x0 + a - bw - 2, 0, bw, m_btnAttendees->sizeHint().height())}},
                  70});
  rows.push_back({m_lblNote,
                  {{m_note, QRect(x0, 0, a - bw - 8, kMultiLineHeight)},
                   {m_btnNote, QRect(x0 + a - bw - 2, 0, bw, m_btnNote->sizeHint().height())}},
                  70});

  bool fits = true;
  int placed = 0;
  m_bCurrencyControls = false;
  // The weekday may be missing from the rows built above, and the loop touches only the controls
  // it finds there. Without this call it would stay visible at its old place.
  m_weekday->hide();
  for (size_t i = 0; i < rows.size(); ++i) {
    Row& row = rows[i];
    int rowHeight = 0;
    for (const Item& item : row.items) rowHeight = std::max(rowHeight, item.rect.y() + item.rect.height());
    const bool wideEnough = row.items.front().rect.width() >= row.minimum;
    // Room for the Apply button and its margins is counted in. Once a row fails, fits stays false
    // and the later rows go too, even low ones, so the form is cut off at the end. A row that is
    // too narrow is skipped alone and takes up no height.
    if (fits && y + rowHeight + 8 + applySize.height() + 16 > detailsHeight) fits = false;
    const bool show = fits && wideEnough;
    for (const Item& item : row.items) {
      if (!show) {
        item.widget->hide();
        continue;
      }
      item.widget->setGeometry(item.rect.translated(0, y));
      // Currency and distance get their place here, but which of them shows depends on the type
      // and is settled below.
      if (item.widget != m_distance && item.widget != m_currency) item.widget->show();
    }
    row.label->setVisible(show);
    if (show) {
      const QSize label = row.label->sizeHint();
      row.label->setGeometry(x0 - 5 - label.width(), y + 4, label.width(), label.height());
      // Row 0 is the amount row, so the flag records whether its currency or distance control is
      // on the form.
      if (i == 0) {
        m_bCurrencyControls = true;
        m_currency->setVisible(!m_bTypeIsDistance);
        m_distance->setVisible(m_bTypeIsDistance);
      }
      y += rowHeight + 8;
      ++placed;
    }
  }
  // y now stands below the last placed row, so the button follows the rows that are left. With no
  // row placed it is hidden.
  m_btnApply->setGeometry(x0 + a - applySize.width() - 2, y, applySize.width(), applySize.height());
  m_btnApply->setVisible(placed > 0);
  const QSize dragLabel = m_lblDragTo->sizeHint();
  m_lblDragTo->setGeometry(x0 - 61, h - ch - labelHeight - 16, dragLabel.width(), dragLabel.height());
  m_lblDragTo->show();
  m_lblPrivate->hide();
  m_private->hide();
  // The bar, the etched line and the frames are drawn from the new geometry, so the whole view is
  // repainted.
  update();
}

void CExpenseView::placeDragTargets(int p, int w, int h, int detailsBottom) {
  // Two neighbouring targets lie one pitch apart: with icons of 32 pixels, cw is 48 and pitch 63.
  const int cw = iconSize() + 16, ch = iconSize() + 16, pitch = cw + 15;
  m_nVisibleTargets = 0;
  // Counts the targets that fit beside the splitter. For w 1000, p 700 and icons of 32, the space
  // is 273, and (273 - 48 - 8) / 63 + 1 gives 4, unless fewer are loaded.
  if (w - p - 27 >= pitch && detailsBottom >= 0)
    m_nVisibleTargets = std::min((w - p - 27 - cw - 8) / pitch + 1, m_dragManager.GetCount());
  for (int i = 0; i < m_dragManager.GetCount(); ++i) {
    // Targets past the visible ones get an empty rectangle, so no area from an earlier, wider
    // layout stays behind.
    CRect r(0, 0, 0, 0);
    if (i < m_nVisibleTargets) {
      const int left = i == 0 ? p + 43 : p + 45 + i * pitch;
      r = CRect(left, h - ch - 10, left + cw - 4, h - ch - 10 + ch - 4);
    }
    m_dragManager.SetDragArea(i, r);
  }
}

// ------------------------------------------------------------------ painting

void CExpenseView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& pal = palette();
  if (m_title->isVisible()) {
    // The frame lies outside the label's own rectangle, as a child widget covers whatever its
    // parent paints beneath it.
    CRect3D frame(m_title->geometry().adjusted(-2, -2, 2, 2), 1, CRect3D::kHollow | CRect3D::kInset);
    frame.Draw(&painter, pal);
  }
  if (m_weekday->isVisible()) {
    CRect3D frame(m_weekday->geometry().adjusted(-2, -4, 2, 2), 1, CRect3D::kHollow | CRect3D::kInset);
    frame.Draw(&painter, pal);
  }
  // The splitter bar.
  const int x = m_nSplitterPos + 16, h = height();
  // The four strips are 1, 3, 1 and 1 wide. Together they make the 6 pixels that splitterBand and
  // the mouse tests count on.
  painter.fillRect(x, 0, 1, h, pal.color(QPalette::Base));
  painter.fillRect(x + 1, 0, 3, h, pal.color(QPalette::Button));
  painter.fillRect(x + 4, 0, 1, h, pal.color(QPalette::Dark));
  painter.fillRect(x + 5, 0, 1, h, pal.color(QPalette::Shadow));
  // An etched line above the drag targets.
  const int lineY = m_lblDragTo->geometry().top() - 8;
  painter.setPen(Qt::black);
  painter.drawLine(x + 6, lineY, width(), lineY);
  painter.setPen(Qt::white);
  painter.drawLine(x + 6, lineY + 1, width(), lineY + 1);
  for (int i = 0; i < m_nVisibleTargets; ++i) m_dragManager.GetReceptacle(i)->Draw(&painter);
  // The check's caption is a separate label, so the view draws the focus mark around it. OnMessage
  // sets the flag when the check gains or loses focus.
  if (m_bPrivateFocus && m_lblPrivate->isVisible()) {
    gdi::FocusRect(painter, m_lblPrivate->geometry().adjusted(-1, -1, 1, 3));
  }
}

// ------------------------------------------------------------------ splitter and clicks

QRect CExpenseView::splitterBand(int x) const { return QRect(x, 0, 6, height()); }

void CExpenseView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    CComponentView::mousePressEvent(event);
    return;
  }
  const QPoint pos = event->position().toPoint();
  // A click on the side that is not in use switches modes before the splitter is looked at. The
  // mode is tested so that a click on the active side changes nothing.
  if (m_rcListSide.contains(pos) && m_bDetailsMode) {
    clickListSide();
  } else if (m_rcDetailsSide.contains(pos) && !m_bDetailsMode) {
    clickDetailsSide(pos);
  }
  // The label stands in for the check's own caption, so a click on it toggles the check and gives
  // it the focus.
  if (m_lblPrivate->isVisible() && m_lblPrivate->geometry().contains(pos)) {
    m_private->toggle();
    m_private->setFocus();
  }
  const int p = m_nSplitterPos;
  // For p 700 this accepts x from 716 to 721, exactly the columns painted as the bar.
  if (pos.x() - 16 >= p && pos.x() - 16 < p + 6) {
    m_bSplitterDrag = true;
    m_splitterBand->setGeometry(splitterBand(p + 16));
    m_splitterBand->show();
    m_splitterBand->raise();
    // The grab brings moves and the release to the view even over child controls or outside the
    // window. mouseReleaseEvent has to give it back.
    grabMouse(Qt::SplitHCursor);
  }
  CComponentView::mousePressEvent(event);
}

void CExpenseView::mouseMoveEvent(QMouseEvent* event) {
  if (!m_bSplitterDrag) {
    const int x = event->position().toPoint().x() - 16;
    // Only the cursor changes while no drag is on. During a drag the cursor belongs to the mouse
    // grab.
    setCursor(x >= m_nSplitterPos && x < m_nSplitterPos + 6 ? Qt::SplitHCursor : Qt::ArrowCursor);
    CComponentView::mouseMoveEvent(event);
    return;
  }
  const int x = event->position().toPoint().x();
  // The limits follow those in RecalcLayout: 262 is the smallest splitter position, 246, plus the
  // 16 before the bar. The band is centred on the pointer by the - 3.
  if (x >= 262 && x < width() - 300) {
    grabMouse(Qt::SplitHCursor);
    m_splitterBand->setGeometry(splitterBand(x - 3));
  } else {
    // The band stays at its last allowed place, and a release out here uses that place.
    grabMouse(Qt::ForbiddenCursor);
  }
}

void CExpenseView::mouseReleaseEvent(QMouseEvent* event) {
  if (!m_bSplitterDrag || event->button() != Qt::LeftButton) {
    CComponentView::mouseReleaseEvent(event);
    return;
  }
  m_bSplitterDrag = false;
  releaseMouse();
  m_splitterBand->hide();
  const int left = m_splitterBand->geometry().left();
  // A press puts the band at p + 16, so a click without a move ends up here with no difference,
  // and nothing is laid out or stored.
  if (left - 16 != m_nSplitterPos) {
    m_nSplitterPos = left - 16;
    // The layout comes before the write because it may correct the position. Released at x 262,
    // the band is at 259 and gives 243, which RecalcLayout raises to 246, and 246 is what gets
    // stored.
    RecalcLayout();
    orvocmn::store().writeInt(splitterKey(), expbook::String(IDS_EXP_SPLITTER_KEY), m_nSplitterPos);
  }
}

void CExpenseView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  for (int i = 0; i < m_nVisibleTargets; ++i) {
    CDragReceptacle* target = m_dragManager.GetReceptacle(i);
    const CRect r = target->GetDragRect();
    // The right and bottom edges are exclusive, as the areas are set with left plus width and top
    // plus height.
    if (pos.x() >= r.left && pos.x() < r.right && pos.y() >= r.top && pos.y() < r.bottom) {
      OnTargetDoubleClick(target);
      break;
    }
  }
  CComponentView::mouseDoubleClickEvent(event);
}

bool CExpenseView::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    for (int i = 0; i < m_nVisibleTargets; ++i) {
      CDragReceptacle* target = m_dragManager.GetReceptacle(i);
      const CRect r = target->GetDragRect();
      const QRect area(r.left, r.top, r.right - r.left, r.bottom - r.top);
      if (area.contains(help->pos())) {
        // Passing the area lets the tip close when the pointer leaves this target, so the next
        // target can show its own.
        QToolTip::showText(help->globalPos(), target->GetAppTitle(), this, area);
        return true;
      }
    }
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  return CComponentView::event(event);
}

// ------------------------------------------------------------------ drag targets

CDragReceptacle* CExpenseView::ReceptacleFromPoint(const QPoint& listPoint) {
  // The list gives points in its viewport's coordinates, while the drag areas are set in the
  // view's, so the point is mapped first.
  return m_dragManager.GetReceptacleFromPoint(m_list->viewport()->mapTo(this, listPoint));
}

void CExpenseView::RedrawReceptacle(CDragReceptacle* target) {
  const CRect r = target->GetDragRect();
  // Repaints the target with 2 pixels around it, so marks drawn just outside its area are renewed
  // too.
  update(QRect(r.left - 2, r.top - 2, r.right - r.left + 4, r.bottom - r.top + 4));
}

bool CExpenseView::IsInsideOwner(const QPoint& listPoint) {
  return rect().contains(m_list->viewport()->mapTo(this, listPoint));
}

// ------------------------------------------------------------------ activation and menus

void CExpenseView::OnActivateView(bool activate, platform::View* activateView, platform::View* deactiveView) {
  // A category handed over from elsewhere is applied once. Setting it back to -1 keeps later
  // activations from overriding what the user has chosen since.
  if (GetTransferCategory() != -1) {
    m_showCategory->SelCatID(GetTransferCategory());
    OnCategoryChange();
    SetTransferCategory(-1);
  }
  // If both views are the same, no change of view takes place, so the edits and the merged menus
  // are left alone.
  if (activateView != deactiveView) {
    if (!activate || deactiveView == this) {
      // A failed save ends the method before the menus are removed and the base class is called,
      // and the pane keeps its edits.
      if (m_bDirty && !SaveDetails()) return;
      m_bDirty = false;
      m_list->setFocus();
      // Queued, so the find dialog closes after the change of view has run its course.
      if (m_pFindDlg) QMetaObject::invokeMethod(m_pFindDlg.data(), "reject", Qt::QueuedConnection);
    }
    mergeMenus(activate && activateView == this);
  }
  if (activate && activateView == this) {
    if (std::exchange(m_bFirstActivation, false)) m_list->setFocus();
    if (GetGotoItem() != -1) GotoItem();
  }
  CComponentView::OnActivateView(activate, activateView, deactiveView);
}

// The four menus are built for removal too, because their sizes tell how many entries to take out.
// The positions and counts in the two branches must match, or entries of the frame's own menus
// would go.
void CExpenseView::mergeMenus(bool activate) {
  platform::ResourceScope scope(&expbook::Resources());
  QMenu file, edit, view, tools;
  auto item = [](QMenu& menu, uint32_t text, uint32_t command) {
    menu.addAction(expbook::String(text))->setData(command);
  };
  item(file, IDS_EXP_MENU_IMPORT, ID_EXP_IMPORT);
  item(file, IDS_EXP_MENU_EXPORT, ID_EXP_EXPORT);
  item(edit, IDS_EXP_MENU_NEW, ID_EXP_NEW);
  item(view, IDS_EXP_MENU_SHOW, ID_EXP_SHOW);
  item(tools, IDS_EXP_MENU_CURRENCIES, ID_EXP_EDIT_CURRENCIES);
  // The frame reads a command id from the action's data.
  for (QMenu* menu : {&file, &edit, &view, &tools})
    for (QAction* action : menu->actions()) action->setProperty("orvoCommandId", action->data());
  if (activate) {
    InsertComponentMenuItems(0, 4, &file, 1);
    InsertComponentMenuItems(1, 8, &edit, 0);
    AppendComponentMenuItems(2, &view, 1);
    InsertComponentMenuItems(3, 3, &tools, 1);
  } else {
    // File has two items and was inserted with a last argument of 1, so three entries are removed.
    // Edit was inserted with 0 and needs no extra one.
    RemoveComponentMenuItems(0, 4, static_cast<unsigned>(file.actions().size()) + 1);
    RemoveComponentMenuItems(1, 8, static_cast<unsigned>(edit.actions().size()));
    RemoveComponentMenuItems(2, &view);
    RemoveComponentMenuItems(2, -1, 1);
    RemoveComponentMenuItems(3, 3, static_cast<unsigned>(tools.actions().size()) + 1);
  }
}

// ------------------------------------------------------------------ document hints

void CExpenseView::OnUpdate(platform::DocumentView* sender, platform::LPARAM hint,
                            platform::HintObject* object) {
  // Answers travel back in the hint object. The casts give null for a missing object or one of
  // another class, and the answer or the work is then left out.
  switch (hint) {
    case HINT_COMMIT_EDITS: {
      // The selection kept in the file is the list's, as the list would show it.
      ensureListFilled();
      auto* answer = dynamic_cast<CExpenseHint*>(object);
      // A refused save is reported as 1 in the answer, and the return leaves the table's settings
      // as they were.
      if (m_bDirty && !SaveDetails(true)) {
        if (answer) answer->m_nValue = 1;
        return;
      }
      m_list->setFocus();
      LeaveDetailsMode();
      m_bDirty = false;
      if (rectables::CExpenseTable* table = GetDocument() ? GetDocument()->GetExpenseTable() : nullptr) {
        // All is kept as "no default category": the file holds only real categories.
        table->SetDefaultCategory(GetCategory() == 16 ? -1 : GetCategory());
        // One character for each row from the top: four rows with the second and fourth selected
        // give "0101". The string has meaning only for the same rows in the same order.
        QString flags;
        for (int row = 0; row < m_list->GetCount(); ++row) flags += m_list->GetSel(row) ? u'1' : u'0';
        table->SetDefaultSelection(flags, QString::number(m_list->GetTopIndex()));
        table->SetDistanceUnit(m_list->m_nDistanceUnit);
        table->SetShowCurrency(m_list->m_bShowCurrency ? 1 : 0);
        table->SetListBy(m_list->m_nListBy);
        // A target is kept only while conversion is on: the table's target turns it on again.
        table->SetConvert(m_printOptions.m_bConvert ? m_printOptions.m_nConvertCurrency : -1);
      }
      return;
    }
    case HINT_QUERY_CATEGORY:
      if (auto* answer = dynamic_cast<CExpenseHint*>(object)) answer->m_nValue = GetCategory();
      return;
    case HINT_MERGE_IMPORTED:
      if (auto* imported = dynamic_cast<CExpenseTableHint*>(object)) MergeImported(imported->m_pTable);
      return;
    case HINT_COLLECT_SELECTED:
      if (auto* target = dynamic_cast<CExpenseTableHint*>(object)) CollectSelected(target->m_pTable);
      return;
    default:
      CComponentView::OnUpdate(sender, hint, object);
  }
}

// ------------------------------------------------------------------ numbered messages

platform::LRESULT CExpenseView::OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  switch (msg) {
    case WM_EXPLIST_SHOWCURRENT:
      FillDetails(m_nCurrentRow);
      return 0;
    case WM_EXPLIST_ROWSREMOVED:
      RowsRemoved();
      return 0;
    case WM_EXPLIST_SELCHANGED:
      SyncCurrentRow();
      return 0;
    case WM_EXPLIST_EDITCURRENT:
      EditCurrentRow();
      return 0;
    case WM_EXPLIST_TYPECHAR:
      TypeChar(QChar(static_cast<char16_t>(wParam)));
      return 0;
    case WM_EXPVIEW_FOCUSFIELD:
      // The id is one given in createControls. An id that no control has is ignored.
      if (QWidget* field = platform::findControl(this, static_cast<int>(wParam))) field->setFocus();
      return 0;
    case WM_EXPVIEW_DROPCATEGORY:
      if (wParam == IDC_SHOW_CATEGORY) m_showCategory->ShowDropDown(1);
      if (wParam == IDC_DETAILS_CATEGORY) m_detailsCategory->ShowDropDown(1);
      return 0;
    case deskcore::ui::WM_CUSTOMCHECK_SETFOCUS:
    case deskcore::ui::WM_CUSTOMCHECK_KILLFOCUS:
      if (wParam == IDC_PRIVATE) {
        // Both messages share this code, and the message number tells gain from loss. The area
        // repainted is a pixel larger on each side than the focus mark drawn in paintEvent.
        m_bPrivateFocus = msg == deskcore::ui::WM_CUSTOMCHECK_SETFOCUS;
        update(m_lblPrivate->geometry().adjusted(-2, -2, 2, 4));
      }
      return 0;
    case deskcore::ui::WM_EDITDATE_CHANGED:
      return 0;
    case WM_DESK_SHOWPRIVATE: {
      const bool hide = wParam == 0;
      // Compared before the new value is stored, as the old one is lost in the next line.
      const bool changed = hide != (m_list->m_bHidePrivate != 0);
      m_list->m_bHidePrivate = hide;
      // A nonzero lParam stores the setting alone: nothing is saved, refilled or focused.
      if (lParam) return 0;
      // The pane's edits are applied while the list still has the row they belong to, as the
      // refill below replaces the rows.
      if (m_bDirty) ApplyDetails();
      m_bDirty = false;
      // A list still to be filled is filled with the new setting.
      if (changed && !m_bListPending) {
        m_list->setUpdatesEnabled(false);
        m_list->RefillList(GetDocument(), false);
        m_list->DeselectAll();
        if (m_list->GetCount() > 0) {
          m_list->SetSel(0, true);
          m_list->SetCaretIndex(0);
          // The old index counted rows of the former list, so it is dropped before SyncCurrentRow
          // takes up the row now selected.
          m_nCurrentRow = -1;
          SyncCurrentRow();
        } else {
          ClearDetails();
        }
        m_list->setUpdatesEnabled(true);
      }
      m_list->setFocus();
      return 0;
    }
    case WM_DESK_DATAPATH:
      // lParam carries the address of a QString owned by the sender, and it is read during this
      // call. A zero is ignored.
      if (CExpenseDoc* doc = GetDocument(); doc && lParam)
        doc->SetDataPath(*reinterpret_cast<const QString*>(lParam));
      return 0;
    default:
      return CComponentView::OnMessage(msg, wParam, lParam);
  }
}
