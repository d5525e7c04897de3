/*
 * Draws and maintains a list whose rows have three columns, although each row is a single list
 * item. InsertRow stores the category as the item's text and the other two texts under the list's
 * own roles; the delegate reads them back by the same roles when it paints. The list paints itself
 * only when it is empty.
 */
#include "listbox.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>
#include <memory>

namespace filelinker::wizard {

namespace {

class LinkRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QPalette& palette = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
    painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
    // Integer division can leave a pixel or two at the right: a row 200 wide has columns of 66
    // starting at 0, 66 and 132, and the last 2 pixels show only background.
    const int third = option.rect.width() / 3;
    const QString texts[3] = {index.data(Qt::DisplayRole).toString(),
                              index.data(CFLnkListBox::kApplicationRole).toString(),
                              index.data(CFLnkListBox::kFrequencyRole).toString()};
    for (int column = 0; column < 3; ++column) {
      QRect cell(option.rect.left() + column * third, option.rect.top(), third, option.rect.height());
      if (column == 0) cell.setLeft(cell.left() + 2);
      // Clipping cuts a long text at its column's edge, so it cannot run into the next one.
      painter->setClipRect(cell);
      painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, texts[column]);
    }
    // The clip still covers the third column here; the frame below needs the whole row.
    painter->setClipping(false);
    if (option.state & QStyle::State_HasFocus) {
      QStyleOptionFocusRect focus;
      focus.QStyleOption::operator=(option);
      focus.backgroundColor = selected ? palette.highlight().color() : palette.base().color();
      const QWidget* widget = option.widget;
      (widget ? widget->style() : QApplication::style())
          ->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    } else {
      painter->setPen(selected ? palette.highlight().color() : palette.base().color());
      // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so both are
      // reduced to keep it inside the row.
      painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), option.fontMetrics.height() + 4};
  }
};

}  // namespace

CFLnkListBox::CFLnkListBox(QWidget* parent) : QListWidget(parent) {
  // The view does not take ownership of a delegate; the parent given here is what deletes it.
  setItemDelegate(new LinkRowDelegate(this));
  // Holds because sizeHint depends on the font and not on a row's texts.
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
}

CFLnkListBox::~CFLnkListBox() = default;

void CFLnkListBox::InsertRow(int position, const QString& category, const QString& application,
                             const QString& frequency) {
  auto* item = new QListWidgetItem(category);
  item->setData(kApplicationRole, application);
  item->setData(kFrequencyRole, frequency);
  // The list owns the item from here on. Its data is set beforehand, so the row is complete when
  // the view first hears of it.
  insertItem(position, item);
}

// takeItem hands the item back to the caller, and the pointer deletes it; a position without a row
// gives null and nothing happens.
void CFLnkListBox::RemoveRow(int position) { std::unique_ptr<QListWidgetItem> gone(takeItem(position)); }

void CFLnkListBox::paintEvent(QPaintEvent* event) {
  if (count() > 0) {
    QListWidget::paintEvent(event);
    return;
  }
  // An empty list shows where the focus is, and nothing else.
  QPainter painter(viewport());
  if (!hasFocus()) return;
  QStyleOptionFocusRect focus;
  focus.initFrom(this);
  focus.rect = viewport()->rect();
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

}  // namespace filelinker::wizard
