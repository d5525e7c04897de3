#include "deskcore/ui/basedialog.h"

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

void CBaseDialog::OnHelp() { ShowHelpContext(0x20000 + templateId()); }

void CBaseDialog::OnButton(int id) {
  if (id == IDHELP) OnHelp();
}

void ShowHelpContext(unsigned context) {
  platform::AfxMessageBox(platform::FormatString(LoadUiString(IDS_NO_HELP), {QString::number(context, 16)}),
                          platform::MB_OK | platform::MB_ICONINFORMATION);
}
