#pragma once
// The base of every dialog of the desktop side. With its notify flag set it tells the
// program's main window (WM_DESK_DIALOGCOUNT, 0xBEC7) when the dialog object comes into
// being (wParam 1) and when it goes (wParam 0), with the notify value as lParam: 1 makes
// the dialog block a Vexlink operation, 0 only counts it. The reports follow the object,
// not its window: a dialog built and never shown is counted until it is destroyed.
#include <cstdint>

#include "deskcore/deskcore_ui_export.h"
#include "platform/messagebox.h"
#include "platform/ui/dialog.h"

class DESKCORE_UI_EXPORT CBaseDialog : public platform::Dialog {
 public:
  CBaseDialog(uint32_t templateId, QWidget* parent, int notifyFlag, int notifyValue);
  ~CBaseDialog() override;

  int NotifyFlag() const { return m_nNotifyFlag; }
  int NotifyValue() const { return m_nNotifyValue; }

 protected:
  void OnInitDialog() override;
  // The help topic of the dialog: 0x20000 + its template id, unless a dialog says
  // otherwise.
  virtual unsigned HelpContext() const;
  // The Help button of the library's dialogs and F1: the dialog's help topic.
  void OnHelp();
  void OnButton(int id) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void report(int opened);

  int m_nNotifyFlag;
  int m_nNotifyValue;
};

// The help of a dialog or command by its help context (0x20000 + template id, ...): the
// suite has no help files, so this says so.
DESKCORE_UI_EXPORT void ShowHelpContext(unsigned context);

// The Help button's id.
inline constexpr int IDHELP = 9;
