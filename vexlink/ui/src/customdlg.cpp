/*
 * Shows the conduits with the sync action each has for one user and lets the person change or
 * reset those actions. Opening happens in two steps: OnInitDialog posts a command to the dialog,
 * and fill() then holds the libraries, lists the users and builds the rows. The rows live in
 * m_rows; the list items carry only an index into it, which RowAt resolves for painting and for
 * OnChange. Changes go straight into the chosen user's permanent or temporary preferences, so Done
 * has nothing left to store here.
 */
#include "vexlink/ui/customdlg.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>

#include "deskcore/usermgr.h"
#include "uistrings.h"
#include "vexlink/conduitdll.h"
#include "vexlink/engine.h"
#include "vexlink/strings.h"
#include "windowlook.h"

namespace vexlink::ui {

namespace {

constexpr int kItemHeight = 16;

// The action a returned sync type stands for: 0 -> 0, 2 -> 2, 3 -> 1, any other known
// type -> 3. -1 for a number that is no sync type at all (the row stays as it was).
int actionFromSyncType(int32_t type) {
  // For example 1 gives 3, while a negative number gives -1, which makes OnChange leave row and
  // user alone.
  switch (type) {
    case 0:
      return 0;
    case 2:
      return 2;
    case 3:
      return 1;
    default:
      return type >= 0 && type <= static_cast<int32_t>(SyncType::ProfileInstall) ? 3 : -1;
  }
}

// Copies a text into a fixed field when it fits with its terminating zero.
void setField(char* field, size_t width, const QString& text) {
  // The width counts UTF-8 bytes, not characters: a field of 4 takes "abc" with its zero, but
  // "abcd" is not copied at all, not even shortened. The field then keeps what it held, which is
  // empty for the zeroed record in OnChange.
  const QByteArray bytes = text.toUtf8();
  if (size_t(bytes.size()) < width) std::memcpy(field, bytes.constData(), size_t(bytes.size()) + 1);
}

}  // namespace

// ---- the list ---------------------------------------------------------------------------------

CActionListBox::CActionListBox(QWidget* parent) : QListWidget(parent) {
  // The view does not take ownership of a delegate; this one is deleted because the list is also
  // its parent.
  setItemDelegate(new CActionItemDelegate(this));
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
}

// Null stands for no selection, no rows or an outdated index. The second range check matters while
// fillList rebuilds m_rows: the old items stay until Refill and may point past its end.
const ActionRow* CActionListBox::RowAt(int index) const {
  if (!m_rows || index < 0 || index >= count()) return nullptr;
  const int row = item(index)->data(Qt::UserRole).toInt();
  return row >= 0 && row < int(m_rows->size()) ? (*m_rows)[size_t(row)].get() : nullptr;
}

// Must run after each rebuild of the rows, since the number of items comes from their size. An
// item made with the list as parent appends itself and belongs to the list.
void CActionListBox::Refill() {
  clear();
  if (!m_rows) return;
  for (size_t i = 0; i < m_rows->size(); ++i) {
    auto* entry = new QListWidgetItem(this);
    entry->setData(Qt::UserRole, int(i));
  }
}

CActionItemDelegate::CActionItemDelegate(CActionListBox* list) : QStyledItemDelegate(list), m_list(list) {}

QSize CActionItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return {m_list->viewport()->width(), kItemHeight};
}

void CActionItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  // A null row is still painted, as background and frame without text.
  const ActionRow* row = m_list->RowAt(index.row());
  const QPalette& palette = option.palette;
  const bool selected = option.state & QStyle::State_Selected;
  const QRect rect = option.rect;
  painter->save();
  // The content: the highlight or the window colour, the name in the left half 2 pixels
  // in, the action in the right half, each on one line as it stands.
  painter->fillRect(rect, palette.color(selected ? QPalette::Highlight : QPalette::Base));
  painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  painter->setBackgroundMode(Qt::TransparentMode);
  if (row) {
    // With a rectangle at 0 of width 360 the middle is 180: the name gets 2 to 179, the action 180
    // to 359. QRect::right() is the last pixel inside, hence the + 1 in the width.
    const int middle = rect.left() + rect.width() / 2;
    const QRect left(rect.left() + 2, rect.top(), middle - rect.left() - 2, rect.height());
    const QRect right(middle, rect.top(), rect.right() - middle + 1, rect.height());
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    painter->drawText(left, flags, row->name);
    painter->drawText(right, flags, row->actionText);
  }
  // The frame: a focus rectangle on the item with the focus, else a one-pixel frame.
  if (option.state & QStyle::State_HasFocus) {
    QStyleOptionFocusRect focus;
    // Copies only the part common to all style options, such as rectangle, state and palette; the
    // background colour is not in it and is set separately.
    focus.QStyleOption::operator=(option);
    focus.backgroundColor = palette.color(selected ? QPalette::Highlight : QPalette::Base);
    m_list->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, m_list);
  } else {
    painter->setPen(palette.color(selected ? QPalette::Highlight : QPalette::Base));
    painter->setBrush(Qt::NoBrush);
    // A one-pixel pen draws the right and bottom edges one pixel outside the given rectangle, so
    // it is shrunk by one to stay within the row.
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
  }
  painter->restore();
}

// ---- the dialog -------------------------------------------------------------------------------

CCustomDlg::CCustomDlg(CVexlinkEngine* engine, CUser* user, QWidget* parent)
    : CBaseDialog(kTemplateId, parent, 1, 1),
      m_engine(engine),
      m_combo(new QComboBox(this)),
      m_list(new CActionListBox(this)),
      m_heading(new QLabel(UiString(kUiCustomAction), this)),
      m_pUser(user) {
  setWindowTitle(UiString(kUiCustomCaption));
  setFixedSize(500, 300);
  auto* userLabel = new QLabel(UiString(kUiCustomUser), this);
  userLabel->setBuddy(m_combo);
  userLabel->setGeometry(10, 12, 40, 20);
  platform::setControlId(m_combo, kUserComboId);
  m_combo->setGeometry(52, 10, 220, 24);
  auto* conduitHeading = new QLabel(UiString(kUiCustomConduit), this);
  conduitHeading->setGeometry(12, 44, 150, 16);
  platform::setControlId(m_heading, kHeadingId);
  m_heading->setGeometry(200, 44, 150, 16);
  platform::setControlId(m_list, kListId);
  m_list->setGeometry(10, 62, 380, 226);
  // The list gets the address of the member, so fillList can clear and refill the vector without
  // handing it over again.
  m_list->SetRows(&m_rows);
  const struct {
    uint32_t text;
    int id;
  } buttons[] = {{kUiCustomDone, platform::IDOK},
                 {kUiCustomChange, kChangeId},
                 {kUiCustomDefault, kDefaultId},
                 {kUiHelp, IDHELP}};
  int y = 10;
  // The tops come out as 10, 42, 74 and 106. OnButton handles Change and Default by these ids;
  // Done and Help go on to the base class.
  for (const auto& b : buttons) {
    QPushButton* button = makeButton(UiString(b.text), b.id, b.id == platform::IDOK);
    button->setGeometry(405, y, 85, 25);
    y += 32;
  }
  for (QLabel* label : {userLabel, conduitHeading, m_heading}) label->setFont(managerFont());
  QObject::connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnChange(); });
  // The activated signal comes only from the person's choice, so filling the combo and setting its
  // index in fill() does not start userChosen.
  QObject::connect(m_combo, &QComboBox::activated, this, [this](int index) { userChosen(index); });
}

CCustomDlg::~CCustomDlg() {
  // Undoes only what is still outstanding: the cursor if the dialog goes before fill() ran, the
  // hold on the libraries once fill() took it.
  if (m_bWaitCursor) QApplication::restoreOverrideCursor();
  if (m_bHolding) m_engine->HoldLibraries(false);
}

void CCustomDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  // Override cursors are stacked, so this one must be restored exactly once; m_bWaitCursor records
  // whether that is still due. The dialog stays disabled until fill() so that nobody works on an
  // empty list.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  m_bWaitCursor = true;
  setEnabled(false);
  // The rest runs once the dialog is on the screen.
  platform::PostMessage(this, platform::WM_COMMAND, kFillCommand, 0);
}

platform::LRESULT CCustomDlg::OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  if (msg == platform::WM_COMMAND && platform::LOWORD(wParam) == kFillCommand) {
    fill();
    return 0;
  }
  return CBaseDialog::OnMessage(msg, wParam, lParam);
}

void CCustomDlg::fill() {
  // The conduits' configuration dialogs use the shared library and the record tables.
  if (!m_bHolding) {
    m_engine->HoldLibraries(true);
    m_bHolding = true;
  }
  m_combo->clear();
  if (CUserMgr* users = m_engine->Users()) {
    CUser* each = nullptr;
    for (UserError e = users->FindFirst(each); e == UserErrorNone && each; e = users->FindNext(each)) {
      if (each->IsProfile()) continue;
      // The item carries the id, by which userChosen finds the user again, so two users of the
      // same name stay distinct.
      m_combo->addItem(each->GetName(), QVariant::fromValue(each->GetID()));
      if (each == m_pUser) m_combo->setCurrentIndex(m_combo->count() - 1);
    }
  }
  // The "Action" heading starts at the middle of the list.
  m_heading->move(m_list->x() + m_list->width() / 2, m_heading->y());
  fillList();
  raise();
  activateWindow();
  if (m_bWaitCursor) {
    QApplication::restoreOverrideCursor();
    m_bWaitCursor = false;
  }
  setEnabled(true);
  // Comes after enabling, because a disabled widget does not accept the focus.
  if (QWidget* done = GetDlgItem(platform::IDOK)) done->setFocus();
}

// The lists are searched in the order in which fillList shows them, and the first match wins; null
// when none has the creator.
CConduitDLL* CCustomDlg::conduitOf(uint32_t creator) const {
  for (CConduitList* list :
       {&m_engine->RecordConduits(), &m_engine->InstallHandlers(), &m_engine->BackupConduits()})
    if (CConduitDLL* conduit = list->Find(creator)) return conduit;
  return nullptr;
}

// Later sources override earlier ones: the conduit's default, the permanent preference, then the
// temporary one if wanted. With default 2, permanent 0 and temporary 3 the value is 3, or 0
// without the temporary. A negative find result means nothing is stored.
int CCustomDlg::actionFor(CConduitDLL& conduit, bool withTemporary, QString* label) const {
  int value = 0;
  conduit.DefaultActionIndex(value);
  if (m_pUser) {
    UserSyncAction stored{};
    if (m_pUser->FindPermSyncPreference(conduit.Creator(), stored) >= 0) value = int(stored);
    if (withTemporary && m_pUser->FindTempSyncPreference(conduit.Creator(), stored) >= 0) value = int(stored);
  }
  // The label is made from the value before it is narrowed below: an install handler with value 2
  // shows the label for 2 but returns 3.
  conduit.ActionLabel(value, *label);
  switch (conduit.Kind()) {
    case ConduitKind::Install:
      return value == 1 ? 1 : 3;
    case ConduitKind::Backup:
      return value == 1 || value == 2 ? value : 3;
    case ConduitKind::Record:
      break;
  }
  return value;
}

void CCustomDlg::fillList() {
  m_rows.clear();
  for (CConduitList* list :
       {&m_engine->RecordConduits(), &m_engine->InstallHandlers(), &m_engine->BackupConduits()}) {
    for (int i = 0; i < list->GetCount(); ++i) {
      CConduitDLL* conduit = list->GetAt(i);
      if (!conduit) continue;
      const QString name = conduit->DisplayNameWithLoad();
      // Conduits without a name get no row; of the others only the text before the first tab is
      // shown.
      if (name.isEmpty()) continue;
      auto row = std::make_unique<ActionRow>();
      row->name = name.section(QLatin1Char('\t'), 0, 0);
      row->creator = conduit->Creator();
      row->action = actionFor(*conduit, true, &row->actionText);
      m_rows.push_back(std::move(row));
    }
  }
  m_list->Refill();
  if (m_list->count() > 0) m_list->setCurrentRow(0);
}

void CCustomDlg::OnChange() {
  const ActionRow* shown = m_list->RowAt(m_list->currentRow());
  if (!shown || !m_pUser) return;
  // RowAt hands out a const row, so the index is read again to reach the one to change; the check
  // above has already proved it valid.
  ActionRow& row = *m_rows[size_t(m_list->item(m_list->currentRow())->data(Qt::UserRole).toInt())];
  CConduitDLL* conduit = conduitOf(row.creator);
  if (!conduit) return;
  SyncPreferenceRecord record{};
  UserSyncAction permanent{};
  const bool hasPermanent = m_pUser->FindPermSyncPreference(conduit->Creator(), permanent) >= 0;
  // The scope tells the conduit where the shown action comes from: 0 without a permanent
  // preference, 1 if equal to it, 2 if different. Permanent 2 with row action 3 gives 2.
  record.scope = !hasPermanent ? 0 : row.action == int(permanent) ? 1 : 2;
  record.syncType = syncTypeFromPreference(row.action);
  if (CUserMgr* users = m_engine->Users())
    setField(record.folder, sizeof record.folder, users->GetDirectory() + m_pUser->GetDirectory());
  setField(record.registryKey, sizeof record.registryKey, conduit->Key());
  record.registryRoot = kRegistryRootCurrentUser;
  // Starts as a failure, so a call that sets no result changes nothing.
  int result = -1;
  conduit->Configure(*m_pUser, record, result);
  if (result != 0) return;
  const int action = actionFromSyncType(record.syncType);
  if (action < 0 || (record.scope != kConduitScopeDefault && record.scope != kConduitScopeThisOperation))
    return;
  row.action = action;
  conduit->ActionLabel(action, row.actionText);
  const uint32_t creator = conduit->Creator();
  // A new default must also remove the temporary preference, which would otherwise still override
  // it in actionFor. A choice for this operation leaves the permanent one in place.
  if (record.scope == kConduitScopeDefault) {
    m_pUser->RemoveTempSyncPreference(creator);
    m_pUser->SetPermSyncPreference(creator, UserSyncAction(action));
  } else {
    m_pUser->SetTempSyncPreference(creator, UserSyncAction(action));
  }
  // The items hold only indexes, so the list does not notice a changed row and has to be told to
  // repaint.
  m_list->viewport()->update();
}

void CCustomDlg::OnDefault() {
  if (!m_pUser) return;
  // Drops all temporary preferences of the user; permanent ones stay, and the rows fall back to
  // them or to the conduit's default.
  m_pUser->DeleteTempSyncPreferences();
  for (auto& row : m_rows) {
    CConduitDLL* conduit = conduitOf(row->creator);
    if (!conduit) {
      row->action = 3;
      row->actionText = VexlinkString(kStrActionUnknown);
      continue;
    }
    row->action = actionFor(*conduit, false, &row->actionText);
  }
  m_list->viewport()->update();
}

void CCustomDlg::userChosen(int index) {
  CUserMgr* users = m_engine->Users();
  CUser* user = nullptr;
  if (!users || users->FindID(m_combo->itemData(index).toUInt(), user) != UserErrorNone || !user) return;
  // Set before fillList, which works out the actions for m_pUser. A failed lookup above keeps the
  // previous user and rows.
  m_pUser = user;
  fillList();
}

void CCustomDlg::OnButton(int id) {
  switch (id) {
    case kChangeId:
      OnChange();
      break;
    case kDefaultId:
      OnDefault();
      break;
    default:
      CBaseDialog::OnButton(id);
      break;
  }
}

}  // namespace vexlink::ui
