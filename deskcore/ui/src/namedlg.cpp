/*
 * Asks for one name in a labelled edit field. The constructor builds the controls, and
 * OnInitDialog fills them from m_texts and m_strName, so both must be set before the dialog runs.
 * OnOK puts the accepted name back into m_strName.
 */
#include "deskcore/ui/namedlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "deskcore/ui/orvoedit.h"
#include "deskcore/ui/uistrings.h"

using deskcore::ui::LoadUiString;

// An empty text counts as blank too, because the loop finds no character to refuse it.
bool IsBlankName(const QString& text) {
  for (QChar c : text)
    if (!c.isSpace()) return false;
  return true;
}

CNameEntryDlg::CNameEntryDlg(uint32_t templateId, QWidget* parent, int labelId, int maxChars,
                             unsigned helpContext)
    : CBaseDialog(templateId, parent, 1, 0), m_nHelpContext(helpContext) {
  m_pLabel = new QLabel(this);
  platform::setControlId(m_pLabel, labelId);
  m_edit = new COrvoEdit(this);
  platform::setControlId(m_edit, kEditId);
  m_edit->SetMaxChars(maxChars);
  m_pLabel->setBuddy(m_edit);
  auto* fields = new QVBoxLayout;
  fields->addWidget(m_pLabel);
  fields->addWidget(m_edit);
  fields->addStretch();
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(makeButton(LoadUiString(deskcore::ui::IDS_OK_BUTTON), platform::IDOK, true));
  buttons->addWidget(makeButton(LoadUiString(deskcore::ui::IDS_CANCEL_BUTTON), platform::IDCANCEL));
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(fields, 1);
  layout->addLayout(buttons);
}

CNameEntryDlg::~CNameEntryDlg() = default;

void CNameEntryDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  setWindowTitle(m_texts.caption);
  m_pLabel->setText(m_texts.label);
  m_edit->SetWindowText(m_strName);
  m_edit->selectAll();
  m_edit->setFocus();
}

void CNameEntryDlg::OnOK() {
  const QString text = m_edit->GetWindowText();
  // A blank name leaves the dialog open and m_strName unchanged, and focus returns to the field.
  if (IsBlankName(text)) {
    platform::MessageBox(this, m_texts.emptyMessage, m_texts.emptyCaption,
                         platform::MB_OK | platform::MB_ICONEXCLAMATION);
    m_edit->setFocus();
    return;
  }
  // The name is stored as typed: " Lists " keeps its outer spaces, as IsBlankName only tests the
  // text.
  m_strName = text;
  EndDialog(platform::IDOK);
}
