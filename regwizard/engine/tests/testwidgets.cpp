/*
 * Turns script statements into plain Qt widgets and logs the commands that pass through them. The
 * factory reads a statement's arguments, picks a widget by keyword, sets its text, then copies
 * name, rectangle and flags onto it. A click or a state change becomes a command that climbs the
 * window tree, where plain windows and groups append it to one shared log. That log belongs to the
 * caller, may be null, and has to outlive the windows that write to it.
 */
#include "testwidgets.h"

#include <platform/codepage.h>

namespace regwizard::engine::test {
namespace {

QString fromBytes(QByteArrayView text) { return platform::fromCp1252(text.data(), text.size()); }

void takeArguments(WzWind& window, const StatementArguments& a) {
  window.setName(a.name);
  window.setWindowRect(a.rect);
  window.setFlags(a.flags);
}

}  // namespace

TestWindow::TestWindow(QWidget* parent, CommandLog* log) : QWidget(parent), WzWind(this), log_(log) {}

void TestWindow::command(WzWind& sender, int command, const CommandArg& argument) {
  if (log_) log_->push_back({name(), sender.name(), command, argument.number});
  WzWind::command(sender, command, argument);
}

// The cast skips captions and other children that are not controls, and the first control with a
// nonzero state decides. With no such control the group is worth an empty value.
QByteArray TestGroup::value() const {
  for (WzWind* child : childWindows()) {
    auto* control = dynamic_cast<WzControl*>(child);
    if (control && control->state() != 0) return control->value();
  }
  return {};
}

void TestGroup::setValue(QByteArrayView value) {
  for (WzWind* child : childWindows()) {
    if (child->windowText() == value) {
      child->setValue("1");
      return;
    }
  }
}

// In a GROUP, checking B while A is checked arrives here as (B, 1). A then gets setState(0), which
// re-enters as (A, 0) and stops at the test for a nonzero number. The base call comes last, so
// this group logs (A, 0) before (B, 1). The other group keywords skip the loop and can keep
// several children checked.
void TestGroup::command(WzWind& sender, int command, const CommandArg& argument) {
  if (keyword == Keyword::Group && command == command::kStateChanged && argument.number != 0 &&
      &sender != this) {
    for (WzWind* child : childWindows()) {
      auto* control = dynamic_cast<WzControl*>(child);
      if (control && child != &sender && control->state() != 0) control->setState(0);
    }
  }
  TestWindow::command(sender, command, argument);
}

void TestGroup::endGroup() {
  ++endGroupCalls;
  const std::vector<WzWind*> children = childWindows();
  // front() is undefined on an empty vector, hence the second test.
  if ((flags() & flag::kFirstChecked) && !children.empty()) children.front()->setValue("1");
}

void TestCaption::setWindowText(QByteArrayView text) { setText(fromBytes(text)); }

QByteArray TestCaption::windowText() const { return platform::toCp1252(text()); }

void TestEdit::setWindowText(QByteArrayView text) { setText(fromBytes(text)); }

QByteArray TestEdit::windowText() const { return platform::toCp1252(text()); }

// A negative end means the end of the text. setSelection wants a length, so start 2 with end 5
// selects 3 characters, and start 2 with end -1 in an 8-character text selects 6.
void TestEdit::selectText(int start, int end) {
  setFocus(Qt::OtherFocusReason);
  setSelection(start, end < 0 ? int(text().size()) - start : end - start);
}

TestStateButton::TestStateButton(QWidget* parent, bool radio)
    : QWidget(parent),
      WzControl(this),
      button_(radio ? static_cast<QAbstractButton*>(new QRadioButton(this))
                    : static_cast<QAbstractButton*>(new QCheckBox(this))) {
  // Qt radio buttons exclude their siblings by default. Here that is the job of
  // TestGroup::command, which follows the script's groups.
  button_->setAutoExclusive(false);
  // Qt emits clicked for a click but not for setChecked, so setState does not notify twice. After
  // a click the new check is already visible to receivers, unlike in setState.
  QObject::connect(button_, &QAbstractButton::clicked, this, [this](bool checked) {
    const int n = checked ? 1 : 0;
    notify(command::kStateChanged, {n});
  });
}

void TestStateButton::setWindowText(QByteArrayView text) { button_->setText(fromBytes(text)); }

QByteArray TestStateButton::windowText() const { return platform::toCp1252(button_->text()); }

QByteArray TestStateButton::value() const {
  if (flags() & flag::kCaptionValue) return WzControl::value();
  return state() != 0 ? QByteArray("1") : QByteArray();
}

// Any text except an empty one and "0" checks the button, so "yes" does too, though a bare
// WzControl turns "yes" into state 0.
void TestStateButton::setValue(QByteArrayView value) { setState(value.isEmpty() || value == "0" ? 0 : 1); }

// Receivers run before the check changes and still read the old state, so a group clears the
// siblings first. Setting the state it already has notifies again.
void TestStateButton::setState(int n) {
  notify(command::kStateChanged, {n});
  button_->setChecked(n != 0);
}

int TestStateButton::state() const { return button_->isChecked() ? 1 : 0; }

TestPushButton::TestPushButton(QWidget* parent) : QPushButton(parent), WzControl(this) {
  QObject::connect(this, &QPushButton::clicked, this, [this] { notify(commandNumber()); });
}

void TestPushButton::setWindowText(QByteArrayView text) { setText(fromBytes(text)); }

QByteArray TestPushButton::windowText() const { return platform::toCp1252(text()); }

QByteArray TestCombo::windowText() const { return platform::toCp1252(currentText()); }

void TestWizard::setPhones(const QByteArray& first, const QByteArray& second, WzWind* modemPage) {
  settings["SETPHONES"] = first + ' ' + second + ' ' + (modemPage ? modemPage->name() : QByteArray("none"));
}

void TestWizard::deletePages() {
  // takeChild hands back ownership, and dropping the result deletes the page at once. The
  // containers cleared below hold pointers to the deleted pages, so they must not be read in
  // between.
  for (const PageEntry& entry : pages) takeChild(*entry.page);
  pages.clear();
  defaultButtons.clear();
  rules.clear();
}

std::unique_ptr<WizardSink> TestFactory::makeWizard(ScriptReader& reader, WizardContext&) {
  auto wizard = std::make_unique<TestWizard>(log_);
  wizard->keyword = Keyword::Wind;
  wizard->arguments = readArguments(Keyword::Wind, reader);
  takeArguments(*wizard, wizard->arguments);
  wizard->setWindowText(wizard->arguments.text);
  ++wizardsMade;
  return wizard;
}

std::unique_ptr<WzWind> TestFactory::makeWindow(Keyword keyword, ScriptReader& reader,
                                                const ControlSetup& setup) {
  QWidget* parent = setup.container.platformWindow();
  const StatementArguments a = readArguments(keyword, reader);
  std::unique_ptr<WzWind> window;
  switch (keyword) {
    case Keyword::BasicGroup:
    case Keyword::Group:
    case Keyword::MultiGroup: {
      auto group = std::make_unique<TestGroup>(parent, log_);
      group->keyword = keyword;
      group->arguments = a;
      window = std::move(group);
      break;
    }
    case Keyword::Caption:
      window = std::make_unique<TestCaption>(parent);
      window->setWindowText(a.text);
      break;
    case Keyword::Edit: {
      auto edit = std::make_unique<TestEdit>(parent);
      edit->startsTabGroup = setup.startsTabGroup;
      edit->setWindowText(a.text);
      window = std::move(edit);
      break;
    }
    case Keyword::CheckBox:
    case Keyword::RadioButton: {
      auto button = std::make_unique<TestStateButton>(parent, keyword == Keyword::RadioButton);
      button->setCommandNumber(static_cast<int>(a.command));
      button->setWindowText(a.text);
      // Has to follow setWindowText, because it splits the text already set: "Yes^Y" leaves "Yes"
      // as the label and "Y" as the value.
      button->splitCaret();
      window = std::move(button);
      break;
    }
    case Keyword::PushButton:
    case Keyword::Popup: {
      auto button = std::make_unique<TestPushButton>(parent);
      button->setCommandNumber(static_cast<int>(a.command));
      button->setEnabled(a.command != 0 || keyword == Keyword::Popup);
      button->setWindowText(keyword == Keyword::Popup && setup.list ? setup.list->entry(0) : a.text);
      if (setup.list) button->setListName(setup.list->name());
      window = std::move(button);
      break;
    }
    case Keyword::Combo: {
      auto combo = std::make_unique<TestCombo>(parent);
      combo->setCommandNumber(static_cast<int>(a.command));
      if (setup.list) {
        // Qt selects index 0 when the first entry goes into an empty combo box, so state() starts
        // at 0 with entries and at -1 without.
        for (int i = 0; i < setup.list->count(); ++i)
          combo->addItem(platform::fromCp1252(setup.list->entry(i)));
        combo->setListName(setup.list->name());
      }
      window = std::move(combo);
      break;
    }
    case Keyword::DataHolder:
      window = std::make_unique<TestDataHolder>(a.text);
      break;
    default: {
      auto plain = std::make_unique<TestWindow>(parent, log_);
      plain->keyword = keyword;
      plain->arguments = a;
      plain->language = setup.languageCode;
      plain->setWindowText(a.text);
      window = std::move(plain);
      break;
    }
  }
  // Must come before the two lines below, which replace the flags set here. An edit ends up with
  // the context's defaults alone; a combo with flags 0x100 and defaults 0x8 gets 0x108.
  takeArguments(*window, a);
  if (keyword == Keyword::Edit) window->setFlags(setup.context.defaultFlags);
  if (keyword == Keyword::Combo) window->setFlags(a.flags | setup.context.defaultFlags);
  return window;
}

std::unique_ptr<PageBuilder> makeTestBuilder(WizardContext& context, CommandLog* log, QByteArray flags,
                                             QByteArray language) {
  auto builder = std::make_unique<PageBuilder>(context, std::move(flags), std::move(language));
  builder->setFactory(std::make_unique<TestFactory>(log));
  return builder;
}

// The cast is unchecked, so the builder must be using a TestFactory, as one from makeTestBuilder
// does.
TestWizard* testWizard(const PageBuilder& builder) { return static_cast<TestWizard*>(builder.wizard()); }

QByteArray treeOf(const WzWind& window) {
  QByteArray text = window.name();
  const std::vector<WzWind*> children = window.childWindows();
  if (children.empty()) return text;
  text += '(';
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (i) text += ',';
    text += treeOf(*children[i]);
  }
  return text + ')';
}

}  // namespace regwizard::engine::test
