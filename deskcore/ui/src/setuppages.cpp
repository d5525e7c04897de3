/*
 * Lets the user choose a port and a speed and, on the modem page, a modem type with its
 * initialisation string. The lists are filled first; OnInitDialog then turns the speed texts into
 * numbers and selects the entries that match the members. Speed and modem type reach the members
 * as the user changes them, while the port and the string are read from the controls in SaveData,
 * which runs when the page is left. The modem page extends the direct page's steps and adds its
 * rows to the same form layout.
 */
#include "deskcore/ui/setuppages.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>

#include "deskcore/ui/orvoedit.h"
#include "deskcore/ui/uistrings.h"

using namespace deskcore::ui;

// ---- direct connection -------------------------------------------------------------------

CDirectSetupPage::CDirectSetupPage(const QString& caption, uint32_t templateId, QWidget* parent)
    : platform::PropertyPage(caption, templateId, parent) {
  m_pPorts = new QComboBox(this);
  platform::setControlId(m_pPorts, kPortId);
  m_pBauds = new QComboBox(this);
  platform::setControlId(m_pBauds, kBaudId);
  connect(m_pBauds, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { OnBaudRateChanged(); });
  auto* layout = new QFormLayout(this);
  layout->addRow(m_pPorts);
  layout->addRow(m_pBauds);
}

CDirectSetupPage::~CDirectSetupPage() = default;

void CDirectSetupPage::SetPorts(const QStringList& ports) {
  m_pPorts->clear();
  m_pPorts->addItems(ports);
}

void CDirectSetupPage::SetBaudEntries(const QStringList& rates) {
  // Clearing and refilling moves the current index, and the new entries have no number yet.
  // Without the blocker OnBaudRateChanged would overwrite m_nBaudRate with 0.
  const QSignalBlocker quiet(m_pBauds);
  m_pBauds->clear();
  m_pBauds->addItems(rates);
}

// Stores each entry's speed as its item data, with grouping signs removed: "57,600" and "57.600"
// both give 57600. A text that is not a number gives 0. The lookup and OnBaudRateChanged both read
// this data, so it must be set before either is used.
void CDirectSetupPage::SetBaudRates() {
  for (int i = 0; i < m_pBauds->count(); ++i) {
    QString digits = m_pBauds->itemText(i);
    digits.remove(u'.').remove(u',').remove(u' ');
    m_pBauds->setItemData(i, digits.toInt());
  }
}

int CDirectSetupPage::GetIndexFromBaudRate(int rate) const {
  for (int i = 0; i < m_pBauds->count(); ++i)
    if (m_pBauds->itemData(i).toInt() == rate) return i;
  return -1;
}

QFont CDirectSetupPage::PageFont() const {
  QFont f(QStringLiteral("MS Sans Serif"));
  // A size in pixels does not follow the screen's logical resolution, as one in points would.
  f.setPixelSize(12);
  return f;
}

void CDirectSetupPage::SetUpList(QComboBox* list) {
  list->setFont(PageFont());
  // The whole list shows when it opens.
  list->setMaxVisibleItems(std::max(list->count() + 1, 1));
}

void CDirectSetupPage::OnInitDialog() {
  platform::PropertyPage::OnInitDialog();
  SetBaudRates();
  {
    const QSignalBlocker quiet(m_pBauds);
    const int baud = GetIndexFromBaudRate(m_nBaudRate);
    m_pBauds->setCurrentIndex(baud >= 0 ? baud : 0);
  }
  // The selection above was made with signals blocked, so the fallback to the first entry has to
  // be copied to the member by hand. With an empty list the old speed stays.
  if (GetIndexFromBaudRate(m_nBaudRate) < 0 && m_pBauds->count() > 0)
    m_nBaudRate = m_pBauds->itemData(0).toInt();
  int port = 0;
  for (int i = 0; i < m_pPorts->count(); ++i) {
    // Only the start has to match, so an entry may carry more text after the port's name. An empty
    // m_strPort matches the first entry.
    if (m_pPorts->itemText(i).startsWith(m_strPort, Qt::CaseInsensitive)) {
      port = i;
      break;
    }
  }
  m_pPorts->setCurrentIndex(m_pPorts->count() ? port : -1);
  SetUpList(m_pPorts);
  SetUpList(m_pBauds);
}

void CDirectSetupPage::OnBaudRateChanged() {
  // The index is -1 while nothing is selected, and the last speed is then kept.
  if (m_pBauds->currentIndex() >= 0) m_nBaudRate = m_pBauds->currentData().toInt();
}

void CDirectSetupPage::SaveData() { m_strPort = m_pPorts->currentText(); }

bool CDirectSetupPage::OnKillActive() {
  // Saving comes before the base class answers, so the members are up to date even if the page may
  // not be left.
  SaveData();
  return platform::PropertyPage::OnKillActive();
}

// ---- modem -------------------------------------------------------------------------------

CModemSetupPage::CModemSetupPage(const QString& caption, QWidget* parent)
    : CDirectSetupPage(caption, kTemplateId, parent), m_strInitString(LoadUiString(IDS_MODEM_INIT)) {
  m_pTypes = new QComboBox(this);
  platform::setControlId(m_pTypes, kModemTypeId);
  // The activated signal comes only from the user's choice, so the setCurrentIndex calls in this
  // class do not run the handler.
  connect(m_pTypes, qOverload<int>(&QComboBox::activated), this, [this] { OnSelchangeModemType(); });
  m_pInit = new COrvoEdit(this);
  platform::setControlId(m_pInit, kInitStringId);
  m_pInit->installEventFilter(this);
  static_cast<QFormLayout*>(layout())->addRow(m_pTypes);
  static_cast<QFormLayout*>(layout())->addRow(m_pInit);
}

CModemSetupPage::~CModemSetupPage() = default;

void CModemSetupPage::SetModemTypes(const QStringList& types) {
  m_pTypes->clear();
  m_pTypes->addItems(types);
}

// The type is also the row in the list, so the order of the entries given to SetModemTypes must
// agree with these cases.
QString CModemSetupPage::GetStringFromID(int type) const {
  switch (type) {
    case 0:
    case 1:
      return LoadUiString(IDS_MODEM_INIT);
    case 2:
      return LoadUiString(IDS_MODEM_INIT_NO_HANGUP);
    case kCustomType:
      return m_strCustomInit;
    default:
      return LoadUiString(IDS_MODEM_INIT_OTHER);
  }
}

int CModemSetupPage::customRow() const { return m_pTypes->findText(LoadUiString(IDS_CUSTOM_MODEM)); }

void CModemSetupPage::OnInitDialog() {
  CDirectSetupPage::OnInitDialog();
  m_pTypes->setCurrentIndex(m_nModemType);
  // Without a custom string there is no custom type to choose (until the string is
  // edited).
  if (m_strCustomInit.isEmpty() && customRow() >= 0) m_pTypes->removeItem(customRow());
  m_pInit->SetWindowText(GetStringFromID(m_nModemType));
  m_pInit->setFont(PageFont());
  SetUpList(m_pTypes);
}

bool CModemSetupPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_pInit && event->type() == QEvent::FocusIn) OnSetfocusModemString();
  return CDirectSetupPage::eventFilter(watched, event);
}

// Entering the edit field makes the type custom. The entry is put back at the end if OnInitDialog
// removed it, and must land on row kCustomType, because the next lines select it by that number.
void CModemSetupPage::OnSetfocusModemString() {
  if (customRow() < 0) m_pTypes->addItem(LoadUiString(IDS_CUSTOM_MODEM));
  m_nModemType = kCustomType;
  m_pTypes->setCurrentIndex(kCustomType);
}

void CModemSetupPage::OnSelchangeModemType() {
  // m_nModemType still holds the type being left, so text typed as custom is kept before the field
  // is overwritten. Choosing the custom type again brings it back.
  if (m_nModemType == kCustomType) m_strCustomInit = m_pInit->GetWindowText();
  if (m_pTypes->currentIndex() < 0) return;
  m_nModemType = m_pTypes->currentIndex();
  m_strInitString = GetStringFromID(m_nModemType);
  m_pInit->SetWindowText(m_strInitString);
}

void CModemSetupPage::SaveData() {
  CDirectSetupPage::SaveData();
  m_strInitString = m_pInit->GetWindowText();
  // While the type is "Custom", the custom string follows what was typed.
  if (m_nModemType == kCustomType) m_strCustomInit = m_strInitString;
}
