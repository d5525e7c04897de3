/*
 * Finds controls by number, converts dialog units to pixels and runs a dialog box modally or not.
 * Button clicks, accept and reject lead to OnOK, OnCancel or OnButton, and the first two end the
 * dialog through EndDialog. The result is kept in ended_ and endResult_, which DoModal reads after
 * the event loop.
 */
#include "platform/ui/dialog.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QPushButton>
#include <QScreen>
#include <QVariant>

#include "platform/messagebox.h"

namespace platform {

void setControlId(QWidget* control, int id) {
  if (control) control->setProperty(kControlIdProperty, id);
}

int controlId(const QWidget* control) { return control ? control->property(kControlIdProperty).toInt() : 0; }

QWidget* findControl(const QWidget* parent, int id) {
  if (!parent) return nullptr;
  for (QObject* child : parent->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    // A child that is a window of its own, such as a nested dialog, has its own controls and is
    // not searched.
    if (!widget || widget->isWindow()) continue;
    if (controlId(widget) == id) return widget;
    if (QWidget* found = findControl(widget, id)) return found;
  }
  return nullptr;
}

namespace {

QSize measureBaseUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  const int letters =
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // The average width over 52 letters, rounded: 390 pixels give 390 / 26 = 15, then 16 / 2 = 8 for
  // 7.5.
  return QSize((letters / 26 + 1) / 2, metrics.height());
}

// A form converts dozens of rectangles with the same one or two fonts, and measuring
// shapes 52 letters each time: each font is measured once. Metrics follow the screen's
// resolution, so a new resolution starts afresh.
QSize dialogBaseUnits(const QFont& font) {
  static QHash<QFont, QSize> measured;
  static qreal measuredAtDpi = 0;
  const QScreen* screen = QGuiApplication::primaryScreen();
  const qreal dpi = screen ? screen->logicalDotsPerInchY() : 0;
  if (dpi != measuredAtDpi) {
    measured.clear();
    measuredAtDpi = dpi;
  }
  auto known = measured.constFind(font);
  if (known == measured.constEnd()) known = measured.insert(font, measureBaseUnits(font));
  return *known;
}

}  // namespace

QSize dialogUnitsToPixels(const QFont& font, int x, int y) {
  const QSize base = dialogBaseUnits(font);
  return QSize(x * base.width() / 4, y * base.height() / 8);
}

QRect dialogUnitsToPixels(const QFont& font, const QRect& units) {
  const QSize base = dialogBaseUnits(font);
  const int left = units.left() * base.width() / 4, top = units.top() * base.height() / 8;
  // Edges are converted, not sizes, so that neighbours meet. With a base width of 7, units 3 to 8
  // become pixels 5 to 14, where a control at unit 8 also starts; the width converted alone would
  // end at 13.
  const int right = (units.left() + units.width()) * base.width() / 4;
  const int bottom = (units.top() + units.height()) * base.height() / 8;
  return QRect(left, top, right - left, bottom - top);
}

Dialog::Dialog(QWidget* parent, uint32_t templateId) : QDialog(parent), templateId_(templateId) {}

Dialog::~Dialog() = default;

void Dialog::initOnce() {
  if (initialised_) return;
  // Set before the call, so a nested DoModal or Create from OnInitDialog does not run it again.
  initialised_ = true;
  OnInitDialog();
}

int Dialog::DoModal() {
  ended_ = false;
  initOnce();
  if (ended_) return endResult_;
  const int result = exec();
  // Closed by something other than EndDialog (the dialog was deleted or hidden): cancel.
  return ended_ ? endResult_ : (result == QDialog::Accepted ? IDOK : IDCANCEL);
}

bool Dialog::Create() {
  ended_ = false;
  initOnce();
  if (ended_) return false;
  show();
  return true;
}

void Dialog::EndDialog(int result) {
  ended_ = true;
  endResult_ = result;
  // During the first OnInitDialog nothing is shown yet: the result is only noted, and DoModal or
  // Create then leaves the dialog hidden.
  if (isVisible()) done(result);
}

QPushButton* Dialog::makeButton(const QString& text, int id, bool isDefault) {
  auto* button = new QPushButton(text, this);
  setControlId(button, id);
  button->setDefault(isDefault);
  // Push buttons in a dialog are auto-default unless told otherwise, and one with the focus would
  // take Enter from the default button.
  button->setAutoDefault(isDefault);
  connect(button, &QPushButton::clicked, this, [this, id] {
    if (id == IDOK)
      OnOK();
    else if (id == IDCANCEL)
      OnCancel();
    else
      OnButton(id);
  });
  return button;
}

void Dialog::accept() { OnOK(); }

void Dialog::reject() { OnCancel(); }

void Dialog::OnInitDialog() {}

void Dialog::OnOK() { EndDialog(IDOK); }

void Dialog::OnCancel() { EndDialog(IDCANCEL); }

void Dialog::OnButton(int) {}

}  // namespace platform
