/*
 * Asks for the name and type of an export file and whether all records or just the selected ones
 * go into it. The constructor extends Qt's own file dialog with a range box and a Help button and
 * gives the controls the suite's numeric ids. DoModal runs the dialog, and accept() asks about
 * overwriting and records the range before it closes. Callers then read the path and the filter
 * number, which stay available because they come from the dialog object itself.
 */
#include "transfermod/expfiledialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "deskcore/strings.h"
#include "deskcore/ui/basedialog.h"
#include "platform/filefilter.h"
#include "platform/messagebox.h"
#include "platform/messages.h"
#include "platform/ui/dialog.h"
#include "transferui.h"

using transfermod::uiText;

namespace {

QString fromC(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

}  // namespace

// The parent argument is not used: the dialog belongs to the main window, or to none if the target
// is not a widget.
CExpFileDialog::CExpFileDialog(int open, const char* defaultExtension, const char* fileName, uint32_t flags,
                               const char* filter, QWidget* /*parent*/, int allowSelected)
    : QFileDialog(dynamic_cast<QWidget*>(platform::mainWindowTarget())),
      m_nFlags(flags),
      m_nAllowSelected(allowSelected) {
  // The lookups by object name and the added range box need Qt's own widgets, which a native
  // dialog would not have.
  setOption(QFileDialog::DontUseNativeDialog, true);
  // The overwrite question is asked here, through the suite's message boxes.
  setOption(QFileDialog::DontConfirmOverwrite, true);
  setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  setFileMode((flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  setWindowTitle(uiText(IDS_EXPORT_TO_FILE_CAPTION));
  if (defaultExtension) setDefaultSuffix(fromC(defaultExtension));
  // The list is kept because GetFilterIndex turns the chosen filter back into its place in it.
  m_filters = platform::qtNameFilters(fromC(filter));
  if (!m_filters.isEmpty()) setNameFilters(m_filters);
  if (fileName) selectFile(fromC(fileName));
  setLabelText(QFileDialog::FileType, uiText(IDS_EXPORT_AS));
  setLabelText(QFileDialog::Accept, uiText(IDS_EXPORT_ACCEPT));
  if (auto* types = findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
    platform::setControlId(types, kTypeComboId);
    // The label's access key reaches the list.
    if (auto* label = findChild<QLabel*>(QStringLiteral("fileTypeLabel"))) label->setBuddy(types);
  }

  auto* range = new QGroupBox(uiText(IDS_RANGE), this);
  m_pAll = new QRadioButton(uiText(IDS_RANGE_ALL), range);
  platform::setControlId(m_pAll, kAllId);
  m_pSelected = new QRadioButton(uiText(IDS_RANGE_SELECTED), range);
  platform::setControlId(m_pSelected, kSelectedId);
  auto* rangeLayout = new QHBoxLayout(range);
  rangeLayout->addWidget(m_pAll);
  rangeLayout->addWidget(m_pSelected);
  rangeLayout->addStretch();
  // The range box goes into a new row below the existing ones; a column span of -1 stretches it to
  // the right edge.
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) grid->addWidget(range, grid->rowCount(), 0, 1, -1);

  if (auto* box = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
    // The standard button differs with the mode, so the wrong one would return null and leave the
    // accept button without its id.
    if (QPushButton* accept = box->button(open ? QDialogButtonBox::Open : QDialogButtonBox::Save))
      platform::setControlId(accept, platform::IDOK);
    if (QPushButton* cancel = box->button(QDialogButtonBox::Cancel)) {
      cancel->setText(uiText(IDS_BUTTON_CANCEL));
      platform::setControlId(cancel, platform::IDCANCEL);
    }
    QPushButton* help = box->addButton(uiText(IDS_BUTTON_HELP), QDialogButtonBox::HelpRole);
    platform::setControlId(help, IDHELP);
    connect(help, &QPushButton::clicked, this, [this] { OnHelp(); });
  }
  // This comes last because it uses both radio buttons.
  OnInitDialog();
}

CExpFileDialog::~CExpFileDialog() = default;

// Without a selection to export, the second choice is greyed out. "All" is the starting choice in
// both cases.
void CExpFileDialog::OnInitDialog() {
  if (m_nAllowSelected)
    m_pSelected->setChecked(false);
  else
    m_pSelected->setEnabled(false);
  m_pAll->setChecked(true);
}

void CExpFileDialog::OnHelp() { ShowHelpContext(kHelpContext); }

int CExpFileDialog::DoModal() { return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL; }

// An empty list gives an empty string, not an error.
QString CExpFileDialog::GetPathName() const { return selectedFiles().value(0); }

// Filters count from 1, so the second one in the list returns 2. An unknown filter, found at -1,
// falls back to 1.
int CExpFileDialog::GetFilterIndex() const {
  const qsizetype at = m_filters.indexOf(selectedNameFilter());
  return at < 0 ? 1 : static_cast<int>(at) + 1;
}

// Runs when the user confirms. The question is asked for an existing plain file when saving;
// folders pass straight on to the base class.
void CExpFileDialog::accept() {
  const QString path = selectedFiles().value(0);
  if ((m_nFlags & OFN_OVERWRITEPROMPT) && acceptMode() == QFileDialog::AcceptSave && !path.isEmpty() &&
      QFileInfo(path).isFile()) {
    // Any answer but Yes returns before the base class is called, so the dialog stays open for
    // another name.
    if (platform::AfxMessageBox(path + DeskcoreString(IDS_EXPORT_REPLACE),
                                platform::MB_YESNO | platform::MB_ICONEXCLAMATION) != platform::IDYES)
      return;
  }
  // The range is stored before the base class closes the dialog.
  m_nRange = m_pSelected->isChecked() ? 1 : 0;
  QFileDialog::accept();
}
