/*
 * Provides the field list with its check boxes, the data list beside it and the arrow button that
 * steps through records. In the field list a press, the moves after it and the release form one
 * gesture, held in the pressed-row members: in the check column it toggles a field, on a label it
 * swaps two rows. The two lists hold plain pointers to each other, and each passes its scroll
 * position on so that their rows stay level.
 */
#include "transfermod/fieldlist.h"

#include <QBitmap>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "deskcore/ui/bitmaps.h"
#include "platform/messages.h"
#include "transfermod/importengine.h"
#include "transferui.h"

namespace {

constexpr int kFieldRole = Qt::UserRole;
constexpr int kLabelMargin = 5;
constexpr int kImageSize = 16;

// Rows of one height, for lists whose rows line up with a partner's.
class FixedHeightDelegate : public QStyledItemDelegate {
 public:
  // The delegate keeps a pointer to the list's height, not a copy, so SetItemHeight takes effect
  // without a new delegate.
  FixedHeightDelegate(const int* height, QObject* parent) : QStyledItemDelegate(parent), m_height(height) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), *m_height);
  }

 private:
  const int* m_height;
};

// Copies the scroll position from one list to the other, if there is one.
void alignTopRow(QListWidget* from, QListWidget* to) {
  if (!to) return;
  QScrollBar* mine = from->verticalScrollBar();
  QScrollBar* theirs = to->verticalScrollBar();
  // Rows are fixed and the same height in both lists, so equal scroll values mean equal
  // top rows.
  if (theirs->value() != mine->value()) theirs->setValue(mine->value());
}

}  // namespace

// Paints a field row: the check picture, then the label; empty rows stay blank and a
// selection is never shown in highlight colours.
class FieldListDelegate : public FixedHeightDelegate {
 public:
  explicit FieldListDelegate(CFieldList* list)
      : FixedHeightDelegate(&list->m_nItemHeight, list), m_list(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    ImportFlds* field = m_list->FieldAt(index.row());
    // A row without a field draws nothing, not even a focus frame.
    if (!field) return;
    const QRect row = option.rect;
    const QRect check(row.left(), row.top(), CFieldList::kCheckWidth, row.height());
    const QRect label(row.left() + CFieldList::kCheckWidth, row.top(), row.width() - CFieldList::kCheckWidth,
                      row.height());
    painter->save();
    // Filling both parts with the plain background, whatever the selection state, is what keeps
    // the highlight away.
    painter->fillRect(check, option.palette.base());
    painter->fillRect(label, option.palette.base());
    // The picture is centred in the row: a 22-pixel row leaves 6 spare pixels, so it starts 3
    // down.
    painter->drawPixmap(check.left(), check.top() + (check.height() - kImageSize) / 2,
                        m_list->CheckImage(!field->IsExcluded()));
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(label.adjusted(0, 0, -kLabelMargin, 0),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
    if (option.state & QStyle::State_HasFocus) {
      QPen pen(option.palette.color(QPalette::Text), 1, Qt::DotLine);
      painter->setPen(pen);
      // A one-pixel outline is drawn one pixel beyond the rectangle's size, hence the smaller one.
      painter->drawRect(label.adjusted(0, 0, -1, -1));
    }
    painter->restore();
  }

 private:
  CFieldList* m_list;
};

// ---------------------------------------------------------------- field list

CFieldList::CFieldList(QWidget* parent) : QListWidget(parent) {
  setItemDelegate(new FieldListDelegate(this));
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Without tracking, move events would come only while a button is down, and the cursor could not
  // change as the mouse passes over the columns.
  setMouseTracking(true);
  m_images = LoadResourceBitmap(transfermod::kTransferModule, kCheckImages);
  // Pure red marks the parts of the pictures that are to be transparent.
  if (!m_images.isNull()) m_images.setMask(m_images.createMaskFromColor(QColor(255, 0, 0)));
}

CFieldList::~CFieldList() = default;

void CFieldList::SetDataList(QListWidget* partner) { m_partner = partner; }

void CFieldList::AlignDataList() { alignTopRow(this, m_partner); }

// The base class scrolls first, so the partner is aligned to the new position and not the old one.
void CFieldList::scrollContentsBy(int dx, int dy) {
  QListWidget::scrollContentsBy(dx, dy);
  AlignDataList();
}

int CFieldList::CalcColumnWidths() const { return viewport()->width() - kCheckWidth; }

// Column 0 is the check box and column 1 everything to its right, with no right-hand limit. Points
// left of the list give -1, which happens during a drag.
int CFieldList::CalcColumnFromPoint(const QPoint& point) const {
  if (point.x() < 0) return -1;
  return point.x() < kCheckWidth ? 0 : 1;
}

int CFieldList::CalcItemIndexFromPoint(const QPoint& point) const {
  const QModelIndex index = indexAt(point);
  return index.isValid() ? index.row() : -1;
}

// `row` and `column` are always set, but `rect` only when a row was hit. A null result can mean
// either no row or a row without a field, so callers that care must look at `row`.
ImportFlds* CFieldList::GetItemDataFromPoint(const QPoint& point, int& row, int& column, QRect& rect) const {
  row = CalcItemIndexFromPoint(point);
  column = CalcColumnFromPoint(point);
  if (row < 0) return nullptr;
  rect = visualItemRect(item(row));
  return FieldAt(row);
}

// Giving the list as parent appends the row. A null field makes a blank row, and the list does not
// own the fields it points to.
void CFieldList::AddField(ImportFlds* field) {
  auto* row = new QListWidgetItem(field ? field->GetLabel() : QString(), this);
  row->setData(kFieldRole, QVariant::fromValue(static_cast<void*>(field)));
}

// A row outside the list has no item and gives null, so callers need not check the range first.
ImportFlds* CFieldList::FieldAt(int row) const {
  const QListWidgetItem* it = item(row);
  return it ? static_cast<ImportFlds*>(it->data(kFieldRole).value<void*>()) : nullptr;
}

void CFieldList::SetItemHeight(int height) {
  m_nItemHeight = height;
  // Row heights are cached by the view, so the layout has to be redone to ask the delegate again.
  doItemsLayout();
}

QPixmap CFieldList::CheckImage(bool taken) const {
  if (m_images.isNull()) return {};
  // The bitmap holds two 16-pixel pictures side by side: not taken at 0, taken at 16.
  return m_images.copy(taken ? kImageSize : 0, 0, kImageSize, kImageSize);
}

void CFieldList::repaintRow(int row) {
  if (QListWidgetItem* it = item(row)) viewport()->update(visualItemRect(it));
}

void CFieldList::updateCursor(const QPoint& point) {
  const int row = CalcItemIndexFromPoint(point);
  const int column = CalcColumnFromPoint(point);
  if (row >= 0 && column == 0)
    viewport()->setCursor(transfermod::checkColumnCursor());
  else if (row >= 0 && column == 1)
    viewport()->setCursor(transfermod::labelColumnCursor());
  else
    viewport()->unsetCursor();
}

// Starts a gesture. A label can be picked up even on an empty row, while the check column reacts
// only when there is a field.
void CFieldList::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    int row = -1, column = -1;
    QRect rect;
    ImportFlds* field = GetItemDataFromPoint(event->position().toPoint(), row, column, rect);
    if (row >= 0) {
      m_nPressedRow = row;
      m_nPressedColumn = column;
      if (column == 1) {
        m_bDragging = true;
        m_bPressedOnLabel = true;
        m_strPressedLabel = item(row)->text();
      } else if (column == 0 && field) {
        // The old state is remembered so that moving off the box can bring it back and the release
        // can tell whether anything changed.
        m_nPressedExcluded = field->GetExcluded();
        field->SetExcluded(m_nPressedExcluded == 1 ? 0 : 1);
        repaintRow(row);
        m_bDragging = true;
      }
    }
  }
  QListWidget::mousePressEvent(event);
}

// During a check-box gesture the toggle follows the mouse; with no gesture under way, the cursor
// shape does.
void CFieldList::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (m_bDragging && m_nPressedColumn == 0) {
    // Over the pressed box the toggle shows; anywhere else the field is as it was.
    if (ImportFlds* field = FieldAt(m_nPressedRow)) {
      const bool overBox = CalcItemIndexFromPoint(point) == m_nPressedRow && CalcColumnFromPoint(point) == 0;
      // A field that was excluded (1) shows as 0 over its box and as 1 elsewhere.
      const int shown = overBox ? (m_nPressedExcluded == 1 ? 0 : 1) : m_nPressedExcluded;
      // Comparing first avoids a repaint for every small movement of the mouse.
      if (field->GetExcluded() != shown) {
        field->SetExcluded(shown);
        repaintRow(m_nPressedRow);
      }
    }
  } else if (!m_bDragging) {
    updateCursor(point);
  }
  QListWidget::mouseMoveEvent(event);
}

// Ends the gesture and tells the dialog through a signal what changed. The base class goes first,
// so that the current row read below is up to date.
void CFieldList::mouseReleaseEvent(QMouseEvent* event) {
  QListWidget::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  int row = -1, column = -1;
  QRect rect;
  ImportFlds* field = GetItemDataFromPoint(event->position().toPoint(), row, column, rect);
  if (!field && m_bPressedOnLabel) {
    // Past the rows or over an empty one: the row the list's own tracking left selected.
    row = currentRow();
    column = 1;
  }
  const int pressed = m_nPressedRow;
  // A swap needs a label press and a release on the label side of a different, existing row; a
  // release over a check box changes nothing.
  if (m_bDragging && m_bPressedOnLabel && row != pressed && column == 1 && row >= 0 && row < count()) {
    // Text and field pointer change places while the items stay put, so the rows between do not
    // shift: dragging A onto C turns A, B, C into C, B, A.
    QListWidgetItem* a = item(pressed);
    QListWidgetItem* b = item(row);
    const QString label = a->text();
    const QVariant data = a->data(kFieldRole);
    a->setText(b->text());
    a->setData(kFieldRole, b->data(kFieldRole));
    b->setText(label);
    b->setData(kFieldRole, data);
    emit rowsSwapped(pressed, row);
  } else if (m_bDragging && m_nPressedColumn == 0) {
    ImportFlds* toggled = FieldAt(pressed);
    // A release away from the box has already restored the old state, so no signal is sent for it.
    if (toggled && toggled->GetExcluded() != m_nPressedExcluded) emit fieldToggled(toggled);
  }
  // The pressed values are cleared only now, since both branches above need them.
  endDrag();
  clearSelection();
  if (QWidget* dialog = window()) dialog->setFocus();
}

// The remembered exclusion state needs no reset, because it is read only while a check-box gesture
// is under way.
void CFieldList::endDrag() {
  m_nPressedRow = -1;
  m_nPressedColumn = -1;
  m_bDragging = false;
  m_bPressedOnLabel = false;
  m_strPressedLabel.clear();
}

// ---------------------------------------------------------------- data list

CDataList::CDataList(QWidget* parent) : QListWidget(parent) {
  setUniformItemSizes(true);
  // The data rows are for reading, so a click selects nothing.
  setSelectionMode(QAbstractItemView::NoSelection);
  setTextElideMode(Qt::ElideNone);
  // Both lists need the same row height, or equal scroll values would no longer mean the same top
  // row.
  setItemDelegate(new FixedHeightDelegate(&m_nItemHeight, this));
}

CDataList::~CDataList() = default;

void CDataList::SetFieldList(QListWidget* partner) { m_partner = partner; }

void CDataList::AlignFieldList() { alignTopRow(this, m_partner); }

void CDataList::SetItemHeight(int height) {
  m_nItemHeight = height;
  doItemsLayout();
}

void CDataList::scrollContentsBy(int dx, int dy) {
  QListWidget::scrollContentsBy(dx, dy);
  AlignFieldList();
}

// ---------------------------------------------------------------- arrow button

CArrowButton::CArrowButton(QWidget* parent) : COrvoBitmapButton(parent) {
  // The numbered messages are an adapter on top of the signals, for the parent window.
  auto post = [this](uint32_t msg) {
    // The window is looked up when the message is sent, so the button may be placed in its dialog
    // after it is built. A window that is no message target gets nothing, but the signal is still
    // sent.
    if (platform::MessageTarget* target = platform::messageTargetOf(window()))
      platform::PostMessage(target, msg);
  };
  connect(this, &CArrowButton::nextRequested, this, [post] { post(WM_IMPORT_NEXT); });
  connect(this, &CArrowButton::prevRequested, this, [post] { post(WM_IMPORT_PREV); });
}

CArrowButton::~CArrowButton() = default;

// Left and Right step through the records. They return without calling the base class, which might
// otherwise use the arrow keys to move the focus to another button.
void CArrowButton::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Right:
      emit nextRequested();
      return;
    case Qt::Key_Left:
      emit prevRequested();
      return;
    default:
      COrvoBitmapButton::keyPressEvent(event);
  }
}
