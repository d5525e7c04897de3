/*
 * Base of the dialogs that tell the desktop program when they come and go, and that bring F1 and
 * the help button to one OnHelp. The reports follow the object's life, not its visibility: the
 * constructor sends 1 and the destructor 0, both only with a non-zero m_nNotifyFlag.
 */
#include "deskcore/ui/basedialog.h"

#include <QKeyEvent>

#include "deskcore/deskmessages.h"
#include "deskcore/strings.h"
#include "deskcore/ui/uistrings.h"
#include "platform/messagebox.h"
#include "platform/resources.h"

using namespace deskcore::ui;

CBaseDialog::CBaseDialog(uint32_t templateId, QWidget* parent, int notifyFlag, int notifyValue)
    : platform::Dialog(parent, templateId), m_nNotifyFlag(notifyFlag), m_nNotifyValue(notifyValue) {
  report(1);
}

CBaseDialog::~CBaseDialog() { report(0); }

void CBaseDialog::report(int opened) {
  if (m_nNotifyFlag) DeskReportDialog(opened, m_nNotifyValue);
}

void CBaseDialog::OnInitDialog() {
  UsePlainTypeface(this);
  platform::Dialog::OnInitDialog();
}

// Template 103 (0x67) gives 0x20067; a dialog with a different help number overrides this.
unsigned CBaseDialog::HelpContext() const { return 0x20000 + templateId(); }

void CBaseDialog::OnHelp() { ShowHelpContext(HelpContext()); }

void CBaseDialog::keyPressEvent(QKeyEvent* event) {
  // Only plain F1 asks for help; with a modifier held, the key goes on to the platform dialog.
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    OnHelp();
    return;
  }
  platform::Dialog::keyPressEvent(event);
}

void CBaseDialog::OnButton(int id) {
  if (id == IDHELP) OnHelp();
}

void ShowHelpContext(unsigned context) {
  platform::AfxMessageBox(platform::FormatString(LoadUiString(IDS_NO_HELP), {QString::number(context, 16)}),
                          platform::MB_OK | platform::MB_ICONINFORMATION);
}
