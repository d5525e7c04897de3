/*
 * Shows a find dialog that stays open while its owner does the searching. Create moves the options
 * from the flags into the controls. OnOK and OnCancel mark in m_nFlags whether the next match is
 * wanted or the dialog is ending, then emit findReplace, and the owner reads the flags and the
 * controls in answer. A search that fails comes back through OnTextNotFound, called directly or by
 * a command message.
 */
#include "deskcore/ui/findreplacedlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "deskcore/deskmessages.h"
#include "deskcore/ui/uistrings.h"
#include "platform/messagebox.h"

using namespace deskcore::ui;

COrvoFindReplaceDlg::COrvoFindReplaceDlg() : platform::Dialog(nullptr) {
  setWindowTitle(LoadUiString(IDS_FIND_CAPTION));
  auto* label = new QLabel(LoadUiString(IDS_FIND_WHAT), this);
  m_pFindWhat = new QLineEdit(this);
  label->setBuddy(m_pFindWhat);
  platform::setControlId(m_pFindWhat, kFindWhatId);
  m_pWholeWord = new QCheckBox(LoadUiString(IDS_FIND_WHOLE_WORD), this);
  platform::setControlId(m_pWholeWord, kWholeWordId);
  m_pMatchCase = new QCheckBox(LoadUiString(IDS_FIND_MATCH_CASE), this);
  platform::setControlId(m_pMatchCase, kMatchCaseId);
  m_pDirection = new QGroupBox(LoadUiString(IDS_FIND_DIRECTION), this);
  m_pUp = new QRadioButton(LoadUiString(IDS_FIND_UP), m_pDirection);
  platform::setControlId(m_pUp, kUpId);
  m_pDown = new QRadioButton(LoadUiString(IDS_FIND_DOWN), m_pDirection);
  platform::setControlId(m_pDown, kDownId);
  auto* direction = new QHBoxLayout(m_pDirection);
  direction->addWidget(m_pUp);
  direction->addWidget(m_pDown);
  QPushButton* findNext = makeButton(LoadUiString(IDS_FIND_NEXT), platform::IDOK, true);
  // The field starts empty, so the button starts disabled. After that textChanged keeps them in
  // step, also when Create fills in the text.
  findNext->setEnabled(false);
  connect(m_pFindWhat, &QLineEdit::textChanged, findNext,
          [findNext](const QString& t) { findNext->setEnabled(!t.isEmpty()); });
  QPushButton* cancel = makeButton(LoadUiString(IDS_CANCEL_BUTTON), platform::IDCANCEL);
  QPushButton* help = makeButton(LoadUiString(IDS_HELP_BUTTON), kHelpId);
  m_pHelp = help;

  auto* grid = new QGridLayout(this);
  auto* what = new QHBoxLayout;
  what->addWidget(label);
  what->addWidget(m_pFindWhat);
  grid->addLayout(what, 0, 0, 1, 2);
  auto* checks = new QVBoxLayout;
  checks->addWidget(m_pWholeWord);
  checks->addWidget(m_pMatchCase);
  grid->addLayout(checks, 1, 0);
  grid->addWidget(m_pDirection, 1, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(findNext);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  buttons->addStretch();
  grid->addLayout(buttons, 0, 2, 2, 1);
}

COrvoFindReplaceDlg::~COrvoFindReplaceDlg() = default;

// The first argument and the third are ignored, as there is no replace field.
bool COrvoFindReplaceDlg::Create(bool, const QString& findWhat, const QString&, unsigned flags,
                                 QWidget* parent) {
  m_nFlags = flags & ~FR_SHOWHELP;
  if (parent) {
    // The flags are passed along because setParent replaces them. Without Qt::Dialog this would
    // become a plain child drawn inside the parent instead of a window of its own.
    setParent(parent, windowFlags() | Qt::Dialog);
    setWindowModality(Qt::NonModal);
  }
  m_pFindWhat->setText(findWhat);
  m_pWholeWord->setChecked(m_nFlags & FR_WHOLEWORD);
  m_pMatchCase->setChecked(m_nFlags & FR_MATCHCASE);
  (m_nFlags & FR_DOWN ? m_pDown : m_pUp)->setChecked(true);
  // Hiding the group doesn't clear its buttons, so SearchDown still answers by FR_DOWN when the
  // user has no choice of direction.
  m_pDirection->setVisible(!(m_nFlags & FR_HIDEUPDOWN));
  m_pDirection->setEnabled(!(m_nFlags & FR_NOUPDOWN));
  m_pHelp->setVisible(false);
  return platform::Dialog::Create();
}

// These four read the controls and not m_nFlags, whose option bits stay as Create received them.
QString COrvoFindReplaceDlg::GetFindString() const { return m_pFindWhat->text(); }
bool COrvoFindReplaceDlg::MatchCase() const { return m_pMatchCase->isChecked(); }
bool COrvoFindReplaceDlg::MatchWholeWord() const { return m_pWholeWord->isChecked(); }
bool COrvoFindReplaceDlg::SearchDown() const { return m_pDown->isChecked(); }

void COrvoFindReplaceDlg::OnOK() {
  if (m_pFindWhat->text().isEmpty()) return;
  // Both request bits are cleared before one is set, so the owner never sees them together. The
  // dialog stays open for the next search.
  m_nFlags = (m_nFlags & ~(FR_DIALOGTERM | FR_FINDNEXT)) | FR_FINDNEXT;
  emit findReplace();
}

void COrvoFindReplaceDlg::OnCancel() {
  // A second call can come from closeEvent, or from an owner that closes the dialog while it
  // handles the signal. The guard keeps the signal and the deletion to one time.
  if (m_bClosing) return;
  m_bClosing = true;
  m_nFlags = (m_nFlags & ~FR_FINDNEXT) | FR_DIALOGTERM;
  // The signal goes out while the dialog is still whole, so the owner can read the flags and drop
  // its pointer. deleteLater then waits for the event loop, when the handlers on the stack have
  // returned.
  emit findReplace();
  hide();
  deleteLater();  // the dialog goes with its window
}

void COrvoFindReplaceDlg::closeEvent(QCloseEvent* event) {
  OnCancel();
  event->accept();
}

void COrvoFindReplaceDlg::OnTextNotFound() {
  // The owner has to set m_strErrorText before this is called.
  platform::MessageBox(this, m_strErrorText, platform::applicationCaption(), platform::MB_OK);
}

platform::LRESULT COrvoFindReplaceDlg::OnMessage(uint32_t msg, platform::WPARAM wParam,
                                                 platform::LPARAM lParam) {
  if (msg == platform::WM_COMMAND && platform::LOWORD(wParam) == kTextNotFoundCommand) {
    OnTextNotFound();
    return 0;
  }
  if (msg == platform::WM_COMMAND && platform::LOWORD(wParam) == platform::IDCANCEL) {
    OnCancel();
    return 0;
  }
  if (msg == WM_COMMANDHELP) return 1;  // no help, and nothing else
  return platform::Dialog::OnMessage(msg, wParam, lParam);
}
