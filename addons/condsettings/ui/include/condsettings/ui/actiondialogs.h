#pragma once
// The dialogs of the two entries that are not conduits: the system backup (template 107:
// the PC or the handheld overwrites, or nothing) and the installation (template 134:
// enable or disable), each with a permanent action and one for the next Vexlink operation
// only, and "Par défaut". They start from the actions p and n (n -1: none) and, after OK,
// hold the new ones; DoModal answers whether something changed.
#include <QString>
#include <vector>

#include "condsettings/condsettings_ui_export.h"
#include "deskcore/ui/basedialog.h"

class QButtonGroup;
class QRadioButton;

namespace condsettings {

class CONDSETTINGS_UI_EXPORT EntryActionDialog : public CBaseDialog {
 public:
  static constexpr int kDefaultId = 1006;
  static constexpr int kHelpId = 1004;

  ~EntryActionDialog() override;

  int m_nPermanent;
  int m_nNext;
  // Whether OK changed an action (after DoModal answered IDOK).
  bool m_bChanged = false;

  QRadioButton* PermanentRadio(int number) const;
  QRadioButton* NextRadio(int number) const;

 protected:
  // One radio of each group: its control ids (permanent, next), its text and its action.
  struct Choice {
    int permanentId;
    int nextId;
    uint32_t textId;
    int action;
  };
  EntryActionDialog(uint32_t templateId, uint32_t captionId, uint32_t textId, unsigned helpContext,
                    std::vector<Choice> choices, int defaultAction, int permanent, int next, QWidget* parent);

  void OnInitDialog() override;
  void OnOK() override;
  void OnButton(int id) override;
  unsigned HelpContext() const override { return helpContext_; }
  // The radio number for an action, -1 for none.
  virtual int numberOf(int action) const = 0;

 private:
  int checked(const std::vector<QRadioButton*>& radios) const;
  static void check(const std::vector<QRadioButton*>& radios, int number);

  uint32_t captionId_;
  uint32_t textId_;
  unsigned helpContext_;
  std::vector<Choice> choices_;
  int defaultAction_;
  std::vector<QRadioButton*> permanent_;
  std::vector<QRadioButton*> next_;
  int startPermanent_ = -1;
  int startNext_ = -1;
};

class CONDSETTINGS_UI_EXPORT SystemActionDialog : public EntryActionDialog {
 public:
  static constexpr uint32_t kTemplateId = 107;
  SystemActionDialog(int permanent, int next, QWidget* parent = nullptr);

 protected:
  int numberOf(int action) const override;
};

class CONDSETTINGS_UI_EXPORT InstallActionDialog : public EntryActionDialog {
 public:
  static constexpr uint32_t kTemplateId = 134;
  InstallActionDialog(int permanent, int next, QWidget* parent = nullptr);

 protected:
  int numberOf(int action) const override;
};

// The program's help file (the start sets it; it gives the one it replaces) and the help
// of one of its windows: there are no help files to open on this system, so the file and
// topic are only logged.
CONDSETTINGS_UI_EXPORT QString setHelpFile(const QString& file);
CONDSETTINGS_UI_EXPORT QString helpFile();
CONDSETTINGS_UI_EXPORT void showHelp(unsigned context);

}  // namespace condsettings
