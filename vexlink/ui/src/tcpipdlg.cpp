/*
 * Shows the host's name and lets the person set the primary address and subnet mask. The address
 * has two widgets in one row: a combo box for a choice of several and an edit for one or none.
 * Both start disabled; OnInitDialog looks up the host and enables the one that applies, and OnOK
 * takes the address from whichever is enabled.
 */
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "scopes.h"
#include "settingsio.h"
#include "uistrings.h"
#include "vexlink/ui/setuppages.h"

namespace vexlink::ui {

CTcpIpSettingsDlg::CTcpIpSettingsDlg(std::function<HostAddresses()> host, QWidget* parent)
    : CBaseDialog(kTemplateId, parent, 1, 0),
      m_host(std::move(host)),
      m_combo(new QComboBox(this)),
      m_address(new QLineEdit(this)),
      m_mask(new QLineEdit(this)),
      m_name(new QLabel(this)) {
  setWindowTitle(UiString(kUiTcpIpCaption));
  platform::setControlId(m_combo, kAddressComboId);
  platform::setControlId(m_address, kAddressEditId);
  platform::setControlId(m_mask, kMaskEditId);
  platform::setControlId(m_name, kNameId);
  m_name->setTextFormat(Qt::PlainText);
  m_combo->setVisible(false);
  m_combo->setEnabled(false);
  m_address->setEnabled(false);
  auto* addressRow = new QHBoxLayout;
  addressRow->addWidget(m_combo, 1);
  addressRow->addWidget(m_address, 1);
  auto* form = new QFormLayout;
  form->addRow(UiString(kUiPrimaryName), m_name);
  auto* addressLabel = new QLabel(UiString(kUiPrimaryAddress), this);
  // A form row makes the buddy link by itself for a widget but not for a layout, and this field is
  // a layout.
  addressLabel->setBuddy(m_address);
  form->addRow(addressLabel, addressRow);
  form->addRow(UiString(kUiSubnetMask), m_mask);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(makeButton(UiString(kUiOk), platform::IDOK, true));
  buttons->addWidget(makeButton(UiString(kUiCancel), platform::IDCANCEL));
  buttons->addWidget(makeButton(UiString(kUiHelp), kHelpId));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  setMinimumWidth(360);
}

void CTcpIpSettingsDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  // Qt needs no socket start-up, so there is no failure to report before the lookup.
  HostAddresses host;
  {
    const QList<QPushButton*> buttons = findChildren<QPushButton*>();
    // The lookup may take a while, so no button can be pressed until it is over; the wait cursor
    // lasts until the end of this block.
    for (QPushButton* button : buttons) button->setEnabled(false);
    WaitCursor wait;
    // Calling an empty std::function throws, so without a source the host simply stays blank.
    if (m_host) host = m_host();
    for (QPushButton* button : buttons) button->setEnabled(true);
  }
  m_name->setText(host.name);
  for (const QString& address : host.addresses)
    if (address != QStringLiteral("127.0.0.1")) m_combo->addItem(address);
  const QString stored = readSettingText("Vexlink Manager", "IPAddress");
  m_address->setText(stored);
  if (m_combo->count() < 2) {
    // One address or none: the edit shows it, read-only; with none it stays disabled.
    m_address->setReadOnly(true);
    if (m_combo->count() == 1) {
      m_address->setEnabled(true);
      // The single address found replaces the stored one in the edit, and OK then saves it.
      m_address->setText(m_combo->itemText(0));
    }
  } else {
    m_address->setVisible(false);
    // The label's shortcut has to follow to the combo box, as the hidden edit cannot take the
    // focus.
    for (QLabel* label : findChildren<QLabel*>())
      if (label->buddy() == m_address) label->setBuddy(m_combo);
    m_combo->setVisible(true);
    m_combo->setEnabled(true);
    const int index = m_combo->findText(stored);
    // A stored address the host no longer has is not in the list, so the first one is selected
    // instead.
    m_combo->setCurrentIndex(index >= 0 ? index : 0);
  }
  m_mask->setText(readSettingText("Vexlink Manager", "SubnetMask"));
}

void CTcpIpSettingsDlg::OnOK() {
  // With no address found both widgets are disabled and the stored IPAddress is left alone. The
  // mask is written in every case, even when empty.
  if (m_combo->isEnabled() && !m_combo->currentText().isEmpty())
    writeManagerText("IPAddress", m_combo->currentText());
  else if (m_address->isEnabled() && !m_address->text().isEmpty())
    writeManagerText("IPAddress", m_address->text());
  writeManagerText("SubnetMask", m_mask->text());
  CBaseDialog::OnOK();
}

void CTcpIpSettingsDlg::OnButton(int id) {
  if (id == kHelpId) {
    OnHelp();
    return;
  }
  CBaseDialog::OnButton(id);
}

}  // namespace vexlink::ui
