#pragma once
// The base of every module's view: go-to and global find for the shell, the transfer
// category, the view-state messages, menu merging into the main window, the help
// context, and a printing framework that prints a module's records page by page between
// a page header and a page footer, in one or two columns, within the shell's margins.
#include <QFont>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "deskcore/deskcore_ui_export.h"
#include "deskcore/globalfind.h"
#include "deskcore/rect.h"
#include "deskcore/ui/printitems.h"
#include "platform/localtime.h"
#include "platform/ui/view.h"

class QMenu;

class DESKCORE_UI_EXPORT CComponentView : public platform::View {
 public:
  explicit CComponentView(uint32_t templateId, QWidget* parent = nullptr);
  ~CComponentView() override;

  // --- find and go-to (the shell's Find) --------------------------------------------
  virtual void ResetGlobalFind();
  // Note the order: match case first here, whole word first in SetFindParameters.
  virtual int GlobalFind(CGlobalFindInfo* info, const QString& text, int matchCase, int wholeWord);
  virtual int GotoItem();
  void SetFindParameters(const QString& text, int wholeWord, int matchCase);
  // A null text empties the find text.
  void SetGotoItem(long item, const char* text);
  void SetGotoItem(long item, const QString& text);
  long GetGotoItem() const { return m_lGotoItem; }
  const QString& GetFindText() const { return m_strFindText; }
  int IsFindWholeWord() const { return m_bFindWholeWord; }
  int IsFindMatchCase() const { return m_bFindMatchCase; }

  // The system's settings changed: the base redraws the whole view at once.
  virtual void SystemParametersChanged();

  // --- plain state ------------------------------------------------------------------
  void SetTransferCategory(int category) { m_nTransferCategory = category; }
  int GetTransferCategory() const { return m_nTransferCategory; }
  void SetListSelectionBool(int on) { m_bListSelection = on; }
  int GetListSelectionBool() const { return m_bListSelection; }
  void SetActiveViewID(int id) { m_nActiveViewId = id; }
  int GetActiveViewID() const { return m_nActiveViewId; }
  void SetSelectedAddrItem(int item) { m_nSelectedAddrItem = item; }
  int GetSelectedAddrItem() const { return m_nSelectedAddrItem; }
  void SetSelectedTodoItem(int item) { m_nSelectedTodoItem = item; }
  int GetSelectedTodoItem() const { return m_nSelectedTodoItem; }
  uint32_t GetTemplateId() const { return m_nTemplateId; }
  // The help topic of the view: 0x20000 + its template id.
  uint32_t GetHelpContext() const { return 0x20000 + m_nTemplateId; }

  // --- menu merging (the main window's menu at position pos) -------------------------
  // Each does nothing when there is no main frame or no such sub-menu.
  void InsertComponentMenuItems(unsigned pos, int position, QMenu* menu, int separator);
  void InsertComponentMenuItems(unsigned pos, unsigned beforeCommand, QMenu* menu);
  void AppendComponentMenuItems(unsigned pos, QMenu* menu, int separator);
  void RemoveComponentMenuItems(unsigned pos, QMenu* menu);
  // A negative position counts from the end of the sub-menu.
  void RemoveComponentMenuItems(unsigned pos, int position, unsigned count);

  // Starts the clipboard viewer (string 351); says so when there is none (352).
  int ActivateClipboardViewer(int unused);

  // The view-state messages 0x83F1-0x83F6 and the help messages.
  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

  // The three view states shared by every view of the program.
  static int m_bSetAddrSwitchApplicationState;
  static int m_bSetToDoSwitchApplicationState;
  static int m_bSetToDoSortedApplicationState;

  // --- printing ---------------------------------------------------------------------
  bool OnPreparePrinting(platform::PrintInfo& info) override;
  void OnBeginPrinting(QPainter& painter, platform::PrintInfo& info) override;
  void OnPrepareDC(QPainter& painter, platform::PrintInfo* info) override;
  void OnPrint(QPainter& painter, platform::PrintInfo& info) override;
  void OnEndPrinting(QPainter& painter, platform::PrintInfo& info) override;

  // The seven print fonts of a print job, sized for its printer.
  struct PrintFonts {
    QFont title;      // 18 point bold
    QFont subTitle;   // 12 point bold
    QFont small;      // 8 point
    QFont smallBold;  // 8 point bold
    QFont large;      // 14 point bold
    QFont text;       // 10 point
    QFont textBold;   // 10 point bold
  };

  // Fills one column (or the page) with record items from the current index on.
  virtual void PrintRecords(QPainter* dc, CRect& area);
  // Makes the print fonts for the printer the painter draws on.
  virtual void CreatePrintFonts(QPainter* dc);
  // The fonts of the print job under way; null outside a print job.
  PrintFonts* GetPrintFonts() { return m_printFonts ? &*m_printFonts : nullptr; }
  virtual void CustomizePrintDlg(platform::PrintInfo& info);
  // Fills m_printItems with what to print; false shows the print dialog again.
  virtual int InitItemsToPrint(platform::PrintInfo* info);
  virtual int TwoColumnPrintFormat();
  // New items for the loop, which owns them; a null record item skips the record. Items
  // borrow the print fonts, which last until the job ends.
  virtual std::unique_ptr<CRecordPrintItem> GetRecordPrintItem(int index);
  virtual std::unique_ptr<CPageHeader> GetPageHeader();
  virtual std::unique_ptr<CPageFooter> GetPageFooter(int page);
  virtual QString GetPrintRangeLabelForRec(int index, eBriefOption option);

  const CRect& GetMargins() const { return m_rcMargins; }
  const std::vector<unsigned>& GetItemsToPrint() const { return m_printItems; }
  int GetPrintIndex() const { return m_nPrintIndex; }

 protected:
  long m_lGotoItem = -1;
  QString m_strFindText;
  int m_bFindWholeWord = 0;
  int m_bFindMatchCase = 0;
  int m_nGlobalFindPos = 0;
  int m_nTransferCategory = -1;
  int m_bListSelection = 0;
  platform::TimeValue m_timePrintStart = 0;
  int m_nPrintIndex = -1;
  int m_bPrintContinues = 0;
  // The record item that the page loop is printing (it may go on on the next page).
  std::unique_ptr<CRecordPrintItem> m_pPrintItem;
  std::vector<unsigned> m_printItems;
  std::optional<PrintFonts> m_printFonts;
  CRect m_rcMargins{250, 250, 250, 250};
  uint32_t m_nTemplateId;
  int m_nActiveViewId = 0;
  int m_nSelectedAddrItem = -1;
  int m_nSelectedTodoItem = -1;

 private:
  // A print font by its place in PrintFonts; null outside a print job.
  QFont* printFont(QFont PrintFonts::*font);
  // Columns in a row that the same record continued from the top of an empty column;
  // past a limit it is printed in its short form, so that a page always makes progress.
  int m_nContinuedColumns = 0;
};
