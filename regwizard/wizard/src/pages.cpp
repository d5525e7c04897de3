/*
 * Implements the wizard's pages. WzRegPage handles the title, the default button and the first
 * focus; MethodPage turns the user's choice into a submission method and a page move; ModemPage
 * keeps its phone controls in step with the chosen location and method. Both special pages work on
 * controls found by name and pass commands on through WzRegPage::command(), so the wizard window
 * does the actual page change.
 */
#include "regwizard/wizard/pages.h"

#include <QDesktopServices>
#include <QPushButton>
#include <QUrl>
#include <array>

#include "bytes.h"
#include "logging.h"
#include "regwizard/wizard/groups.h"

namespace regwizard::wizard {
namespace {

// Method texts by index.
constexpr std::array<const char*, 5> kMethods = {";MDR", ";EMR", ";BRR", ";FMR", ";INT"};
// The state of "-RMT" to the method index.
constexpr std::array<int, 5> kMethodOfState = {4, 1, 0, 3, 2};

}  // namespace

// Opens the address with the desktop's handler. Schemes such as file are refused, as is an address
// without a host, because the desktop would start whatever program is registered for them.
bool openWebAddress(const QByteArray& address) {
  const QUrl url(toText(address).trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
      url.host().isEmpty()) {
    qCWarning(lcWizard) << "The web address" << address << "is not opened: only http and https addresses are";
    return false;
  }
  return QDesktopServices::openUrl(url);
}

// A missing window or one that is not a control counts as state 0, so callers can pass the result
// of findByName() unchecked.
int stateOf(const engine::WzWind* window) {
  const auto* control = dynamic_cast<const engine::WzControl*>(window);
  return control ? control->state() : 0;
}

WzRegPage::WzRegPage(QWidget* parent, const engine::StatementArguments& arguments)
    : QWidget(parent), WzWind(this) {
  setName(arguments.name);
  setWindowRect(arguments.rect);
  // A text beginning with an underscore does not become the page title. A page with an empty title
  // leaves the wizard window's title as it was.
  if (!arguments.text.startsWith('_')) setWindowText(arguments.text);
}

void WzRegPage::setDefaultButton(QPushButton* button) {
  defaultButton_ = button;
  if (button) button->setDefault(true);
}

void WzRegPage::pageShown() {
  if (defaultButton_) defaultButton_->setDefault(true);
  for (QWidget* next = nextInFocusChain(); next && next != this; next = next->nextInFocusChain()) {
    // Stops at the first widget outside the page, so the page's controls must follow it directly
    // in the focus chain.
    if (!isAncestorOf(next)) break;
    // isVisibleTo() asks about visibility within the page, so this also works while the wizard
    // window itself is still hidden.
    if ((next->focusPolicy() & Qt::TabFocus) && next->isVisibleTo(this) && next->isEnabled()) {
      next->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

MethodPage::MethodPage(QWidget* parent, const engine::StatementArguments& arguments)
    : WzRegPage(parent, arguments) {}

void MethodPage::addWebAddress(const QByteArray& address) {
  // Addresses beyond kMaxWebAddresses are dropped silently; the first one is the one opened later.
  if (static_cast<int>(webAddresses_.size()) < kMaxWebAddresses) webAddresses_.push_back(address);
}

QByteArray MethodPage::method(int* index) const {
  if (index) *index = method_;
  return kMethods[static_cast<std::size_t>(method_)];
}

void MethodPage::chooseMethod(int index) {
  // An index outside the table is ignored, which keeps method_ valid for the unchecked access in
  // method().
  if (index >= 0 && index < static_cast<int>(kMethods.size())) method_ = index;
}

void MethodPage::command(engine::WzWind& sender, int command, const engine::CommandArg& argument) {
  if (command != engine::command::kChooseMethod) {
    WzRegPage::command(sender, command, argument);
    return;
  }
  const int state = stateOf(findByName("-RMT"));
  // The order of the choices differs from that of the methods: state 2 gives index 0, ";MDR", and
  // state 0 gives index 4, ";INT". Without a "-RMT" control the state is 0 as well.
  if (state >= 0 && state < static_cast<int>(kMethodOfState.size()))
    chooseMethod(kMethodOfState[static_cast<std::size_t>(state)]);
  if (method_ == kWebMethod) {
    // The web method moves one page on and opens the first address; the other methods move two
    // pages, past the page in between.
    WzRegPage::command(*this, engine::command::kNext, 0);
    if (!webAddresses_.empty()) openWebAddress(webAddresses_.front());
  } else {
    WzRegPage::command(*this, engine::command::kForwardTwo, argument);
  }
}

ModemPage::ModemPage(QWidget* parent, const engine::StatementArguments& arguments)
    : WzRegPage(parent, arguments) {}

void ModemPage::setNumbers(const QByteArray& first, const QByteArray& second) {
  first_ = first;
  second_ = second;
}

void ModemPage::update() {
  if (WzWind* location = findByName("LOCA")) {
    // A non-zero state of the location list means the second number, with the number and its
    // companion visible; state 0 means the first number, with both hidden.
    const bool elsewhere = stateOf(location) != 0;
    if (WzWind* number = findByName("_CAL")) number->setValue(elsewhere ? second_ : first_);
    showChild("_CAL", elsewhere);
    showChild("-CLT", elsewhere);
  }
  if (WzWind* methods = findByName(";MTH")) {
    const auto* group = dynamic_cast<const WzGroupWindow*>(methods);
    const WzWind* checked = group ? group->checkedButton() : nullptr;
    // In a button group the name of the checked button decides, so a group with none checked does
    // not count as modem. Another kind of control is judged by its value.
    const bool modem = group ? checked && checked->name() == ";MDR" : methods->value() == ";MDR";
    showChild("-HID", modem);
    for (const char* name : {"LOCA", "dlpr", "_CAL", "-CTD"})
      if (WzWind* control = findByName(name)) control->enableWindow(modem);
  }
}

void ModemPage::pageShown() {
  // Must come before the base class sets the focus, since it changes which controls are visible
  // and enabled.
  update();
  WzRegPage::pageShown();
}

void ModemPage::command(engine::WzWind& sender, int command, const engine::CommandArg& argument) {
  if (command == engine::command::kEntryChosen || command == engine::command::kCheckedChanged) update();
  WzRegPage::command(sender, command, argument);
}

}  // namespace regwizard::wizard
