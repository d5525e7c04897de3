/*
 * Implements the clickable controls of a page: push buttons, pop-up menus, check boxes and radio
 * buttons, plain click areas and picture buttons. The constructors copy name, rectangle, flags and
 * command number from the script statement, then connect the click. A click stores the new state
 * where there is one, and most controls report it through notify, either with their own command
 * number or with a general command and a value. Painting and validation read back the same flags
 * and state, so the flags must be set before anything that depends on them.
 */
#include "regwizard/wizard/buttons.h"

#include <platform/messagebox.h>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <regwizard/engine/context.h>
#include <regwizard/engine/dib.h>
#include <regwizard/engine/fields.h>
#include <regwizard/enginecore/strings.h>

#include "bytes.h"
#include "regwizard/wizard/groups.h"

namespace regwizard::wizard {
namespace {

// The menu text of a pop-up entry: without its "->" or "-|" marker.
QString menuText(const QByteArray& entry) {
  return toText(entry.startsWith("->") || entry.startsWith("-|") ? entry.mid(2) : entry);
}

// Called by the concrete classes; PictureButton leaves it to its subclasses, which have the whole
// statement.
void takeArguments(engine::WzControl& control, const engine::StatementArguments& arguments) {
  control.setName(arguments.name);
  control.setWindowRect(arguments.rect);
  control.setFlags(arguments.flags);
  control.setCommandNumber(static_cast<int>(arguments.command));
}

// A resource that does not load gives a null pixmap instead of an error.
QPixmap bitmap(const QByteArray& name) {
  engine::CDIB dib;
  return dib.loadResource(name) ? dib.pixmap() : QPixmap();
}

}  // namespace

WzPushButton::WzPushButton(QWidget* parent, const engine::StatementArguments& arguments)
    : QPushButton(parent), WzControl(this) {
  takeArguments(*this, arguments);
  setWindowText(arguments.text);
  // A button with command 0 has nothing to report, so it is greyed out; WzPopup enables itself
  // again afterwards.
  setEnabled(arguments.command != 0);
  QObject::connect(this, &QPushButton::clicked, this, [this] { clickedByUser(); });
}

void WzPushButton::setWindowText(QByteArrayView text) { setText(toText(text)); }

QByteArray WzPushButton::windowText() const { return toBytes(text()); }

void WzPushButton::clickedByUser() { notify(commandNumber(), 0); }

WzPopup::WzPopup(QWidget* parent, const engine::StatementArguments& arguments,
                 const engine::WzStringList& list)
    : WzPushButton(parent, arguments), menu_(new QMenu(this)), placeholder_(arguments.text) {
  // Not a tab stop; enabled whatever its command.
  setFocusPolicy(Qt::ClickFocus);
  setEnabled(true);
  // Comes after the base constructor has set the flags, since fill reads kHideFirstEntry.
  fill(list);
}

// Builds the menu in one pass, with current as the menu that receives entries. "->" opens a
// submenu, always under the top menu, so there is one level of nesting; "--" returns to the top.
// Entries from kMaxEntries on are dropped.
void WzPopup::fill(const engine::WzStringList& list) {
  setListName(list.name());
  QMenu* current = menu_;
  for (int i = 0; i < list.count() && i < kMaxEntries; ++i) {
    const QByteArray entry = list.entry(i);
    if (entry.startsWith("->")) {
      current = menu_->addMenu(menuText(entry));
      continue;
    }
    if (entry.startsWith("--")) {
      current = menu_;
      continue;
    }
    // A menu cannot break into columns here: the new column is set off by a separator.
    if (entry.startsWith("-|")) current->addSeparator();
    // Ids count list positions from 1, markers included. For "Select", "->Europe", "France", "--",
    // "Other" the choosable entries get 1, 3 and 5, so an id always leads back to its list entry.
    const int id = i + 1;
    QAction* action = current->addAction(menuText(entry));
    action->setData(id);
    QObject::connect(action, &QAction::triggered, this, [this, id] { choose(id); });
  }
  // Without kHideFirstEntry the first entry replaces the statement's text on the button.
  if (!(flags() & engine::flag::kHideFirstEntry) && list.count() > 0) setText(menuText(list.entry(0)));
}

void WzPopup::choose(int id) {
  // The search goes down into submenus too. Submenu titles and separators carry no data, which
  // reads as 0 and so matches no id.
  for (const QAction* action : menu_->findChildren<QAction*>()) {
    if (action->data().toInt() != id || action->isSeparator()) continue;
    setText(action->text());
    // The state counts from 0 while the notification carries the id: "France" with id 3 stores
    // state 2 and sends 3. Text and state are set first, so a receiver of the command finds the
    // new values.
    storeState(id - 1);
    notify(engine::command::kEntryChosen, id);
    return;
  }
}

// A click only opens the menu, its corner on the button's; the notification waits until choose has
// an entry.
void WzPopup::clickedByUser() { menu_->popup(mapToGlobal(QPoint(0, 0))); }

bool WzPopup::validate(const engine::WizardContext& context) {
  const engine::Constraint* rule = constraint();
  // Only a required field can fail, and it counts as unanswered while the button still shows its
  // statement's text.
  if (!rule || !(rule->flags() & engine::Constraint::kRequired) || windowText() != placeholder_) return true;
  engine::showValidationMessage(
      engine::formatText(context.text(engine::constraintText::kSelectFromPopup), toText(listName())),
      context.text(engine::constraintText::kRequired));
  return false;
}

WzStateButton::WzStateButton(QWidget* parent, const engine::StatementArguments& arguments, Kind kind)
    : QAbstractButton(parent), WzControl(this), kind_(kind) {
  takeArguments(*this, arguments);
  setCheckable(true);
  setWindowText(arguments.text);
  splitCaret();
  // The clicked signal is not sent by setChecked, so setState from code causes no notification.
  // Clicking a radio button that is already checked still stores and reports 1.
  QObject::connect(this, &QAbstractButton::clicked, this, [this](bool checked) {
    const int n = checked ? 1 : 0;
    storeState(n);
    notify(engine::command::kStateChanged, n);
  });
}

void WzStateButton::setWindowText(QByteArrayView text) {
  setText(toText(text));
  update();
}

QByteArray WzStateButton::windowText() const { return toBytes(text()); }

// With kCaptionValue the base class supplies the value; otherwise checked gives "1" and unchecked
// gives an empty value.
QByteArray WzStateButton::value() const {
  if (flags() & engine::flag::kCaptionValue) return WzControl::value();
  return state() != 0 ? QByteArray("1") : QByteArray();
}

// Empty and "0" uncheck; any other text checks the button, even "no".
void WzStateButton::setValue(QByteArrayView value) { setState(value.isEmpty() || value == "0" ? 0 : 1); }

void WzStateButton::setState(int n) {
  WzControl::setState(n);
  setChecked(n != 0);
}

void WzStateButton::applyAlignment(char, char second) {
  textAtTop_ = second == 'T';
  update();
}

QRect WzStateButton::indicatorRect() const {
  QStyleOptionButton option;
  option.initFrom(this);
  const QStyle::SubElement element =
      kind_ == RadioButton ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator;
  QRect indicator = style()->subElementRect(element, &option, this);
  // With the text at the top, the indicator moves up to stand beside the first line.
  if (textAtTop_) indicator.moveTop(0);
  return indicator;
}

// Leaves a gap of 4 pixels: an indicator 13 wide at x 0 has its right edge at 12, so the text
// starts at 17. sizeHint allows for the same 4.
QRect WzStateButton::textArea() const { return rect().adjusted(indicatorRect().right() + 5, 0, 0, 0); }

QSize WzStateButton::sizeHint() const {
  const QRect indicator = indicatorRect();
  const QSize words = fontMetrics().size(0, text());
  return {indicator.width() + 4 + words.width(), std::max(indicator.height(), words.height())};
}

void WzStateButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  option.initFrom(this);
  option.state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
  if (isDown()) option.state |= QStyle::State_Sunken;
  option.rect = indicatorRect();
  painter.drawPrimitive(kind_ == RadioButton ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox,
                        option);
  const QRect textArea = this->textArea();
  const int flags = Qt::AlignLeft | Qt::TextWordWrap | (textAtTop_ ? Qt::AlignTop : Qt::AlignVCenter);
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  painter.drawText(textArea, flags, text());
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = painter.boundingRect(textArea, flags, text()).adjusted(-1, 0, 1, 0);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

bool WzStateButton::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void WzStateButton::nextCheckState() {
  // A radio button clicked while checked stays checked.
  setChecked(kind_ == RadioButton || !isChecked());
}

// Inside a group window the Tab key of a radio button becomes a focus command to the group. It
// must be caught here, before the base class moves the focus itself, and returning true stops
// that. Shift with Tab may arrive as Backtab or as Tab with the modifier, so both are tested.
bool WzStateButton::event(QEvent* event) {
  if (kind_ == RadioButton && event->type() == QEvent::KeyPress &&
      dynamic_cast<WzGroupWindow*>(parentWindow())) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
      notify(back ? engine::command::kFocusPrevious : engine::command::kFocusNext, 0);
      return true;
    }
  }
  return QAbstractButton::event(event);
}

WzClearButton::WzClearButton(QWidget* parent, const engine::StatementArguments& arguments,
                             engine::WizardContext& context)
    : QWidget(parent), WzControl(this), context_(context) {
  takeArguments(*this, arguments);
  setWindowText(arguments.text);
}

void WzClearButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The position, relative to this widget, goes into the context before the command, which carries
  // no coordinates itself.
  context_.clearButtonClick = event->position().toPoint();
  notify(commandNumber(), 0);
}

// The pictures are named by a suffix: base "NEXT" loads "NEXTU" for up and "NEXTD" for down.
PictureButton::PictureButton(QWidget* parent, const QByteArray& bitmapBase)
    : QAbstractButton(parent),
      WzControl(this),
      up_(bitmap(bitmapBase + 'U')),
      down_(bitmap(bitmapBase + 'D')) {}

void PictureButton::setWindowText(QByteArrayView text) {
  setText(toText(text));
  update();
}

QByteArray PictureButton::windowText() const { return toBytes(text()); }

void PictureButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  if (hasPictures()) {
    // The picture is stretched to the widget's rectangle; without pictures an ordinary push button
    // with the text is drawn.
    painter.drawPixmap(rect(), showsDown() ? down_ : up_);
    return;
  }
  QStyleOptionButton option;
  option.initFrom(this);
  option.text = text();
  if (showsDown())
    option.state |= QStyle::State_Sunken;
  else
    option.state |= QStyle::State_Raised;
  painter.drawControl(QStyle::CE_PushButton, option);
}

CHoverButton::CHoverButton(QWidget* parent, const engine::StatementArguments& arguments)
    : PictureButton(parent, arguments.bitmap) {
  takeArguments(*this, arguments);
  // The bitmap's name doubles as the text, so the button drawn in place of missing pictures has a
  // caption.
  setWindowText(arguments.bitmap);
  // Makes Qt repaint when the mouse enters or leaves, which showsDown relies on because it asks
  // underMouse.
  setAttribute(Qt::WA_Hover);
  QObject::connect(this, &QAbstractButton::clicked, this, [this] { notify(commandNumber(), 0); });
}

bool CHoverButton::showsDown() const { return underMouse() || isDown(); }

WzToggleButton::WzToggleButton(QWidget* parent, const engine::StatementArguments& arguments)
    : PictureButton(parent, arguments.bitmap) {
  takeArguments(*this, arguments);
  // Added after takeArguments, which sets the script's own flags.
  addFlags(engine::flag::kCaptionValue);
  setWindowText(arguments.text);
  // Clicks switch between 0 and 1, but with kFirstChecked a button that is on stays on.
  QObject::connect(this, &QAbstractButton::clicked, this, [this] {
    if (state() == 0)
      setState(1);
    else if (!(flags() & engine::flag::kFirstChecked))
      setState(0);
  });
}

void WzToggleButton::setState(int n) {
  PictureButton::setState(n);
  // The state is not Qt's checked state, so the repaint has to be asked for here.
  update();
}

bool WzToggleButton::showsDown() const { return state() != 0 || isDown(); }

}  // namespace regwizard::wizard
