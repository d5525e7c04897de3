/*
 * A confirmation dialog with a message and an optional archive check box, beside OK, Cancel and
 * Help buttons. The constructor builds the controls and keeps the texts; OnInitDialog fills them
 * in, and OnOK stores the user's choice in m_bArchive before closing.
 */
#include "deskcore/ui/purgedlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "deskcore/ui/bitmaps.h"
#include "deskcore/ui/uistrings.h"

using namespace deskcore::ui;

CPurgeDlg::CPurgeDlg(const QString& caption, const QString& message, const QString& checkText,
                     QWidget* parent)
    : CBaseDialog(kTemplateId, parent, 1, 0),
      m_strCaption(caption),
      m_strMessage(message),
      m_strCheck(checkText) {
  auto* icon = new QLabel(this);
  icon->setPixmap(LoadResourceBitmap(kDeskcoreModule, kIconBitmap));
  icon->setAlignment(Qt::AlignTop);
  m_pMessage = new QLabel(this);
  m_pMessage->setWordWrap(true);
  platform::setControlId(m_pMessage, kMessageId);
  m_pCheck = new QCheckBox(this);
  platform::setControlId(m_pCheck, kArchiveCheckId);
  auto* text = new QVBoxLayout;
  text->addWidget(m_pMessage);
  text->addWidget(m_pCheck);
  text->addStretch();
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(makeButton(LoadUiString(IDS_OK_BUTTON), platform::IDOK, true));
  buttons->addWidget(makeButton(LoadUiString(IDS_CANCEL_BUTTON), platform::IDCANCEL));
  buttons->addWidget(makeButton(LoadUiString(IDS_HELP_BUTTON), IDHELP));
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(icon);
  layout->addLayout(text, 1);
  layout->addLayout(buttons);
}

CPurgeDlg::~CPurgeDlg() = default;

void CPurgeDlg::OnInitDialog() {
  setWindowTitle(m_strCaption);
  m_pMessage->setText(m_strMessage);
  // m_bHideArchive has to be set before the dialog initialises, since the check box is hidden or
  // filled here.
  if (m_bHideArchive) {
    m_pCheck->hide();
  } else {
    m_pCheck->setText(m_strCheck);
    // A nonzero m_bArchive starts the box checked; OnOK writes back exactly 1 or 0.
    m_pCheck->setChecked(m_bArchive != 0);
  }
  CBaseDialog::OnInitDialog();
}

void CPurgeDlg::OnOK() {
  // With the box hidden, m_bArchive keeps the value it had.
  if (!m_bHideArchive) m_bArchive = m_pCheck->isChecked() ? 1 : 0;
  EndDialog(platform::IDOK);
}
