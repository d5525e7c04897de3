#pragma once
// The "Note Editor": a note field (edit 157, a COrvoEdit of at most 4096 characters that
// keeps Enter for new lines) under a toolbar with Cut, Copy, Paste and Undo, with OK,
// Cancel and "&Help". The caller fills m_strNote before DoModal and reads it after OK.
// Finding in the note and printing it are offered to derived dialogs.
#include <QFont>
#include <QPointer>
#include <QString>
#include <memory>

#include "deskcore/deskcore_ui_export.h"
#include "deskcore/ui/basedialog.h"

class COrvoEdit;
class COrvoFindReplaceDlg;
class QAction;
class QFontMetrics;
class QPaintDevice;
class QPrinter;
class QPushButton;
class QToolBar;

class DESKCORE_UI_EXPORT CNoteEditDlg : public CBaseDialog {
 public:
  static constexpr uint32_t kTemplateId = 118;
  static constexpr int kEditId = 157;
  static constexpr int kToolbarId = 999;
  static constexpr int ID_EDIT_UNDO = 551;
  static constexpr int ID_EDIT_CUT = 552;
  static constexpr int ID_EDIT_COPY = 553;
  static constexpr int ID_EDIT_PASTE = 554;
  static constexpr int kNoteLimit = 4096;
  // Tooltip texts fit the window system's 80-character buffer.
  static constexpr int kToolTipBuffer = 80;

  // The first form keeps the text as the title printed at the head of each page.
  CNoteEditDlg(const QString& title, QWidget* parent = nullptr);
  explicit CNoteEditDlg(QWidget* parent = nullptr);
  ~CNoteEditDlg() override;

  QString m_strNote;
  QString m_strTitle;

  COrvoEdit* Edit() const;
  // The toolbar (null when the setting turns it off) and its button of a command.
  QToolBar* ToolBar() const { return m_pToolBar; }
  QAction* ToolAction(int command) const;
  unsigned ToolbarBitmapId() const { return m_nToolbarBitmap; }
  COrvoFindReplaceDlg* FindDialog() const;

  // Puts the editor back to its state after construction (empty note, no find dialog,
  // the toolbar picture by the setting).
  void DoCommonCTORCode();

 protected:
  void OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  void OnUndo();
  void OnCut();
  void OnCopy();
  void OnPaste();
  // The tooltip of a toolbar command (cut to the 80-character buffer); empty for others.
  QString OnToolNeedText(int command) const;
  void UpdateToolbar();

  // Finding: the find dialog, its requests, and one search from the selection's end
  // (or from the top).
  void OnFind();
  void OnFindReplace();
  void FindNextString(int matchCase, int wholeWords, int fromTop);

  // Printing the note with a page footer, the title and the text, page by page.
  void OnPrint();
  // Prints on a printer already set up (the print dialog was answered).
  void PrintNote(QPrinter& printer);
  void CreatePrintFonts(const QPaintDevice* device);
  void DestroyPrintFonts();
  void TruncateMultiLineText(QString& text, const QFontMetrics& metrics, const QRect& rect);

  std::unique_ptr<QFont> m_pTitleFont, m_pFooterFont, m_pBodyFont, m_pBoldFont;

 private:
  void createToolbar();
  void closeFindDialog();

  unsigned m_nToolbarBitmap = 119;
  QToolBar* m_pToolBar = nullptr;
  COrvoEdit* m_pEdit = nullptr;
  QPushButton* m_pOK = nullptr;
  // Modeless and a child of this dialog once made; it deletes itself when it closes.
  QPointer<COrvoFindReplaceDlg> m_pFindDlg;
  QString m_strLastSearch;
};
