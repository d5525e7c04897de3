#pragma once
// The small dialogs that ask for one name (template texts: a label, edit 142, OK and
// Cancel): the new and renamed user or profile, the new and renamed category. OK with a
// name of blanks only says so and keeps the dialog open; otherwise the name is taken as
// typed, leading blanks and all.
#include <QString>

#include "deskcore/deskcore_ui_export.h"
#include "deskcore/ui/basedialog.h"

class COrvoEdit;
class QLabel;

class DESKCORE_UI_EXPORT CNameEntryDlg : public CBaseDialog {
 public:
  static constexpr int kEditId = 142;

  // The texts and limits a kind of name dialog shows.
  struct Texts {
    QString caption;
    QString label;
    QString emptyMessage;  // OK with a name of blanks only
    QString emptyCaption;
  };
  CNameEntryDlg(uint32_t templateId, QWidget* parent, int labelId, int maxChars, unsigned helpContext);
  ~CNameEntryDlg() override;

  COrvoEdit* Edit() const { return m_edit; }

  // The name: shown when the dialog opens, the text as typed after OK.
  QString m_strName;

 protected:
  void OnInitDialog() override;
  void OnOK() override;
  unsigned HelpContext() const override { return m_nHelpContext; }
  void SetTexts(const Texts& texts) { m_texts = texts; }

  COrvoEdit* m_edit = nullptr;

 private:
  QLabel* m_pLabel = nullptr;
  Texts m_texts;
  unsigned m_nHelpContext;
};

// True when the text holds nothing but white space.
DESKCORE_UI_EXPORT bool IsBlankName(const QString& text);
