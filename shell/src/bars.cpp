/*
 * Builds and drives the three bars around the main window: the vertical launcher, the toolbar with
 * its user controls, and the status bar with its progress gauge. The launcher ties a component's
 * list index to a command id, AFX_IDW_PANE_FIRST plus the index, and hands that id to its callback
 * when a button is triggered. The toolbar's Create must succeed before the user list is touched,
 * because the combo is made there and the list methods use it unchecked; each resize then places
 * the user controls again from the right edge. The status bar paints itself and, through an event
 * filter, its panes.
 */
#include "shell/bars.h"

#include <QApplication>
#include <QChildEvent>
#include <QCollator>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QResizeEvent>
#include <QToolButton>

#include "deskcore/keywords.h"
#include "deskcore/ui/bitmapbutton.h"
#include "deskcore/ui/bitmaps.h"
#include "deskcore/ui/orvocombo.h"
#include "deskcore/ui/rect3d.h"
#include "platform/commands.h"
#include "platform/resources.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "shell/component.h"
#include "shell/profile.h"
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
  // The left margin is counted twice to stand for both sides.
  setFixedWidth(ButtonWidth() + 4 + 2 * contentsMargins().left());
}

CLauncherBar::~CLauncherBar() = default;

// The width follows the application font: with an average character of 7 pixels a button is 70
// pixels wide, or 56 when the language code is 16. The gap before a button uses the same width.
int CLauncherBar::ButtonWidth() const {
  const int average = QFontMetrics(QApplication::font()).averageCharWidth();
  return (ShellLanguageCode() == 16 ? 8 : 10) * average;
}

// The name and the picture are checked before anything is added, so a false result leaves the bar
// without a stray gap or a button that has no picture.
bool CLauncherBar::AddComponentButton(CComponent& component, bool firstModule, bool separatorFirst) {
  QString name;
  if (!component.GetShortName(name) || name.isEmpty()) return false;
  QPixmap picture;
  if (component.IsModule()) {
    auto& module = static_cast<CComponentDLL&>(component);
    const int resource = module.GetBitmapResource();
    // GetBitmapResource answers -1 when the module does not export the function, so such a module
    // gets no button.
    if (resource == -1) return false;
    picture = LoadResourceBitmap(module.ResourceName(), unsigned(resource));
  } else if (!component.LoadBitmap(&picture)) {
    return false;
  }
  if (separatorFirst) {
    // The gap is a plain widget whose action carries no data. HelpHitTest depends on that to pass
    // over it.
    auto* gap = new QWidget(this);
    gap->setFixedSize(ButtonWidth(), kSeparatorHeight);
    addWidget(gap);
  }
  m_bitmaps.push_back(picture);
  // The id comes from the component's list index, not from its place on the bar, so a gap or a
  // refused button does not shift the later ids.
  const uint32_t id = platform::AFX_IDW_PANE_FIRST + uint32_t(component.m_nIndex);
  auto* action = new QAction(QIcon(picture), name, this);
  action->setData(id);
  action->setToolTip(name);
  // Only modules can be checked and join the group. Starting an application therefore leaves the
  // check mark on the current module.
  if (component.IsModule()) {
    action->setCheckable(true);
    m_group->addAction(action);
    action->setChecked(firstModule);
  }
  // QAction emits triggered for a user's choice but not for setChecked, so SetComponentButton and
  // UncheckAll can move the mark without calling m_choose again.
  connect(action, &QAction::triggered, this, [this, id] {
    if (m_choose) m_choose(id);
  });
  addAction(action);
  // The tool button exists only once addAction has run, so its size and control id are set
  // afterwards.
  if (QWidget* button = widgetForAction(action)) {
    button->setFixedSize(ButtonWidth(), kButtonHeight);
    platform::setControlId(button, int(id));
  }
  return true;
}

// Searches by the stored id, because gaps make positions on the bar differ from component indexes.
// The result is null for a component that got no button.
QAction* CLauncherBar::buttonAction(int index) const {
  const uint32_t id = platform::AFX_IDW_PANE_FIRST + uint32_t(index);
  for (QAction* action : actions())
    if (action->data().toUInt() == id && !action->isSeparator()) return action;
  return nullptr;
}

// Enables the button whatever the value of checked; the mark itself is changed only on module
// buttons. An index without a button is ignored.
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

// Help for a button is 0x10000 plus its command id. A point on a gap or on bare bar gets the bar's
// own context.
uint32_t CLauncherBar::HelpHitTest(const QPoint& point) const {
  for (QAction* action : actions()) {
    const QWidget* button = widgetForAction(action);
    if (button && action->data().isValid() && button->geometry().contains(point))
      return 0x10000 + action->data().toUInt();
  }
  return kHelpContext;
}

// --- toolbar ----------------------------------------------------------------------------

CUserCombo::CUserCombo(QWidget* parent) : COrvoComboBox(parent) {}

CUserCombo::~CUserCombo() = default;

void CUserCombo::showPopup() {
  // Listeners hear of the drop before the list is shown, so a direct connection can still change
  // the entries that will appear.
  emit droppedDown();
  COrvoComboBox::showPopup();
}

void CUserCombo::hidePopup() {
  COrvoComboBox::hidePopup();
  // The combo tells a choice made in the list only after hiding it; the close is told
  // after the choice, as the window system does.
  QMetaObject::invokeMethod(this, &CUserCombo::closedUp, Qt::QueuedConnection);
}

namespace {

struct ToolbarPosition {
  uint32_t command;  // 0: a separator
  uint32_t tip;
};

// The 17 positions; 13 to 16 are the places of the lock, label, combo and hidden static.
constexpr ToolbarPosition kToolbarPositions[CMainToolBar::kPositions] = {
    {32912, IDS_TIP_SAVE_ALL},
    {platform::ID_FILE_PRINT, IDS_TIP_PRINT},
    {0, 0},
    {platform::ID_EDIT_CUT, IDS_TIP_CUT},
    {platform::ID_EDIT_COPY, IDS_TIP_COPY},
    {platform::ID_EDIT_PASTE, IDS_TIP_PASTE},
    {platform::ID_EDIT_UNDO, IDS_TIP_UNDO},
    {0, 0},
    {20156, IDS_TIP_FIND},
    {0, 0},
    {32923, IDS_TIP_NEW_ITEM},
    {0, 0},
    {platform::ID_CONTEXT_HELP, IDS_TIP_CONTEXT_HELP},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
};
// The last position that becomes a real button. Create stops here, and the places after it belong
// to the user controls.
constexpr int kContextHelpPosition = 12;
// A zero-based index into the Edit menu's actions, in which separators count as entries.
constexpr int kNewItemEditPosition = 8;
constexpr int kComboWidth = 200;

}  // namespace

CMainToolBar::CMainToolBar(QWidget* parent) : QToolBar(parent) {
  platform::setControlId(this, kToolbarId);
  setObjectName(QStringLiteral("toolbar"));
  setWindowTitle(ShellString(IDS_TOOLBAR_TITLE));
  setMovable(false);
}

CMainToolBar::~CMainToolBar() = default;

// A position outside the table answers 0, the same as a separator.
uint32_t CMainToolBar::PositionCommand(int position) {
  return position >= 0 && position < kPositions ? kToolbarPositions[position].command : 0;
}

// Makes the buttons first and the user controls after them. It returns false if the button strip
// or the lock's pictures are missing; in the second case the label and combo stay unmade, and
// layoutUserControls then does nothing.
bool CMainToolBar::Create(platform::FrameWindow* frame) {
  const platform::ResourceScope shellTexts(&ShellResources());
  m_pFrame = frame;
  const bool colour = profile::readInt(IDS_KW_PREFERENCES, IDS_KW_COLORTOOLBAR, 1) != 0;
  const bool large = profile::readInt(IDS_KW_PREFERENCES, IDS_KW_LARGETOOLBAR, 0) != 0;
  // Colour and size choose one of four strips: large without colour is 20030, small with colour is
  // 20015. The image size below must match the chosen strip, since the pictures are cut out by
  // width.
  m_nBitmap = colour ? (large ? 20031 : 20015) : (large ? 20030 : 1);
  m_buttonSize = large ? QSize(37, 36) : QSize(23, 22);
  const QSize image = large ? QSize(24, 22) : QSize(16, 15);
  const QPixmap strip = LoadMappedBitmap(QStringLiteral("shell"), m_nBitmap, palette().button().color());
  if (strip.isNull()) return false;
  setIconSize(image);

  // Counts pictures apart from positions, because the strip has none for separators. Cut is at
  // position 3 but takes picture 2, which starts at x = 32 in the small strip.
  int picture = 0;
  for (int position = 0; position <= kContextHelpPosition; ++position) {
    const ToolbarPosition& place = kToolbarPositions[position];
    if (place.command == 0) {
      addSeparator();
      continue;
    }
    const QIcon icon(strip.copy(picture++ * image.width(), 0, image.width(), image.height()));
    QAction* action = frame->addToolbarCommand(this, place.command, icon, ShellString(place.tip));
    if (QWidget* widget = widgetForAction(action)) {
      widget->setFixedSize(m_buttonSize);
      platform::setControlId(widget, int(place.command));
    }
  }

  // Twelve pixels of the application's own family (no other hint: a font that equals the
  // application's shares its loaded face and glyphs instead of loading them again).
  QFont barFont = font();
  barFont.setPixelSize(12);
  barFont.setWeight(QFont::Normal);
  QString label = ShellString(IDS_TOOLBAR_USER);
  // The text may go on after a line break; only its first line is the label.
  if (label.indexOf(u'\n') >= 0) label.truncate(label.indexOf(u'\n'));
  const QSize labelSize = QFontMetrics(barFont).size(Qt::TextSingleLine, label);

  m_pLock = new COrvoBitmapButton(this);
  platform::setControlId(m_pLock, kLockId);
  if (!m_pLock->LoadBitmaps(QStringLiteral("shell"), kLockBitmap)) return false;
  m_pLock->SizeToContent();
  m_pLock->setFocusPolicy(Qt::NoFocus);
  // The flag is the reverse of the lock's visibility: with the default of 1 the lock stays hidden.
  m_bPrivateShown = profile::readInt(IDS_KW_PREFERENCES, IDS_KW_PRIVATE, 1) != 0;

  m_pLabel = new QLabel(label, this);
  platform::setControlId(m_pLabel, kLabelId);
  m_pLabel->setFont(barFont);
  m_pLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_pLabel->setFixedSize(labelSize);

  m_pHiddenStatic = new QLabel(this);
  platform::setControlId(m_pHiddenStatic, kHiddenStaticId);
  m_pHiddenStatic->setFont(barFont);
  m_pHiddenStatic->hide();

  m_pCombo = new CUserCombo(this);
  platform::setControlId(m_pCombo, kComboId);
  m_pCombo->setFont(barFont);
  m_pCombo->setFixedWidth(kComboWidth);
  // Limits the open list to about 200 pixels: a font height of 16 gives 12 rows. The inner maximum
  // prevents a division by zero and the outer one keeps at least one row.
  m_pCombo->setMaxVisibleItems(std::max(1, 200 / std::max(1, m_pCombo->fontMetrics().height())));
  // This entry stays last in the list: AddUser stops in front of it and ClearUsers puts it back.
  m_pCombo->addItem(ShellString(IDS_EDIT_USERS));

  setMinimumHeight(std::max(m_buttonSize.height(), m_pCombo->sizeHint().height()) + 4);
  layoutUserControls();
  return true;
}

// The context help button is the last one, so its right edge is where free space begins. Without
// that button the answer is 0.
int CMainToolBar::buttonsRight() const {
  const QWidget* help = button(platform::ID_CONTEXT_HELP);
  return help ? help->geometry().x() + help->geometry().width() : 0;
}

QWidget* CMainToolBar::button(uint32_t id) const {
  for (QAction* action : actions())
    if (platform::FrameWindow::commandIdOf(action) == id) return widgetForAction(action);
  return nullptr;
}

void CMainToolBar::resizeEvent(QResizeEvent* event) {
  QToolBar::resizeEvent(event);
  layoutUserControls();
}

// Places the controls from right to left, each measured from the one before. In a bar 800 wide the
// combo starts at 600, a label 60 wide at 536 and a lock 16 wide at 512. A control that would
// touch the buttons is hidden, so a shrinking bar loses the lock first, then the label, then the
// combo.
void CMainToolBar::layoutUserControls() {
  // A resize can arrive before Create has made all the controls.
  if (!m_pCombo || !m_pLabel || !m_pLock) return;
  const int cx = width();
  const int cy = height();
  const int right = buttonsRight();
  const int comboHeight = m_pCombo->sizeHint().height();
  m_pCombo->setGeometry(cx - kComboWidth, (cy + 2 - comboHeight) / 2, kComboWidth, comboHeight);
  m_pCombo->setVisible(right < cx - kComboWidth);
  const QRect combo = m_pCombo->geometry();
  m_pHiddenStatic->setGeometry(combo.left() + 4, (cy - comboHeight) / 2, combo.width() - 7, comboHeight);
  const QSize label = m_pLabel->size();
  m_pLabel->move(combo.left() - 4 - label.width(), (cy - label.height()) / 2);
  m_pLabel->setVisible(right < m_pLabel->x());
  const QSize lock = m_pLock->size();
  m_pLock->move(m_pLabel->x() - 8 - lock.width(), (cy - lock.height()) / 2);
  m_pLock->setVisible(right < m_pLock->x() && !m_bPrivateShown);
}

// Uses the same two conditions as layoutUserControls, so the next resize does not undo the change.
// Keep both tests alike.
void CMainToolBar::SetPrivateShown(bool shown) {
  m_bPrivateShown = shown;
  if (!m_pLock) return;
  m_pLock->setVisible(!shown && m_pLock->x() > buttonsRight());
}

uint32_t CMainToolBar::HelpHitTest(const QPoint& point) const {
  // The user controls are tested before the buttons, and all of them share one help context.
  for (const QWidget* control :
       {static_cast<const QWidget*>(m_pLock), static_cast<const QWidget*>(m_pLabel),
        static_cast<const QWidget*>(m_pCombo), static_cast<const QWidget*>(m_pHiddenStatic)}) {
    if (control && control->geometry().contains(point)) return kControlHelp;
  }
  for (QAction* action : actions()) {
    const QWidget* widget = widgetForAction(action);
    const uint32_t id = platform::FrameWindow::commandIdOf(action);
    if (!widget || id == 0 || !widget->geometry().contains(point)) continue;
    if (id != 32923) return 0x10000 + id;
    // New Item: the New command a module put into the Edit menu.
    const QMenu* edit = m_pFrame ? m_pFrame->subMenu(1) : nullptr;
    const QList<QAction*> items = edit ? edit->actions() : QList<QAction*>();
    // An Edit menu with fewer than nine entries has no such command; 0 then leads to the general
    // control help.
    const uint32_t command = kNewItemEditPosition < items.size()
                                 ? platform::FrameWindow::commandIdOf(items[kNewItemEditPosition])
                                 : 0;
    return command != 0 ? 0x10000 + command : kControlHelp;
  }
  return kControlHelp;
}

// Keeps names in the system locale's order ahead of the edit entry. With Anna and Carl listed, Ben
// goes in at row 1. A name equal to the edit entry is refused, since the two rows could not be
// told apart; a repeated name is not refused and lands before its equal.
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

// Ignores case, unlike SelectUserName, and removes only the first match. The whole row text is
// compared, so a row with the profile suffix matches only if the suffix is passed too.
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

// Accepts the row with or without the profile suffix, so callers pass the bare name. When nothing
// matches, the selection stays where it was.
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

// Undoes the suffix that SelectUserName allows for. If the edit entry is selected, its text is
// returned like any name.
QString CMainToolBar::GetSelectedUserName() const {
  QString text = m_pCombo->currentText();
  const qsizetype suffix = text.indexOf(ShellString(IDS_PROFILE_SUFFIX));
  if (suffix >= 0) text.truncate(suffix);
  return text;
}

// Gives the rows as shown, including the edit entry and any profile suffixes.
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
  setSizeGripEnabled(false);
  // This copy only tells paintPane that the picture exists; what is drawn is mapped to the current
  // button colour each time.
  m_archive = LoadResourceBitmap(QStringLiteral("shell"), kArchiveBitmap);
}

CProgressStatusBar::~CProgressStatusBar() = default;

void CProgressStatusBar::BeginProgress(int count, bool saving) {
  m_pFrame->SetMessageText(ShellString(saving ? IDS_SAVING : IDS_LOADING));
  // The count is held to 0 to 65535. A count of 0 makes the range 0 to 0, which Qt shows as a busy
  // gauge.
  m_pProgress->setRange(0, qBound(0, count, 65535));
  m_pProgress->setValue(0);
  placeProgress();
  m_pProgress->show();
  m_pProgress->raise();
  // Paints at once instead of waiting for the event loop, which may not run until the work is
  // over.
  repaint();
}

// QProgressBar ignores a value above its maximum, so steps beyond the announced count leave a
// normal gauge full.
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

// Starts the gauge to the right of the wider of the two messages, so neither is covered: widths of
// 60 and 52 give x = 68. The height never drops below 4.
void CProgressStatusBar::placeProgress() {
  const QFontMetrics metrics(font());
  const int x = std::max(metrics.horizontalAdvance(ShellString(IDS_LOADING)),
                         metrics.horizontalAdvance(ShellString(IDS_SAVING))) +
                8;
  m_pProgress->setGeometry(x, 4, 200, std::max(height() - 6, 4));
}

// The base class is not called, so neither the style's frame nor a QStatusBar temporary message is
// drawn here.
void CProgressStatusBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), gdi::ButtonFace(palette()));
}

void CProgressStatusBar::childEvent(QChildEvent* event) {
  QStatusBar::childEvent(event);
  // The frame makes the panes; the bar paints them. (A child is told before its own
  // constructor has run: its kind is asked when it paints.)
  if (event->added() && event->child()->isWidgetType()) event->child()->installEventFilter(this);
}

bool CProgressStatusBar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint)
    if (auto* pane = qobject_cast<QLabel*>(watched); pane && pane->parentWidget() == this) {
      // Returning true after this keeps QLabel from painting over the result.
      paintPane(pane);
      return true;
    }
  return QStatusBar::eventFilter(watched, event);
}

void CProgressStatusBar::paintPane(QLabel* pane) {
  QPainter painter(pane);
  const QPalette& colours = palette();
  const QRect area = pane->rect();
  painter.fillRect(area, gdi::ButtonFace(colours));
  if (area.isEmpty()) return;
  // A sunken frame: shadow top and left, highlight bottom and right.
  const int right = area.width() - 1, bottom = area.height() - 1;
  painter.setPen(gdi::ButtonShadow(colours));
  // Both shadow lines stop one short of the far edge, which leaves the corners to the highlight
  // lines.
  gdi::LineThrough(painter, 0, 0, right - 1, 0);
  gdi::LineThrough(painter, 0, 0, 0, bottom - 1);
  painter.setPen(gdi::ButtonHighlight(colours));
  gdi::LineThrough(painter, 0, bottom, right, bottom);
  gdi::LineThrough(painter, right, 0, right, bottom);
  const QRect inside = area.adjusted(1, 1, -1, -1);
  // Keeps a tall picture or a long text from running over the frame just drawn.
  painter.setClipRect(inside);
  if (pane == m_pFrame->indicatorPane(IDS_ARCHIVE_PANE) && !m_archive.isNull()) {
    // Light grey is the picture's background: the button face shows through.
    const QPixmap picture =
        LoadMappedBitmap(QStringLiteral("shell"), kArchiveBitmap, gdi::ButtonFace(colours));
    painter.drawPixmap(inside.center().x() - 14, inside.top(), picture);
  }
  // The Active group is named outright, so an enabled pane's text does not change colour when the
  // window loses focus.
  painter.setPen(pane->isEnabled() ? colours.color(QPalette::Active, QPalette::ButtonText)
                                   : gdi::GrayText(colours));
  painter.setFont(font());
  painter.drawText(inside.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                   pane->text());
}

}  // namespace shell
