/*
 * Buttons drawn from up to four pictures: normal, pressed, focused and disabled. The pictures come
 * from one strip or from separate bitmaps, and both loaders map them to the button-face colour and
 * keep the module and ids, from which changeEvent loads them again. Painting asks currentBitmap
 * for the picture that suits the button's state. COwnerDrawButton uses the same pictures and adds
 * a frame, a title and a focus rectangle.
 */
#include "deskcore/ui/bitmapbutton.h"

#include <QEvent>
#include <QPainter>

#include "deskcore/ui/bitmaps.h"
#include "deskcore/ui/rect3d.h"
#include "platform/ui/dialog.h"

COrvoBitmapButton::COrvoBitmapButton(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::StrongFocus);
}

COrvoBitmapButton::~COrvoBitmapButton() = default;

int COrvoBitmapButton::LoadBitmapStates(const QString& module, unsigned id) {
  m_module = module;
  m_ids[0] = id;
  m_ids[1] = m_ids[2] = m_ids[3] = 0;
  // Tells changeEvent which of the two loaders to repeat; the ids alone would not show that the
  // bitmap is a strip.
  m_bStates = true;
  const QPixmap all = LoadMappedBitmap(module, id, palette().color(QPalette::Active, QPalette::Button));
  // Cleared before the check, so a failed load leaves no picture of the previous bitmap behind.
  m_bitmap = m_bitmapSel = m_bitmapFocus = m_bitmapDisabled = QPixmap();
  if (all.isNull()) return 0;
  // The strip holds four pictures of equal width: 64 pixels give 16 each, starting at 0, 16, 32
  // and 48. A remainder is not used, so 66 pixels also give 16.
  const int width = all.width() / 4;
  QPixmap* states[4] = {&m_bitmap, &m_bitmapSel, &m_bitmapFocus, &m_bitmapDisabled};
  for (int i = 0; i < 4; ++i) *states[i] = all.copy(i * width, 0, width, all.height());
  updateGeometry();
  update();
  return 1;
}

int COrvoBitmapButton::LoadBitmaps(const QString& module, unsigned normal, unsigned selected,
                                   unsigned focused, unsigned disabled) {
  m_bStates = false;
  m_module = module;
  m_ids[0] = normal;
  m_ids[1] = selected;
  m_ids[2] = focused;
  m_ids[3] = disabled;
  m_bitmap = m_bitmapSel = m_bitmapFocus = m_bitmapDisabled = QPixmap();
  const QColor face = palette().color(QPalette::Active, QPalette::Button);
  m_bitmap = LoadMappedBitmap(module, normal, face);
  // The normal picture is required because it stands in for the others; without it the load ends
  // here with 0.
  if (m_bitmap.isNull()) return 0;
  int ok = 1;
  QPixmap* others[3] = {&m_bitmapSel, &m_bitmapFocus, &m_bitmapDisabled};
  for (int i = 0; i < 3; ++i) {
    // Id 0 means there is no picture for that state, which is not an error. An id that is given
    // but cannot be loaded makes the result 0, yet the pictures that did load stay in use.
    if (!m_ids[i + 1]) continue;
    *others[i] = LoadMappedBitmap(module, m_ids[i + 1], face);
    if (others[i]->isNull()) ok = 0;
  }
  updateGeometry();
  update();
  return ok;
}

void COrvoBitmapButton::SizeToContent() {
  if (!m_bitmap.isNull()) resize(m_bitmap.size());
}

QSize COrvoBitmapButton::sizeHint() const { return m_bitmap.isNull() ? QSize(16, 16) : m_bitmap.size(); }

// Pressed comes before focused, and focused before disabled. A state without a picture falls
// through to the next test and in the end to the normal picture, which may itself be null.
const QPixmap& COrvoBitmapButton::currentBitmap() const {
  if (isDown() && !m_bitmapSel.isNull()) return m_bitmapSel;
  if (hasFocus() && !m_bitmapFocus.isNull()) return m_bitmapFocus;
  if (!isEnabled() && !m_bitmapDisabled.isNull()) return m_bitmapDisabled;
  return m_bitmap;
}

void COrvoBitmapButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPixmap& bitmap = currentBitmap();
  if (!bitmap.isNull()) p.drawPixmap(0, 0, bitmap);
}

void COrvoBitmapButton::changeEvent(QEvent* event) {
  // The pictures follow the button-face colour when the colours change.
  if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) &&
      m_ids[0]) {
    // Loads from the resources again instead of recolouring the present pictures, in which the
    // original grey has already been replaced and can no longer be told apart.
    if (m_bStates)
      LoadBitmapStates(m_module, m_ids[0]);
    else
      LoadBitmaps(m_module, m_ids[0], m_ids[1], m_ids[2], m_ids[3]);
  }
  QAbstractButton::changeEvent(event);
}

COwnerDrawButton::COwnerDrawButton(QWidget* parent) : COrvoBitmapButton(parent) {}

COwnerDrawButton::~COwnerDrawButton() = default;

int COwnerDrawButton::Create(int id, const QRect& rect, QWidget* parent, const QString& title,
                             unsigned bitmapId, const QString& module) {
  m_strTitle = title;
  // Changing the parent hides a widget and moves it to (0, 0), so the geometry is set afterwards
  // and show() is needed.
  setParent(parent);
  platform::setControlId(this, id);
  setGeometry(rect);
  show();
  return LoadBitmaps(module, bitmapId);
}

// Works out the parts of the button; the two-point QRects include both corners, hence the last - 1
// in each. A 60 x 50 button at (0, 0) with a 32 x 20 picture gives the picture at (14, 4), the
// title from (3, 25) to (55, 45) and the focus frame from (2, 2) to (56, 46).
COwnerDrawButton::TOOLBUTTONRECTS COwnerDrawButton::CalculateButtonRects(const QRect& button,
                                                                         const QSize& picture) {
  TOOLBUTTONRECTS r;
  r.button = button;
  const int l = button.left(), t = button.top();
  const int right = button.left() + button.width(), bottom = button.top() + button.height();
  r.picture = QRect(l + (button.width() - picture.width()) / 2, t + 4, picture.width(), picture.height());
  const int pictureBottom = r.picture.top() + picture.height();
  // Title: below the picture, 2 from the left, 3 from the right and bottom, inset by 1.
  r.title = QRect(QPoint(l + 2 + 1, pictureBottom + 1), QPoint(right - 3 - 1 - 1, bottom - 3 - 1 - 1));
  r.focus = QRect(QPoint(l + 2, t + 2), QPoint(right - 3 - 1, bottom - 3 - 1));
  return r;
}

void COwnerDrawButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect rect(0, 0, width(), height());
  const QPixmap& bitmap = currentBitmap();
  const TOOLBUTTONRECTS rects = CalculateButtonRects(rect, bitmap.size());
  const QPalette pal = palette();
  CRect3D(rect, 1, isDown() ? 0xA2 : 0xA4).Draw(&p, pal);

  if (!m_strTitle.isEmpty()) {
    QFont font = this->font();
    font.setPixelSize(16);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(rects.title, Qt::AlignHCenter | Qt::AlignTop, m_strTitle);
  }
  if (hasFocus()) gdi::FocusRect(p, rects.focus);
  // Drawn last, over the frame and title. rects.picture is not used for the position, it only
  // decides where the title starts: a 32 x 20 picture in a 60 x 50 button goes to (13, 15).
  if (!bitmap.isNull()) {
    // Centred in the whole button, one pixel further left.
    const int x = (2 * rect.left() + rect.width()) / 2 - bitmap.width() / 2 - 1;
    const int y = (2 * rect.top() + rect.height()) / 2 - bitmap.height() / 2;
    DrawTransparentBitmap(&p, bitmap, x, y, QColor(0, 255, 255));
  }
}
