/*
 * Searches the views of the modules for a text and lists the hits; the one the user picks is left
 * in m_result when the dialog ends with IDOK. OnFind() runs searchModule() per component, which
 * fills m_wndResults; a row holds an index into the list's stored hits, and the delegate reads the
 * hit back through it when painting. Which button is the default decides what Enter does: typing
 * makes it Find, focus in the list makes it Go To. The dialog opens short and grows once there are
 * hits. The text outlives it through the m_lastText reference, the two options through the
 * profile.
 */
#include "shell/finddlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "deskcore/keywords.h"
#include "deskcore/ui/componentview.h"
#include "deskcore/ui/rect3d.h"
#include "deskcore/ui/textfit.h"
#include "deskcore/ui/uistrings.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "shell/component.h"
#include "shell/profile.h"
#include "shell/strings.h"

namespace shell {
namespace {

// The role under which a row keeps its index into the stored hits. It stays right because hits are
// only appended, and are cleared together with the rows.
constexpr int kResultRole = Qt::UserRole + 1;

// Draws a hit in three columns: the module, what was found (at most half the width), the
// detail right-aligned; the frame shows the focus or the selection.
class FindResultDelegate : public QStyledItemDelegate {
 public:
  explicit FindResultDelegate(CFindResultList* list) : QStyledItemDelegate(list), m_list(list) {}

  // Rows ask for height alone, one text line plus 2 pixels (a 16 pixel font gives 18); paint()
  // takes the width from option.rect.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(0, option.fontMetrics.height() + 2);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int row = index.data(kResultRole).toInt();
    if (row < 0 || row >= m_list->ResultCount()) return;
    const CGlobalFindInfo& hit = m_list->GetResult(row);
    const QPalette& colours = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    const QRect item = option.rect;
    painter->save();
    painter->fillRect(item, selected ? gdi::Highlight(colours) : gdi::Window(colours));
    painter->setPen(selected ? gdi::HighlightText(colours) : gdi::WindowText(colours));
    const QFontMetrics metrics(option.font);
    const int w = item.width();
    QString module;
    if (const CComponentList* components = m_list->componentList())
      if (CComponent* component = components->GetAt(hit.m_nModule)) {
        component->GetMenuText(module);
        // A menu text may carry its shortcut after a tab: "Notes\tCtrl+1" becomes "Notes". Without
        // a tab indexOf() gives -1, which truncate() would treat as 0 and empty the name, so the
        // full size is passed instead.
        module.truncate(module.indexOf(u'\t') < 0 ? module.size() : module.indexOf(u'\t'));
      }
    // The second column starts at a quarter of the width. Multiplying before dividing keeps the
    // precision: at a width of 410, 5 * 410 / 20 is 102, while 410 / 20 * 5 would be 100.
    const int textLeft = item.left() + 5 * w / 20;
    QString name = module;
    TruncateText(name, metrics, textLeft - (item.left() + 2), 1);
    painter->drawText(QRect(item.left() + 2, item.top(), textLeft - item.left() - 2, item.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    // The text takes its own width, up to half the row, and the detail gets the rest. In a row 400
    // wide starting at 0, a text of 60 lets the detail start at 160, a long one at 300.
    const int textWidth = std::min(GetTextWidth(hit.m_strText, metrics), 10 * w / 20);
    QString text = hit.m_strText;
    TruncateText(text, metrics, textWidth, 1);
    painter->drawText(QRect(textLeft, item.top(), textWidth, item.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    const int detailLeft = textLeft + textWidth;
    QString detail = hit.m_strDetail;
    TruncateText(detail, metrics, item.right() - 2 - detailLeft, 1);
    painter->drawText(QRect(detailLeft, item.top(), item.right() - 2 - detailLeft, item.height()),
                      Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, detail);
    if (option.state & QStyle::State_HasFocus) {
      gdi::FocusRect(*painter, item);
    } else {
      // Without the focus the frame is drawn in the fill colour and so does not show. The -1 is
      // needed because drawRect() with a one pixel pen reaches one pixel past the rectangle's
      // width and height.
      painter->setPen(selected ? gdi::Highlight(colours) : gdi::Window(colours));
      painter->setBrush(Qt::NoBrush);
      painter->drawRect(item.adjusted(0, 0, -1, -1));
    }
    painter->restore();
  }

 private:
  CFindResultList* m_list;
};

}  // namespace

// --- the result list --------------------------------------------------------------------

CFindResultList::CFindResultList(QWidget* parent) : QListWidget(parent) {
  platform::setControlId(this, CGlobalFindDlg::kResultsId);
  // Lets the view measure one row and use it for the others, which holds as long as sizeHint()
  // depends on the font alone.
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setItemDelegate(new FindResultDelegate(this));
}

CFindResultList::~CFindResultList() = default;

void CFindResultList::AddResult(const CGlobalFindInfo& hit) {
  m_results.push_back(hit);
  auto* item = new QListWidgetItem(this);
  // The hit is stored first, so its index is the new size less one: the third hit gets 2.
  item->setData(kResultRole, int(m_results.size()) - 1);
}

// Rows go before the hits they point to, so no row is left with an index past the end.
void CFindResultList::ResetContent() {
  clear();
  m_results.clear();
}

// --- the dialog -------------------------------------------------------------------------

CGlobalFindDlg::CGlobalFindDlg(const CComponentList& components, platform::View* shownView, QString& lastText,
                               QWidget* parent)
    : platform::Dialog(parent, kTemplateId),
      m_components(components),
      m_pShownView(shownView),
      m_lastText(lastText) {
  const platform::ResourceScope shellTexts(&ShellResources());
  // -1 stands for no hit chosen; CMainFrame::OnGlobalFind() tests for it.
  m_result.m_nModule = -1;
  setWindowTitle(ShellString(IDS_FIND_CAPTION));
  m_edit = new QLineEdit(this);
  platform::setControlId(m_edit, kFindWhatId);
  auto* label = new QLabel(ShellString(IDS_FIND_WHAT), this);
  label->setBuddy(m_edit);
  m_wholeWord = new QCheckBox(ShellString(IDS_FIND_WHOLE_WORD), this);
  platform::setControlId(m_wholeWord, kWholeWordId);
  m_matchCase = new QCheckBox(ShellString(IDS_FIND_MATCH_CASE), this);
  platform::setControlId(m_matchCase, kMatchCaseId);
  m_find = makeButton(ShellString(IDS_FIND_BUTTON), kFindId);
  m_goTo = makeButton(ShellString(IDS_FIND_GOTO), kGoToId);
  QPushButton* cancel = makeButton(ShellString(IDS_BUTTON_CANCEL), platform::IDCANCEL);
  // An auto-default button in a QDialog becomes the default when it gets the focus. That would
  // upset OnOK(), which reads isDefault() to choose between searching and jumping.
  for (QPushButton* button : {m_find, m_goTo, cancel}) button->setAutoDefault(false);
  m_count = new QLabel(this);
  platform::setControlId(m_count, kCountId);
  // The list is a member, not a heap object. It is destroyed with the members, before the QWidget
  // base deletes its children, and leaves the parent's child list then, so it is not deleted
  // twice.
  m_wndResults.setParent(this);

  auto* grid = new QGridLayout;
  grid->addWidget(label, 0, 0);
  grid->addWidget(m_edit, 0, 1);
  grid->addWidget(m_find, 0, 2);
  grid->addWidget(m_wholeWord, 1, 1);
  grid->addWidget(m_goTo, 1, 2);
  grid->addWidget(m_matchCase, 2, 1);
  grid->addWidget(cancel, 2, 2);
  grid->addWidget(m_count, 3, 0, 1, 3);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(&m_wndResults, 1);

  connect(m_edit, &QLineEdit::textChanged, this, [this] {
    setDefault(m_find);
    updateButtons();
  });
  connect(&m_wndResults, &QListWidget::itemSelectionChanged, this, [this] { updateButtons(); });
  connect(&m_wndResults, &QListWidget::itemDoubleClicked, this, [this] { OnGoTo(); });
  m_wndResults.installEventFilter(this);
}

// Empties the list while the members are still alive, since clearing a selection can call
// updateButtons() through the connected signal.
CGlobalFindDlg::~CGlobalFindDlg() { m_wndResults.ResetContent(); }

void CGlobalFindDlg::OnInitDialog() {
  m_bMatchCase = profile::readInt(IDS_KW_PREFERENCES, IDS_KW_MATCHCASE, 0);
  m_bWholeWord = profile::readInt(IDS_KW_PREFERENCES, IDS_KW_MATCHWHOLEWORDS, 0);
  m_strFindWhat = m_lastText;
  m_matchCase->setChecked(m_bMatchCase != 0);
  m_wholeWord->setChecked(m_bWholeWord != 0);
  m_edit->setText(m_strFindWhat);
  m_wndResults.SetComponentList(&m_components);
  setDefault(m_find);
  updateButtons();
  // The full size has to be taken while the list is still visible; setShort(true) hides it right
  // after, and setShort(false) later uses m_rcFull as the least size.
  adjustSize();
  m_rcFull = geometry();
  setShort(true);
  m_edit->setFocus();
  m_edit->selectAll();
}

void CGlobalFindDlg::setShort(bool isShort) {
  m_bShort = isShort;
  m_wndResults.setVisible(!isShort);
  if (isShort) {
    // The dialog ends where the result list begins.
    layout()->activate();
    resize(width(), minimumSizeHint().height());
  } else {
    // Growing keeps a width the user has enlarged: with 500 now and 420 in m_rcFull it stays 500.
    resize(std::max(width(), m_rcFull.width()), std::max(m_rcFull.height(), sizeHint().height()));
  }
}

void CGlobalFindDlg::setDefault(QPushButton* button) {
  m_find->setDefault(button == m_find);
  m_goTo->setDefault(button == m_goTo);
}

void CGlobalFindDlg::updateButtons() {
  m_find->setEnabled(!m_edit->text().isEmpty());
  // A current row can exist without being selected, so both are checked. The list itself is
  // disabled without a selection, which is why OnFind() enables it before selecting a row.
  const bool selection = m_wndResults.currentRow() >= 0 && !m_wndResults.selectedItems().isEmpty();
  m_goTo->setEnabled(selection);
  m_wndResults.setEnabled(selection);
}

bool CGlobalFindDlg::eventFilter(QObject* watched, QEvent* event) {
  // Covers a click, the Tab key and the setFocus() at the end of OnFind() alike. The event is
  // still passed on, so the list handles its focus as usual.
  if (watched == &m_wndResults && event->type() == QEvent::FocusIn) setDefault(m_goTo);
  return platform::Dialog::eventFilter(watched, event);
}

void CGlobalFindDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    OnOK();
    return;
  }
  platform::Dialog::keyPressEvent(event);
}

// Enter does not close the dialog by itself: it searches while Find is the default, jumps when a
// hit is selected and Go To is the default or the list has the focus, and beeps otherwise.
void CGlobalFindDlg::OnOK() {
  if (m_find->isDefault()) {
    OnFind();
    return;
  }
  const bool selection = m_wndResults.currentRow() >= 0 && !m_wndResults.selectedItems().isEmpty();
  if ((!m_goTo->isDefault() && !m_wndResults.hasFocus()) || !selection) {
    // Nothing to go to.
    platform::MessageBeep(0xFFFFFFFFu);
    return;
  }
  OnGoTo();
}

void CGlobalFindDlg::OnButton(int id) {
  if (id == kFindId)
    OnFind();
  else if (id == kGoToId)
    OnGoTo();
  else
    platform::Dialog::OnButton(id);
}

void CGlobalFindDlg::OnGoTo() {
  const int row = m_wndResults.currentRow();
  // Double click, button and Enter all end here, so the selection is checked again. m_result is
  // filled before EndDialog(), as the caller reads it after IDOK.
  if (row < 0 || row >= m_wndResults.ResultCount() || m_wndResults.selectedItems().isEmpty()) return;
  m_result = m_wndResults.GetResult(row);
  EndDialog(platform::IDOK);
}

void CGlobalFindDlg::searchModule(int index) {
  CComponentDLL* module = m_components.GetModuleAt(index);
  CComponentView* view = module ? module->ComponentView() : nullptr;
  if (!view) return;
  // The view keeps its place between GlobalFind() calls, each giving one hit until it returns
  // false, so the search is reset first. Components without a module or a view are skipped.
  view->ResetGlobalFind();
  CGlobalFindInfo hit;
  while (view->GlobalFind(&hit, m_strFindWhat, m_bMatchCase, m_bWholeWord)) {
    // The index ties the hit to its module: paint() names the module by it and GoToFound() finds
    // the view by it.
    hit.m_nModule = index;
    m_wndResults.AddResult(hit);
    hit = CGlobalFindInfo();
  }
}

void CGlobalFindDlg::OnFind() {
  m_strFindWhat = m_edit->text();
  m_bMatchCase = m_matchCase->isChecked() ? 1 : 0;
  m_bWholeWord = m_wholeWord->isChecked() ? 1 : 0;
  // Enter can get here with an empty field, because OnOK() asks whether Find is the default, not
  // whether it is enabled. The old hits and the last text then stay.
  if (m_strFindWhat.isEmpty()) return;
  m_wndResults.ResetContent();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The module shown now first, then the others in their order.
  const int shown = m_components.FindByView(m_pShownView);
  // When the shown view belongs to no module the index is negative; nothing is searched here and
  // the loop below, where i never equals it, covers them all.
  if (shown >= 0) searchModule(shown);
  for (int i = 0; i < m_components.GetCount(); ++i)
    if (i != shown) searchModule(i);
  // Override cursors stack, so each needs its restore; it comes before the message box, which
  // would otherwise show the wait cursor.
  QApplication::restoreOverrideCursor();
  const platform::ResourceScope shellTexts(&ShellResources());
  const int hits = m_wndResults.ResultCount();
  m_count->setText(ShellFormat(IDS_ITEMS_FOUND, {QString::number(hits)}));
  m_lastText = m_strFindWhat;
  profile::writeInt(IDS_KW_PREFERENCES, IDS_KW_MATCHCASE, m_bMatchCase);
  profile::writeInt(IDS_KW_PREFERENCES, IDS_KW_MATCHWHOLEWORDS, m_bWholeWord);
  if (hits == 0) {
    platform::AfxMessageBox(platform::FormatString(
        deskcore::ui::LoadUiString(deskcore::ui::IDS_TEXT_NOT_FOUND), {m_strFindWhat}));
    updateButtons();
    m_edit->setFocus();
    m_edit->selectAll();
    return;
  }
  // The order matters: the list must be visible and enabled before it can take the focus, and
  // selecting row 0 is what lets updateButtons() enable Go To. The focus then makes Go To the
  // default, so a second Enter jumps to the first hit.
  setShort(false);
  m_wndResults.setEnabled(true);
  m_wndResults.setCurrentRow(0);
  updateButtons();
  m_wndResults.setFocus();
}

}  // namespace shell
