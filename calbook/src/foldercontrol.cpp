/*
 * Draws a raised body with a strip of tabs on one side and turns clicks into a selected tab, a Qt
 * signal and a message posted to the parent. The control owns the tabs and places them in Layout
 * from the side, the thickness and the font, so these are to be set before tabs are added.
 * Selection lives in the tabs themselves as a flag together with a rectangle grown by 2 pixels,
 * and the two must change together. Painting runs from the workspace through the body and the
 * unselected tabs to the selected one, which covers the body's edge so that it seems to open into
 * it. Tabs look up their neighbours through the control to decide which edges to draw.
 */
#include "foldercontrol.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "calbookview.h"
#include "datehelpers.h"
#include "deskcore/ui/rect3d.h"
#include "deskcore/ui/windowclass.h"

namespace {

QColor Face(const QPalette& pal) { return gdi::ButtonFace(pal); }
QColor Shadow(const QPalette& pal) { return gdi::ButtonShadow(pal); }
QColor Light(const QPalette& pal) { return gdi::ButtonHighlight(pal); }
// The application workspace behind the body.
QColor Workspace(const QPalette& pal) { return pal.color(QPalette::Active, QPalette::Mid); }

// Width 0 is Qt's cosmetic pen: one device pixel wide whatever the painter's transformation.
void Pen(QPainter& p, const QColor& colour) { p.setPen(QPen(colour, 0)); }

}  // namespace

// ------------------------------------------------------------------ tab

CFolderTab::CFolderTab(CFolderControl* owner, int id, const QString& text)
    : m_pOwner(owner), m_nId(id), m_strText(text) {
  if (owner && (owner->Side() == CFolderControl::kLeft || owner->Side() == CFolderControl::kRight))
    BuildRotatedText();
}

CFolderTab::~CFolderTab() = default;

// The early return keeps growing and shrinking in pairs; a second grow would leave the tab 2
// pixels too large for good. The edge against the body stays put: a right-hand tab with top 10,
// right 50, bottom 40 becomes 8, 52, 42, and deselecting reverses that exactly.
void CFolderTab::SetSelected(bool selected) {
  if (selected == IsSelected()) return;
  const int d = selected ? 2 : -2;
  switch (m_pOwner->Side()) {
    case CFolderControl::kRight:
      m_rect.top -= d, m_rect.right += d, m_rect.bottom += d;
      break;
    case CFolderControl::kLeft:
      m_rect.left -= d, m_rect.top -= d, m_rect.bottom += d;
      break;
    case CFolderControl::kTop:
      m_rect.left -= d, m_rect.top -= d, m_rect.right += d;
      break;
    default:
      m_rect.left -= d, m_rect.right += d, m_rect.bottom += d;
      break;
  }
  m_bSelected = selected ? 1 : 0;
}

// Uses the owner's font, palette and side as they are at the call, so the picture goes stale when
// one of them changes. Empty text leaves a null pixmap, which the drawing code skips.
void CFolderTab::BuildRotatedText() {
  const QFont font = m_pOwner->TabFont().value_or(m_pOwner->font());
  const QFontMetrics metrics(font);
  const int cx = metrics.horizontalAdvance(m_strText), cy = metrics.height();
  if (cx <= 0 || cy <= 0) {
    m_bitmap = QPixmap();
    return;
  }
  const QPalette pal = m_pOwner->palette();
  // Width and height are swapped for the quarter turn: text 60 wide and 14 high needs a pixmap 14
  // wide and 60 high.
  QPixmap turned(cy, cx);
  turned.fill(Face(pal));
  QPainter p(&turned);
  // Right: a quarter turn clockwise, reading downwards; left: counter-clockwise.
  if (m_pOwner->Side() == CFolderControl::kRight) {
    // Rotation alone would put the text outside the pixmap. With the shift, a text point (x, y)
    // lands at (cy - y, x), so the line starts at the top right corner and runs down.
    p.translate(cy, 0);
    p.rotate(90);
  } else {
    // Here (x, y) lands at (y, cx - x): the line starts at the bottom left and runs up.
    p.translate(0, cx);
    p.rotate(-90);
  }
  p.setFont(font);
  p.setPen(pal.color(QPalette::Active, QPalette::ButtonText));
  p.drawText(QRect(0, 0, cx, cy), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, m_strText);
  p.end();
  m_bitmap = turned;
}

// Layout leaves 2 pixels between tabs and a selected tab grows by 2, so it touches its neighbour
// exactly. The neighbour then leaves out or lengthens edges on that side, which is why its state
// is passed on.
void CFolderTab::Draw(QPainter& p) {
  const QPalette pal = m_pOwner->palette();
  p.fillRect(m_rect.ToQRect(), Face(pal));
  const CFolderTab* before = m_pOwner->Neighbour(this, -1);
  const CFolderTab* after = m_pOwner->Neighbour(this, 1);
  switch (m_pOwner->Side()) {
    case CFolderControl::kRight:
      DrawRight(p, before && before->IsSelected(), !after);
      break;
    case CFolderControl::kLeft:
      DrawLeft(p, after && after->IsSelected());
      break;
    case CFolderControl::kTop:
      DrawTop(p);
      break;
    default:
      DrawBottom(p, before && before->IsSelected());
      break;
  }
  if (IsSelected()) {
    const CRect& r = m_rect;
    gdi::FocusRect(p, QRect(r.left + 2, r.top + 2, r.Width() - 4, r.Height() - 4));
  }
}

void CFolderTab::DrawRight(QPainter& p, bool beforeSelected, bool last) {
  const QPalette pal = m_pOwner->palette();
  const int L = m_rect.left, T = m_rect.top, R = m_rect.right, B = m_rect.bottom;
  Pen(p, Shadow(pal));
  gdi::Line(p, L + 1, B - 1, R - 1, B - 1);
  Pen(p, Qt::black);
  gdi::Line(p, L + 1, B, R, B);
  gdi::Line(p, R, beforeSelected ? T : T + 3, R, B);
  Pen(p, Shadow(pal));
  gdi::Line(p, R - 1, beforeSelected ? T : T + 1, R - 1, B);
  if (!beforeSelected) {
    // Layout starts the first tab 2 pixels below the body's top, so once selected it is level with
    // it: body top 4, tab top 6, grown to 4. Its highlight then runs on into the body's top edge;
    // a tab further down gets its own top edge instead.
    if (IsSelected() && T == m_pOwner->Body().top) {
      Pen(p, Light(pal));
      gdi::Line(p, L - 4, T, R - 2, T);
    } else {
      if (IsSelected()) {
        Pen(p, Face(pal));
        gdi::Line(p, L + 1, T - 1, R - 1, T - 1);
      }
      Pen(p, Light(pal));
      gdi::Line(p, L + 1, T, R - 2, T);
    }
    Pen(p, Shadow(pal));
    gdi::Line(p, R - 2, T, R, T + 2);
  }
  if (IsSelected()) {
    // The tab opens into the body: the body's right edge goes where the tab meets it.
    Pen(p, Face(pal));
    // L equals the body's right edge, so these two face-coloured lines cover the shadow at right -
    // 1 and the black line at right that paintEvent drew before.
    gdi::Line(p, L - 1, T + 1, L - 1, B);
    gdi::Line(p, L, T + 1, L, B);
    if (!last) {
      Pen(p, Qt::black);
      gdi::Line(p, R - 4, B, R - 2, B + 2);
    }
  }
  if (!m_bitmap.isNull())
    p.drawPixmap(L + (R - L - m_bitmap.width()) / 2, T + (B - T - m_bitmap.height()) / 2, m_bitmap);
}

void CFolderTab::DrawLeft(QPainter& p, bool afterSelected) {
  const QPalette pal = m_pOwner->palette();
  const int L = m_rect.left, T = m_rect.top, R = m_rect.right, B = m_rect.bottom;
  // When the next tab is selected, it has grown up to this one's bottom, so the bottom edge is
  // left out.
  if (!afterSelected) {
    Pen(p, Shadow(pal));
    gdi::Line(p, L, B - 1, R, B - 1);
    Pen(p, Qt::black);
    gdi::Line(p, L + 2, B, R, B);
  }
  // R is the body's left edge, where paintEvent drew the highlight; the face colour wipes it out
  // beside the selected tab.
  Pen(p, IsSelected() ? Face(pal) : Light(pal));
  gdi::Line(p, R, T, R, B);
  Pen(p, Light(pal));
  gdi::Line(p, R, T, L + 2, T);
  gdi::Line(p, L + 2, T, L, T + 2);
  gdi::Line(p, L, T + 2, L, afterSelected ? B : B - 2);
  if (!m_bitmap.isNull())
    p.drawPixmap(L + (R - L - m_bitmap.width()) / 2, T + (B - T - m_bitmap.height()) / 2, m_bitmap);
}

void CFolderTab::DrawTop(QPainter& p) {
  const QPalette pal = m_pOwner->palette();
  const int L = m_rect.left, T = m_rect.top, R = m_rect.right, B = m_rect.bottom;
  Pen(p, IsSelected() ? Face(pal) : Light(pal));
  gdi::Line(p, L, B, R, B);
  Pen(p, Shadow(pal));
  gdi::Line(p, R - 1, T, R - 1, B);
  Pen(p, Qt::black);
  gdi::Line(p, R, T + 2, R, B);
  Pen(p, Light(pal));
  gdi::Line(p, L + 2, T, R - 2, T);
  gdi::Line(p, L, B, L, T + 2);
  gdi::Line(p, L, T + 2, L + 2, T);
  // False for the first tab, whose left edge reaches the body's left when it grows; later tabs
  // also cover the strip to their left.
  if (IsSelected() && L > m_pOwner->Body().left) {
    Pen(p, Face(pal));
    gdi::Line(p, L - 1, T - 3, L - 1, B);
    Pen(p, Light(pal));
    gdi::Line(p, L - 4, T + 2, L, T + 2);
  }
  DrawPlainText(p);
}

void CFolderTab::DrawBottom(QPainter& p, bool beforeSelected) {
  const QPalette pal = m_pOwner->palette();
  const int L = m_rect.left, T = m_rect.top, R = m_rect.right, B = m_rect.bottom;
  Pen(p, Shadow(pal));
  gdi::Line(p, R - 1, T, R - 1, B);
  Pen(p, Qt::black);
  gdi::Line(p, R, T, R, B);
  // T is the body's bottom edge: the lines at T and T - 1 cover its black line and its shadow.
  if (IsSelected()) {
    Pen(p, Face(pal));
    gdi::Line(p, L + 1, T, R - 1, T);
    gdi::Line(p, L + 1, T - 1, R - 1, T - 1);
  }
  Pen(p, Shadow(pal));
  gdi::Line(p, beforeSelected ? L : L + 1, B - 1, R, B - 1);
  Pen(p, Qt::black);
  gdi::Line(p, beforeSelected ? L : L + 3, B, R, B);
  if (!beforeSelected) {
    Pen(p, Light(pal));
    gdi::Line(p, L, IsSelected() ? T - 1 : T + 1, L, B - 2);
    Pen(p, Shadow(pal));
    gdi::Line(p, L, B - 2, L + 2, B);
  }
  DrawPlainText(p);
}

// Centres the text by its measured size, then adds the ascent, because this drawText overload
// takes the baseline and not the top of the line.
void CFolderTab::DrawPlainText(QPainter& p) {
  const QFont font = m_pOwner->TabFont().value_or(m_pOwner->font());
  const QFontMetrics metrics(font);
  p.setFont(font);
  p.setPen(m_pOwner->palette().color(QPalette::Active, QPalette::ButtonText));
  const int x = m_rect.left + (m_rect.Width() - metrics.horizontalAdvance(m_strText)) / 2;
  const int y = m_rect.top + (m_rect.Height() - metrics.height()) / 2;
  // Plain output: the mnemonic marker stands as it is.
  p.drawText(x, y + metrics.ascent(), m_strText);
}

// ------------------------------------------------------------------ control

CFolderControl::CFolderControl(QWidget* parent) : QWidget(parent) {
  // Qt no longer clears the background, so paintEvent has to fill the whole exposed area itself,
  // which its first fillRect does.
  setAttribute(Qt::WA_OpaquePaintEvent);
  Layout();
}

CFolderControl::~CFolderControl() = default;

bool CFolderControl::RegisterThisClass() {
  return deskcore::ui::RegisterWindowClass(QStringLiteral("FolderControl"),
                                           [](QWidget* parent) { return new CFolderControl(parent); });
}

// The width is ignored. The thickness is rounded down: a font 16 high gives 64 / 3 = 21. Turned
// texts made earlier keep the old font.
int CFolderControl::SetTabFont(int height, int, int weight, const QString& face) {
  const QFont font = calbook::MakeLogFont(face, height, weight);
  m_font = font;
  m_nThickness = QFontMetrics(font).height() * 4 / 3;
  return 1;
}

// Takes ownership and puts the tab last in the strip. A new tab is not selected; until SelectTab
// is called, SelectedTab gives -1.
int CFolderControl::AddTab(std::unique_ptr<CFolderTab> tab) {
  m_tabs.push_back(std::move(tab));
  Layout();
  return 1;
}

void CFolderControl::AddTab(int id, const QString& text) {
  AddTab(std::make_unique<CFolderTab>(this, id, text));
  update();
}

CFolderTab* CFolderControl::GetSelectedTab() const {
  for (const auto& tab : m_tabs)
    if (tab->IsSelected()) return tab.get();
  return nullptr;
}

int CFolderControl::SelectedTab() const {
  const CFolderTab* tab = GetSelectedTab();
  return tab ? tab->Id() : -1;
}

CFolderTab* CFolderControl::Neighbour(const CFolderTab* tab, int step) const {
  for (size_t i = 0; i < m_tabs.size(); ++i) {
    if (m_tabs[i].get() != tab) continue;
    // Signed arithmetic lets index 0 with step -1 become -1 and fail the range check, where size_t
    // would wrap round.
    const long j = static_cast<long>(i) + step;
    return j >= 0 && j < static_cast<long>(m_tabs.size()) ? m_tabs[static_cast<size_t>(j)].get() : nullptr;
  }
  return nullptr;
}

// Right and bottom edges are excluded, so a grown tab ending at 48 and its neighbour starting at
// 48 don't both claim that pixel.
CFolderTab* CFolderControl::TabAt(QPoint point) const {
  for (const auto& tab : m_tabs) {
    const CRect& r = tab->Rect();
    if (point.x() >= r.left && point.x() < r.right && point.y() >= r.top && point.y() < r.bottom)
      return tab.get();
  }
  return nullptr;
}

void CFolderControl::SelectTab(CFolderTab* tab) {
  if (!tab) tab = m_tabs.empty() ? nullptr : m_tabs.front().get();
  if (!tab || tab->IsSelected()) return;
  auto area = [](const CFolderTab* t) { return t->Rect().ToQRect().adjusted(-2, -2, 2, 2); };
  // The old tab has to be fetched before the new one is marked: for a moment two tabs are
  // selected, and GetSelectedTab returns the first in the list.
  CFolderTab* old = GetSelectedTab();
  tab->SetSelected(true);
  if (old) {
    // Invalidated while still grown, so that the pixels the tab gives up are repainted too.
    update(area(old));
    old->SetSelected(false);
  }
  // The neighbours draw their edges by whether the tab beside them is selected.
  for (const CFolderTab* t : {old, tab}) {
    if (!t) continue;
    update(area(t));
    for (int step : {-1, 1})
      if (const CFolderTab* n = Neighbour(t, step)) update(area(n));
  }
  // Reported after both tabs have changed, so a slot that asks SelectedTab gets the new id.
  // Choosing the selected tab again reports nothing.
  emit tabSelected(tab->Id());
  PostToParent(WM_FOLDER_SELECT, tab->Id());
}

void CFolderControl::SelectTabById(int id) {
  for (const auto& tab : m_tabs) {
    if (tab->Id() != id) continue;
    SelectTab(tab.get());
    return;
  }
}

void CFolderControl::Resize(int, int cx, int cy) {
  // Layout reads rect(), so the new size must be in place first.
  setGeometry(0, 0, cx, cy);
  Layout();
  update();
}

// For a control 200 wide with thickness 20 and tabs on the right, the body spans 4 to 176 and the
// tabs 176 to 196. Each tab is as long as its text plus the width of "x x " as padding.
void CFolderControl::Layout() {
  CRect body(rect());
  body = CRect(body.left + 4, body.top + 4, body.right - 4, body.bottom - 4);
  switch (m_nSide) {
    case kLeft:
      body.left += m_nThickness;
      break;
    case kRight:
      body.right -= m_nThickness;
      break;
    case kTop:
      body.top += m_nThickness;
      break;
    default:
      body.bottom -= m_nThickness;
      break;
  }
  m_rectBody = body;
  const QFontMetrics metrics(m_font.value_or(font()));
  const bool vertical = m_nSide == kLeft || m_nSide == kRight;
  int p = vertical ? body.top + 2 : body.left + 2;
  for (const auto& tab : m_tabs) {
    const int length =
        metrics.horizontalAdvance(tab->Text()) + metrics.horizontalAdvance(QStringLiteral("x x "));
    const bool selected = tab->IsSelected();
    // SetRect stores the plain rectangle. Without clearing the flag first, SetSelected(true) would
    // return early, leaving the tab ungrown, and the next deselection would shrink it below its
    // proper size.
    if (selected) tab->SetSelected(false);
    switch (m_nSide) {
      case kLeft:
        tab->SetRect(CRect(body.left - m_nThickness, p, body.left, p + length));
        break;
      case kRight:
        tab->SetRect(CRect(body.right, p, body.right + m_nThickness, p + length));
        break;
      case kTop:
        tab->SetRect(CRect(p, body.top - m_nThickness, p + length, body.top));
        break;
      default:
        tab->SetRect(CRect(p, body.bottom, p + length, body.bottom + m_nThickness));
        break;
    }
    if (selected) tab->SetSelected(true);
    p += length + 2;
  }
}

// The message is queued, so the parent handles it after the signal's directly connected slots have
// run. A parent that is no message target gets none.
void CFolderControl::PostToParent(uint32_t msg, int wParam) {
  if (platform::MessageTarget* parent = platform::messageTargetOf(parentWidget()))
    platform::PostMessage(parent, msg, static_cast<platform::WPARAM>(wParam), 0);
}

void CFolderControl::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  const QPalette pal = palette();
  p.fillRect(event->rect(), Workspace(pal));
  const CRect& b = m_rectBody;
  if (!b.IsRectEmpty()) {
    p.fillRect(b.ToQRect(), Face(pal));
    Pen(p, Light(pal));
    gdi::Line(p, b.left, b.top, b.right, b.top);
    gdi::Line(p, b.left, b.top, b.left, b.bottom);
    Pen(p, Shadow(pal));
    gdi::Line(p, b.left + 1, b.bottom - 1, b.right, b.bottom - 1);
    gdi::Line(p, b.right - 1, b.top + 1, b.right - 1, b.bottom);
    Pen(p, Qt::black);
    gdi::Line(p, b.left, b.bottom, b.right + 1, b.bottom);
    gdi::Line(p, b.right, b.top, b.right, b.bottom + 1);
  }
  // The selected tab last, over its neighbours and the body's edge.
  CFolderTab* selected = nullptr;
  for (const auto& tab : m_tabs) {
    if (tab->IsSelected()) {
      selected = tab.get();
      continue;
    }
    // Tested with a margin of 2, as tabs draw lines slightly outside their rectangles.
    if (event->rect().intersects(tab->Rect().ToQRect().adjusted(-2, -2, 2, 2))) tab->Draw(p);
  }
  if (selected) selected->Draw(p);
}

void CFolderControl::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    if (CFolderTab* tab = TabAt(event->position().toPoint())) SelectTab(tab);
  }
  QWidget::mousePressEvent(event);
}

// Qt delivers an ordinary press before the double click, so the tab is normally selected by now
// and SelectTab does nothing. The two reports below are sent even then.
void CFolderControl::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    if (CFolderTab* tab = TabAt(event->position().toPoint())) {
      SelectTab(tab);
      emit tabDoubleClicked(tab->Id());
      PostToParent(WM_FOLDER_TODAY, 0);
    }
  }
  event->accept();
}

void CFolderControl::changeEvent(QEvent* event) {
  // The turned texts bake in the face colour.
  if (event->type() == QEvent::PaletteChange) {
    // Top and bottom tabs read the palette as they paint, so a repaint is enough for them.
    if (m_nSide == kLeft || m_nSide == kRight)
      for (const auto& tab : m_tabs) tab->BuildRotatedText();
    update();
  }
  QWidget::changeEvent(event);
}
