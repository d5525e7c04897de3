/*
 * Offers a manager's categories in a combo box, with optional entries for all categories and for
 * editing them. Rows carry ids, and their text is looked up in the manager when they are drawn or
 * searched; a renamed category shows its new name on the next paint but keeps its place until
 * SetCategoryManager refills the list. DrawItem paints both the open list and the closed field.
 * Typed characters go to m_pNotifyWnd, if set, while the list is closed, and search the list while
 * it is open.
 */
#include "deskcore/ui/categorycombo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include "deskcore/ui/rect3d.h"
#include "deskcore/ui/sortlistbox.h"
#include "deskcore/ui/uistrings.h"
#include "rectables/category.h"

using deskcore::ui::LoadUiString;

namespace {

constexpr int kIdRole = Qt::UserRole;

// The list's rows, drawn by the combo.
class Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(CCategoryCombo* combo) : QStyledItemDelegate(combo), combo_(combo) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    combo_->DrawItem(p, option.rect, index.row(), option.state & QStyle::State_Selected,
                     option.state & QStyle::State_HasFocus);
  }

 private:
  CCategoryCombo* combo_;
};

}  // namespace

CCategoryCombo::CCategoryCombo(QWidget* parent) : COrvoComboBox(parent) {}

void CCategoryCombo::showPopup() {
  // The list is made when it first opens: a module's combos are built at start, and most
  // are never opened.
  if (!m_pList) {
    m_pList = view();
    // A view does not own its delegate; the combo is its parent and frees it.
    m_pList->setItemDelegate(new Delegate(this));
    m_pList->installEventFilter(this);
  }
  COrvoComboBox::showPopup();
}

CCategoryCombo::~CCategoryCombo() = default;

// Keeps the pointer for later lookups, so the manager must outlive its use here. With null the
// rows stay, but their names come back empty.
void CCategoryCombo::SetCategoryManager(rectables::CCategoryMgr* manager, int flags) {
  m_pCatMgr = manager;
  if (!manager) return;
  clear();
  for (int i = 0; i < manager->GetCount(); ++i) addRow(manager->GetAt(i)->GetIndex());
  if (flags & kAddAll) addRow(kAll);
  if (flags & kAddEditCategories) addRow(kEditCategories);
}

// Inserts behind the rows that sort before or equal to the new one, so the order of calls does not
// matter. With rows kAll, "Work" and 0, adding "Home" stops at "Work" and becomes row 1.
void CCategoryCombo::addRow(int id) {
  int row = 0;
  while (row < count() && CompareItem(GetID(row), id) <= 0) ++row;
  insertItem(row, RowText(id), id);
  setItemData(row, id, kIdRole);
  if (ItemHeight()) setItemData(row, QSize(0, ItemHeight()), Qt::SizeHintRole);
}

QString CCategoryCombo::RowText(int id) const {
  if (id == kAll) return LoadUiString(deskcore::ui::IDS_ALL_CATEGORIES);
  if (id == kEditCategories) return LoadUiString(deskcore::ui::IDS_EDIT_CATEGORIES_ENTRY);
  rectables::CCategory* cat = nullptr;
  if (m_pCatMgr && m_pCatMgr->FindIndex(id, cat) == rectables::CatOK) return cat->GetName();
  return {};
}

// Sorts kAll first, then categories by name, then index 0, and kEditCategories last. Ids the
// manager cannot find count as equal.
int CCategoryCombo::CompareItem(int a, int b) const {
  if (a == kEditCategories) return 1;
  if (b == kEditCategories) return -1;
  if (a == kAll) return -1;
  if (b == kAll) return 1;
  if (a == 0) return 1;
  if (b == 0) return -1;
  rectables::CCategory* ca = nullptr;
  rectables::CCategory* cb = nullptr;
  if (!m_pCatMgr || m_pCatMgr->FindIndex(a, ca) != rectables::CatOK ||
      m_pCatMgr->FindIndex(b, cb) != rectables::CatOK)
    return 0;
  return CSortListBox::CompareItem(ca->GetName(), cb->GetName());
}

int CCategoryCombo::GetID(int row) const { return itemData(row, kIdRole).toInt(); }

// No selection reads as kAll, whereas GetSelName then gives an empty string.
int CCategoryCombo::GetSelID() const { return currentIndex() < 0 ? kAll : GetID(currentIndex()); }

QString CCategoryCombo::GetSelName() const {
  if (currentIndex() < 0) return {};
  const int id = GetSelID();
  return id == kEditCategories ? QString() : RowText(id);
}

// The two special ids are not searched for: their rows follow from CompareItem's order, which
// holds only if SetCategoryManager was asked to add them.
int CCategoryCombo::FindCategoryIndex(int id) const {
  if (id == kAll) return 0;
  if (id == kEditCategories) return count() - 1;
  for (int row = 0; row < count(); ++row)
    if (GetID(row) == id) return row;
  return -1;
}

int CCategoryCombo::FindCategoryId(int row) const { return row >= 0 && row < count() ? GetID(row) : -1; }

int CCategoryCombo::SelCatID(int id) {
  const int row = FindCategoryIndex(id);
  // The upper bound matters for an empty combo, where kAll still gives row 0.
  if (row < 0 || row >= count()) return -1;
  setCurrentIndex(row);
  return row;
}

void CCategoryCombo::DrawItem(QPainter* p, const QRect& rect, int row, bool selected, bool focused) const {
  if (row < 0 || row >= count()) return;
  const QPalette& pal = palette();
  p->save();
  // Selection state: the row in the highlight or window colours, its text one pixel in.
  p->fillRect(rect, selected ? gdi::Highlight(pal) : gdi::Window(pal));
  p->setPen(selected ? gdi::HighlightText(pal) : gdi::WindowText(pal));
  p->setBackgroundMode(Qt::TransparentMode);
  p->setFont(font());
  p->drawText(rect.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
              RowText(GetID(row)));
  // Focus state.
  if (focused) {
    gdi::FocusRect(*p, rect);
  } else {
    // Without focus the frame is drawn in the background colour, which wipes out an earlier focus
    // rectangle. The outline covers one pixel more than its size, hence the -1.
    p->setPen(QPen(selected ? gdi::Highlight(pal) : gdi::Window(pal), 0));
    p->setBrush(Qt::NoBrush);
    p->drawRect(rect.adjusted(0, 0, -1, -1));
  }
  p->restore();
}

void CCategoryCombo::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  option.currentText.clear();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect field =
      style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  // Focus is passed as the selected state: the closed field is highlighted while the combo has
  // focus and gets no focus rectangle.
  DrawItem(&painter, field, currentIndex(), hasFocus(), false);
}

// Takes Backspace and single characters from 32 to 127; Enter (13) or an accented letter such as
// 233 stays with the combo.
bool CCategoryCombo::forwards(const QKeyEvent* event) const {
  if (!m_pNotifyWnd) return false;
  if (event->key() == Qt::Key_Backspace) return true;
  const QString text = event->text();
  return text.size() == 1 && text[0].unicode() >= 32 && text[0].unicode() <= 127;
}

void CCategoryCombo::keyPressEvent(QKeyEvent* event) {
  if (forwards(event)) {
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                   static_cast<ushort>(event->count()));
    QApplication::sendEvent(m_pNotifyWnd, &copy);
    return;
  }
  COrvoComboBox::keyPressEvent(event);
}

bool CCategoryCombo::eventFilter(QObject* watched, QEvent* event) {
  // Keys typed into the open list.
  if (m_pList && watched == m_pList && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (text.size() == 1 && text[0].isPrint()) {
      // The event is swallowed so that the view's own keyboard search does not run as well; arrow
      // keys carry no printable text and pass on.
      searchList(text);
      return true;
    }
  }
  return COrvoComboBox::eventFilter(watched, event);
}

// With five rows and row 1 current, rows 2, 3, 4 and 0 are tried, so repeating a letter moves on
// to the next match.
void CCategoryCombo::searchList(const QString& typed) {
  const int n = count();
  if (n == 0) return;
  const int last = n - 1;
  const int selected = view()->currentIndex().isValid() ? view()->currentIndex().row() : currentIndex();
  int row = selected < 0 ? 0 : std::min(selected + 1, last);
  const QString wanted = typed.toLower();
  for (int examined = 0; examined < n - 1; ++examined) {
    if (RowText(GetID(row)).toLower().startsWith(wanted)) {
      setCurrentIndex(row);
      view()->setCurrentIndex(model()->index(row, modelColumn()));
      return;
    }
    row = row == last ? 0 : row + 1;
  }
}
