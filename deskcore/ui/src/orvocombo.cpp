/*
 * A combo box that gives its rows a fixed height and opens its list at a length that fits the
 * screen. Row height is set once, on the first insert or opening, and sizeList needs it to turn
 * the available room into a number of visible rows. The popup paths, by arrow key, mouse or
 * ShowDropDown, therefore run setUpFont and then sizeList before the list appears.
 */
#include "deskcore/ui/orvocombo.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>

COrvoComboBox::COrvoComboBox(QWidget* parent) : QComboBox(parent) {
  connect(this, qOverload<int>(&QComboBox::activated), this, &COrvoComboBox::selectionAccepted);
}

COrvoComboBox::~COrvoComboBox() = default;

void COrvoComboBox::setUpFont(int extraHeight) {
  // The first call fixes the height; later calls return here, whatever extraHeight they pass.
  if (m_nItemHeight) return;
  QFont f = font();
  f.setPixelSize(12);
  f.setWeight(QFont::Normal);
  setFont(f);
  m_nItemHeight = QFontMetrics(f).height() + extraHeight;
  for (int i = 0; i < count(); ++i) setItemData(i, QSize(0, m_nItemHeight), Qt::SizeHintRole);
}

int COrvoComboBox::AddString(const QString& text) {
  int row = count();
  if (m_bSort) {
    // Equal texts are passed over, so a duplicate lands after those already present.
    row = 0;
    while (row < count() && QString::compare(itemText(row), text, Qt::CaseInsensitive) <= 0) ++row;
  }
  insertItem(row, text);
  // QComboBox can refuse an insert at its maxCount, so the row is read back to detect it.
  if (itemText(row) != text) return -1;
  setUpFont(0);
  setItemData(row, QSize(0, m_nItemHeight), Qt::SizeHintRole);
  return row;
}

void COrvoComboBox::sizeList() {
  if (!m_nItemHeight) return;
  const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
  const int needed = (count() + 1) * m_nItemHeight + 4 * frame;
  int room = needed;
  if (const QScreen* s = screen()) {
    const QRect area = s->availableGeometry();
    const QPoint top = mapToGlobal(QPoint(0, 0));
    const int below = area.bottom() - (top.y() + height());
    const int above = top.y() - area.top();
    room = above >= below ? above : below;
  }
  const int shown = qMin(needed, room);
  // With 10 rows of 14 and a frame of 1, needed is 158; a room of 100 gives (100 - 4) / 14 - 1 = 5
  // rows.
  setMaxVisibleItems(qMax(1, (shown - 4 * frame) / m_nItemHeight - 1));
}

void COrvoComboBox::ShowDropDown(int show) {
  setUpFont(2);
  sizeList();
  if (show)
    showPopup();
  else
    hidePopup();
}

void COrvoComboBox::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
      ShowDropDown(1);
      return;
    default:
      QComboBox::keyPressEvent(e);
  }
}

void COrvoComboBox::mousePressEvent(QMouseEvent* e) {
  setUpFont(0);
  sizeList();
  QComboBox::mousePressEvent(e);
}
