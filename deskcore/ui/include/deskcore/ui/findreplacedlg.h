#pragma once
// The shared find dialog: a modeless find-only dialog ("Fi&nd what:", whole word, match
// case, an up/down choice that callers may hide, "&Find Next" and "Cancel"; no Help
// button). Each Find Next and the closing are told to its owner with findReplace();
// the owner reads the request from the dialog, as with the window system's find message
// "commdlg_FindReplace". OnTextNotFound (or command 999) shows the error text set by the
// owner. The dialog deletes itself when it closes.
#include <QString>

#include "deskcore/deskcore_ui_export.h"
#include "platform/ui/dialog.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QGroupBox;

class DESKCORE_UI_EXPORT COrvoFindReplaceDlg : public platform::Dialog {
  Q_OBJECT
 public:
  // The window system's find flags.
  static constexpr unsigned FR_DOWN = 0x1;
  static constexpr unsigned FR_WHOLEWORD = 0x2;
  static constexpr unsigned FR_MATCHCASE = 0x4;
  static constexpr unsigned FR_FINDNEXT = 0x8;
  static constexpr unsigned FR_DIALOGTERM = 0x40;
  static constexpr unsigned FR_SHOWHELP = 0x80;
  static constexpr unsigned FR_NOUPDOWN = 0x400;
  static constexpr unsigned FR_HIDEUPDOWN = 0x4000;
  // Control ids of the find dialog.
  static constexpr int kFindWhatId = 1152;
  static constexpr int kWholeWordId = 1040;
  static constexpr int kMatchCaseId = 1041;
  static constexpr int kUpId = 1056;
  static constexpr int kDownId = 1057;
  static constexpr int kHelpId = 1038;
  static constexpr int kTextNotFoundCommand = 999;

  COrvoFindReplaceDlg();
  ~COrvoFindReplaceDlg() override;

  // Shows the dialog modeless, owned by `parent`. Only the find form exists here (the
  // suite never replaces); findOnly is kept for the callers.
  bool Create(bool findOnly, const QString& findWhat, const QString& replaceWith, unsigned flags,
              QWidget* parent);
  unsigned Flags() const { return m_nFlags; }

  void SetErrorText(const QString& text) { m_strErrorText = text; }
  QString ErrorText() const { return m_strErrorText; }

  // The request just told: Find Next, or the dialog closing.
  bool FindNext() const { return m_nFlags & FR_FINDNEXT; }
  bool IsTerminating() const { return m_nFlags & FR_DIALOGTERM; }
  QString GetFindString() const;
  bool MatchCase() const;
  bool MatchWholeWord() const;
  bool SearchDown() const;

  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

  // Shows the error text in a message box over the dialog.
  void OnTextNotFound();

 signals:
  void findReplace();

 protected:
  void OnOK() override;      // Find Next
  void OnCancel() override;  // closes
  void closeEvent(QCloseEvent* event) override;

 private:
  QLineEdit* m_pFindWhat = nullptr;
  QCheckBox* m_pWholeWord = nullptr;
  QCheckBox* m_pMatchCase = nullptr;
  QGroupBox* m_pDirection = nullptr;
  QRadioButton* m_pUp = nullptr;
  QRadioButton* m_pDown = nullptr;
  QWidget* m_pHelp = nullptr;
  unsigned m_nFlags = 0;
  QString m_strErrorText;
  bool m_bClosing = false;
};
