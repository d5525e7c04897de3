#include "shell/aboutdlg.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "deskcore/ui/bitmaps.h"
#include "deskcore/ui/bmpctrl.h"
#include "platform/dialog.h"
#include "platform/resources.h"
#include "shell/strings.h"

namespace shell {

CAboutDlg::CAboutDlg(QWidget* parent) : CBaseDialog(kTemplateId, parent, 1, 0) {
  const platform::ResourceScope shellTexts(&ShellResources());
  setWindowTitle(ShellString(IDS_ABOUT_CAPTION));
  m_version = new QLabel(ShellString(IDS_ABOUT_VERSION), this);
  platform::setControlId(m_version, kVersionLineId);
  m_picture = new CBmpCtrl(this);
  platform::setControlId(m_picture, kBitmapId);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(makeButton(ShellString(IDS_BUTTON_OK), platform::IDOK, true));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(27, 10, 27, 10);
  layout->addWidget(m_version);
  layout->addWidget(m_picture, 0, Qt::AlignCenter);
  layout->addLayout(buttons);
}

CAboutDlg::~CAboutDlg() = default;

void CAboutDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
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
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

}  // namespace shell
