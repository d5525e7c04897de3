/*
 * Keeps the tree of engine windows: each node owns its children, points back at its parent and may
 * wrap a QWidget, through which geometry, text, visibility and enabling pass. Without a widget
 * those calls do nothing or answer with empty values. Commands climb from parent to parent through
 * command(), and notify() starts that climb before it calls the listeners. Destruction first marks
 * the whole subtree as closing, which silences both paths, and then unlinks the listener lists,
 * which hold plain pointers in both directions.
 */
#include "regwizard/engine/wzwind.h"

#include <platform/codepage.h>
#include <QFrame>
#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "regwizard/engine/context.h"
#include "regwizard/engine/fields.h"
#include "regwizard/engine/fonts.h"

namespace regwizard::engine {
namespace {

// The decimal number at the start of a text: leading white space and a sign, then at
// most 18 digits (so it cannot overflow); what follows is ignored.
long decimalPrefix(QByteArrayView text) {
  qsizetype i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long number = 0;
  for (int digits = 0; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 18; ++i, ++digits)
    number = number * 10 + (text[i] - '0');
  // Without digits the result is 0, so "abc" and "-" both read as 0, while " -12a" reads as -12.
  return negative ? -number : number;
}

// Drops every occurrence, so a window entered twice is gone after one call; an absent window
// changes nothing.
void removeFrom(std::vector<WzWind*>& list, WzWind* window) {
  list.erase(std::remove(list.begin(), list.end(), window), list.end());
}

}  // namespace

WzWind::WzWind(QWidget* platformWindow) : window_(platformWindow) {}

WzWind::~WzWind() {
  // Must come first: a notification raised while the children go would otherwise climb into
  // windows that are half destroyed.
  markClosing();
  // Last to first; each child is taken out of the list before it goes, so that its own
  // destructor finds nothing to detach.
  while (!children_.empty()) {
    std::unique_ptr<WzWind> child = std::move(children_.back());
    children_.pop_back();
    child->parent_ = nullptr;
  }
  // Both lists hold plain pointers, so each side has to forget this window before its memory goes.
  for (WzWind* sender : listeningTo_) removeFrom(sender->listeners_, this);
  for (WzWind* listener : listeners_) removeFrom(listener->listeningTo_, this);
  if (parent_) parent_->detachChild(this);
}

void WzWind::markClosing() {
  closing_ = true;
  for (const auto& child : children_) child->markClosing();
}

void WzWind::detachChild(WzWind* child) {
  const auto it = std::find_if(children_.begin(), children_.end(),
                               [child](const std::unique_ptr<WzWind>& c) { return c.get() == child; });
  if (it == children_.end()) return;
  it->release();  // the child is being destroyed already
  children_.erase(it);
}

QRect WzWind::windowRect() const { return window_ ? window_->geometry() : QRect(); }

void WzWind::setWindowRect(const QRect& rect) {
  if (window_) window_->setGeometry(rect);
}

void WzWind::moveWindowBy(int dx, int dy) { setWindowRect(windowRect().translated(dx, dy)); }

void WzWind::moveWindowTo(int x, int y) {
  QRect rect = windowRect();
  rect.moveTo(x, y);
  setWindowRect(rect);
}

void WzWind::resizeWindow(int width, int height) {
  QRect rect = windowRect();
  rect.setSize(QSize(width, height));
  setWindowRect(rect);
}

void WzWind::showWindow(bool show) {
  if (window_) window_->setVisible(show);
}

void WzWind::setWindowText(QByteArrayView text) {
  if (window_) window_->setWindowTitle(platform::fromCp1252(text.data(), text.size()));
}

QByteArray WzWind::windowText() const {
  return window_ ? platform::toCp1252(window_->windowTitle()) : QByteArray();
}

void WzWind::setValue(QByteArrayView value) { setWindowText(value); }

// The part split off by splitCaret() wins over the visible text, even when that part is empty.
QByteArray WzWind::value() const { return alternate_ ? *alternate_ : windowText(); }

long WzWind::valueNumber() const { return decimalPrefix(value()); }

void WzWind::enableWindow(bool enable) {
  if (window_) window_->setEnabled(enable);
}

bool WzWind::isWindowEnabled() const { return window_ && window_->isEnabled(); }

// The sender is handed on unchanged, so an ancestor far up still learns which window spoke. The
// climb ends at the root or below a parent that is closing.
void WzWind::command(WzWind& sender, int command, const CommandArg& argument) {
  if (parent_ && !parent_->closing_) parent_->command(sender, command, argument);
}

void WzWind::notify(int command, const CommandArg& argument) {
  if (closing_) return;
  this->command(*this, command, argument);
  // A handler may add or remove listeners, so the loop runs over a copy and looks each one up in
  // the live list before calling it. A listener removed meanwhile is skipped; one added meanwhile
  // waits for the next notification.
  const std::vector<WzWind*> listeners = listeners_;
  for (WzWind* listener : listeners)
    if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end())
      listener->command(*this, command, argument);
}

void WzWind::addListener(WzWind& listener) {
  listeners_.push_back(&listener);
  listener.listeningTo_.push_back(this);
}

// The returned reference survives later additions, because the vector moves only the owning
// pointers and not the windows.
WzWind& WzWind::addChild(std::unique_ptr<WzWind> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
  return *children_.back();
}

// Searches direct children only and hands ownership to the caller; a window that is not a direct
// child gives null. The QWidget parent is not touched here.
std::unique_ptr<WzWind> WzWind::takeChild(WzWind& child) {
  const auto it = std::find_if(children_.begin(), children_.end(),
                               [&child](const std::unique_ptr<WzWind>& c) { return c.get() == &child; });
  if (it == children_.end()) return nullptr;
  std::unique_ptr<WzWind> taken = std::move(*it);
  children_.erase(it);
  taken->parent_ = nullptr;
  return taken;
}

std::vector<WzWind*> WzWind::childWindows() const {
  std::vector<WzWind*> list;
  list.reserve(children_.size());
  for (const auto& child : children_) list.push_back(child.get());
  return list;
}

// Depth first, this window before its children and an earlier child's whole subtree before the
// next child. With duplicate names the first in that order is found.
WzWind* WzWind::findByName(QByteArrayView name) {
  if (name_ == name) return this;
  for (const auto& child : children_)
    if (WzWind* found = child->findByName(name)) return found;
  return nullptr;
}

WzWind* WzWind::findByText(QByteArrayView text) {
  if (windowText() == text) return this;
  for (const auto& child : children_)
    if (WzWind* found = child->findByText(text)) return found;
  return nullptr;
}

void WzWind::showChild(QByteArrayView name, bool show) {
  if (WzWind* window = findByName(name)) window->showWindow(show);
}

uint32_t WzWind::setFlags(uint32_t flags) { return std::exchange(flags_, flags); }

uint32_t WzWind::addFlags(uint32_t flags) { return std::exchange(flags_, flags_ | flags); }

// A window without a constraint passes. Only the first kValidatedLength bytes of the value are
// checked.
bool WzWind::validate(const WizardContext& context) {
  return !constraint_ || constraint_->check(value().left(kValidatedLength), context.stringTables);
}

void WzWind::selectText(int, int) {
  if (window_) window_->setFocus(Qt::OtherFocusReason);
}

void WzWind::applyFont(const WzFont& font) {
  if (window_) {
    window_->setFont(font.font());
    QPalette palette = window_->palette();
    // The colour of an enabled window: a disabled one keeps the style's grey.
    for (auto group : {QPalette::Active, QPalette::Inactive})
      for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(group, role, font.colour());
    window_->setPalette(palette);
  }
  // Alignment and text colour are recorded even without a widget.
  applyAlignment(font.alignment().first, font.alignment().second);
  textColour_ = font.colour();
}

void WzWind::applyAlignment(char, char) {}

void WzWind::addBorder() {
  if (auto* frame = qobject_cast<QFrame*>(window_)) frame->setFrameStyle(QFrame::Box | QFrame::Plain);
}

// "Yes^1" shows "Yes" and has the value "1". Only the first caret splits: "a^b^c" shows "a" and
// has the value "b^c". Without a caret nothing changes.
void WzWind::splitCaret() {
  const QByteArray text = windowText();
  const qsizetype caret = text.indexOf('^');
  if (caret < 0) return;
  setWindowText(text.left(caret));
  alternate_ = text.mid(caret + 1);
}

void WzWind::endGroup() {}

void WzControl::setStateFromText(QByteArrayView text) { setState(static_cast<int>(decimalPrefix(text))); }

void WzControl::setState(int n) {
  // Sent before the new number is stored: a receiver gets it as the argument, while state() still
  // answers the old one.
  notify(command::kStateChanged, {n});
  state_ = n;
}

int WzControl::setCommandNumber(int command) { return std::exchange(command_, command); }

// With kCaptionValue the caption counts as the value only while the state is not 0, so an
// unchecked box yields an empty value.
QByteArray WzControl::value() const {
  if ((flags() & flag::kCaptionValue) && state() == 0) return {};
  return WzWind::value();
}

void WzControl::setValue(QByteArrayView value) {
  if (!(flags() & flag::kCaptionValue)) {
    WzWind::setValue(value);
    return;
  }
  // "1" and texts such as "True" switch on; anything else, "t" and the empty text included,
  // switches off.
  setState(value == "1" || value.startsWith('T') ? 1 : 0);
}

}  // namespace regwizard::engine
