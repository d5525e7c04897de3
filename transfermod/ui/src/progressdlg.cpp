/*
 * Supplies two small dialogs: a record counter shown while an import runs, and a question answered
 * with an export or a cancel button. The counter has no buttons and is driven from outside through
 * SetCounter and SetText.
 */
#include "transfermod/progressdlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "transferui.h"

using transfermod::uiText;

CImportProgressDlg::CImportProgressDlg(QWidget* parent) : CBaseDialog(kTemplateId, parent, 0, 0) {
  setWindowTitle(uiText(IDS_IMPORT_CAPTION));
  m_pText = new QLabel(uiText(IDS_IMPORTING_RECORD), this);
  platform::setControlId(m_pText, kTextId);
  m_pCounter = new QLabel(this);
  // Room for seven digits is reserved, so the label keeps its width as the number grows from 9 to
  // 10 or 100.
  m_pCounter->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
  platform::setControlId(m_pCounter, kCounterId);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(m_pText);
  layout->addWidget(m_pCounter);
  layout->addStretch();
}

CImportProgressDlg::~CImportProgressDlg() = default;

void CImportProgressDlg::SetCounter(int number) {
  m_pCounter->setText(QString::number(number));
  // Painted immediately, since the import loop that reports the number does not return to the
  // event loop between records.
  m_pCounter->repaint();
}

void CImportProgressDlg::SetText(const QString& text) { m_pText->setText(text); }

CExportNonPrivateDlg::CExportNonPrivateDlg(QWidget* parent) : CBaseDialog(kTemplateId, parent, 1, 0) {
  setWindowTitle(uiText(IDS_NON_PRIVATE_CAPTION));
  auto* text = new QLabel(uiText(IDS_NON_PRIVATE_TEXT), this);
  text->setWordWrap(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(makeButton(uiText(IDS_EXPORT_BUTTON), platform::IDOK, true));
  buttons->addWidget(makeButton(uiText(IDS_BUTTON_CANCEL), platform::IDCANCEL));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addLayout(buttons);
  resize(380, 120);
}

CExportNonPrivateDlg::~CExportNonPrivateDlg() = default;
