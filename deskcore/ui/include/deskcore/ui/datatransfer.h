#pragma once
// The base of a module's data transfer: records dropped on a drag target go to that
// program. A word processor gets a flat OpenDocument text and a spreadsheet a flat
// OpenDocument spreadsheet, which the module's derived transfer fills (OLETransferTo...);
// the file is then written into the Transfer folder of the user's folder and opened
// with the desktop's program for its type. Other programs are started, the clipboard is
// the module's own business.
//
// While a transfer runs, m_bTransferring is set, and the desktop program refuses a
// Vexlink operation meanwhile.
#include <QString>
#include <memory>

#include "deskcore/deskcore_ui_export.h"
#include "deskcore/opendocument.h"

class CDragReceptacle;

class DESKCORE_UI_EXPORT CDataTransfer {
 public:
  explicit CDataTransfer(CDragReceptacle* target);
  virtual ~CDataTransfer();
  CDataTransfer(const CDataTransfer&) = delete;
  CDataTransfer& operator=(const CDataTransfer&) = delete;

  // The derived transfer: the records into the document or sheet started below, or onto
  // the clipboard. Non-zero when done.
  virtual int OLETransferToMSWord();
  virtual int OLETransferToMSExcel();
  virtual int TransferToClipboard() = 0;
  // The text of a string id (the module's own, the library's, the settings vocabulary).
  virtual QString Item(unsigned id);
  // Each tab becomes four blanks and each LF goes; then each CR becomes the character 1.
  virtual void CleanStringForTable(QString& text);
  // Columns 1 to 6 as wide as their texts (the arguments are not used); 1, or 0 without a
  // sheet.
  virtual int AutoFitExcelColumns(int first, int last);
  // Columns first to last aligned (-4131 left, -4108 centre, -4152 right); 1, or 0
  // without a sheet or when first is above last.
  virtual int AlignExcelColumns(int first, int last, int alignment);

  static int IsTransferring() { return m_bTransferring; }
  // Runs the transfer to the target (see the class comment); its answer.
  int InitiateDataTransfer();
  // Start a text document or a spreadsheet of one sheet (kept for a second transfer).
  int InitiateOLEToMSWord();
  int InitiateOLEToMSExcel();
  // A cell of the sheet, rows and columns from 1: 1, or 0 without a sheet or outside it.
  int SetValueInCell(const QString& text, long row, long column);
  // The newest of the names (separated by tabs) that the format (a string id with "%1",
  // 224 "Document%1") makes, by its number; empty when none (or only number 0) is there.
  QString GetMostRecentDoc(const QString& names, unsigned formatId);
  // Removes every CR.
  static void TerminateRetChar(QString& text);
  // Asks the derived transfer to stop.
  void TerminateDataXfer() { m_bTerminate = 1; }

  CFlatTextDocument* Document() const { return m_pWord.get(); }
  CFlatSpreadsheet* Sheet() const { return m_pExcel.get(); }
  // The file of the last transfer to a document or sheet.
  QString GetTransferFile() const { return m_strFile; }

  // Set while a transfer runs (the desktop program reads it).
  static int m_bTransferring;

 protected:
  CDragReceptacle* m_pTarget;
  int m_nDerived = 0;  // for the derived transfer
  int m_nColumnValue = 8;
  int m_bTerminate = 0;

 private:
  // Writes a finished document into the user's Transfer folder and opens it.
  int publish(const QByteArray& bytes, unsigned nameFormatId, const QString& extension);

  std::unique_ptr<CFlatTextDocument> m_pWord;
  std::unique_ptr<CFlatSpreadsheet> m_pExcel;
  QString m_strFile;
};
