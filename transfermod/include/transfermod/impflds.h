#pragma once
// "Specify Import Fields" (dialog 4016): the application's fields on the left face the
// current source record's columns on the right; the user drags fields to their columns,
// leaves fields out, scans the records and picks the source character set. OK imports
// into the table and keeps the order per user. CSubImpFlds is the same dialog that only
// chooses an order and hands it back as text (for a file link).
#include <QString>
#include <memory>
#include "transfermod/transfermod_export.h"

#include "deskcore/ui/basedialog.h"
#include "transfermod/importengine.h"

class CArrowButton;
class CDataList;
class CFieldList;
class QComboBox;
class QLabel;
namespace rectables {
class CBaseTable;
}

class TRANSFERMOD_EXPORT CImpFlds : public CBaseDialog {
 public:
  static constexpr uint32_t kTemplateId = 4016;
  static constexpr int kFileNameId = 4019;
  static constexpr int kRecordLabelId = 4020;
  static constexpr int kCharsetComboId = 4022;
  static constexpr int kDataInId = 4023;
  static constexpr int kPrevId = 4024;
  static constexpr int kNextId = 4025;
  static constexpr int kFieldListId = 4026;
  static constexpr int kDataListId = 4027;
  static constexpr int kResetId = 4032;
  static constexpr int kProgressCounterId = 4033;

  // Loads the source file while constructed: `result` is the load's outcome (0 read).
  CImpFlds(QWidget* parent, int format, const QString* templatePath, const QString* sourceFile,
           rectables::CAddressTable* table, int category, ImpError& result);
  CImpFlds(QWidget* parent, int format, const QString* templatePath, const QString* sourceFile,
           rectables::CMemoTable* table, int category, ImpError& result);
  CImpFlds(QWidget* parent, int format, const QString* templatePath, const QString* sourceFile,
           rectables::CExpenseTable* table, int category, ImpError& result);
  ~CImpFlds() override;

  // Replaces the table the records go into (of the dialog's application).
  void SetTable(rectables::CBaseTable* table) { m_pTable = table; }
  // The template's flag: 0 when its mappings could not be read.
  int IsTemplateFileValid() const { return m_engine ? m_engine->IsTemplateValid() : 1; }
  // The load's or the import's error text.
  QString errorText() const { return m_engine ? m_engine->errorText() : QString(); }

  CGetImportFields* Engine() const { return m_engine.get(); }
  CFieldList* FieldList() const { return m_pFieldList; }
  CDataList* DataList() const { return m_pDataList; }

  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

 protected:
  struct Target;
  CImpFlds(QWidget* parent, int format, const QString* templatePath, const QString* sourceFile,
           const Target& target, int category, ImpError& result);

  void OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnButton(int id) override;

  void OnButtonNext();
  void OnButtonPrev();
  void OnResetOrder();
  void FillFieldListBox();
  void FillDataListBox();
  void MatchListBoxes();
  void ResetFields();
  // Each field's position becomes the row of the field list that holds it.
  void TakePositionsFromList();
  // The stored order of the current user (the desktop setting), when it passes its checks.
  virtual void LoadFieldOrder();
  virtual void SaveFieldOrder();
  // Every CR LF becomes two blanks; 1 when one did.
  static int StripOutCRLFChars(QString& text);
  int Charset() const;
  bool TemplateGiven() const { return !m_strTemplate.isEmpty(); }

  std::unique_ptr<CGetImportFields> m_engine;
  const ImportRecord* m_pRecord = nullptr;

 private:
  void showRecordNumber();
  ImpError writeRecords(const ImportProgress& progress);

  AppID m_appId;
  int m_nCategory;
  rectables::CBaseTable* m_pTable;
  QString m_strTemplate;
  QString m_strFileName;     // the source's name in double quotes
  QString m_strRecordLabel;  // "Record n"
  CFieldList* m_pFieldList = nullptr;
  CDataList* m_pDataList = nullptr;
  CArrowButton* m_pPrev = nullptr;
  CArrowButton* m_pNext = nullptr;
  QComboBox* m_pCharset = nullptr;
  QLabel* m_pFileName = nullptr;
  QLabel* m_pRecordNumber = nullptr;
};

class TRANSFERMOD_EXPORT CSubImpFlds : public CImpFlds {
 public:
  // As CImpFlds, with the field order taken from `fieldOrder`; OK imports nothing.
  CSubImpFlds(QWidget* parent, int format, const QString* templatePath, const QString* sourceFile,
              rectables::CAddressTable* table, int category, ImpError& result, const QString& fieldOrder);
  CSubImpFlds(QWidget* parent, int format, const QString* templatePath, const QString* sourceFile,
              rectables::CMemoTable* table, int category, ImpError& result, const QString& fieldOrder);
  CSubImpFlds(QWidget* parent, int format, const QString* templatePath, const QString* sourceFile,
              rectables::CExpenseTable* table, int category, ImpError& result, const QString& fieldOrder);
  ~CSubImpFlds() override;

  // The order chosen, after OK.
  void GetFieldOrder(QString& order) const { order = m_strFieldOrder; }

 protected:
  void OnOK() override;
  void LoadFieldOrder() override;
  void SaveFieldOrder() override;

 private:
  QString m_strFieldOrder;
};
