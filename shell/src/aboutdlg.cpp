/*
 * Builds the About box and leads on to the version sheet and the credits. The constructor creates
 * the controls and their layout; OnInitDialog then loads the picture and fits the dialog to it.
 * The More Info button opens the version sheet, while a hidden mouse gesture on the version line
 * opens the credits.
 */
#include "shell/aboutdlg.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "deskcore/ui/bitmaps.h"
#include "deskcore/ui/bmpctrl.h"
#include "platform/resources.h"
#include "platform/ui/dialog.h"
#include "shell/strings.h"
#include "shell/versiondlg.h"

namespace shell {

CAboutDlg::CAboutDlg(QWidget* parent) : CBaseDialog(kTemplateId, parent, 1, 0) {
  const platform::ResourceScope shellTexts(&ShellResources());
  setWindowTitle(ShellString(IDS_ABOUT_CAPTION));
  m_version = new QLabel(ShellString(IDS_ABOUT_VERSION), this);
  platform::setControlId(m_version, kVersionLineId);
  m_picture = new CBmpCtrl(this);
  platform::setControlId(m_picture, kBitmapId);
  m_moreInfo = makeButton(ShellString(IDS_MORE_INFO), kMoreInfoId);
  m_ok = makeButton(ShellString(IDS_BUTTON_OK), platform::IDOK, true);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  buttons->addStretch();
  buttons->addWidget(m_moreInfo);
  buttons->addWidget(m_ok);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(27, 10, 27, 10);
  layout->addWidget(m_version);
  layout->addWidget(m_picture, 0, Qt::AlignCenter);
  layout->addLayout(buttons);
}

// True for a right click made while the left button, Shift and Ctrl are all down; further keys or
// buttons held do not spoil it.
bool CAboutDlg::IsCreditsGesture(Qt::MouseButton button, Qt::MouseButtons held, Qt::KeyboardModifiers keys) {
  return button == Qt::RightButton && (held & Qt::LeftButton) && (keys & Qt::ShiftModifier) &&
         (keys & Qt::ControlModifier);
}

// Handles only More Info here, leaving the box open behind the sheet; other ids, OK among them, go
// to the base class.
void CAboutDlg::OnButton(int id) {
  if (id != kMoreInfoId) {
    CBaseDialog::OnButton(id);
    return;
  }
  CVersionDlg sheet(nullptr, 0);
  sheet.DoModal();
}

void CAboutDlg::mouseDoubleClickEvent(QMouseEvent* event) {
  if (m_version->geometry().contains(event->position().toPoint()) &&
      IsCreditsGesture(event->button(), event->buttons(), event->modifiers())) {
    CCreditsDlg credits(this);
    credits.DoModal();
    return;
  }
  CBaseDialog::mouseDoubleClickEvent(event);
}

CAboutDlg::~CAboutDlg() = default;

void CAboutDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  // Set before the size is worked out below, since the version line's height hint depends on its
  // font.
  QFont bold = font();
  bold.setWeight(QFont::Bold);
  m_version->setFont(bold);
  m_bitmap = LoadResourceBitmap(QStringLiteral("shell"), kAboutBitmap);
  if (!m_bitmap.isNull()) {
    m_picture->SetBitmap(&m_bitmap, 1);
    m_picture->setFixedSize(m_bitmap.size());
    // The picture with 27 pixels around it left and right; the version line in the top
    // margin and the buttons in a band under it.
    setFixedSize(m_bitmap.width() + 54, m_bitmap.height() + 79 + m_version->sizeHint().height());
  }
  // Comes last because centring uses the dialog's final size.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

}  // namespace shell
