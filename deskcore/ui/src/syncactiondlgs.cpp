/*
 * Lets the user pick one sync action from a column of radio buttons with pictures, and mark it as
 * the default. The constructor builds the rows from a list of actions given by each derived
 * dialog; OnInitDialog later loads the pictures, sets the group title and shows the members.
 * Clicks update m_nAction and m_bMakeDefault, and OnOK reads both from the controls once more
 * before closing. A double click on a radio button counts as OK.
 */
#include "deskcore/ui/syncactiondlgs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "deskcore/ui/bitmapbutton.h"
#include "deskcore/ui/bitmaps.h"
#include "deskcore/ui/uistrings.h"

using namespace deskcore::ui;

namespace {

// The pictures: both ways, desktop to handheld, handheld to desktop, nothing.
constexpr unsigned kBothWays = 135;
constexpr unsigned kToHandheld = 133;
constexpr unsigned kToDesktop = 134;
constexpr unsigned kNothing = 132;

}  // namespace

CSyncActionDlg::CSyncActionDlg(uint32_t templateId, QWidget* parent, const std::vector<Action>& actions)
    : CBaseDialog(templateId, parent, 1, 0) {
  setWindowTitle(LoadUiString(IDS_CHANGE_VEXLINK_ACTION));
  m_pGroup = new QGroupBox(this);
  platform::setControlId(m_pGroup, kGroupId);
  m_pRadios = new QButtonGroup(this);
  auto* rows = new QGridLayout(m_pGroup);
  for (const Action& action : actions) {
    // The position in the list is the grid row, the button's id in the group and the value of
    // m_nAction. It means something else in each dialog: handheld overwrites is 2 in
    // CVexlinkActionDlg but 0 in CVexlinkBackupDlg. Reordering a dialog's list changes what its
    // results mean.
    const int index = static_cast<int>(m_radios.size());
    auto* picture = new COrvoBitmapButton(m_pGroup);
    platform::setControlId(picture, action.pictureId);
    picture->setFocusPolicy(Qt::NoFocus);
    // The picture's number waits in a property until OnInitDialog loads the bitmap.
    picture->setProperty("bitmapId", action.bitmapId);
    auto* radio = new QRadioButton(LoadUiString(action.textId), m_pGroup);
    platform::setControlId(radio, action.radioId);
    // The filter is how the dialog gets to see double clicks on the buttons.
    radio->installEventFilter(this);
    m_pRadios->addButton(radio, index);
    connect(radio, &QRadioButton::clicked, this, [this, index] { OnRadio(index); });
    rows->addWidget(picture, index, 0);
    rows->addWidget(radio, index, 1);
    m_pictures.push_back(picture);
    m_radios.push_back(radio);
  }
  m_pDefault = new QCheckBox(LoadUiString(IDS_SET_AS_DEFAULT), this);
  platform::setControlId(m_pDefault, kDefaultCheckId);

  auto* left = new QVBoxLayout;
  left->addWidget(m_pGroup);
  left->addWidget(m_pDefault);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(makeButton(LoadUiString(IDS_OK_BUTTON), platform::IDOK, true));
  buttons->addWidget(makeButton(LoadUiString(IDS_CANCEL_BUTTON), platform::IDCANCEL));
  buttons->addWidget(makeButton(LoadUiString(IDS_HELP_BUTTON), kHelpButtonId));
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addLayout(buttons);
}

CSyncActionDlg::~CSyncActionDlg() = default;

// An index outside the list gives a null pointer, so callers have to check.
QRadioButton* CSyncActionDlg::Radio(int index) const {
  return index >= 0 && index < static_cast<int>(m_radios.size()) ? m_radios[static_cast<size_t>(index)]
                                                                 : nullptr;
}

COrvoBitmapButton* CSyncActionDlg::Picture(int index) const {
  return index >= 0 && index < static_cast<int>(m_pictures.size()) ? m_pictures[static_cast<size_t>(index)]
                                                                   : nullptr;
}

void CSyncActionDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  for (COrvoBitmapButton* picture : m_pictures) {
    picture->LoadBitmapStates(kDeskcoreModule, picture->property("bitmapId").toUInt());
    picture->SizeToContent();
    picture->setFixedSize(picture->sizeHint());
  }
  // The title is asked for here because the constructor of the base class could not reach a
  // derived dialog's GroupTitle. The conduit name can also still be set between construction and
  // this call.
  m_pGroup->setTitle(GroupTitle());
  showData();
}

void CSyncActionDlg::showData() {
  // No action chosen shows no radio checked.
  m_pRadios->setExclusive(false);
  for (size_t i = 0; i < m_radios.size(); ++i) m_radios[i]->setChecked(static_cast<int>(i) == m_nAction);
  m_pRadios->setExclusive(true);
  m_pDefault->setChecked(m_bMakeDefault != 0);
}

void CSyncActionDlg::OnRadio(int index) {
  // The check box is read first because showData writes m_bMakeDefault back to it; otherwise a
  // tick made just before would vanish. Setting the radios there sends no clicked signal, so this
  // does not call itself.
  m_bMakeDefault = m_pDefault->isChecked() ? 1 : 0;
  m_nAction = index;
  showData();
}

// The first click of the pair has already checked the button, so OnOK finds it with checkedId and
// the index is not needed.
void CSyncActionDlg::OnDoubleClickedRadio(int) { OnOK(); }

bool CSyncActionDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    for (size_t i = 0; i < m_radios.size(); ++i)
      if (watched == m_radios[i]) OnDoubleClickedRadio(static_cast<int>(i));
  }
  return CBaseDialog::eventFilter(watched, event);
}

void CSyncActionDlg::OnOK() {
  // With no radio checked, checkedId gives -1, and that becomes the action.
  m_nAction = m_pRadios->checkedId();
  m_bMakeDefault = m_pDefault->isChecked() ? 1 : 0;
  EndDialog(platform::IDOK);
}

void CSyncActionDlg::OnButton(int id) {
  if (id == kHelpButtonId) {
    OnHelp();
    return;
  }
  CBaseDialog::OnButton(id);
}

// ---- the three dialogs -------------------------------------------------------------------

CVexlinkActionDlg::CVexlinkActionDlg(QWidget* parent)
    : CSyncActionDlg(kTemplateId, parent,
                     {{404, IDS_SYNCHRONIZE_FILES, 389, kBothWays},
                      {405, IDS_DESKTOP_OVERWRITES, 408, kToHandheld},
                      {406, IDS_HANDHELD_OVERWRITES, 409, kToDesktop},
                      {407, IDS_DO_NOTHING, 410, kNothing}}) {}

QString CVexlinkActionDlg::GroupTitle() const {
  QString title = LoadUiString(IDS_VEXLINK_ACTION_FOR);
  const qsizetype marker = title.indexOf(QLatin1String("%s"));
  // Only the first marker is replaced, so a "%s" inside the conduit name stays as it is. The
  // length limit applies to the finished title, name included.
  if (marker >= 0) title.replace(marker, 2, m_strConduitName);
  return title.left(kMaxTitle);
}

CVexlinkBackupDlg::CVexlinkBackupDlg(QWidget* parent)
    : CSyncActionDlg(kTemplateId, parent,
                     {{406, IDS_HANDHELD_OVERWRITES, 409, kToDesktop},
                      {405, IDS_DESKTOP_OVERWRITES, 408, kToHandheld},
                      {407, IDS_DO_NOTHING, 410, kNothing}}) {}

QString CVexlinkBackupDlg::GroupTitle() const { return LoadUiString(IDS_ACTION_FOR_SYSTEM); }

CVexlinkInstallDlg::CVexlinkInstallDlg(QWidget* parent)
    : CSyncActionDlg(
          kTemplateId, parent,
          {{405, IDS_INSTALL_APPLICATIONS, 408, kToHandheld}, {407, IDS_DO_NOTHING, 410, kNothing}}) {}

QString CVexlinkInstallDlg::GroupTitle() const { return LoadUiString(IDS_ACTION_FOR_INSTALL); }
