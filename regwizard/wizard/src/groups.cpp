/*
 * Provides the containers that treat several buttons as one field. WzGroupWindow keeps a single
 * button checked: buttons report state changes through command(), which clears the previous one
 * and remembers the new one in checked_. WzMultiGroup lets several be checked and joins their
 * values into one text. For the keyboard a WzGroupWindow is a single tab stop, and
 * focusPastWindow() moves on from it without stopping at its buttons.
 */
#include "regwizard/wizard/groups.h"

#include <QFocusEvent>

namespace regwizard::wizard {
namespace {

bool takesTab(const QWidget* widget) {
  return (widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled();
}

}  // namespace

// Walks Qt's focus chain, which is a ring, until a widget outside the window accepts Tab; coming
// back to the window itself means there is none, and the focus stays where it is.
void focusPastWindow(QWidget* window, bool forward) {
  QWidget* next = window;
  while (true) {
    next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
    if (!next || next == window) return;
    if (window->isAncestorOf(next) || !takesTab(next)) continue;
    next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return;
  }
}

WzBasicGroup::WzBasicGroup(QWidget* parent, const engine::StatementArguments&)
    : QFrame(parent), WzWind(this) {
  setFrameStyle(QFrame::NoFrame);
}

WzGroupWindow::WzGroupWindow(QWidget* parent, const engine::StatementArguments& arguments)
    : WzBasicGroup(parent, arguments) {
  // The group is the tab stop; it hands the focus to its checked button.
  setFocusPolicy(Qt::TabFocus);
}

// checked_ remembers the last button that was checked, so its present state is tested too: a
// button cleared since then does not count.
engine::WzWind* WzGroupWindow::checkedButton() const {
  const auto* control = dynamic_cast<const engine::WzControl*>(checked_);
  return control && control->state() != 0 ? checked_ : nullptr;
}

QByteArray WzGroupWindow::value() const {
  const engine::WzWind* checked = checkedButton();
  return checked ? checked->value() : QByteArray();
}

// Looks for the button by its caption, not by its value. Checking it reaches checked_ through the
// state change it reports; if no caption matches, nothing changes.
void WzGroupWindow::setValue(QByteArrayView value) {
  for (engine::WzWind* child : childWindows()) {
    if (child->windowText() == value) {
      child->setValue("1");
      return;
    }
  }
}

void WzGroupWindow::command(engine::WzWind& sender, int command, const engine::CommandArg& argument) {
  switch (command) {
    case engine::command::kStateChanged:
      // Only a direct child that has just been switched on takes over. Reports of state 0, which
      // clearing a button can cause, must not move checked_.
      if (argument.number != 0 && &sender != this && &sender != checked_ && sender.parentWindow() == this) {
        if (auto* previous = dynamic_cast<engine::WzControl*>(checked_)) previous->setState(0);
        checked_ = &sender;
        engine::CommandArg checked;
        checked.window = &sender;
        notify(engine::command::kCheckedChanged, checked);
      }
      break;
    case engine::command::kFocusPrevious:
    case engine::command::kFocusNext:
      focusPastWindow(this, command == engine::command::kFocusNext);
      // The focus commands end here, whereas the others are also passed to the base class.
      return;
    default:
      break;
  }
  WzBasicGroup::command(sender, command, argument);
}

void WzGroupWindow::endGroup() {
  const std::vector<engine::WzWind*> children = childWindows();
  // Needs the children in place, so it has to run after the group's last button is added.
  if ((flags() & engine::flag::kFirstChecked) && !children.empty()) children.front()->setValue("1");
}

void WzGroupWindow::focusInEvent(QFocusEvent* event) {
  if (engine::WzWind* checked = checkedButton(); checked && checked->platformWindow()) {
    checked->platformWindow()->setFocus(event->reason());
    return;
  }
  // With no button checked the focus moves on in the direction it came from, so the group cannot
  // trap it.
  focusPastWindow(this, event->reason() != Qt::BacktabFocusReason);
}

WzMultiGroup::WzMultiGroup(QWidget* parent, const engine::StatementArguments& arguments)
    : WzBasicGroup(parent, arguments) {
  if (!(arguments.flags & engine::flag::kNoClientEdge)) addBorder();
}

// Joins the children's values in child order without separators; setValue() depends on the same
// order.
QByteArray WzMultiGroup::value() const {
  QByteArray value;
  for (const engine::WzWind* child : childWindows()) value += child->value();
  return value;
}

// Takes the text apart from the front, child by child. With captions A, B and C as values, "AC"
// checks A, leaves "C", passes over B and checks C. Buttons that do not match are left as they
// are, not cleared.
void WzMultiGroup::setValue(QByteArrayView value) {
  QByteArrayView rest = value;
  for (engine::WzWind* child : childWindows()) {
    auto* control = dynamic_cast<engine::WzControl*>(child);
    if (!control) continue;
    // The value the button has while checked.
    const QByteArray checkedValue = (control->flags() & engine::flag::kCaptionValue)
                                        ? control->alternateValue().value_or(control->windowText())
                                        : QByteArray("1");
    if (!checkedValue.isEmpty() && rest.startsWith(checkedValue)) {
      control->setValue("1");
      rest = rest.sliced(checkedValue.size());
    }
  }
}

}  // namespace regwizard::wizard
