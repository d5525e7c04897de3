#pragma once
// "Specify Export Fields" (dialog 4015): the user takes or leaves out fields and drags
// them into order; OK writes the export file and says how it went.
#include <QString>
#include <memory>
#include "transfermod/transfermod_export.h"

#include "deskcore/ui/basedialog.h"
#include "transfermod/exportwriter.h"

class CFieldList;

class TRANSFERMOD_EXPORT CExpFlds : public CBaseDialog {
 public:
  static constexpr uint32_t kTemplateId = 4015;
  static constexpr int kFieldListId = 4021;

  CExpFlds(QWidget* parent, int format, const QString* path, rectables::CAddressTable* table);
  CExpFlds(QWidget* parent, int format, const QString* path, rectables::CMemoTable* table);
  CExpFlds(QWidget* parent, int format, const QString* path, rectables::CExpenseTable* table);
  ~CExpFlds() override;

  // Non-zero when an export file of the format can be written at the path; nothing on
  // disk changes. Otherwise `message` is "Export error: " and the reason.
  static int CanOpenExportFile(int format, const QString& path, QString& message);

  // Fills the field list in the fields' order.
  void FillListBox();
  CFieldList* FieldList() const { return m_pFieldList; }
  // The fields while the dialog is open; null once it closed.
  CGetImportFields* Fields() const { return m_writer ? &m_writer->Fields() : nullptr; }

 protected:
  void OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  explicit CExpFlds(QWidget* parent, std::unique_ptr<transfermod::ExportWriter> writer);

  std::unique_ptr<transfermod::ExportWriter> m_writer;
  CFieldList* m_pFieldList = nullptr;
};
