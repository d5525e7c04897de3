/*
 * Keeps a list of texts in the order of the user's locale and paints its rows with the gdi colours
 * and focus frame. AddString finds the place for a new text through CompareItem, and the nested
 * delegate draws each row from its selection and focus state.
 */
#include "deskcore/ui/sortlistbox.h"

#include <QPainter>

#include "deskcore/ui/rect3d.h"

CSortListBox::CSortListBox(QWidget* parent) : QListWidget(parent) { setItemDelegate(new Delegate(this)); }

CSortListBox::~CSortListBox() = default;

int CSortListBox::CompareItem(const QString& a, const QString& b) {
  const int c = QString::localeAwareCompare(a, b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The new text goes after entries that compare equal, and its row is returned. The search relies
// on the rows already being in order.
int CSortListBox::AddString(const QString& text) {
  int row = 0;
  while (row < count() && CompareItem(item(row)->text(), text) <= 0) ++row;
  insertItem(row, text);
  return row;
}

bool CSortListBox::SelectText(const QString& text) {
  const QList<QListWidgetItem*> found = findItems(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (found.isEmpty()) return false;
  setCurrentItem(found.first());
  return true;
}

// A row can be current without being selected; that gives an empty text too.
QString CSortListBox::SelectedText() const {
  const QListWidgetItem* item = currentItem();
  return item && item->isSelected() ? item->text() : QString();
}

void CSortListBox::Delegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  const QPalette& pal = option.palette;
  const QRect r = option.rect;
  const bool selected = option.state & QStyle::State_Selected;
  const bool focused = option.state & QStyle::State_HasFocus;
  p->save();
  // Selection state.
  p->fillRect(r, selected ? gdi::Highlight(pal) : gdi::Window(pal));
  p->setPen(selected ? gdi::HighlightText(pal) : gdi::WindowText(pal));
  p->drawText(r.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
              index.data(Qt::DisplayRole).toString());
  // Focus state.
  if (focused) {
    gdi::FocusRect(*p, r);
  } else {
    // Without focus, the same frame is drawn in the row's background colour, so both states cover
    // the edge pixels.
    p->setPen(QPen(selected ? gdi::Highlight(pal) : gdi::Window(pal), 0));
    p->setBrush(Qt::NoBrush);
    p->drawRect(r.adjusted(0, 0, -1, -1));
  }
  p->restore();
}
