#pragma once
// "Export To File" (dialog 4028): the file dialog with the file types as "Expor&t as:",
// a "Range:" choice of "&All" (4029) or "&Currently selected records" (4031), and
// "E&xport", Cancel and Help.
#include <QFileDialog>
#include <cstdint>
#include "transfermod/transfermod_export.h"

class QRadioButton;

class TRANSFERMOD_EXPORT CExpFileDialog : public QFileDialog {
  Q_OBJECT
 public:
  static constexpr uint32_t kTemplateId = 4028;
  static constexpr int kTypeComboId = 1136;
  static constexpr int kAllId = 4029;
  static constexpr int kSelectedId = 4031;
  static constexpr unsigned kHelpContext = 135109;
  // The flags that act here.
  static constexpr uint32_t OFN_OVERWRITEPROMPT = 0x2;
  static constexpr uint32_t OFN_FILEMUSTEXIST = 0x1000;

  // `filter` is pairs "description|patterns|"; each becomes "description (patterns)".
  // `parent` is not used: the dialog belongs to the application's main window. With
  // allowSelected 0 the second range choice is disabled.
  CExpFileDialog(int open, const char* defaultExtension, const char* fileName, uint32_t flags,
                 const char* filter, QWidget* parent, int allowSelected);
  ~CExpFileDialog() override;

  // IDOK or IDCANCEL.
  int DoModal();
  // Non-zero when All was chosen at OK (0 before the dialog ran).
  int ExportAll() const { return m_nRange == 0 ? 1 : 0; }
  // -1 before the dialog ran, then 0 All, 1 Currently selected records.
  int m_nRange = -1;

  QString GetPathName() const;
  // The chosen type, from 1.
  int GetFilterIndex() const;

  void accept() override;

 protected:
  void OnInitDialog();
  void OnHelp();

 private:
  uint32_t m_nFlags;
  int m_nAllowSelected;
  QStringList m_filters;
  QRadioButton* m_pAll = nullptr;
  QRadioButton* m_pSelected = nullptr;
};
