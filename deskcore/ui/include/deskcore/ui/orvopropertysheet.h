#pragma once
// The shared property sheet: the platform's sheet with the library's texts on its
// buttons ("OK", and "&Help" when the sheet has a Help button).
#include "deskcore/deskcore_ui_export.h"
#include "platform/ui/propertysheet.h"

class DESKCORE_UI_EXPORT COrvoPropertySheet : public platform::PropertySheet {
 public:
  COrvoPropertySheet();
  // Caption by string id (the library's texts first) or as text; the page shown first.
  COrvoPropertySheet(uint32_t captionId, QWidget* parent, int selectPage = 0);
  COrvoPropertySheet(const QString& caption, QWidget* parent, int selectPage = 0);
  ~COrvoPropertySheet() override;

  static constexpr int kHelpButtonId = 9;

 protected:
  void OnInitDialog() override;
};
