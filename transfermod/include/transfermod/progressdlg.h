#pragma once
// Small dialogs the library lends its callers: the import progress window (4017) and the
// warning that hidden private records are not exported (4018).
#include "deskcore/ui/basedialog.h"
#include "transfermod/transfermod_export.h"

class QLabel;

// "Import": a modeless window with a text (4034) and a counter (4033).
class TRANSFERMOD_EXPORT CImportProgressDlg : public CBaseDialog {
 public:
  static constexpr uint32_t kTemplateId = 4017;
  static constexpr int kCounterId = 4033;
  static constexpr int kTextId = 4034;

  explicit CImportProgressDlg(QWidget* parent = nullptr);
  ~CImportProgressDlg() override;

  // Shows the number ("%i") and paints it at once.
  void SetCounter(int number);
  void SetText(const QString& text);

 private:
  QLabel* m_pText = nullptr;
  QLabel* m_pCounter = nullptr;
};

// "Exporting Non-Private Records Only": Export (IDOK) or Cancel.
class TRANSFERMOD_EXPORT CExportNonPrivateDlg : public CBaseDialog {
 public:
  static constexpr uint32_t kTemplateId = 4018;

  explicit CExportNonPrivateDlg(QWidget* parent = nullptr);
  ~CExportNonPrivateDlg() override;
};
