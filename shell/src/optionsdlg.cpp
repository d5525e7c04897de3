/*
 * Shows the options sheet: a general page, a security page and the pages that component modules
 * supply. The two pages here load their controls from the options in OnInitDialog and write back
 * in OnApply; the general page gathers and checks its values in OnKillActive before that. A new
 * data directory also moves the dataset, and a callback then announces the new paths. OnOptions
 * saves the options and tells the descendant windows once the sheet ends with OK.
 */
#include "shell/optionsdlg.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "deskcore/deskmessages.h"
#include "deskcore/options.h"
#include "deskcore/ui/dirdlg.h"
#include "deskcore/ui/orvocombo.h"
#include "deskcore/ui/orvopropertysheet.h"
#include "deskcore/usermgr.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "shell/bars.h"
#include "shell/component.h"
#include "shell/desktopapp.h"
#include "shell/mainframe.h"
#include "shell/strings.h"

namespace shell {
namespace {

// Limits the edit field and also cuts the text in CheckDataDirectory and OnKillActive, so the path
// checked and the path kept have the same length.
constexpr int kMaxPath = 259;

// The directory without its trailing separators ("/" itself stays).
QString withoutTrailingSlashes(QString path) {
  while (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\'))) path.chop(1);
  return path;
}

// Linux folders are case-sensitive: two paths are the same folder when their canonical
// forms are equal (or, for a folder that does not exist, their texts).
bool sameDirectory(const QString& a, const QString& b) {
  // canonicalFilePath resolves symbolic links, so a link to the current folder counts as that
  // folder. It is empty for a path that does not exist, which leads to the comparison of texts
  // below.
  const QString left = QFileInfo(a).canonicalFilePath();
  const QString right = QFileInfo(b).canonicalFilePath();
  if (!left.isEmpty() && !right.isEmpty()) return left == right;
  return withoutTrailingSlashes(a) == withoutTrailingSlashes(b);
}

QString menuTextOf(CComponent& component) {
  QString text;
  component.GetMenuText(text);
  // Keeps what stands before the first tab: "Mail\tF2" becomes "Mail". The test for -1 is needed,
  // since truncate with a negative position would empty the text.
  text.truncate(text.indexOf(u'\t') < 0 ? text.size() : text.indexOf(u'\t'));
  return text;
}

}  // namespace

// --- General ----------------------------------------------------------------------------

CMainConfigPage::CMainConfigPage(CDesktopOptions& options, CUserMgr& users, const CComponentList& components,
                                 std::function<void()> moveDone, QWidget* parent)
    : platform::PropertyPage(ShellString(IDS_OPTIONS_GENERAL), kTemplateId, parent),
      m_options(options),
      m_users(users),
      m_components(components),
      m_moveDone(std::move(moveDone)) {
  const platform::ResourceScope shellTexts(&ShellResources());
  QFont pageFont = font();
  pageFont.setPixelSize(12);
  pageFont.setWeight(QFont::Normal);
  m_wndStartup = new COrvoComboBox(this);
  platform::setControlId(m_wndStartup, kStartupId);
  m_wndStartup->setFont(pageFont);
  // The buddy makes the label's shortcut key move the focus to the combo.
  auto* startupLabel = new QLabel(ShellString(IDS_OPTIONS_STARTUP), this);
  startupLabel->setBuddy(m_wndStartup);
  m_archive = new QCheckBox(ShellString(IDS_OPTIONS_ARCHIVE), this);
  platform::setControlId(m_archive, kArchiveDeletedId);
  m_confirm = new QCheckBox(ShellString(IDS_OPTIONS_CONFIRM), this);
  platform::setControlId(m_confirm, kConfirmDeleteId);
  m_dataDir = new QLineEdit(this);
  m_dataDir->setMaxLength(kMaxPath);
  platform::setControlId(m_dataDir, kDataDirId);
  auto* dirLabel = new QLabel(ShellString(IDS_OPTIONS_DATA_DIR), this);
  dirLabel->setBuddy(m_dataDir);
  auto* browse = new QPushButton(ShellString(IDS_OPTIONS_BROWSE), this);
  platform::setControlId(browse, kBrowseId);
  // Inside this constructor the name browse means the button, so the method has to be called
  // through this.
  connect(browse, &QPushButton::clicked, this, [this] { this->browse(); });

  auto* grid = new QGridLayout(this);
  grid->addWidget(startupLabel, 0, 0);
  grid->addWidget(m_wndStartup, 0, 1, 1, 2);
  grid->addWidget(m_archive, 1, 0, 1, 3);
  grid->addWidget(m_confirm, 2, 0, 1, 3);
  grid->addWidget(dirLabel, 3, 0);
  grid->addWidget(m_dataDir, 3, 1);
  grid->addWidget(browse, 3, 2);
  // The empty row 4 takes up the spare height and keeps the controls at the top.
  grid->setRowStretch(4, 1);
}

CMainConfigPage::~CMainConfigPage() = default;

void CMainConfigPage::OnInitDialog() {
  m_strStartup = m_options.GetStartupApp();
  m_strDataDir = m_options.GetDataDir();
  m_bArchiveDeleted = m_options.IsAutoArchive();
  m_bConfirmDelete = m_options.IsConfirmOnDelete();
  // The combo shows each module's menu text and keeps its short name, which is what the
  // loader matches the start-up module by.
  int selected = -1;
  for (int i = 0; i < m_components.GetCount(); ++i) {
    CComponentDLL* module = m_components.GetModuleAt(i);
    QString shortName;
    // A module without a short name is left out, as there would be nothing to store for it as the
    // start-up choice.
    if (!module || !module->GetShortName(shortName)) continue;
    shortName.truncate(shortName.indexOf(u'\t') < 0 ? shortName.size() : shortName.indexOf(u'\t'));
    // The row returned by AddString is used from here on, not i: after a skipped module the two
    // differ.
    const int row = m_wndStartup->AddString(menuTextOf(*module));
    if (row < 0) continue;
    m_wndStartup->setItemData(row, shortName);
    // The first match counts, and case is ignored.
    if (selected < 0 && !m_strStartup.isEmpty() && shortName.compare(m_strStartup, Qt::CaseInsensitive) == 0)
      selected = row;
  }
  m_wndStartup->setMaxVisibleItems(std::max(1, m_wndStartup->count() + 1));
  // Without a match the first entry is selected; an empty combo gets -1, and OnKillActive then
  // leaves m_strStartup as it is.
  m_wndStartup->setCurrentIndex(selected >= 0 ? selected : (m_wndStartup->count() > 0 ? 0 : -1));
  m_archive->setChecked(m_bArchiveDeleted != 0);
  m_confirm->setChecked(m_bConfirmDelete != 0);
  m_dataDir->setText(m_strDataDir);
  m_wndStartup->setFocus();
}

void CMainConfigPage::browse() {
  CDirDlg dialog(this);
  if (dialog.DoModal() == platform::IDOK) m_dataDir->setText(dialog.GetPathName());
}

// Returns the text of the problem, or an empty string when the directory can be used. The steps go
// from cheap to specific: same folder, empty, missing, read-only, already holding a users.dat.
QString CMainConfigPage::CheckDataDirectory(const QString& typed, const QString& current) {
  const QString path = withoutTrailingSlashes(typed.left(kMaxPath));
  // The current folder has to be accepted first. It normally holds a users.dat itself, so the last
  // check would refuse it as taken.
  if (!path.isEmpty() && sameDirectory(path, current)) return {};
  if (path.isEmpty()) return ShellString(IDS_DATA_DIR_EMPTY);
  const QFileInfo info(path);
  if (!info.exists() || !info.isDir()) return ShellFormat(IDS_DATA_DIR_MISSING, {typed});
  // Read-only: not writable for this user, or without the owner's write permission (which
  // a superuser's writes would pass over).
  if (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner))
    return ShellFormat(IDS_DATA_DIR_READ_ONLY, {typed});
  // A users.dat means that the folder already holds a dataset, and moving there would mix the two.
  if (QFileInfo::exists(QDir(path).filePath(QStringLiteral("users.dat"))))
    return ShellFormat(IDS_DATA_DIR_TAKEN, {typed});
  return {};
}

// Copies the controls into the members that OnApply reads. False is returned when the directory is
// refused, with the focus put back on the field to be corrected.
bool CMainConfigPage::OnKillActive() {
  const platform::ResourceScope shellTexts(&ShellResources());
  const int row = m_wndStartup->currentIndex();
  if (row >= 0) m_strStartup = m_wndStartup->itemData(row).toString();
  m_bArchiveDeleted = m_archive->isChecked() ? 1 : 0;
  m_bConfirmDelete = m_confirm->isChecked() ? 1 : 0;
  const QString problem = CheckDataDirectory(m_dataDir->text(), m_options.GetDataDir());
  if (!problem.isEmpty()) {
    platform::AfxMessageBox(problem, platform::MB_OK, kShellBoxHelp);
    m_dataDir->setFocus();
    return false;
  }
  // The same cut and trimming as in CheckDataDirectory, so the stored path is the one that was
  // checked.
  m_strDataDir = withoutTrailingSlashes(m_dataDir->text().left(kMaxPath));
  return true;
}

bool CMainConfigPage::OnApply() {
  m_options.SetStartupApp(m_strStartup);
  m_options.SetAutoArchive(m_bArchiveDeleted);
  m_options.SetConfirmOnDelete(m_bConfirmDelete);
  // A different spelling of the same folder moves nothing: with "/home/a/data" in use,
  // "/home/a/data/" counts as equal.
  if (!sameDirectory(m_strDataDir, m_options.GetDataDir())) {
    // The dataset is moved before the option is changed. If the move fails, the option still names
    // the old folder, and moveDone is not called.
    if (m_users.MoveDataset(m_strDataDir) != UserErrorNone) {
      const platform::ResourceScope shellTexts(&ShellResources());
      platform::AfxMessageBox(ShellFormat(IDS_DATA_MOVE_FAILED, {m_strDataDir}), platform::MB_OK,
                              kShellBoxHelp);
      return false;
    }
    m_options.SetDataDir(m_strDataDir);
    if (m_moveDone) m_moveDone();
  }
  return platform::PropertyPage::OnApply();
}

// --- Security ---------------------------------------------------------------------------

CUserConfigPage::CUserConfigPage(CDesktopOptions& options, QWidget* parent)
    : platform::PropertyPage(ShellString(IDS_OPTIONS_SECURITY), kTemplateId, parent), m_options(options) {
  const platform::ResourceScope shellTexts(&ShellResources());
  auto* note = new QLabel(ShellString(IDS_OPTIONS_CURRENT_USER), this);
  m_require = new QCheckBox(ShellString(IDS_OPTIONS_REQUIRE_PASSWORD), this);
  platform::setControlId(m_require, kRequirePasswordId);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(note);
  layout->addWidget(m_require);
  layout->addStretch();
}

CUserConfigPage::~CUserConfigPage() = default;

void CUserConfigPage::OnInitDialog() {
  // The old value is kept so that OnApply can tell when the requirement is being switched on.
  m_bRequirePassword = m_bRequirePasswordOld = m_options.IsPasswordRequired();
  m_require->setChecked(m_bRequirePassword != 0);
}

bool CUserConfigPage::OnApply() {
  m_bRequirePassword = m_require->isChecked() ? 1 : 0;
  // Only the change from off to on asks for confirmation; leaving the box as it was or clearing it
  // goes straight through. Cancel clears the box again and returns false before the option is set.
  if (!m_bRequirePasswordOld && m_bRequirePassword) {
    const platform::ResourceScope shellTexts(&ShellResources());
    if (platform::AfxMessageBox(ShellString(IDS_PASSWORD_ON_HANDHELD), platform::MB_OKCANCEL,
                                kShellBoxHelp) == platform::IDCANCEL) {
      m_bRequirePassword = 0;
      m_require->setChecked(false);
      return false;
    }
  }
  m_options.SetPasswordRequired(m_bRequirePassword);
  return platform::PropertyPage::OnApply();
}

// --- the sheet --------------------------------------------------------------------------

void CMainFrame::OnOptions() {
  const platform::ResourceScope shellTexts(&ShellResources());
  COrvoPropertySheet sheet(ShellString(IDS_OPTIONS_CAPTION), nullptr, 0);
  // Without an Apply button the changes are confirmed by OK alone, which is the one case in which
  // the options are saved below.
  sheet.setApplyButtonShown(false);
  sheet.AddPage(new CMainConfigPage(m_app.options(), m_app.users(), m_app.components(),
                                    [this] { m_app.SendDataPaths(); }));
  sheet.AddPage(new CUserConfigPage(m_app.options()));
  for (int i = 0; i < m_app.components().GetCount(); ++i) {
    // Starts as null and is tested after the call, so a module that reports success without
    // supplying a page adds nothing.
    platform::PropertyPage* page = nullptr;
    if (CComponentDLL* module = m_app.components().GetModuleAt(i);
        module && module->GetPropertyPage(&page) && page)
      sheet.AddPage(page);
  }
  // A Vexlink operation for the current user is refused while the sheet is open.
  m_lock.OnDialogCount(1, 0);
  if (sheet.DoModal() == platform::IDOK) {
    m_app.options().SaveOptions();
    platform::SendMessageToDescendants(this, WM_DESK_OPTIONSCHANGED, 0, 0);
  }
  focusCurrentView();
  // Takes back the call made before DoModal, after OK and Cancel alike. Without it the lock would
  // go on refusing operations for the current user.
  m_lock.OnDialogCount(0, 0);
}

}  // namespace shell
