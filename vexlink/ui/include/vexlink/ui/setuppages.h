#pragma once
// The pages of the manager's Setup sheet and its TCP/IP Settings dialog. The serial and
// modem pages build on the shared library's pages of the same names (their speed rule,
// modem types and "Custom" row); the manager's pages list the ports present, with the
// transports closed while they do.
#include <QString>
#include <QStringList>
#include <functional>

#include "deskcore/ui/basedialog.h"
#include "deskcore/ui/setuppages.h"
#include "platform/ui/propertysheet.h"
#include "vexlink/ui/setupsheet.h"
#include "vexlink/vexlink_ui_export.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace vexlink {
class CVexlinkEngine;
}

namespace vexlink::ui {

// 10003 "General": when the manager starts (radios 391-393 give 0-2).
class VEXLINK_UI_EXPORT CVexlinkGeneralPage : public platform::PropertyPage {
 public:
  static constexpr uint32_t kTemplateId = 10003;
  static constexpr int kFirstRadioId = 391;
  explicit CVexlinkGeneralPage(QWidget* parent = nullptr);
  int m_nStartMode = -1;

  void OnInitDialog() override;
  bool OnKillActive() override;

 private:
  QButtonGroup* m_radios;
};

// 10028 "Local": the serial port and its speed.
class VEXLINK_UI_EXPORT CDirectSetupPage : public ::CDirectSetupPage {
 public:
  static constexpr uint32_t kTemplateId = 10028;
  CDirectSetupPage(CVexlinkEngine& engine, std::function<QStringList()> ports, QWidget* parent = nullptr);
  // Set when the page listed the ports (and so closed the transports).
  bool m_bTransportsClosed = false;

  void OnInitDialog() override;

 protected:
  void SaveData() override;

 private:
  CVexlinkEngine& m_engine;
  std::function<QStringList()> m_ports;
};

// 10027 "Modem": the modem's port, speed, type and setup string.
class VEXLINK_UI_EXPORT CModemSetupPage : public ::CModemSetupPage {
 public:
  CModemSetupPage(CVexlinkEngine& engine, std::function<QStringList()> ports, QWidget* parent = nullptr);
  bool m_bTransportsClosed = false;
  // No modem port was stored: a port missing from the list is not worth a message.
  bool m_bPortNotSet = false;

  QString GetStringFromID(int type) const override;
  void OnInitDialog() override;

 protected:
  void SaveData() override;

 private:
  CVexlinkEngine& m_engine;
  std::function<QStringList()> m_ports;
};

// 10004 "Network": the users who make this PC their Primary PC.
class VEXLINK_UI_EXPORT CNetworkSetupPage : public platform::PropertyPage {
 public:
  static constexpr uint32_t kTemplateId = 10004;
  static constexpr int kListId = 1031;
  static constexpr int kTcpIpButtonId = 10042;
  CNetworkSetupPage(CVexlinkEngine& engine, std::function<HostAddresses()> host, QWidget* parent = nullptr);

  void OnInitDialog() override;
  void OnOK() override;
  QListWidget* List() const { return m_list; }

 private:
  void onTcpIpSettings();
  CVexlinkEngine& m_engine;
  std::function<HostAddresses()> m_host;
  QListWidget* m_list;
};

// 10007: the address this PC listens on and its subnet mask.
class VEXLINK_UI_EXPORT CTcpIpSettingsDlg : public CBaseDialog {
 public:
  static constexpr uint32_t kTemplateId = 10007;
  static constexpr int kAddressComboId = 10047;
  static constexpr int kAddressEditId = 10053;
  static constexpr int kMaskEditId = 10052;
  static constexpr int kNameId = 10049;
  static constexpr int kHelpId = 57670;
  CTcpIpSettingsDlg(std::function<HostAddresses()> host, QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
  void OnOK() override;
  void OnButton(int id) override;

 private:
  std::function<HostAddresses()> m_host;
  QComboBox* m_combo;
  QLineEdit* m_address;
  QLineEdit* m_mask;
  QLabel* m_name;
};

}  // namespace vexlink::ui
