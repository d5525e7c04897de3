/*
 * Runs the main window on top of the install queue. The start fills the user combo, queues the
 * command line's files and only then lists what is pending for the selected user. Added, dropped
 * and handed-over files go into the queue, and RefreshList rebuilds the rows from it, so rows are
 * selected by name after a refresh, not before. m_bModified makes Done ask while files are listed,
 * and m_pPicker tells a hand-over that a user picker is already open.
 */
#include "installtool/maindialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>

#include "aboutdialog.h"
#include "appicon.h"
#include "installtool/errorbox.h"
#include "installtool/filelist.h"
#include "installtool/strings.h"
#include "installtool/userlist.h"
#include "installtool/userpicker.h"
#include "instqueue/instqueue.h"
#include "platform/filefilter.h"
#include "platform/ipc.h"
#include "platform/messagebox.h"
#include "platform/settings.h"

namespace installtool {
namespace {

constexpr char kDefaultWebAddress[] = "www.orvo-handhelds.example/software";

QString rootFolder() {
  char root[256];
  InstQRootFolder(1, root, uint32_t(sizeof root));
  return QString::fromUtf8(root);
}

// The last part of a path, whichever separator it was written with.
QString lastPart(const QString& path) {
  // Without a separator both searches give -1, and adding 1 keeps the whole text.
  return path.mid(std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1);
}

// Addresses that are not local files are left out, so a drag of web links alone gives an empty
// list and is not accepted.
QStringList localFiles(const QMimeData* data) {
  QStringList paths;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  return paths;
}

// A pending file's row: rows sort by name without regard to case, as the list always has.
class PendingItem : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  // Compares the name column whatever column is asked for; the size column holds text, in which
  // "10K" would sort before "9K".
  bool operator<(const QTreeWidgetItem& other) const override {
    return text(0).compare(other.text(0), Qt::CaseInsensitive) < 0;
  }
};

// The wait cursor for the life of the object.
struct WaitCursor {
  // Override cursors stack, so each set needs its own restore; the destructor does this on the
  // early returns of OnAdd too.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

// Only keeps the arguments. The control pointers stay null until OnInitDialog has built the
// controls.
MainDialog::MainDialog(const QString& files, const QString& user, const QIcon& tipsIcon, QWidget* parent)
    : platform::Dialog(parent, kTemplateId), m_tipsIcon(tipsIcon), m_strUser(user), m_strFiles(files) {
  setAcceptDrops(true);
}

MainDialog::~MainDialog() = default;

void MainDialog::buildControls() {
  auto* grid = new QGridLayout(this);
  auto* userLabel = new QLabel(text(IDS_MAIN_USER_LABEL), this);
  m_userCombo = new QComboBox(this);
  platform::setControlId(m_userCombo, kUserComboId);
  userLabel->setBuddy(m_userCombo);
  grid->addWidget(userLabel, 0, 0);
  grid->addWidget(m_userCombo, 0, 1);

  auto* caption = new QLabel(text(IDS_MAIN_LIST_CAPTION), this);
  platform::setControlId(caption, kListCaptionId);
  grid->addWidget(caption, 1, 0, 1, 2);
  m_list = new QTreeWidget(this);
  platform::setControlId(m_list, kListId);
  m_list->setRootIsDecorated(false);
  m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_list->setColumnCount(2);
  m_list->setHeaderLabels({text(IDS_COLUMN_NAME), text(IDS_COLUMN_SIZE)});
  m_list->setSortingEnabled(true);
  m_list->sortByColumn(0, Qt::AscendingOrder);
  m_list->header()->setSectionsClickable(false);  // the list stays in name order
  m_list->header()->setStretchLastSection(false);
  m_list->setMinimumSize(360, 180);
  caption->setBuddy(m_list);
  grid->addWidget(m_list, 2, 0, 1, 2);

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(makeButton(text(IDS_ADD), kAddId));
  m_btnRemove = makeButton(text(IDS_REMOVE), kRemoveId);
  buttons->addWidget(m_btnRemove);
  buttons->addStretch();
  buttons->addWidget(makeButton(text(IDS_DONE), platform::IDOK, true));
  grid->addLayout(buttons, 0, 2, 3, 1);

  auto* tips = new QGroupBox(text(IDS_TIPS_GROUP), this);
  auto* tipsGrid = new QGridLayout(tips);
  auto* picture = new QLabel(tips);
  platform::setControlId(picture, kTipsPictureId);
  if (!m_tipsIcon.isNull()) picture->setPixmap(m_tipsIcon.pixmap(32, 32));
  tipsGrid->addWidget(picture, 0, 0, 2, 1, Qt::AlignTop);
  m_tipsText = new QLabel(tips);
  platform::setControlId(m_tipsText, kTipsTextId);
  m_tipsText->setWordWrap(true);
  tipsGrid->addWidget(m_tipsText, 0, 1);
  const QString address = platform::SettingsStore::instance().readString(
      QString::fromLatin1(kSettingsKey), QString::fromLatin1(kWebAddressValue),
      QString::fromLatin1(kDefaultWebAddress));
  m_webText = new QLabel(format(IDS_WEB_LINE, {address}), tips);
  platform::setControlId(m_webText, kWebTextId);
  // The address comes from the settings, so it is shown literally and never read as markup.
  m_webText->setTextFormat(Qt::PlainText);
  tipsGrid->addWidget(m_webText, 1, 1);
  tipsGrid->setColumnStretch(1, 1);
  grid->addWidget(tips, 3, 0, 1, 3);

  // Any change of the current entry relists the files, including one made by selectUser.
  connect(m_userCombo, &QComboBox::currentIndexChanged, this, [this] { RefreshList(); });
  connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { updateRemove(); });
}

void MainDialog::OnInitDialog() {
  setWindowTitle(text(IDS_WINDOW_TITLE));
  m_strProfileSuffix = text(IDS_PROFILE_SUFFIX);
  buildControls();
  // An empty text leaves the window without a context menu.
  if (const QString about = text(IDS_ABOUTBOX); !about.isEmpty()) {
    auto* action = new QAction(about, this);
    connect(action, &QAction::triggered, this, [this] { OnAbout(); });
    addAction(action);
    setContextMenuPolicy(Qt::ActionsContextMenu);
  }
  setWindowIcon(appIcon());

  // The columns share the list's width at the window's first size.
  resize(sizeHint());
  // The layout has to be carried out now, or the list would not yet have the width the columns are
  // computed from.
  layout()->activate();
  const int w = m_list->width();
  // For a width of 360 the columns get 236 and 120, which leaves 4 pixels free.
  m_list->setColumnWidth(0, 2 * w / 3 - 4);
  m_list->setColumnWidth(1, w - 2 * w / 3);

  // Filling the combo changes its current entry, which would list files for a user not chosen yet.
  // The earlier blocking state is put back afterwards.
  const bool blockedBefore = m_userCombo->blockSignals(true);
  const bool haveUsers = fillUserCombo(m_userCombo, this);
  m_userCombo->blockSignals(blockedBefore);
  if (!haveUsers) {
    // The application passes this -1 on as its exit code.
    EndDialog(-1);
    return;
  }
  // With a single entry it replaces any user from the command line. OnHandOver relies on this when
  // it queues without asking.
  if (m_userCombo->count() == 1) m_strUser = m_userCombo->itemText(0);
  // One outer pair of quotes is removed before the list is split. The length check keeps a lone
  // quote from counting as both ends.
  if (m_strFiles.size() >= 2 && m_strFiles.startsWith(u'"') && m_strFiles.endsWith(u'"'))
    m_strFiles = m_strFiles.mid(1, m_strFiles.size() - 2);
  if (!m_strFiles.isEmpty() && !queueAtStart(m_userCombo->count())) return;
  selectUser(m_userCombo, m_strUser);
  // Needed even after selectUser, because choosing the entry that is already current sends no
  // signal.
  RefreshList();

  const QString root = rootFolder();
  const QString addOn = text(IDS_ADDON_FOLDER);
  m_strAddFolder = root + u'/' + addOn;
  // The tips show the folder in capitals with a leading separator: "Add" would become "/ADD",
  // while a text that already begins with either slash gets no second one.
  QString folderName = addOn.toUpper();
  if (!folderName.startsWith(u'\\') && !folderName.startsWith(u'/')) folderName.prepend(u'/');
  m_tipsText->setText(format(IDS_TIPS, {folderName, root.toUpper()}));
  m_btnRemove->setEnabled(false);
}

// With one user, m_strUser was set by the caller and no picker is needed. The change mark is set
// only if the queue took at least one file.
bool MainDialog::queueAtStart(int userCount) {
  if (userCount > 1) {
    QString chosen;
    if (!pickUser(m_strFiles, &chosen)) {
      // Cancel in the picker ends the program before its window shows.
      EndDialog(platform::IDCANCEL);
      return false;
    }
    m_strUser = chosen;
  }
  if (queueFileList(this, userName(m_strUser), m_strFiles) > 0) m_bModified = 1;
  return true;
}

bool MainDialog::pickUser(const QString& files, QString* chosen) {
  UserPicker picker(files);
  // Points to a local object, so it must be cleared as soon as DoModal returns. While the picker
  // runs, a hand-over can arrive and finds it through this pointer.
  m_pPicker = &picker;
  const bool ok = picker.DoModal() == platform::IDOK;
  m_pPicker = nullptr;
  // On Cancel the caller's text is left as it was.
  if (ok) *chosen = picker.m_strUser;
  return ok;
}

QString MainDialog::SelectedUser() const { return userName(m_userCombo->currentText()); }

QString MainDialog::SizeText(uint32_t bytes) {
  // The remainder decides the rounding: 1000 bytes give 1K, 1001 give 2K, and 0 is raised to 1K.
  // Adding 999 before dividing could overflow for sizes near the type's limit.
  const uint32_t kilobytes = std::max<uint32_t>(1, bytes / 1000 + (bytes % 1000 != 0));
  return QString::number(kilobytes) + u'K';
}

// Collects the selected user's files from all areas into one list. Clearing it deletes the rows,
// so item pointers do not survive a call and the selection is lost.
void MainDialog::RefreshList() {
  m_list->clear();
  m_btnRemove->setEnabled(false);
  const QByteArray user = SelectedUser().toUtf8();
  const int areas = InstQAreaCount();
  for (int a = 0; a < areas; ++a) {
    char area[64];
    // An area whose name cannot be read is passed over, and the others are still listed.
    if (InstQAreaName(a, area, uint32_t(sizeof area)) != 0) continue;
    const uint32_t count = InstQPendingCount(user.constData(), area);
    for (uint32_t i = 0; i < count; ++i) {
      char name[512];
      uint32_t bytes = 0;
      if (InstQPendingFileAt(user.constData(), int(i), area, name, uint32_t(sizeof name), &bytes) <= 0)
        continue;
      // Being created with the list as parent puts the row into it and makes the list its owner.
      auto* item = new PendingItem(m_list);
      item->setText(0, QString::fromUtf8(name));
      item->setText(1, SizeText(bytes));
    }
  }
}

QTreeWidgetItem* MainDialog::FindPendingItem(const QString& name) const {
  for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = m_list->topLevelItem(i);
    if (item->text(0).compare(name, Qt::CaseInsensitive) == 0) return item;
  }
  return nullptr;
}

// Adds to the selection; names that are not listed, such as those of refused files, are skipped.
void MainDialog::selectNames(const QStringList& names) {
  for (const QString& name : names)
    if (QTreeWidgetItem* item = FindPendingItem(name)) item->setSelected(true);
  m_list->setFocus();
}

void MainDialog::selectHandedOverFiles(const QString& text) {
  QStringList names;
  for (const QString& piece : text.split(u' ')) names << lastPart(piece);
  selectNames(names);
}

void MainDialog::updateRemove() { m_btnRemove->setEnabled(!m_list->selectedItems().isEmpty()); }

void MainDialog::comeForward() {
  // An open picker is raised in place of the main window, since it is the one waiting for an
  // answer.
  QWidget* window = m_pPicker ? static_cast<QWidget*>(m_pPicker) : this;
  if (window->isMinimized()) window->showNormal();
  window->raise();
  window->activateWindow();
}

// --- commands ----------------------------------------------------------------------------

void MainDialog::OnButton(int id) {
  if (id == kAddId) OnAdd();
  if (id == kRemoveId) OnRemove();
}

void MainDialog::OnOK() { OnDone(); }
// Cancelling is the same as Done, so it asks the same question.
void MainDialog::OnCancel() { OnDone(); }

void MainDialog::OnDone() {
  // Asks only if something was changed in this session and the selected user's list has rows. Any
  // answer but OK keeps the window open.
  if (m_bModified && m_list->topLevelItemCount() > 0 &&
      platform::MessageBox(this, text(IDS_DONE_QUESTION), text(IDS_DONE_CAPTION),
                           platform::MB_OKCANCEL | platform::MB_ICONEXCLAMATION) != platform::IDOK)
    return;
  EndDialog(platform::IDOK);
}

void MainDialog::OnAbout() {
  AboutDialog about(this);
  about.DoModal();
}

void MainDialog::OnAdd() {
  // Built on the first use and then kept for the life of the window.
  if (m_strFilter.isEmpty()) {
    char filter[512];
    if (InstQFileFilter(filter, uint32_t(sizeof filter)) == 0) {
      const QString read = QString::fromUtf8(filter);
      const QStringList parts = read.split(u'|');
      QStringList patterns;
      // Descriptions and patterns alternate, so the patterns have odd indexes.
      // "A|*.a|B|*.b|All|*.*" gives "*.a;*.b" for the combined entry; taking in "*.*" would make
      // that entry match everything.
      for (qsizetype i = 1; i < parts.size(); i += 2)
        if (!parts[i].isEmpty() && !parts[i].contains(QStringLiteral("*.*"))) patterns << parts[i];
      m_strFilter = format(IDS_ALL_TYPES_FILTER, {patterns.join(u';'), read});
    } else {
      m_strFilter = text(IDS_DEFAULT_FILTER);
    }
  }
  QFileDialog dialog(this);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setDefaultSuffix(QStringLiteral("hrc"));
  dialog.setNameFilters(platform::qtNameFilters(m_strFilter));
  dialog.setDirectory(m_strAddFolder);
  if (dialog.exec() != QDialog::Accepted) return;

  const WaitCursor wait;
  // The next Add opens where this one ended; a cancelled dialog leaves the folder unchanged.
  m_strAddFolder = dialog.directory().absolutePath();
  const QStringList files = dialog.selectedFiles();
  const QString user = SelectedUser();
  const QByteArray userBytes = user.toUtf8();
  // A single refused file ends here with the list untouched, whereas with several files each
  // refusal is reported and the rest still go in.
  if (files.size() == 1) {
    const int r = InstQQueueFile(userBytes.constData(), files.first().toUtf8().constData());
    if (r != 0) {
      InstallErrorBox(this, r, platform::MB_OK, files.first(), user);
      return;
    }
    m_bModified = 1;
    RefreshList();
    selectNames({lastPart(files.first())});
    return;
  }
  QStringList names;
  for (const QString& file : files) {
    const int r = InstQQueueFile(userBytes.constData(), file.toUtf8().constData());
    if (r != 0)
      InstallErrorBox(this, r, platform::MB_OK, file, user);
    else
      m_bModified = 1;
    // Collected even after a refusal, so a file that was already waiting is selected as well.
    names << lastPart(file);
  }
  RefreshList();
  selectNames(names);
}

void MainDialog::OnRemove() {
  const QString caption = text(IDS_APP_TITLE);
  const QString user = SelectedUser();
  QString names;
  int collected = 0;
  for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = m_list->topLevelItem(i);
    if (!item->isSelected()) continue;
    // The question names at most 17 files. The dots appear only when an 18th selected row is met,
    // so exactly 17 are listed without them.
    if (collected == 17) {
      names += QStringLiteral("\n...");
      break;
    }
    names += u'\n' + item->text(0);
    ++collected;
  }
  if (collected == 0) {
    platform::MessageBox(this, text(IDS_REMOVE_NOTHING), caption, platform::MB_OK);
    return;
  }
  if (platform::MessageBox(this, format(IDS_REMOVE_QUESTION, {user, names}), caption,
                           platform::MB_OKCANCEL | platform::MB_ICONQUESTION) != platform::IDOK) {
    m_list->setFocus();
    return;
  }
  const QByteArray userBytes = user.toUtf8();
  // Goes through the whole selection, not just the names shown. The refresh has to wait until the
  // loop is over, as it deletes these rows.
  for (const QTreeWidgetItem* item : m_list->selectedItems()) {
    InstQRemoveFile(userBytes.constData(), item->text(0).toUtf8().constData());
    m_bModified = 1;
  }
  m_list->setFocus();
  RefreshList();
}

void MainDialog::dragEnterEvent(QDragEnterEvent* event) {
  // Without acceptance here, Qt would not deliver the drop.
  if (!localFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainDialog::dropEvent(QDropEvent* event) {
  const QStringList paths = localFiles(event->mimeData());
  if (paths.isEmpty()) return;
  event->acceptProposedAction();
  DropFiles(paths);
}

void MainDialog::DropFiles(const QStringList& paths) {
  const QString user = SelectedUser();
  const QByteArray userBytes = user.toUtf8();
  for (qsizetype i = 0; i < paths.size(); ++i) {
    const int r = InstQQueueFile(userBytes.constData(), paths[i].toUtf8().constData());
    if (r >= 0) {
      m_bModified = 1;
      continue;
    }
    // Cancel is offered only while more files follow; after the last one there is nothing left to
    // stop.
    const unsigned buttons = i + 1 < paths.size() ? platform::MB_OKCANCEL : platform::MB_OK;
    if (InstallErrorBox(this, r, buttons | platform::MB_ICONEXCLAMATION, paths[i], user) ==
        platform::IDCANCEL)
      break;
  }
  // Also runs after Cancel, since earlier files may have been queued.
  RefreshList();
}

// --- messages from other programs -------------------------------------------------------

platform::LRESULT MainDialog::OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  switch (msg) {
    case platform::WM_COPYDATA: {
      const auto* data = reinterpret_cast<const platform::CopyDataStruct*>(lParam);
      // Copied by the given length and then cut at the first zero byte, so the text need not end
      // in one.
      QByteArray bytes(static_cast<const char*>(data->lpData), qsizetype(data->cbData));
      if (const qsizetype end = bytes.indexOf('\0'); end >= 0) bytes.truncate(end);
      return OnHandOver(QString::fromUtf8(bytes));
    }
    case WM_INSTALLTOOL_CLOSE:
      // Ends the window directly, without the question OnDone may ask.
      EndDialog(platform::IDOK);
      return 0;
    case platform::WM_SYSCOMMAND:
      if (wParam == platform::SC_RESTORE) comeForward();
      return 0;
    default:
      return platform::Dialog::OnMessage(msg, wParam, lParam);
  }
}

// Takes one of three ways: with a single user the files are queued at once, with a picker already
// open they are turned away with a message, and otherwise a new picker asks for the user.
int MainDialog::OnHandOver(const QString& files) {
  if (files.isEmpty()) return 1;
  if (m_userCombo->count() == 1) {
    queueFileList(this, userName(m_strUser), files);
    m_bModified = 1;
    RefreshList();
    comeForward();
    selectHandedOverFiles(files);
  } else if (m_pPicker) {
    comeForward();
    platform::MessageBox(m_pPicker, text(IDS_PICKER_OPEN), text(IDS_ERROR_CAPTION),
                         platform::MB_OK | platform::MB_ICONEXCLAMATION);
    // Checked again because the picker may have closed while the message was showing.
    if (m_pPicker) m_pPicker->setFocus();
  } else {
    QString chosen;
    if (pickUser(files, &chosen)) {
      m_strUser = chosen;
      if (queueFileList(this, userName(m_strUser), files) > 0) m_bModified = 1;
      // The chosen user must be current before the refresh, or the rows to select would come from
      // another user's list.
      selectUser(m_userCombo, m_strUser);
      RefreshList();
      selectHandedOverFiles(files);
    }
    // Reached after Cancel too, so the second start brings the window forward either way.
    comeForward();
  }
  return 0;
}

}  // namespace installtool
