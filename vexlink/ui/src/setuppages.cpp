/*
 * Builds the setup pages for start mode, local port, modem and network. The local and modem pages
 * extend shared pages of the same name from the global namespace, adding row labels, speed lists
 * and a choice among the ports present. Both close the engine's transports when they open and note
 * it in m_bTransportsClosed. The general page keeps its result in a member, while the network page
 * writes each changed user's primary status on OK.
 */
#include "vexlink/ui/setuppages.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "deskcore/usermgr.h"
#include "platform/messagebox.h"
#include "uistrings.h"
#include "vexlink/engine.h"
#include "vexlink/handhelduser.h"
#include "vexlink/strings.h"
#include "windowlook.h"

namespace vexlink::ui {

namespace {

// The shared pages lay their controls out as unlabelled rows: give each row its label.
void labelRows(QWidget* page, std::initializer_list<uint32_t> labels) {
  auto* form = qobject_cast<QFormLayout*>(page->layout());
  if (!form) return;
  int row = 0;
  for (uint32_t label : labels) {
    // takeRow removes the row but leaves its widgets alive. The layout item is then ours to
    // delete, and the widget goes back in at the same index, so the following row numbers still
    // hold.
    const QFormLayout::TakeRowResult taken = form->takeRow(row);
    QLayoutItem* item = taken.fieldItem ? taken.fieldItem : taken.labelItem;
    QWidget* field = item ? item->widget() : nullptr;
    delete item;
    if (field) form->insertRow(row, UiString(label), field);
    ++row;
  }
}

QStringList speedEntries(std::initializer_list<uint32_t> ids) {
  QStringList entries;
  for (uint32_t id : ids) entries << UiString(id);
  return entries;
}

// Lists the ports present (the transports are closed while a page holds them) and
// selects the stored port; one that is not there gives the message (when `warn`) and the
// first port present. Without any port the combo stays empty and the name as it was.
void listPorts(CVexlinkEngine& engine, const std::function<QStringList()>& source, QComboBox* combo,
               QString& portName, bool warn, QWidget* parent) {
  engine.CloseTransports();
  const QStringList ports = source ? source() : QStringList();
  combo->clear();
  combo->addItems(ports);
  // With "COM3" stored and only COM1 and COM2 present this is -1: the message names COM3, then
  // COM1 is selected and written back to portName.
  const int index = int(ports.indexOf(portName));
  if (index >= 0) {
    combo->setCurrentIndex(index);
    return;
  }
  if (warn)
    platform::MessageBox(parent, platform::FormatString(UiString(kUiPortUnavailable), {portName}),
                         VexlinkString(kStrAppName), platform::MB_OK | platform::MB_ICONINFORMATION);
  if (ports.isEmpty()) {
    combo->setCurrentIndex(-1);
    return;
  }
  combo->setCurrentIndex(0);
  portName = ports.first();
}

}  // namespace

// ---- General --------------------------------------------------------------------------------

CVexlinkGeneralPage::CVexlinkGeneralPage(QWidget* parent)
    : platform::PropertyPage(UiString(kUiGeneralPage), kTemplateId, parent),
      m_radios(new QButtonGroup(this)) {
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(UiString(kUiStartGroup), this);
  auto* groupLayout = new QVBoxLayout(group);
  // The position is both the button id and the start mode, so this order must match the values of
  // m_nStartMode.
  const uint32_t texts[3] = {kUiStartAlways, kUiStartWithDesktop, kUiStartManual};
  for (int mode = 0; mode < 3; ++mode) {
    auto* radio = new QRadioButton(UiString(texts[mode]), group);
    platform::setControlId(radio, kFirstRadioId + mode);
    m_radios->addButton(radio, mode);
    groupLayout->addWidget(radio);
  }
  layout->addWidget(group);
  layout->addStretch();
}

void CVexlinkGeneralPage::OnInitDialog() {
  platform::PropertyPage::OnInitDialog();
  // A start mode outside 0 to 2 has no button and leaves all three unchecked.
  if (QAbstractButton* radio = m_radios->button(m_nStartMode)) radio->setChecked(true);
}

bool CVexlinkGeneralPage::OnKillActive() {
  // checkedId() is -1 when nothing is checked; the mode then stays as it was.
  if (m_radios->checkedId() >= 0) m_nStartMode = m_radios->checkedId();
  return platform::PropertyPage::OnKillActive();
}

// ---- Local ----------------------------------------------------------------------------------

CDirectSetupPage::CDirectSetupPage(CVexlinkEngine& engine, std::function<QStringList()> ports,
                                   QWidget* parent)
    : ::CDirectSetupPage(UiString(kUiLocalPage), kTemplateId, parent),
      m_engine(engine),
      m_ports(std::move(ports)) {
  // The labels go on by position and must follow the order of the shared page's rows.
  labelRows(this, {kUiPortLabel, kUiSpeedLabel});
}

void CDirectSetupPage::OnInitDialog() {
  SetBaudEntries(speedEntries(
      {kUiAsFastAsPossible, kUiSpeed115200, kUiSpeed57600, kUiSpeed38400, kUiSpeed19200, kUiSpeed9600}));
  // Worked on as a copy and stored at the end, so whatever the shared page does with m_strPort
  // during its own start does not decide the port.
  QString port = m_strPort;
  listPorts(m_engine, m_ports, m_pPorts, port, true, this);
  m_bTransportsClosed = true;
  // The shared page selects the speed (the first one when the stored speed is not
  // listed) and sets the lists' looks; its own port choice is put right after.
  const int chosen = m_pPorts->currentIndex();
  ::CDirectSetupPage::OnInitDialog();
  m_pPorts->setCurrentIndex(chosen);
  m_strPort = port;
}

void CDirectSetupPage::SaveData() {
  // Without a port to choose nothing at all is saved, so the stored port and speed both stay.
  if (m_pPorts->currentIndex() < 0) return;
  ::CDirectSetupPage::SaveData();
  // Comes after the shared page's save, so the engine gets the name as it stands after saving.
  m_engine.SetLocalPortName(m_strPort);
}

// ---- Modem ----------------------------------------------------------------------------------

CModemSetupPage::CModemSetupPage(CVexlinkEngine& engine, std::function<QStringList()> ports, QWidget* parent)
    : ::CModemSetupPage(UiString(kUiModemPage), parent), m_engine(engine), m_ports(std::move(ports)) {
  labelRows(this, {kUiPortLabel, kUiSpeedLabel, kUiModemTypeLabel, kUiSetupStringLabel});
}

// Gives the setup string for a modem type. Types 0 and 1 share one, the custom type returns the
// person's own text, and types without a case get the basic string.
QString CModemSetupPage::GetStringFromID(int type) const {
  switch (type) {
    case 0:
    case 1:
      return UiString(kUiInitStringHayes);
    case 2:
      return UiString(kUiInitStringSi);
    case kCustomType:
      return m_strCustomInit;
    default:
      return UiString(kUiInitStringBasic);
  }
}

void CModemSetupPage::OnInitDialog() {
  SetBaudEntries(speedEntries({kUiAsFastAsPossible, kUiSpeed57600, kUiSpeed38400, kUiSpeed28800,
                               kUiSpeed19200, kUiSpeed14400, kUiSpeed9600, kUiSpeed2400}));
  QStringList types;
  // Relies on the type names having consecutive text ids from kUiModemType0 on. Custom is added
  // last, so its index in the list equals kCustomType.
  for (int type = 0; type < kCustomType; ++type) types << UiString(kUiModemType0 + type);
  types << UiString(kUiCustom);
  SetModemTypes(types);
  QString port = m_strPort;
  // If no port was ever set there is none to miss, so the message about an unavailable port is
  // left out.
  listPorts(m_engine, m_ports, m_pPorts, port, !m_bPortNotSet, this);
  m_bTransportsClosed = true;
  const int chosen = m_pPorts->currentIndex();
  ::CModemSetupPage::OnInitDialog();
  m_pPorts->setCurrentIndex(chosen);
  m_strPort = port;
}

void CModemSetupPage::SaveData() {
  // Unlike the local page, this one saves the other fields even without a port; only the port name
  // is put back, so that an empty list does not wipe it.
  const QString port = m_strPort;
  ::CModemSetupPage::SaveData();
  if (m_pPorts->currentIndex() < 0) m_strPort = port;
}

// ---- Network --------------------------------------------------------------------------------

CNetworkSetupPage::CNetworkSetupPage(CVexlinkEngine& engine, std::function<HostAddresses()> host,
                                     QWidget* parent)
    : platform::PropertyPage(UiString(kUiNetworkPage), kTemplateId, parent),
      m_engine(engine),
      m_host(std::move(host)),
      m_list(new QListWidget(this)) {
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(UiString(kUiNetworkText), this);
  text->setWordWrap(true);
  layout->addWidget(text);
  platform::setControlId(m_list, kListId);
  layout->addWidget(m_list, 1);
  auto* button = new QPushButton(UiString(kUiTcpIpButton), this);
  platform::setControlId(button, kTcpIpButtonId);
  QObject::connect(button, &QPushButton::clicked, this, [this] { onTcpIpSettings(); });
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(button);
  layout->addLayout(row);
}

// Lists the users who are not profiles, ticking those whose primary status is 1. A status of 0 and
// one never set look the same here, so the value read is kept with the item for OnOK.
void CNetworkSetupPage::OnInitDialog() {
  platform::PropertyPage::OnInitDialog();
  m_engine.LoadUsers();
  CUserMgr* users = m_engine.Users();
  CUser* each = nullptr;
  for (UserError e = users ? users->FindFirst(each) : UserErrorEmpty; e == UserErrorNone && each;
       e = users->FindNext(each)) {
    if (each->IsProfile()) continue;
    const int stored = ReadPrimaryStatus(*each);
    auto* item = new QListWidgetItem(each->GetName(), m_list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(stored == 1 ? Qt::Checked : Qt::Unchecked);
    // The id is stored, not the pointer, and OnOK finds the user by it again.
    item->setData(Qt::UserRole, QVariant::fromValue(each->GetID()));
    item->setData(Qt::UserRole + 1, stored);
  }
}

void CNetworkSetupPage::OnOK() {
  CUserMgr* users = m_engine.Users();
  for (int i = 0; users && i < m_list->count(); ++i) {
    const QListWidgetItem* item = m_list->item(i);
    CUser* user = nullptr;
    // A user no longer in the list is passed over and the rest are still handled.
    if (users->FindID(item->data(Qt::UserRole).toUInt(), user) != UserErrorNone || !user) continue;
    const int kept = item->data(Qt::UserRole + 1).toInt();
    // Kept 2 with no tick writes nothing, kept 2 with a tick writes 1, kept 1 without a tick
    // writes 0, and an unchanged 0 or 1 is not written again.
    const int ticked = item->checkState() == Qt::Checked ? 1 : 0;
    // A user never marked either way gets a value only by being ticked.
    if (kept == 2 ? ticked == 1 : ticked != kept) WritePrimaryStatus(*user, ticked);
  }
  platform::PropertyPage::OnOK();
}

void CNetworkSetupPage::onTcpIpSettings() {
  CTcpIpSettingsDlg dlg(m_host, this);
  dlg.DoModal();
}

}  // namespace vexlink::ui
