#include "shell/bars.h"

#include <QApplication>
#include <QCollator>
#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QToolButton>

#include "deskcore/ui/bitmaps.h"
#include "deskcore/ui/orvocombo.h"
#include "platform/commands.h"
#include "platform/dialog.h"
#include "platform/frame.h"
#include "shell/component.h"
#include "shell/strings.h"

namespace shell {
namespace {

constexpr int kButtonHeight = 48;
constexpr int kSeparatorHeight = 40;
constexpr unsigned kLockBitmap = 20012;

}  // namespace

// --- launcher ---------------------------------------------------------------------------

CLauncherBar::CLauncherBar(QWidget* parent, std::function<void(uint32_t id)> choose)
    : QToolBar(parent), m_choose(std::move(choose)), m_group(new QActionGroup(this)) {
  platform::setControlId(this, kBarId);
  setObjectName(QStringLiteral("launcher"));
  setWindowTitle(ShellString(IDS_LAUNCHER_TITLE));
  setOrientation(Qt::Vertical);
  setMovable(false);
  setFloatable(false);
  setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  setIconSize(QSize(24, 24));
  // No module checked is a state of its own (before the first switch, after a veto).
  m_group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  setFixedWidth(ButtonWidth() + 4 + 2 * contentsMargins().left());
}

CLauncherBar::~CLauncherBar() = default;

int CLauncherBar::ButtonWidth() const {
  const int average = QFontMetrics(QApplication::font()).averageCharWidth();
  return (ShellLanguageCode() == 16 ? 8 : 10) * average;
}

bool CLauncherBar::AddComponentButton(CComponent& component, bool firstModule, bool separatorFirst) {
  QString name;
  if (!component.GetShortName(name) || name.isEmpty()) return false;
  QPixmap picture;
  if (component.IsModule()) {
    auto& module = static_cast<CComponentDLL&>(component);
    const int resource = module.GetBitmapResource();
    if (resource == -1) return false;
    picture = LoadResourceBitmap(module.ResourceName(), unsigned(resource));
  } else if (!component.LoadBitmap(&picture)) {
    return false;
  }
  if (separatorFirst) {
    auto* gap = new QWidget(this);
    gap->setFixedSize(ButtonWidth(), kSeparatorHeight);
    addWidget(gap);
  }
  m_bitmaps.push_back(picture);
  const uint32_t id = platform::AFX_IDW_PANE_FIRST + uint32_t(component.m_nIndex);
  auto* action = new QAction(QIcon(picture), name, this);
  action->setData(id);
  action->setToolTip(name);
  if (component.IsModule()) {
    action->setCheckable(true);
    m_group->addAction(action);
    action->setChecked(firstModule);
  }
  connect(action, &QAction::triggered, this, [this, id] {
    if (m_choose) m_choose(id);
  });
  addAction(action);
  if (QWidget* button = widgetForAction(action)) {
    button->setFixedSize(ButtonWidth(), kButtonHeight);
    platform::setControlId(button, int(id));
  }
  return true;
}

QAction* CLauncherBar::buttonAction(int index) const {
  const uint32_t id = platform::AFX_IDW_PANE_FIRST + uint32_t(index);
  for (QAction* action : actions())
    if (action->data().toUInt() == id && !action->isSeparator()) return action;
  return nullptr;
}

void CLauncherBar::SetComponentButton(int index, bool checked) {
  if (QAction* action = buttonAction(index)) {
    action->setEnabled(true);
    if (action->isCheckable()) action->setChecked(checked);
  }
}

void CLauncherBar::UncheckAll() {
  for (QAction* action : m_group->actions()) action->setChecked(false);
}

bool CLauncherBar::isChecked(int index) const {
  const QAction* action = buttonAction(index);
  return action && action->isChecked();
}

uint32_t CLauncherBar::HelpHitTest(const QPoint& point) const {
  for (QAction* action : actions()) {
    const QWidget* button = widgetForAction(action);
    if (button && action->data().isValid() && button->geometry().contains(point))
      return 0x10000 + action->data().toUInt();
  }
  return kHelpContext;
}

// --- toolbar ----------------------------------------------------------------------------

CMainToolBar::CMainToolBar(QWidget* parent) : QToolBar(parent) {
  platform::setControlId(this, kToolbarId);
  setObjectName(QStringLiteral("toolbar"));
  setWindowTitle(ShellString(IDS_TOOLBAR_TITLE));
  setMovable(false);
  m_pLock = new QLabel(this);
  platform::setControlId(m_pLock, kLockId);
  m_pLock->setPixmap(LoadResourceBitmap(QStringLiteral("shell"), kLockBitmap));
  QString label = ShellString(IDS_TOOLBAR_USER);
  label.truncate(label.indexOf(u'\n') < 0 ? label.size() : label.indexOf(u'\n'));
  m_pLabel = new QLabel(label, this);
  platform::setControlId(m_pLabel, kLabelId);
  m_pCombo = new COrvoComboBox(this);
  platform::setControlId(m_pCombo, kComboId);
  m_pCombo->setMinimumWidth(200);
  m_pCombo->addItem(ShellString(IDS_EDIT_USERS));
  auto* stretch = new QWidget(this);
  stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  addWidget(stretch);
  m_lockAction = addWidget(m_pLock);
  addWidget(m_pLabel);
  addWidget(m_pCombo);
  SetPrivateShown(true);
}

CMainToolBar::~CMainToolBar() = default;

void CMainToolBar::SetPrivateShown(bool shown) {
  m_bPrivateShown = shown;
  m_lockAction->setVisible(!shown);
}

bool CMainToolBar::AddUser(const QString& name) {
  const QString editUsers = ShellString(IDS_EDIT_USERS);
  if (name == editUsers) return false;
  QCollator collator(QLocale::system());
  collator.setCaseSensitivity(Qt::CaseSensitive);
  int row = 0;
  while (row < m_pCombo->count()) {
    const QString entry = m_pCombo->itemText(row);
    if (entry == editUsers || collator.compare(name, entry) <= 0) break;
    ++row;
  }
  m_pCombo->insertItem(row, name);
  return true;
}

void CMainToolBar::RemoveUserName(const QString& name) {
  for (int row = 0; row < m_pCombo->count(); ++row) {
    if (m_pCombo->itemText(row).compare(name, Qt::CaseInsensitive) == 0) {
      m_pCombo->removeItem(row);
      return;
    }
  }
}

void CMainToolBar::ClearUsers() {
  m_pCombo->clear();
  m_pCombo->addItem(ShellString(IDS_EDIT_USERS));
}

bool CMainToolBar::SelectUserName(const QString& name) {
  const QString profile = name + ShellString(IDS_PROFILE_SUFFIX);
  for (int row = 0; row < m_pCombo->count(); ++row) {
    const QString entry = m_pCombo->itemText(row);
    if (entry == name || entry == profile) {
      m_pCombo->setCurrentIndex(row);
      return true;
    }
  }
  return false;
}

QString CMainToolBar::GetSelectedUserName() const {
  QString text = m_pCombo->currentText();
  const qsizetype suffix = text.indexOf(ShellString(IDS_PROFILE_SUFFIX));
  if (suffix >= 0) text.truncate(suffix);
  return text;
}

QStringList CMainToolBar::UserEntries() const {
  QStringList entries;
  for (int row = 0; row < m_pCombo->count(); ++row) entries << m_pCombo->itemText(row);
  return entries;
}

// --- status bar -------------------------------------------------------------------------

CProgressStatusBar::CProgressStatusBar(platform::FrameWindow* frame)
    : QStatusBar(frame), m_pFrame(frame), m_pProgress(new QProgressBar(this)) {
  platform::setControlId(this, int(platform::AFX_IDW_STATUS_BAR));
  platform::setControlId(m_pProgress, kProgressId);
  m_pProgress->setTextVisible(false);
  m_pProgress->hide();
}

CProgressStatusBar::~CProgressStatusBar() = default;

void CProgressStatusBar::BeginProgress(int count, bool saving) {
  m_pFrame->SetMessageText(ShellString(saving ? IDS_SAVING : IDS_LOADING));
  m_pProgress->setRange(0, qBound(0, count, 65535));
  m_pProgress->setValue(0);
  placeProgress();
  m_pProgress->show();
  m_pProgress->raise();
  repaint();
}

void CProgressStatusBar::StepProgress() { m_pProgress->setValue(m_pProgress->value() + 1); }

void CProgressStatusBar::EndProgress() {
  m_pFrame->SetMessageText(ShellString(IDS_READY));
  m_pProgress->hide();
  repaint();
}

void CProgressStatusBar::resizeEvent(QResizeEvent* event) {
  QStatusBar::resizeEvent(event);
  placeProgress();
}

void CProgressStatusBar::placeProgress() {
  const QFontMetrics metrics(font());
  const int x = std::max(metrics.horizontalAdvance(ShellString(IDS_LOADING)),
                         metrics.horizontalAdvance(ShellString(IDS_SAVING))) +
                8;
  m_pProgress->setGeometry(x, 4, 200, std::max(height() - 6, 4));
}

}  // namespace shell
