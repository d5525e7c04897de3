/*
 * Builds the shell's password, splash and close-archive dialogs in code. The constructors make the
 * controls, give them their ids and lay them out, while OnInitDialog fills in what depends on the
 * constructor's arguments or on a loaded picture. The splash calls Create() in its own
 * constructor, whereas the password dialog waits for its caller to run it and reports a match
 * through IDOK.
 */
#include "shell/dialogs.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "deskcore/ui/bitmaps.h"
#include "deskcore/ui/bmpctrl.h"
#include "password/scramble.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "shell/strings.h"

namespace shell {
namespace {

const QString kShellModule = QStringLiteral("shell");

}  // namespace

// --- password ---------------------------------------------------------------------------

CPasswordDlg::CPasswordDlg(const QByteArray& storedPassword, const QString& userName, int enterCaption,
                           QWidget* parent)
    : CBaseDialog(kTemplateId, parent, 1, 0),
      m_bEnterCaption(enterCaption),
      m_strUserName(userName),
      m_storedPassword(storedPassword) {
  // Makes the shell's resources the current ones until the constructor ends, so the labels do not
  // depend on whose resources were current when the dialog was opened.
  const platform::ResourceScope shellTexts(&ShellResources());
  auto* userLabel = new QLabel(ShellString(IDS_PASSWORD_USER), this);
  m_userName = new QLabel(this);
  platform::setControlId(m_userName, kUserNameId);
  auto* passwordLabel = new QLabel(ShellString(IDS_PASSWORD_LABEL), this);
  m_edit = new QLineEdit(this);
  platform::setControlId(m_edit, kPasswordEditId);
  m_edit->setMaxLength(kMaxPasswordLength);
  m_edit->setEchoMode(QLineEdit::Password);
  // The buddy lets the label's shortcut key move the focus to the edit field.
  passwordLabel->setBuddy(m_edit);
  auto* fields = new QGridLayout;
  fields->addWidget(userLabel, 0, 0);
  fields->addWidget(m_userName, 0, 1);
  fields->addWidget(passwordLabel, 1, 0);
  fields->addWidget(m_edit, 1, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(makeButton(ShellString(IDS_BUTTON_OK), platform::IDOK, true));
  buttons->addWidget(makeButton(ShellString(IDS_BUTTON_CANCEL), platform::IDCANCEL));
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(fields, 1);
  layout->addLayout(buttons);
}

CPasswordDlg::~CPasswordDlg() = default;

void CPasswordDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  // The scope in the constructor ended with it, so the texts looked up here need one of their own.
  const platform::ResourceScope shellTexts(&ShellResources());
  setWindowTitle(ShellString(m_bEnterCaption ? IDS_ENTER_PASSWORD : IDS_PASSWORD_CAPTION));
  m_userName->setText(m_strUserName);
  m_edit->setFocus();
}

// Only a match closes the dialog with IDOK. A wrong password shows a message and leaves the dialog
// open for another try, so Cancel is the way out without one.
void CPasswordDlg::OnOK() {
  // The member keeps the text as it was typed; the lower-cased copy is used for the comparison
  // only.
  m_strPassword = m_edit->text();
  // The stored form is made from the lower-cased text, so a password typed in capitals
  // matches too.
  if (PasswordMatches(m_storedPassword, m_strPassword.toLower())) {
    EndDialog(platform::IDOK);
    return;
  }
  const platform::ResourceScope shellTexts(&ShellResources());
  platform::MessageBox(this, ShellString(IDS_PASSWORD_WRONG), ShellString(IDS_APP_CAPTION),
                       platform::MB_OK | platform::MB_ICONEXCLAMATION);
  // With the old text selected, the next key typed replaces it.
  m_edit->selectAll();
  m_edit->setFocus();
}

// --- splash -----------------------------------------------------------------------------

CSplashDlg::CSplashDlg(QWidget* parent) : CBaseDialog(kTemplateId, parent, 1, 0) {
  setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
  // Keeps the splash from taking the focus away from the window the user is working in.
  setAttribute(Qt::WA_ShowWithoutActivating);
  m_picture = new CBmpCtrl(this);
  platform::setControlId(m_picture, kBitmapId);
  // Comes last because OnInitDialog uses m_picture, which has to exist by then.
  Create();
}

CSplashDlg::~CSplashDlg() = default;

void CSplashDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_bitmap = LoadResourceBitmap(kShellModule, kSplashBitmap);
  // The template's size only stands in for a missing picture (measuring the font for
  // nothing is a cost at every start).
  QSize size = m_bitmap.size();
  if (!m_bitmap.isNull()) {
    // The control is given the address of the bitmap, so the bitmap is a member that lives as long
    // as the dialog and not a local variable.
    m_picture->SetBitmap(&m_bitmap, 1);
    m_picture->move(0, 0);
  } else {
    size = platform::dialogUnitsToPixels(font(), 196, 102);
  }
  setFixedSize(size);
  // Centres on the area left free by panels. A 400 by 300 picture on a free area of 1920 by 1040
  // at 0,0 has the centre 959,519 and goes to 759,369. Without a primary screen the position is
  // left as it is.
  if (const QScreen* screen = QApplication::primaryScreen())
    move(screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
  // It takes no input: the desktop is not there yet.
  setEnabled(false);
}

// --- closing an archive -----------------------------------------------------------------

CCloseArchiveDlg::CCloseArchiveDlg(int switchingModules, QWidget* parent)
    : CBaseDialog(kTemplateId, parent, 1, 0), m_bSwitchingModules(switchingModules) {
  const platform::ResourceScope shellTexts(&ShellResources());
  auto* icon = new QLabel(this);
  platform::setControlId(icon, kIconId);
  icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  // Stays empty here, because OnInitDialog chooses between the two texts by m_bSwitchingModules.
  m_text = new QLabel(this);
  platform::setControlId(m_text, kTextId);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(makeButton(ShellString(IDS_SAVE_AND_CLOSE), platform::IDOK, true));
  buttons->addWidget(makeButton(ShellString(IDS_BUTTON_CANCEL), platform::IDCANCEL));
  // This button has an id of its own next to OK and Cancel, so asking for help is neither an
  // agreement to save nor a cancel.
  buttons->addWidget(makeButton(ShellString(IDS_BUTTON_HELP), IDHELP));
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(icon, 0, Qt::AlignTop);
  layout->addWidget(m_text, 1);
  layout->addLayout(buttons);
}

CCloseArchiveDlg::~CCloseArchiveDlg() = default;

// Unlike the other two dialogs, this one sets its caption and text before the base class runs, so
// the base initialisation already finds the final wording. Only the label's copy of the string is
// changed; the button made in the constructor keeps its doubled sign.
void CCloseArchiveDlg::OnInitDialog() {
  const platform::ResourceScope shellTexts(&ShellResources());
  setWindowTitle(ShellString(IDS_CLOSE_ARCHIVE_CAPTION));
  // "&&" shows one "&" in a button; the text keeps the words as they are written.
  m_text->setText(ShellString(m_bSwitchingModules ? IDS_CLOSE_ARCHIVE_MODULES : IDS_CLOSE_ARCHIVE_USERS)
                      .replace(QLatin1String("&&"), QLatin1String("&")));
  CBaseDialog::OnInitDialog();
}

}  // namespace shell
