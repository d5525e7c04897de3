/*
 * Sets up dialogs that mark picture positions with text controls: on initialisation each direct
 * child label or button whose text begins with BMP_ is hidden, and a CDibWnd showing the named
 * bitmap takes its place. The taskbar and icon members are consulted at initialisation and the
 * bring-to-front one on each showing, so they must be set before then. CNoErase is a separate
 * widget that paints its own wrapped text.
 */
#include "regwizard/engine/betterdialog.h"

#include <platform/codepage.h>
#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>

#include <regwizard/enginecore/logging.h>

#include "regwizard/engine/dib.h"

namespace regwizard::engine {
namespace {

constexpr char kPlaceholderPrefix[] = "BMP_";

QString controlText(const QWidget* control) {
  if (const auto* label = qobject_cast<const QLabel*>(control)) return label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
  return {};
}

}  // namespace

BetterDialog::BetterDialog(uint32_t dialogId, QWidget* parent) : platform::Dialog(parent, dialogId) {}

void BetterDialog::OnInitDialog() {
  if (taskbarEntry_) setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
  replacePlaceholders();
  for (QWidget* child : findChildren<QWidget*>()) {
    if (qobject_cast<QLabel*>(child) || qobject_cast<QAbstractButton*>(child))
      child->setAutoFillBackground(false);
  }
  if (!icon_.isNull()) setWindowIcon(icon_);
}

void BetterDialog::replacePlaceholders() {
  // The list is copied because each new picture becomes a child of this dialog while the loop
  // runs.
  const QObjectList children = this->children();  // creation order: the stacking order from the back
  for (QObject* object : children) {
    auto* control = qobject_cast<QWidget*>(object);
    if (!control || control->isWindow()) continue;
    const QString text = controlText(control);
    if (!text.startsWith(QLatin1String(kPlaceholderPrefix))) continue;
    control->hide();
    auto* picture = new CDibWnd(this);
    picture->setWindowTitle(QStringLiteral("BMap"));
    platform::setControlId(picture, kPictureId);
    picture->setEnabled(false);
    picture->setGeometry(control->geometry());
    // sizeof counts the terminating zero, so 5 - 1 = 4 characters are cut: "BMP_LOGO" loads the
    // bitmap "LOGO".
    const QByteArray name = platform::toCp1252(text.mid(int(sizeof(kPlaceholderPrefix)) - 1));
    // A picture that fails to load stays in place but paints nothing, since its bitmap is empty.
    if (!picture->dib().loadResource(name))
      qCWarning(lcEngine) << "Placeholder picture" << name << ":" << picture->dib().errorString();
    // A new child starts on top of its siblings; this puts it at the placeholder's depth, so
    // controls that overlapped the placeholder still overlap the picture.
    picture->stackUnder(control);
    picture->show();
    pictures_.push_back(picture);
  }
}

void BetterDialog::OnButton(int id) {
  if (id == kEndWithFour)
    EndDialog(kEndWithFour);
  else
    platform::Dialog::OnButton(id);
}

void BetterDialog::showEvent(QShowEvent* event) {
  platform::Dialog::showEvent(event);
  if (bringToFront_) {
    raise();
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
  }
}

CNoErase::CNoErase(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSize(8);
  font.setWeight(QFont::Normal);
  setFont(font);
}

void CNoErase::setText(const QString& text) {
  text_ = text;
  update();
}

void CNoErase::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text_);
}

}  // namespace regwizard::engine
