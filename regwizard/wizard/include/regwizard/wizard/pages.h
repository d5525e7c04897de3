#pragma once
// The wizard's pages: a plain page (PAGE) with its rules and default button, the method
// page (METHODPAGE) that chooses how to submit, and the modem page (MODEMPAGE) that shows
// the number to dial.
#include <QByteArray>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <vector>

#include <regwizard/engine/wzwind.h>
#include <regwizard/enginecore/script.h>

#include "regwizard/wizard/regwizard_wizard_export.h"

namespace regwizard::wizard {

// Opens a web address in the desktop's browser: only http and https addresses are
// opened; anything else is logged and left alone. True when it was handed on.
REGWIZARD_WIZARD_EXPORT bool openWebAddress(const QByteArray& address);

// The state of a control (engine::WzControl), 0 for other windows.
REGWIZARD_WIZARD_EXPORT int stateOf(const engine::WzWind* window);

class REGWIZARD_WIZARD_EXPORT WzRegPage : public QWidget, public engine::WzWind {
 public:
  // Name, rectangle, the unused number and the title; a title beginning with "_" leaves
  // the page without one.
  WzRegPage(QWidget* parent, const engine::StatementArguments& arguments);

  void addRule(const QByteArray& rule) { rules_.push_back(rule); }
  const std::vector<QByteArray>& rules() const { return rules_; }

  // A push button with flag 0x8: the dialog's default button while the page shows.
  void setDefaultButton(QPushButton* button);
  QPushButton* defaultButton() const { return defaultButton_; }

  bool shownBefore() const { return shownBefore_; }
  void markShown() { shownBefore_ = true; }
  // The wizard has shown the page: its default button becomes the dialog's again and
  // the focus goes to its first control that takes Tab.
  virtual void pageShown();

 private:
  std::vector<QByteArray> rules_;
  QPointer<QPushButton> defaultButton_;
  bool shownBefore_ = false;
};

class REGWIZARD_WIZARD_EXPORT MethodPage : public WzRegPage {
 public:
  static constexpr int kMaxWebAddresses = 5;
  static constexpr int kWebMethod = 4;

  MethodPage(QWidget* parent, const engine::StatementArguments& arguments);

  void addWebAddress(const QByteArray& address);
  const std::vector<QByteArray>& webAddresses() const { return webAddresses_; }
  // The chosen method's text (";MDR", ";EMR", ";BRR", ";FMR" or ";INT") and its index.
  QByteArray method(int* index = nullptr) const;
  void chooseMethod(int index);

  // 822: the method from the state of "-RMT"; the web method goes Next and opens the
  // first web address, the others skip a page (2005).
  void command(engine::WzWind& sender, int command, const engine::CommandArg& argument) override;

 private:
  std::vector<QByteArray> webAddresses_;
  int method_ = kWebMethod;
};

class REGWIZARD_WIZARD_EXPORT ModemPage : public WzRegPage {
 public:
  ModemPage(QWidget* parent, const engine::StatementArguments& arguments);

  void setNumbers(const QByteArray& first, const QByteArray& second);
  // "LOCA" decides the number shown in "_CAL" and whether "_CAL" and "-CLT" show; the
  // ";MTH" group's choice of the modem (";MDR") shows "-HID" and enables the modem's
  // controls.
  void update();
  void pageShown() override;
  void command(engine::WzWind& sender, int command, const engine::CommandArg& argument) override;

 private:
  QByteArray first_;
  QByteArray second_;
};

}  // namespace regwizard::wizard
