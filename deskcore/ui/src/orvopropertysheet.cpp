/*
 * Builds a property sheet whose caption comes as text or as a UI string id, and labels its OK and
 * Help buttons from the UI strings once the base class has initialised the dialog.
 */
#include "deskcore/ui/orvopropertysheet.h"

#include <QPushButton>

#include "deskcore/ui/uistrings.h"
#include "platform/messagebox.h"

using namespace deskcore::ui;

COrvoPropertySheet::COrvoPropertySheet() : platform::PropertySheet(QString()) {}

COrvoPropertySheet::COrvoPropertySheet(uint32_t captionId, QWidget* parent, int selectPage)
    : platform::PropertySheet(LoadUiString(captionId), parent, selectPage) {}

COrvoPropertySheet::COrvoPropertySheet(const QString& caption, QWidget* parent, int selectPage)
    : platform::PropertySheet(caption, parent, selectPage) {}

COrvoPropertySheet::~COrvoPropertySheet() = default;

void COrvoPropertySheet::OnInitDialog() {
  platform::PropertySheet::OnInitDialog();
  // A button that is not found is passed over.
  if (QPushButton* ok = button(platform::IDOK)) ok->setText(LoadUiString(IDS_OK_BUTTON));
  if (auto* help = item<QPushButton>(kHelpButtonId)) help->setText(LoadUiString(IDS_HELP_BUTTON));
}
