/*
 * Shows an operation's progress in a window of fixed size: user, status and three pictures, the
 * middle one animated by a timer. The constructor builds the controls and OnInitDialog loads the
 * bitmaps and lays them out. After that the window is driven from outside through SetStatus,
 * SetUser and SetPicture. Cancel only sends a command to the owner; it does not close the window.
 */
#include "vexlink/ui/progressdlg.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include "deskcore/ui/bitmapbutton.h"
#include "deskcore/ui/bitmaps.h"
#include "deskcore/ui/bmpctrl.h"
#include "platform/messagebox.h"
#include "platform/messages.h"
#include "uistrings.h"
#include "windowlook.h"

namespace vexlink::ui {

namespace {

constexpr int kWidth = 310;
constexpr int kHeight = 150;
// Frames count from 0, so this is the last of the 12 that OnInitDialog gives the middle picture;
// the two must change together.
constexpr int kLastFrame = 11;

}  // namespace

CProgressDlg::CProgressDlg(platform::MessageTarget* owner, QWidget* parent)
    : platform::Dialog(parent, kTemplateId), m_pOwner(owner) {
  setWindowTitle(UiString(kUiProgressCaption));
  setFixedSize(kWidth, kHeight);
  const QFont textFont = managerFont();
  auto* userLabel = new QLabel(UiString(kUiUserLabel), this);
  userLabel->setGeometry(12, 56, 50, 16);
  m_user = new QLabel(this);
  m_user->setGeometry(64, 56, kWidth - 76, 16);
  auto* statusLabel = new QLabel(UiString(kUiStatusLabel), this);
  statusLabel->setGeometry(12, 78, 50, 16);
  m_status = new QLabel(this);
  m_status->setGeometry(64, 78, kWidth - 76, 16);
  for (QLabel* label : {userLabel, m_user, statusLabel, m_status}) {
    label->setFont(textFont);
    // User names and status texts are shown as they are, even when they contain something that
    // looks like markup.
    label->setTextFormat(Qt::PlainText);
  }
  platform::setControlId(m_user, kUserId);
  platform::setControlId(m_status, kStatusId);
  // This order fixes the indexes used for m_pictures, m_strips and SetPicture: 0 connect, 1
  // animation, 2 user.
  const int pictureIds[3] = {kConnectPictureId, kAnimationPictureId, kUserPictureId};
  for (int i = 0; i < 3; ++i) {
    m_pictures[i] = new CBmpCtrl(this);
    platform::setControlId(m_pictures[i], pictureIds[i]);
  }
  m_logo = new COrvoBitmapButton(this);
  platform::setControlId(m_logo, kLogoButtonId);
  m_logo->setFocusPolicy(Qt::NoFocus);
  QPushButton* cancel = makeButton(UiString(kUiCancel), platform::IDCANCEL, true);
  cancel->setGeometry(kWidth - 87, kHeight - 35, 75, 23);
  m_timer = new QTimer(this);
  m_timer->setInterval(kAnimationMs);
  QObject::connect(m_timer, &QTimer::timeout, this, [this] { OnAnimationTimer(); });
}

CProgressDlg::~CProgressDlg() = default;

void CProgressDlg::OnInitDialog() {
  platform::Dialog::OnInitDialog();
  const QColor face = palette().color(QPalette::Button);
  const unsigned bitmapIds[3] = {10015, 10020, 10018};
  const int frames[3] = {2, 12, 2};
  for (int i = 0; i < 3; ++i) {
    // m_strips owns the pixmaps, and the picture controls are handed plain pointers to them.
    m_strips[i] = std::make_unique<QPixmap>(LoadMappedBitmap(kVexlinkModule, bitmapIds[i], face));
    m_pictures[i]->SetBitmap(m_strips[i].get(), frames[i]);
  }
  // Comes after the bitmaps are set because it reads the pictures' widths.
  layoutPictures();
  m_logo->LoadBitmaps(kVexlinkModule, 165);
  m_logo->SizeToContent();
  m_logo->move(12, kHeight - 12 - m_logo->height());
  centreOnScreen(this);
}

void CProgressDlg::layoutPictures() {
  // Evenly spread: the same gap before, between and after the three pictures.
  int total = 0;
  for (CBmpCtrl* picture : m_pictures) total += picture->width();
  // Three pictures leave four gaps. With widths of 60 each the gap is (310 - 180) / 4 = 32 and the
  // pictures start at 32, 124 and 216; the rounding remainder of 2 falls to the right edge.
  const int gap = (kWidth - total) / 4;
  const int top = 12;
  int x = gap;
  for (CBmpCtrl* picture : m_pictures) {
    picture->move(x, top);
    x += picture->width() + gap;
  }
}

void CProgressDlg::SetStatus(const QString& text) { m_status->setText(text); }

void CProgressDlg::SetUser(const QString& text) { m_user->setText(text); }

bool CProgressDlg::Animating() const { return m_timer->isActive(); }

// Modes 0 and 1 switch the first and third picture to their second frame, 2 starts the animation
// and 3 stops it on its last frame. Other values change nothing.
void CProgressDlg::SetPicture(int mode) {
  switch (mode) {
    case 0:
      m_pictures[0]->SetFrame(1);
      break;
    case 1:
      m_pictures[2]->SetFrame(1);
      break;
    case 2:
      // Repeated calls with mode 2 leave a running timer alone, so the rhythm is not disturbed and
      // m_nTimerStarts counts real starts only.
      if (!m_timer->isActive()) {
        m_timer->start();
        ++m_nTimerStarts;
      }
      m_pictures[1]->SetFrame(m_nFrame);
      break;
    case 3:
      m_timer->stop();
      m_nFrame = kLastFrame;
      m_pictures[1]->SetFrame(kLastFrame);
      break;
    default:
      break;
  }
}

void CProgressDlg::OnAnimationTimer() {
  // Runs through 1 to 11 and then back to 1; frame 0 is not part of the loop. After mode 3 has
  // left the frame at 11, a new start goes on with 1.
  m_nFrame = m_nFrame >= kLastFrame ? 1 : m_nFrame + 1;
  m_pictures[1]->SetFrame(m_nFrame);
}

void CProgressDlg::OnCancel() {
  // Escape and the window's close box cancel too; the window stays until the operation
  // closes it.
  auto* cancel = item<QPushButton>(platform::IDCANCEL);
  // The greyed button also marks that the cancel was sent, so pressing Escape again sends nothing
  // more.
  if (!cancel || !cancel->isEnabled()) return;
  cancel->setEnabled(false);
  if (m_pOwner) platform::SendMessage(m_pOwner, platform::WM_COMMAND, kCancelCommand, 0);
}

}  // namespace vexlink::ui
