#pragma once
// A small factory and wizard sink of plain widgets for the engine's tests and fuzz
// target: every keyword builds a window that reads its arguments with readArguments and
// keeps what it read, so tests can see what the builder did.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <map>
#include <vector>

#include "regwizard/engine/context.h"
#include "regwizard/engine/pagebuilder.h"
#include "regwizard/engine/wzwind.h"

namespace regwizard::engine::test {

// Every command that reaches a window: who sent it, the number, its argument.
struct CommandSeen {
  QByteArray receiver;
  QByteArray sender;
  int command;
  int number;
};
using CommandLog = std::vector<CommandSeen>;

// A plain window (pages, wizard, decorations) that records the commands it is given.
class TestWindow : public QWidget, public WzWind {
 public:
  explicit TestWindow(QWidget* parent, CommandLog* log = nullptr);
  void command(WzWind& sender, int command, const CommandArg& argument) override;

  Keyword keyword = Keyword::Unknown;
  StatementArguments arguments;
  QByteArray language;  // COUNTRYDIALER: the builder's language code

 private:
  CommandLog* log_;
};

// A group: a radio group (GROUP) keeps one child checked and is worth its value.
class TestGroup : public TestWindow {
 public:
  using TestWindow::TestWindow;
  QByteArray value() const override;
  // Checks the first button whose text is the value.
  void setValue(QByteArrayView value) override;
  void command(WzWind& sender, int command, const CommandArg& argument) override;
  void endGroup() override;

  int endGroupCalls = 0;
};

class TestCaption : public QLabel, public WzWind {
 public:
  explicit TestCaption(QWidget* parent) : QLabel(parent), WzWind(this) {}
  void setWindowText(QByteArrayView text) override;
  QByteArray windowText() const override;
};

class TestEdit : public QLineEdit, public WzWind {
 public:
  explicit TestEdit(QWidget* parent) : QLineEdit(parent), WzWind(this) {}
  void setWindowText(QByteArrayView text) override;
  QByteArray windowText() const override;
  void selectText(int start, int end) override;

  bool startsTabGroup = false;
};

// CHECKBOX, RADIOBUTTON: the state follows the check; the value is "1" (or with flag
// 0x2 the caption, or the part after "^") while checked.
class TestStateButton : public QWidget, public WzControl {
 public:
  TestStateButton(QWidget* parent, bool radio);
  QAbstractButton* button() const { return button_; }
  void setWindowText(QByteArrayView text) override;
  QByteArray windowText() const override;
  QByteArray value() const override;
  void setValue(QByteArrayView value) override;
  void setState(int n) override;
  int state() const override;

 private:
  QAbstractButton* button_;
};

class TestPushButton : public QPushButton, public WzControl {
 public:
  explicit TestPushButton(QWidget* parent);
  void setWindowText(QByteArrayView text) override;
  QByteArray windowText() const override;
};

class TestCombo : public QComboBox, public WzControl {
 public:
  explicit TestCombo(QWidget* parent) : QComboBox(parent), WzControl(this) {}
  QByteArray windowText() const override;
  int state() const override { return currentIndex(); }
};

class TestDataHolder : public WzWind {
 public:
  explicit TestDataHolder(QByteArray value) : WzWind(nullptr), value_(std::move(value)) {}
  QByteArray value() const override { return value_; }
  bool validate(const WizardContext&) override { return true; }

 private:
  QByteArray value_;
};

class TestWizard : public TestWindow, public WizardSink {
 public:
  explicit TestWizard(CommandLog* log) : TestWindow(nullptr, log) {}

  WzWind& window() override { return *this; }
  void setBuilder(PageBuilder& builder) override { this->builder = &builder; }
  void setFlagsText(const QByteArray& flags) override { flagsText = flags; }
  void addPage(WzWind& page, PageKind kind) override { pages.push_back({&page, kind}); }
  void showPage(int index) override { shown.push_back(index); }
  RecordLists& record() override { return lists; }
  void setDefaultButton(WzWind& page, WzWind& button) override { defaultButtons[&page] = &button; }
  void addPageRule(WzWind& page, const QByteArray& rule) override { rules[&page].push_back(rule); }
  void setIdentifierTag(const QByteArray& tag) override { settings["SERNUMCREATE"] = tag; }
  void setPhones(const QByteArray& first, const QByteArray& second, WzWind* modemPage) override;
  void addWebSite(const QByteArray& address) override { settings["WEBREGSITE"] += address; }
  void setReminderDialogId(int id) override { settings["REMINDID"] = QByteArray::number(id); }
  void setMailLetters(const QByteArray& letters) override { settings["SETMAIL"] = letters; }
  void setSuccessPage(const QByteArray& name) override { settings["REGSUCCESSPAGE"] = name; }
  void setFtpRedirectLocation(const QByteArray& location) override { settings["FTPREDIRECTLOC"] = location; }
  void setDefaultCancelCommand(int command) override {
    settings["DEFAULTCANCELCMD"] = QByteArray::number(command);
  }
  void mergeCommandLineHeaders(const FieldList& fields) override { lists.headerFields.merge(fields); }

  // Deletes the pages, as the wizard does before a language switch.
  void deletePages();

  struct PageEntry {
    WzWind* page;
    PageKind kind;
  };
  PageBuilder* builder = nullptr;
  QByteArray flagsText;
  std::vector<PageEntry> pages;
  std::vector<int> shown;
  RecordLists lists;
  std::map<WzWind*, WzWind*> defaultButtons;
  std::map<WzWind*, std::vector<QByteArray>> rules;
  std::map<QByteArray, QByteArray> settings;
};

class TestFactory : public ScriptObjectFactory {
 public:
  explicit TestFactory(CommandLog* log = nullptr) : log_(log) {}
  std::unique_ptr<WizardSink> makeWizard(ScriptReader& reader, WizardContext& context) override;
  std::unique_ptr<WzWind> makeWindow(Keyword keyword, ScriptReader& reader,
                                     const ControlSetup& setup) override;

  int wizardsMade = 0;

 private:
  CommandLog* log_;
};

// A builder over a fresh test factory.
std::unique_ptr<PageBuilder> makeTestBuilder(WizardContext& context, CommandLog* log = nullptr,
                                             QByteArray flags = {}, QByteArray language = "EN");
TestWizard* testWizard(const PageBuilder& builder);

// The tree below a window: "name(child,child(grandchild))".
QByteArray treeOf(const WzWind& window);

}  // namespace regwizard::engine::test
