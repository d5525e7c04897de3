/*
 * Edits one user's sync actions through a SyncActionEdit, which holds the working state while the
 * table gives the entries. FillList turns that state into list lines, each tagged with its table
 * index; OnModify finds the entry by that index, runs the dialog that suits it and puts the result
 * back, and OnNextForAll sets the next action for the whole table. Both then set m_bChanges and
 * refill the list. OnOK commits the state to the user, and the caller saves the users when
 * m_bChanges is set.
 */
#include "condsettings/ui/syncactionsdlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

#include "condsettings/strings.h"
#include "condsettings/ui/actiondialogs.h"
#include "conduitreg/conduitreg.h"
#include "deskcore/user.h"
#include "logging.h"
#include "platform/library.h"
#include "platform/messagebox.h"

namespace condsettings {
namespace {

// Draws a line's tab-separated parts at the dialog's tab stops.
class TabStopDelegate : public QStyledItemDelegate {
 public:
  // Keeps a pointer to the stops, not their values, because the dialog measures them after the
  // delegate is made. The array must last as long as the list is painted.
  TabStopDelegate(const int* stops, QObject* parent) : QStyledItemDelegate(parent), stops_(stops) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    const QStringList parts = plain.text.split(u'\t');
    // With the text emptied, the style draws just the background, selection and focus; the parts
    // are drawn on top.
    plain.text.clear();
    plain.widget->style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);
    painter->save();
    painter->setPen(plain.palette.color(plain.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                             : QPalette::Text));
    const int left[3] = {option.rect.left() + 2, option.rect.left() + stops_[0],
                         option.rect.left() + stops_[1]};
    // A part ends 4 pixels before the next stop. With stops 170 and 360 in a row that begins at 0,
    // the parts start at 2, 170 and 360, and the first two end at 166 and 356.
    const int right[3] = {left[1] - 4, left[2] - 4, option.rect.right()};
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
      const QRect cell(left[i], option.rect.top(), right[i] - left[i], option.rect.height());
      painter->drawText(cell, Qt::AlignVCenter | Qt::AlignLeft,
                        plain.fontMetrics.elidedText(parts[i], Qt::ElideRight, cell.width()));
    }
    painter->restore();
  }

 private:
  const int* stops_;
};

// The order matters: OnNextForAll passes the position of the chosen text to SetNextForAll as it
// is, so a moved line would set another action.
const uint32_t kComboItems[] = {IDS_ALL_PERSONAL_BACKUP,
                                IDS_ALL_BACKUP,
                                IDS_ALL_DEFAULT,
                                IDS_ALL_HANDHELD_OVERWRITES,
                                IDS_ALL_NOTHING,
                                IDS_ALL_OUTLOOK_OVERWRITES,
                                IDS_ALL_RESTORE,
                                IDS_ALL_PERSONAL_RESTORE,
                                IDS_ALL_SYNC};

// Reads one string through the given registry function; a negative result gives an empty string.
QString registryText(int (*read)(const char*, char*, uint32_t*), const QString& key) {
  char buffer[260];
  uint32_t size = sizeof buffer;
  if (read(key.toUtf8().constData(), buffer, &size) < 0) return {};
  return QString::fromUtf8(buffer);
}

}  // namespace

// Both pointers are dereferenced here and kept for later use, so neither may be null and both must
// outlive the dialog.
CSyncActionsDlg::CSyncActionsDlg(CUser* user, const std::vector<CConduitEntry>* table, QWidget* parent)
    : CBaseDialog(kTemplateId, parent, 0, 0),
      m_pUser(user),
      m_pTable(table),
      edit_(std::make_unique<SyncActionEdit>(*user, *table)) {}

CSyncActionsDlg::~CSyncActionsDlg() = default;

void CSyncActionsDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  setWindowTitle(text(IDS_ACTIONS_CAPTION));
  auto* grid = new QGridLayout(this);
  auto* labels = new QHBoxLayout;
  labels->setSpacing(0);
  auto* application = new QLabel(text(IDS_COLUMN_APPLICATION), this);
  permanentLabel_ = new QLabel(text(IDS_COLUMN_PERMANENT), this);
  platform::setControlId(permanentLabel_, kPermanentLabelId);
  nextLabel_ = new QLabel(text(IDS_COLUMN_NEXT), this);
  platform::setControlId(nextLabel_, kNextLabelId);
  // Fixed widths and no spacing put the next two columns at 170 and 360 from the list's left edge,
  // which the tab stops below pick up.
  application->setFixedWidth(170);
  permanentLabel_->setFixedWidth(190);
  labels->addWidget(application);
  labels->addWidget(permanentLabel_);
  labels->addWidget(nextLabel_, 1);
  grid->addLayout(labels, 0, 0);
  m_list = new QListWidget(this);
  platform::setControlId(m_list, kListId);
  m_list->setItemDelegate(new TabStopDelegate(m_tabStops, m_list));
  m_list->setMinimumSize(600, 160);
  grid->addWidget(m_list, 1, 0);

  auto* row = new QHBoxLayout;
  m_btnModify = makeButton(text(IDS_MODIFY), kModifyId);
  row->addWidget(m_btnModify);
  row->addStretch();
  auto* comboLabel = new QLabel(text(IDS_TEMPORARY_LABEL), this);
  m_combo = new QComboBox(this);
  platform::setControlId(m_combo, kComboId);
  for (uint32_t id : kComboItems) m_combo->addItem(text(id));
  m_combo->setCurrentIndex(-1);
  comboLabel->setBuddy(m_combo);
  row->addWidget(comboLabel);
  row->addWidget(m_combo);
  grid->addLayout(row, 2, 0);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(makeButton(text(IDS_OK), platform::IDOK, true));
  buttons->addWidget(makeButton(text(IDS_HELP_BUTTON), kHelpId));
  buttons->addStretch();
  grid->addLayout(buttons, 0, 1, 3, 1);

  // The tab stops: the labels' left edges, measured from the list's.
  layout()->activate();
  // Read after the layout is activated, as the widgets have not been placed before that and the
  // stops would be wrong.
  m_tabStops[0] = permanentLabel_->mapTo(this, QPoint(0, 0)).x() - m_list->mapTo(this, QPoint(0, 0)).x();
  m_tabStops[1] = nextLabel_->mapTo(this, QPoint(0, 0)).x() - m_list->mapTo(this, QPoint(0, 0)).x();

  connect(m_list, &QListWidget::itemSelectionChanged, this,
          [this] { m_btnModify->setEnabled(!m_list->selectedItems().isEmpty()); });
  connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnModify(); });
  connect(m_combo, &QComboBox::activated, this, [this](int item) { OnNextForAll(item); });
  FillList();
}

void CSyncActionsDlg::FillList() {
  m_list->clear();
  // The new lines start unselected, so there is nothing to modify until one is chosen.
  m_btnModify->setEnabled(false);
  for (size_t i = 0; i < m_pTable->size(); ++i) {
    const CConduitEntry& entry = (*m_pTable)[i];
    const QString line = listedName(entry.m_strName) + u'\t' +
                         text(actionTextId(edit_->Permanent(i), entry)) +
                         text(actionTextId(edit_->ShownNext(i), entry));
    auto* item = new QListWidgetItem(line, m_list);
    item->setData(Qt::UserRole, qulonglong(i));
  }
}

// Loads the conduit's library and calls its exported function with this user's folder for the
// conduit and the two actions to edit in place. The library object has to live until that call is
// over, as the function belongs to it.
bool CSyncActionsDlg::runConduitDialog(const CConduitEntry& entry, int* permanent, int* next) {
  platform::Library library;
  if (!library.load(entry.m_strLibrary)) {
    qCDebug(lcCondsettingsUi, "%s", qPrintable(library.errorString()));
    platform::MessageBox(this, format(IDS_LIBRARY_MISSING, {entry.m_strLibrary}),
                         text(IDS_APP_CAPTION).trimmed(), platform::MB_OK | platform::MB_ICONSTOP);
    return false;
  }
  char root[260];
  uint32_t size = sizeof root;
  QString folder = CondRegDesktopRoot(root, &size) < 0 ? QString() : QString::fromUtf8(root);
  // A root with or without a closing slash gives the same path: /data and /data/ with user
  // directory ann and conduit directory notes both give /data/ann/notes.
  if (!folder.endsWith(u'/')) folder += u'/';
  folder += m_pUser->GetDirectory() + u'/' + registryText(CondRegDirectory, entry.m_strCreator);
  const auto setProperties = library.function<SetPropertiesFn>(kSetPropertiesExport);
  if (!setProperties) {
    platform::MessageBox(this, text(IDS_INTERNAL_EXPORT_MISSING), text(IDS_APP_CAPTION).trimmed(),
                         platform::MB_OK | platform::MB_ICONSTOP);
    return false;
  }
  // The library gets a pointer to a QString, so it has to be built against a compatible Qt.
  return setProperties(&folder, permanent, next) != 0;
}

void CSyncActionsDlg::OnModify() {
  const QList<QListWidgetItem*> selected = m_list->selectedItems();
  if (selected.isEmpty()) return;
  const size_t index = size_t(selected.first()->data(Qt::UserRole).toULongLong());
  const CConduitEntry& entry = m_pTable->at(index);
  int permanent = edit_->Permanent(index);
  // The dialogs get the entry's Next value, while the list shows ShownNext.
  int next = edit_->Next(index);
  bool changed = false;
  if (entry.IsInstallation()) {
    InstallActionDialog dlg(permanent, next, this);
    changed = dlg.DoModal() == platform::IDOK && dlg.m_bChanged;
    permanent = dlg.m_nPermanent;
    next = dlg.m_nNext;
  } else if (entry.IsSystem()) {
    SystemActionDialog dlg(permanent, next, this);
    changed = dlg.DoModal() == platform::IDOK && dlg.m_bChanged;
    permanent = dlg.m_nPermanent;
    next = dlg.m_nNext;
  } else {
    changed = runConduitDialog(entry, &permanent, &next);
  }
  // After a cancel the values read back from the dialog are dropped here, before they reach the
  // edit.
  if (!changed) return;
  m_bChanges = 1;
  edit_->SetActions(index, permanent, next);
  FillList();
}

// Counts as a change even when every entry already had that action.
void CSyncActionsDlg::OnNextForAll(int item) {
  edit_->SetNextForAll(item);
  m_bChanges = 1;
  FillList();
}

void CSyncActionsDlg::OnButton(int id) {
  if (id == kModifyId) OnModify();
  if (id == kHelpId) showHelp(HelpContext());
}

void CSyncActionsDlg::OnOK() {
  QString error;
  // A failed commit is logged and the dialog still goes on to its normal OK, so the caller saves
  // as usual.
  if (!edit_->Commit(*m_pUser, &error))
    qCWarning(lcCondsettingsUi, "The backup and restore requests were not written: %s", qPrintable(error));
  CBaseDialog::OnOK();
}

}  // namespace condsettings
