#pragma once
// Setup pages for a direct (serial) and a modem connection: port, baud rate and, for a
// modem, its type and initialisation string. The controls are made in code; their
// entries (ports, baud rates such as "115,200", modem types whose entry 7 is "Custom")
// come from the program that shows a page, before it is shown.
#include <QString>
#include <QStringList>

#include "deskcore/deskcore_ui_export.h"
#include "platform/ui/propertysheet.h"

class COrvoEdit;
class QComboBox;

class DESKCORE_UI_EXPORT CDirectSetupPage : public platform::PropertyPage {
 public:
  static constexpr uint32_t kTemplateId = 319;
  static constexpr int kPortId = 320;
  static constexpr int kBaudId = 321;

  explicit CDirectSetupPage(const QString& caption, QWidget* parent = nullptr)
      : CDirectSetupPage(caption, kTemplateId, parent) {}
  ~CDirectSetupPage() override;

  // The entries of the two lists.
  void SetPorts(const QStringList& ports);
  void SetBaudEntries(const QStringList& rates);

  // Each baud entry's text without ".", "," and blanks, as a number, is its rate.
  void SetBaudRates();
  // The first entry of that rate; -1 when none.
  int GetIndexFromBaudRate(int rate) const;

  QString m_strPort;
  int m_nBaudRate = 0;

  void OnInitDialog() override;
  bool OnKillActive() override;

 protected:
  CDirectSetupPage(const QString& caption, uint32_t templateId, QWidget* parent);
  // Saving the page's data: the port's text.
  virtual void SaveData();
  void OnBaudRateChanged();
  // The font and drop-down height the page's lists get.
  void SetUpList(QComboBox* list);
  QFont PageFont() const;

  QComboBox* m_pPorts = nullptr;
  QComboBox* m_pBauds = nullptr;
};

class DESKCORE_UI_EXPORT CModemSetupPage : public CDirectSetupPage {
 public:
  static constexpr uint32_t kTemplateId = 318;
  static constexpr int kModemTypeId = 329;
  static constexpr int kInitStringId = 330;
  static constexpr int kCustomType = 7;

  explicit CModemSetupPage(const QString& caption, QWidget* parent = nullptr);
  ~CModemSetupPage() override;

  void SetModemTypes(const QStringList& types);
  // The initialisation string of a modem type: 331 for types 0 and 1, 377 for 2, the
  // custom string for 7, 332 for every other. A program with strings of its own gives
  // them here.
  virtual QString GetStringFromID(int type) const;

  int m_nModemType = 0;
  QString m_strInitString;
  QString m_strCustomInit;

  void OnInitDialog() override;
  COrvoEdit* InitStringEdit() const { return m_pInit; }

 protected:
  void SaveData() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The string's edit took the focus: the type becomes "Custom".
  void OnSetfocusModemString();
  void OnSelchangeModemType();

 private:
  int customRow() const;

  QComboBox* m_pTypes = nullptr;
  COrvoEdit* m_pInit = nullptr;
};
