// The expense list's rows, order, columns and drawing.
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>

#include "deskcore/currency.h"
#include "deskcore/ui/textfit.h"
#include "expbook/expenseclip.h"
#include "expbook/expensedoc.h"
#include "expbook/expenselist.h"
#include "expbook/listformat.h"
#include "expbook/strings.h"
#include "listmodel.h"
#include "rectables/expense.h"

using rectables::CExpenseRecord;

namespace expbook {

// ------------------------------------------------------------------ model

QVariant ExpenseListModel::data(const QModelIndex& index, int role) const {
  const CExpenseRecord* r = record(index.row());
  if (!index.isValid()) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
      // Without a table the type and currency cannot be looked up, so the whole text is empty, not
      // just those fields.
      if (!r || !list_->m_pDoc || !list_->m_pDoc->GetExpenseTable()) return QString();
      const rectables::CExpenseTable& table = *list_->m_pDoc->GetExpenseTable();
      const rectables::CCurInfo currency = AmountCurrencyInfo(*r, table);
      // An empty amount still takes its place after the last tab, so the text has four fields in
      // each case. The cut to seven characters matches the one in DrawRow.
      const QString amount = r->GetAmount().isEmpty()
                                 ? QString()
                                 : csGetLocaleCurrencyFormat(static_cast<unsigned>(currency.GetLangID()),
                                                             QString(), r->GetAmount(), -1, 0)
                                       .left(7);
      return QStringList{FormatListDate(r->GetDate(), false),
                         FirstLineOf(table.GetExpenseTypeString(r->GetExpenseType())),
                         currency.GetSymbolString(), amount}
          .join(u'\t');
    }
    case kPrivateRole:
      return r && r->IsPrivate();
    case kNoteRole:
      return r && r->IsNote();
    // Tells a row without a record from one that is merely neither private nor a note, since both
    // other roles answer false for it.
    case kHasRecordRole:
      return r != nullptr;
    default:
      return {};
  }
}

// A row out of range means the end: with 3 rows, both -1 and 9 insert at row 3. Callers should use
// the returned row, not the one they passed.
int ExpenseListModel::insert(int row, std::unique_ptr<CExpenseRecord> record) {
  if (row < 0 || row > rowCount()) row = rowCount();
  beginInsertRows({}, row, row);
  rows_.insert(rows_.begin() + row, std::move(record));
  endInsertRows();
  return row;
}

// Destroys the record that was in the row, so pointers from GetRecord for it go stale. If the row
// is out of range, the new record is destroyed instead.
void ExpenseListModel::set(int row, std::unique_ptr<CExpenseRecord> record) {
  if (row < 0 || row >= rowCount()) return;
  rows_[static_cast<size_t>(row)] = std::move(record);
  changed(row);
}

std::unique_ptr<CExpenseRecord> ExpenseListModel::take(int row) {
  if (row < 0 || row >= rowCount()) return nullptr;
  beginRemoveRows({}, row, row);
  // Moved out before the erase, which would otherwise destroy the record along with its slot.
  auto out = std::move(rows_[static_cast<size_t>(row)]);
  rows_.erase(rows_.begin() + row);
  endRemoveRows();
  return out;
}

void ExpenseListModel::clear() {
  beginResetModel();
  rows_.clear();
  endResetModel();
}

void ExpenseListModel::append(std::vector<std::unique_ptr<CExpenseRecord>> records) {
  // An empty batch has to stop here, because its last row would lie before its first and Qt does
  // not accept such a range.
  if (records.empty()) return;
  // The whole batch is announced once: 2 records added to 3 rows give the range 3 to 4.
  beginInsertRows({}, rowCount(), rowCount() + static_cast<int>(records.size()) - 1);
  for (auto& r : records) rows_.push_back(std::move(r));
  endInsertRows();
}

void ExpenseListModel::changed(int row) {
  const QModelIndex i = index(row);
  emit dataChanged(i, i);
}

// ------------------------------------------------------------------ delegate

ExpenseRowDelegate::ExpenseRowDelegate(CExpenseListBox* list) : QStyledItemDelegate(list), list_(list) {}

// The list paints the whole row itself; of the style option only the rectangle and the selected
// state are used.
void ExpenseRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  list_->DrawRow(painter, option.rect, index.row(), option.state & QStyle::State_Selected);
}

QSize ExpenseRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return {list_->viewport()->width(), CExpenseListBox::kRowHeight};
}

}  // namespace expbook

using expbook::ExpenseListModel;

CExpenseListBox::CExpenseListBox(QWidget* parent) : QListView(parent), m_pModel(new ExpenseListModel(this)) {
  m_pModel->setParent(this);
  setModel(m_pModel);
  setItemDelegate(new expbook::ExpenseRowDelegate(this));
  // Holds because sizeHint gives the same height for each row; rows of differing height would be
  // laid out wrongly.
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Makes the scroll bar count in rows instead of pixels, which SetTopIndex depends on.
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::StrongFocus);
  setDragEnabled(false);
  setMouseTracking(false);
  LoadIcons();
  registerCommands();
}

CExpenseListBox::~CExpenseListBox() = default;

void CExpenseListBox::LoadIcons() {
  // The icons' pure red background is shown in the window colour.
  const QColor window = palette().color(QPalette::Base);
  // Reads the image from the resources on each call. The red is gone once it has been replaced, so
  // a later palette could not be applied to the finished pixmap.
  auto mapped = [&window](unsigned id) {
    QImage image = QPixmap(QStringLiteral(":/expbook/bitmaps/%1.png").arg(id))
                       .toImage()
                       .convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
      // The RGB32 format has four bytes to a pixel, which is what allows a line to be read as QRgb
      // values. The mask below leaves the unused top byte out of the comparison.
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x)
        if ((line[x] & 0xFFFFFF) == 0xFF0000) line[x] = window.rgb();
    }
    return QPixmap::fromImage(image);
  };
  m_bmpNote = mapped(IDB_EXP_NOTE);
  m_bmpPrivate = mapped(IDB_EXP_PRIVATE);
}

void CExpenseListBox::changeEvent(QEvent* event) {
  QListView::changeEvent(event);
  // The window colour is baked into the icons, so they have to be made again.
  if (event->type() == QEvent::PaletteChange) LoadIcons();
}

void CExpenseListBox::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  CalcColumns();
}

// The signal goes out from the event loop, after the current event handler has returned, so a
// receiver may change the list without pulling rows from under that handler. If the list is
// destroyed first, Qt drops the call.
void CExpenseListBox::postSignal(void (CExpenseListBox::*signal)()) {
  QMetaObject::invokeMethod(
      this, [this, signal] { emit(this->*signal)(); }, Qt::QueuedConnection);
}

// ------------------------------------------------------------------ rows

int CExpenseListBox::GetCount() const { return m_pModel->rowCount(); }

// The model keeps ownership; the pointer is good only until the row is replaced, deleted or
// cleared.
CExpenseRecord* CExpenseListBox::GetRecord(int row) const { return m_pModel->record(row); }

int CExpenseListBox::InsertRow(int row, std::unique_ptr<CExpenseRecord> record) {
  return m_pModel->insert(row, std::move(record));
}

// Needs rows already in CompareRecords order. Equal records go after those present: adding 3 to 1,
// 3, 3, 5 tries row 2 (low becomes 3), then row 3 (high becomes 3), and inserts at 3.
int CExpenseListBox::AddSorted(std::unique_ptr<CExpenseRecord> record) {
  // Binary search for the first row that sorts after the record.
  int low = 0, high = GetCount();
  while (low < high) {
    const int mid = (low + high) / 2;
    if (CompareRecords(GetRecord(mid), record.get()) <= 0)
      low = mid + 1;
    else
      high = mid;
  }
  return InsertRow(low, std::move(record));
}

void CExpenseListBox::SetRecord(int row, std::unique_ptr<CExpenseRecord> record) {
  m_pModel->set(row, std::move(record));
}

std::unique_ptr<CExpenseRecord> CExpenseListBox::TakeRow(int row) {
  if (m_nEditRow == row) m_nEditRow = -1;
  // The anchor follows the rows that move up: taking row 2 turns an anchor of 5 into 4. An anchor
  // of 0 stays.
  if (m_nAnchor >= row && m_nAnchor > 0) --m_nAnchor;
  return m_pModel->take(row);
}

// The record is destroyed with the unique_ptr that TakeRow returns.
void CExpenseListBox::DeleteRow(int row) { TakeRow(row); }

void CExpenseListBox::ResetContent() {
  m_pModel->clear();
  m_nEditRow = -1;
  m_nAnchor = -1;
}

void CExpenseListBox::InvalidateRow(int row) { m_pModel->changed(row); }

// Adds to the rows already there; RefillList is the one that empties the list first. With redraw
// false, switching updates off and on is left to the caller.
void CExpenseListBox::FillList(CExpenseDoc* doc, bool redraw) {
  if (redraw) setUpdatesEnabled(false);
  m_pDoc = doc;
  std::vector<std::unique_ptr<CExpenseRecord>> rows;
  if (rectables::CExpenseTable* table = doc ? doc->GetExpenseTable() : nullptr) {
    rectables::CExpenseIterator it(table);
    // The iterator delivers the rows already sorted. Its order has to agree with CompareRecords
    // for the same m_nListBy, or the binary search in AddSorted goes astray.
    if (m_nListBy == 1)
      it.SubSortByType();
    else
      it.SubSortByDate();
    // One record serves as the read buffer. It is reused while records are filtered out, and
    // replaced only after a shown one has been moved into the rows.
    auto record = std::make_unique<CExpenseRecord>(table, 1);
    for (long rc = it.FindFirst(*record, 1); rc == 0; rc = it.FindNext(*record, 1)) {
      if (!IsRecordShown(*record)) continue;
      rows.push_back(std::move(record));
      record = std::make_unique<CExpenseRecord>(table, 1);
    }
  }
  m_pModel->append(std::move(rows));
  if (redraw) {
    setUpdatesEnabled(true);
    viewport()->update();
  }
}

void CExpenseListBox::RefillList(CExpenseDoc* doc, bool redraw) {
  ResetContent();
  FillList(doc, redraw);
}

// Category 16 stands for all categories. Archived records stay hidden whatever the category and
// privacy settings are.
bool CExpenseListBox::IsRecordShown(const CExpenseRecord& record) const {
  return (m_nCategory == 16 || m_nCategory == record.GetCategoryId()) &&
         !(m_bHidePrivate && record.IsPrivate()) && !record.IsArchived();
}

int CExpenseListBox::CompareRecords(const CExpenseRecord* a, const CExpenseRecord* b) const {
  return expbook::CompareRecords(a, b, m_pDoc ? m_pDoc->GetExpenseTable() : nullptr, m_nListBy);
}

// Looks only at the two neighbours, which is enough if the other rows are in order. Equal
// neighbours count as sorted; a missing record counts as out of place.
bool CExpenseListBox::IsInSortPosition(int row) const {
  const CExpenseRecord* r = GetRecord(row);
  if (!r) return false;
  if (row > 0) {
    const CExpenseRecord* before = GetRecord(row - 1);
    if (!before || CompareRecords(before, r) == 1) return false;
  }
  if (row + 1 < GetCount()) {
    const CExpenseRecord* after = GetRecord(row + 1);
    if (!after || CompareRecords(r, after) == 1) return false;
  }
  return true;
}

void CExpenseListBox::SetActive(int active) {
  // Compared as true or false, so going from 1 to 2 repaints nothing.
  if ((active != 0) == (m_bActive != 0)) return;
  m_bActive = active;
  // DrawRow looks at the active state for selected rows only, so the others need no repaint.
  for (int row : GetSelectedRows()) InvalidateRow(row);
}

QString CExpenseListBox::GetRecordText(const CExpenseRecord& record) const {
  if (!m_pDoc || !m_pDoc->GetExpenseTable()) return {};
  return expbook::ExpenseRecordText(record, *m_pDoc->GetExpenseTable());
}

// ------------------------------------------------------------------ selection

std::vector<int> CExpenseListBox::GetSelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& i : selectionModel()->selectedRows()) rows.push_back(i.row());
  // The selection model lists rows in the order of its ranges, not from top to bottom.
  std::sort(rows.begin(), rows.end());
  return rows;
}

int CExpenseListBox::GetSelCount() const { return static_cast<int>(selectionModel()->selectedRows().size()); }

bool CExpenseListBox::GetSel(int row) const { return selectionModel()->isRowSelected(row, {}); }

void CExpenseListBox::SetSel(int row, bool select) {
  const QModelIndex i = m_pModel->index(row);
  if (!i.isValid()) return;
  selectionModel()->select(i, select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void CExpenseListBox::SelectAllRows() {
  // In an empty list the last row would be -1, which gives no valid range.
  if (GetCount() == 0) return;
  selectionModel()->select(QItemSelection(m_pModel->index(0), m_pModel->index(GetCount() - 1)),
                           QItemSelectionModel::Select);
}

void CExpenseListBox::DeselectAll() { selectionModel()->clearSelection(); }

int CExpenseListBox::GetCaretIndex() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

void CExpenseListBox::SetCaretIndex(int row) {
  const QModelIndex i = m_pModel->index(row);
  if (!i.isValid()) return;
  // NoUpdate moves the caret without touching the selection; the default would select the row and
  // drop the others.
  selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
  scrollTo(i);
}

int CExpenseListBox::GetTopIndex() const {
  // Probes one pixel inside the corner. An empty list has no row there and reports 0.
  const QModelIndex i = indexAt(QPoint(1, 1));
  return i.isValid() ? i.row() : 0;
}

void CExpenseListBox::SetTopIndex(int row) { verticalScrollBar()->setValue(row); }

QRect CExpenseListBox::GetItemRect(int row) const { return visualRect(m_pModel->index(row)); }

// Counts whole rows; one that is cut off at the bottom edge is left out.
int CExpenseListBox::VisibleRows() const { return viewport()->height() / kRowHeight; }

int CExpenseListBox::RowFromPoint(const QPoint& point) const {
  const QModelIndex i = indexAt(point);
  return i.isValid() ? i.row() : -1;
}

// ------------------------------------------------------------------ columns and drawing

void CExpenseListBox::CalcColumns() {
  const int w = viewport()->width();
  const QFontMetrics metrics(font());
  // A late December date gives a sample with two digits for both day and month; 5 pixels are added
  // as a gap.
  m_cols.dateWidth = metrics.horizontalAdvance(
                         expbook::FormatListDate(platform::makeLocal(1999, 12, 31, 23, 59, 59), false)) +
                     5;
  // The right-hand columns hang on the right edge and the type column gets what is left. With w =
  // 400, a currency width of 24 and a date width of 60, amounts start at 274, the currency at 250,
  // and the type has 190 pixels.
  m_cols.amountStart = w - 126;
  m_cols.iconStart = w - 16;
  m_cols.currencyWidth = m_bShowCurrency ? 4 * metrics.averageCharWidth() : 0;
  m_cols.currencyStart = m_cols.amountStart - m_cols.currencyWidth;
  m_cols.typeX = m_cols.dateWidth;
  m_cols.typeWidth = m_cols.currencyStart - m_cols.typeX;
}

int CExpenseListBox::HitTestColumn(const QPoint& point) const {
  const int x = point.x();
  if (x < 0 || x >= viewport()->width()) return kNoColumn;
  if (x < m_cols.dateWidth) return kDateColumn;
  if (x >= m_cols.typeX && x < m_cols.typeX + m_cols.typeWidth) return kTypeColumn;
  if (m_bShowCurrency && x >= m_cols.currencyStart && x < m_cols.amountStart) return kCurrencyColumn;
  // Stops 12 pixels before the note column, where DrawRow puts the private icon. With w = 400 that
  // is x from 372 to 383, and a click there hits no column.
  if (x >= m_cols.amountStart && x < m_cols.iconStart - 12) return kAmountColumn;
  if (x >= m_cols.iconStart) return kNoteColumn;
  return kNoColumn;
}

void CExpenseListBox::DrawRow(QPainter* painter, const QRect& rect, int row, bool selected) const {
  const CExpenseRecord* record = GetRecord(row);
  // Worked out again for each row, since the font or the currency setting may have changed without
  // a resize.
  const_cast<CExpenseListBox*>(this)->CalcColumns();
  const QPalette& pal = palette();
  QColor text = pal.color(QPalette::Text);
  const QRect main(rect.left() + m_cols.dateWidth, rect.top(), rect.width() - 28 - m_cols.dateWidth,
                   rect.height());
  // QRect::right() is the last pixel inside, so right - 27 begins a strip of exactly 28 pixels.
  const QRect strip(rect.right() - 27, rect.top(), 28, rect.height());
  painter->save();
  if (!selected)
    painter->fillRect(rect, pal.color(QPalette::Base));
  else
    painter->fillRect(strip, pal.color(QPalette::Base));

  const rectables::CExpenseTable* table = m_pDoc ? m_pDoc->GetExpenseTable() : nullptr;
  // Takes the colour by reference, so changing text further down affects the later calls. The date
  // is drawn before that and keeps the normal colour.
  auto draw = [&](int x, int width, const QString& s, Qt::Alignment align) {
    painter->setPen(text);
    painter->drawText(QRect(rect.left() + x, rect.top() + 1, width, rect.height()),
                      align | Qt::AlignVCenter | Qt::TextSingleLine, s);
  };
  if (record) draw(0, m_cols.dateWidth, expbook::FormatListDate(record->GetDate(), false), Qt::AlignLeft);
  if (selected) {
    // An active list fills the selection with the highlight colour; an inactive one shows just a
    // black frame and normal text.
    if (m_bActive) {
      text = pal.color(QPalette::HighlightedText);
      painter->fillRect(main, pal.color(QPalette::Highlight));
      painter->setPen(pal.color(QPalette::Highlight));
    } else {
      painter->setPen(Qt::black);
    }
    painter->setBrush(Qt::NoBrush);
    // A one-pixel pen draws right and bottom lines just outside the rectangle, hence the -1.
    painter->drawRect(main.adjusted(0, 0, -1, -1));
  }
  if (record && table) {
    QString type = expbook::FirstLineOf(table->GetExpenseTypeString(record->GetExpenseType()));
    TruncateText(type, painter->fontMetrics(), m_cols.typeWidth, 1);
    draw(m_cols.typeX, m_cols.typeWidth, type, Qt::AlignLeft);
    const rectables::CCurInfo currency = expbook::AmountCurrencyInfo(*record, *table);
    if (m_cols.currencyWidth > 0)
      draw(m_cols.currencyStart, m_cols.currencyWidth, currency.GetSymbolString(), Qt::AlignRight);
    if (!record->GetAmount().isEmpty()) {
      const QString amount = csGetLocaleCurrencyFormat(static_cast<unsigned>(currency.GetLangID()), QString(),
                                                       record->GetAmount(), -1, 0)
                                 .left(7);
      draw(m_cols.amountStart + 32, kAmountWidth - 32, amount, Qt::AlignRight);
    }
    // The private icon takes the first 12 pixels of the strip and the note icon the other 16, so
    // both fit side by side.
    if (record->IsPrivate())
      painter->drawPixmap(rect.right() + 1 - 28, rect.top(), m_bmpPrivate, 0, 0, 12, 16);
    if (record->IsNote()) painter->drawPixmap(rect.right() + 1 - 16, rect.top(), m_bmpNote, 0, 0, 16, 16);
  }
  painter->restore();
}
