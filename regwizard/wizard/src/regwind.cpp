/*
 * Runs the wizard window: it keeps the pages in an array and turns the commands that controls send
 * up to it into page changes, submission, the cancel dialog or the end of the program. showPage()
 * collects the page being left into record_ and fills the next from it, so values outlive the page
 * widgets. Adding the first page triggers the product check and the serial identifier, which
 * therefore need the header fields beforehand. KXRWRegWind overrides the routing around the
 * consent page and the first display.
 */
#include "regwizard/wizard/regwind.h"

#include <platform/messagebox.h>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include <regwizard/data/regstate.h>
#include <regwizard/data/reminders.h>
#include <regwizard/engine/fields.h>
#include <regwizard/enginecore/strings.h>

#include "bytes.h"
#include "logging.h"
#include "regwizard/wizard/cancelreg.h"
#include "regwizard/wizard/displayer.h"
#include "regwizard/wizard/pages.h"
#include "regwizard/wizard/submission.h"

namespace regwizard::wizard {
namespace {

// The position in this table is the command's number, so the order has to agree with
// ServiceCommand below: HIDF is entry 2, NSCR entry 9 and TCMD entry 22.
constexpr std::array<const char*, 23> kServiceCommands = {
    "SETF", "SETP", "HIDF", "SHWA", "SHOF", "ADED", "ADHP", "ADCT", "STCP", "NSCR", "PSCR", "ADJF",
    "GSNM", "GOTO", "TXTL", "TXTC", "TXTR", "FNTN", "FNTS", "FNTY", "PAGE", "SETB", "TCMD"};
enum ServiceCommand {
  kSetField = 0,
  kHideField = 2,
  kShowField = 4,
  kNextScreen = 9,
  kPreviousScreen = 10,
  kScript = 22
};
// Where a service command's parts stand in its record.
constexpr qsizetype kControlNameAt = 8;
// A record has the command at bytes 0 to 3, the control name at 8 to 11 and the value from byte 12
// on.
constexpr qsizetype kValueAt = 12;

constexpr char kManufacturer[] = "MFGR";
constexpr char kProduct[] = "PROD";
constexpr char kProductName[] = "PRNM";
constexpr char kSerialNumber[] = "SRNM";
constexpr char kNoPage[] = "????";

}  // namespace

int serviceCommandIndex(QByteArrayView name) {
  for (std::size_t i = 0; i < kServiceCommands.size(); ++i)
    if (name == QByteArrayView(kServiceCommands[i])) return static_cast<int>(i);
  return kUnknownServiceCommand;
}

RegWind::RegWind(engine::WizardContext& context, const engine::StatementArguments& wind)
    : platform::Dialog(nullptr, 0), WzWind(this), context_(context), serial_(*context.clock) {
  setName(wind.name);
  windFlags_ = wind.flags;
  setFlags(wind.flags);
  // A window of its own with a taskbar entry, not a dialog over another window.
  Qt::WindowFlags windowFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
  if (wind.flags & engine::flag::kTopmost) windowFlags |= Qt::WindowStaysOnTopHint;
  setWindowFlags(windowFlags);
  resize(wind.rect.size());
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  setWindowText(wind.text);
  dataFile_.open();
  // Earlier values have to be in the record before the first page is shown, because showPage()
  // fills pages from it.
  dataFile_.prefill(record_.pageValues);
  // A hidden wizard window is set up like any other but not created here.
  if (!(wind.flags & engine::flag::kHidden)) Create();
}

// The record is saved to the data file from record_, not from the page widgets, so input that was
// not collected is not remembered.
RegWind::~RegWind() {
  if (dispatch_) dispatch_->writePreferenceFile(*this);
  dataFile_.remember(record_.pageValues, record_.headerFields);
  deletePages();
}

WzRegPage* RegWind::page(int index) const {
  return index >= 0 && index < pageCount_ ? pages_[index] : nullptr;
}

WzRegPage* RegWind::findPage(QByteArrayView name) const {
  for (int i = 0; i < pageCount_; ++i)
    if (pages_[i]->name() == name) return pages_[i];
  return nullptr;
}

// Accepts only a WzRegPage and at most kMaxPages pages; others are ignored. The index a page gets
// here is the one that page rules refer to.
void RegWind::addPage(engine::WzWind& page, engine::PageKind kind) {
  auto* regPage = dynamic_cast<WzRegPage*>(&page);
  if (!regPage || pageCount_ >= kMaxPages) return;
  // pageCount_ is 0 again after deletePages(), so a reload in another language repeats both
  // preparations.
  if (pageCount_ == 0) {
    prepareRecord();
    prepareSerial();
  } else {
    // Later pages are hidden, while the first is not; showPage() and firstDisplayRouting() build
    // on that.
    regPage->hide();
  }
  pages_[pageCount_++] = regPage;
  if (kind == engine::PageKind::Method) methodPage_ = dynamic_cast<MethodPage*>(regPage);
}

// The list is kept per manufacturer and product. It is null unless both header fields exist, which
// callers must check.
engine::FieldList* RegWind::productFields() {
  const engine::FieldList::Found manufacturer = record_.headerFields.find(kManufacturer);
  const engine::FieldList::Found product = record_.headerFields.find(kProduct);
  if (!manufacturer.field || !product.field) return nullptr;
  return &dataFile_.productList(manufacturer.field->value(), product.field->value());
}

void RegWind::prepareRecord() { checkPassed_ = productFields() && dataFile_.check(); }

// Does nothing unless the header field "snCR" is exactly one letter, the kind of identifier.
void RegWind::prepareSerial() {
  const QByteArray kind = record_.headerFields.get("snCR");
  if (kind.size() != 1) return;
  identifierWanted_ = true;
  engine::FieldList* product = productFields();
  const QByteArray stored = product ? product->get(kSerialNumber) : QByteArray();
  // A stored number of fewer than two bytes counts as none: "7" leads to a new identifier, while
  // "12" is adopted. The settings must precede identifier(), which makes the number on its first
  // call.
  if (stored.size() < 2) {
    serial_.setKind(kind[0]);
    serial_.setAffixes(record_.headerFields.get("snPR"), record_.headerFields.get("snSF"));
    serial_.setSettingsPath(record_.headerFields.get("snFL"));
  } else {
    serial_.adopt(stored);
  }
  const QByteArray identifier = serial_.identifier();
  record_.userFields.set(kSerialNumber, identifier);
  // Puts the identifier into the product's list as well, where the next preparation finds it and
  // adopts it instead of making another.
  if (product) product->set(kSerialNumber, identifier);
}

// Writes the identifier under identifierTag_ at most once. The flag is set before the tag is
// looked at, so an empty tag also uses up the one call.
void RegWind::storeIdentifierOnce() {
  if (identifierStored_ || !identifierWanted_) return;
  identifierStored_ = true;
  if (identifierTag_.isEmpty()) return;
  const QByteArray identifier = serial_.identifier();
  record_.headerFields.set(identifierTag_, identifier);
  record_.userFields.set(identifierTag_, identifier);
}

// The way every page change goes. The order is: store the method, collect and hide the old page,
// then route, fill and show the new one. If collecting fails, the old page stays and current_ does
// not change.
void RegWind::showPage(int index) {
  if (pageCount_ == 0) return;
  // Steps past either end stop at the first or last page: two back from page 1 gives -1, which
  // becomes 0.
  index = std::clamp(index, 0, pageCount_ - 1);
  if (index == current_) return;
  if (methodPage_ && currentPage() == methodPage_) record_.userFields.set(";MTH", methodPage_->method());
  if (WzRegPage* leaving = currentPage()) {
    // The second argument is true only on the way forward, so collect() can tell a step ahead from
    // a step back.
    if (!engine::collect(*leaving, index > current_, record_, context_)) return;
    leaving->hide();
  }
  current_ = index;
  firstDisplayRouting(index);
  // Read after the routing, because that may swap pages and put another one at this index.
  WzRegPage* shown = currentPage();
  // Whether the page was shown before is passed to fill(), so markShown() must come after it.
  engine::fill(*shown, record_.pageValues, !shown->shownBefore(), checkPassed_);
  shown->markShown();
  shown->show();
  const QByteArray title = shown->windowText().left(99);
  if (!title.isEmpty()) setWindowText(title);
  shown->pageShown();
}

void RegWind::setDefaultButton(engine::WzWind& page, engine::WzWind& button) {
  if (auto* regPage = dynamic_cast<WzRegPage*>(&page))
    regPage->setDefaultButton(qobject_cast<QPushButton*>(button.platformWindow()));
}

void RegWind::addPageRule(engine::WzWind& page, const QByteArray& rule) {
  if (auto* regPage = dynamic_cast<WzRegPage*>(&page)) regPage->addRule(rule);
}

void RegWind::setPhones(const QByteArray& first, const QByteArray& second, engine::WzWind* modemPage) {
  firstServiceNumber_ = first;
  // A null page or one of another class is passed over; the first number is kept in any case.
  if (auto* modem = dynamic_cast<ModemPage*>(modemPage)) modem->setNumbers(first, second);
}

void RegWind::addWebSite(const QByteArray& address) {
  // Keeps the latest address, while the method page collects several and opens the first.
  webAddress_ = address;
  if (methodPage_) methodPage_->addWebAddress(address);
}

void RegWind::setMailLetters(const QByteArray& letters) {
  if (letters.contains('N')) mailAllowed_ = false;
}

void RegWind::command(engine::WzWind& sender, int command, const engine::CommandArg& argument) {
  namespace cmd = engine::command;
  switch (command) {
    case cmd::kEntryChosen:
      // Posted instead of called: the switch deletes the pages, and with them the very list that
      // is still sending this command.
      if (sender.name() == "-Lng") platform::PostMessage(this, kLanguageSwitch, 0, argument.number);
      break;
    case cmd::kNext:
      next();
      break;
    case cmd::kBack:
      back();
      break;
    case cmd::kPageRule:
      storeIdentifierOnce();
      // The identifier is stored before the rule moves on, and a serial maker that has no number
      // holds the user on the page.
      if (serial_.mayGoOn()) applyPageRule();
      break;
    case cmd::kPersonalBack:
    case cmd::kPersonalNext:
      routePersonalPage(command);
      break;
    case cmd::kBackTwo:
      showPage(current_ - 2);
      break;
    case cmd::kForwardTwo:
      showPage(current_ + 2);
      break;
    case cmd::kSubmit:
      submit();
      break;
    case cmd::kCancel:
    case cmd::kCancelNever:
      showCancelDialog(command == cmd::kCancelNever);
      break;
    case cmd::kQuit:
      quit();
      break;
    default:
      break;  // nobody above the wizard window
  }
}

void RegWind::next() {
  // The first Next passes without asking the serial maker; from the second on, mayGoOn() must
  // agree.
  if (current_ + 1 < pageCount_ && (!firstNextDone_ || serial_.mayGoOn())) showPage(current_ + 1);
  firstNextDone_ = true;
  storeIdentifierOnce();
}

void RegWind::back() {
  if (current_ > 0) showPage(current_ - 1);
}

// Follows the first rule of the current page only. With "NXTC ABCD 3 5", a non-zero state of
// control ABCD leads to page index 3, state 0 or a missing control to index 5.
void RegWind::applyPageRule() {
  const WzRegPage* shown = currentPage();
  if (!shown || shown->rules().empty()) return;
  const QList<QByteArray> words = shown->rules().front().simplified().split(' ');
  if (words.size() < 4 || words[0] != "NXTC") return;
  const engine::WzWind* control = const_cast<WzRegPage*>(shown)->findByName(words[1].left(4));
  // Page numbers count from 0, and showPage() limits them to the existing pages. A word that is
  // not a number reads as 0.
  showPage(stateOf(control) != 0 ? words[2].toInt() : words[3].toInt());
}

void RegWind::routePersonalPage(int command) {
  if (command == engine::command::kPersonalBack)
    back();
  else
    next();
}

// Empty by default. showPage() calls it after current_ is set and before it looks up the page, so
// an override may still rearrange the pages.
void RegWind::firstDisplayRouting(int) {}

// Returns false both when no page is current and when the page's values are not accepted.
bool RegWind::collectCurrentPage() {
  WzRegPage* shown = currentPage();
  return shown && engine::collect(*shown, false, record_, context_);
}

void RegWind::submit() {
  if (!collectCurrentPage()) return;
  if (!dispatch_) {
    logLine(QStringLiteral("The page is collected; no submission method is installed in this build"));
    return;
  }
  // While this flag is set, logLine() also writes to logSink_, so the sink receives the lines of
  // the submission alone.
  submitting_ = true;
  const bool sent = dispatch_->dispatch(*this);
  submitting_ = false;
  // A failed submission leaves the wizard open and unmarked, so the user can try again.
  if (!sent) return;
  dispatch_->markRegistered(*this);
  dispatch_->writePreferenceFile(*this);
}

void RegWind::showCancelDialog(bool never) {
  CancelRegMgr::Setup setup;
  // A reminder dialog set explicitly goes before the one for the current language.
  setup.dialogId = reminderDialogId_ ? reminderDialogId_ : dialogId(kCancelDialogBase);
  setup.productCode = record_.headerFields.get(kProduct);
  setup.productName = record_.headerFields.get(kProductName);
  setup.intervalMinutes = data::reminderIntervalMinutes();
  setup.recordedLetter = submissionLetter_;
  setup.never = never;
  setup.languageCode = language_.code();
  CancelRegMgr dialog(setup, *context_.clock);
  // IDOK means the user goes on registering. Any other result ends the program, and since the
  // result of collecting is ignored, incomplete input cannot prevent that.
  if (dialog.DoModal() == platform::IDOK) return;
  activateWindow();
  collectCurrentPage();
  endProgram();
}

void RegWind::quit() {
  collectCurrentPage();
  endProgram();
}

void RegWind::endProgram() {
  // Makes the end happen once: a second quit or cancel must not run endHandler_ again.
  if (ended_) return;
  ended_ = true;
  hide();
  if (endHandler_) endHandler_();
}

void RegWind::OnCancel() {
  // With no default cancel command, closing the window has no effect.
  if (defaultCancelCommand_ != 0) command(*this, defaultCancelCommand_, 0);
}

platform::LRESULT RegWind::OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  if (msg != kLanguageSwitch) return platform::Dialog::OnMessage(msg, wParam, lParam);
  switchLanguage(static_cast<int>(lParam));
  return 0;
}

// Rebuilds the pages in another language and returns to the same index. Values survive because the
// current page is collected first and the new pages are filled from the record.
void RegWind::switchLanguage(int index) {
  const engine::WzWind* chooser = findByName("-Lng");
  if (!chooser || !builder_) return;
  // The second word of the chosen entry is the code, so "Deutsch DE" gives DE and a name of two
  // words would not work.
  const QList<QByteArray> words = chooser->value().left(49).simplified().split(' ');
  if (words.size() < 2) return;
  const QByteArray code = words[1];
  const int was = current_;
  if (was >= 0) collectCurrentPage();
  deletePages();
  builder_->reload(code);
  if (was >= 0) showPage(was);
  language_.set(code);
  // The old chooser was deleted with its page, so the list is looked up afresh before the choice
  // is put back.
  if (auto* list = dynamic_cast<engine::WzControl*>(findByName("-Lng"))) list->setState(index);
}

// Selects the entry whose second word is the current language code, the form switchLanguage()
// reads. Without a match the list stays as it is.
void RegWind::showLanguage() {
  auto* list = dynamic_cast<engine::WzControl*>(findByName("-Lng"));
  if (!list || list->listName().isEmpty() || !builder_) return;
  const engine::WzStringList* entries = builder_->findList(list->listName());
  for (int i = 0; entries && i < entries->count(); ++i) {
    const QList<QByteArray> words = entries->entry(i).simplified().split(' ');
    if (words.size() >= 2 && words[1] == language_.code()) {
      list->setState(i);
      return;
    }
  }
}

// Besides the pages it resets what depends on them, among it methodPage_, which would otherwise
// point to a deleted page. The record is kept.
void RegWind::deletePages() {
  for (int i = 0; i < pageCount_; ++i) takeChild(*pages_[i]);
  pages_.fill(nullptr);
  pageCount_ = 0;
  current_ = -1;
  methodPage_ = nullptr;
  identifierWanted_ = false;
  reminderDialogId_ = 0;
  context_.constraints.clear();
}

// Exchanges the positions of two pages, found by name, and thereby the order in which Next reaches
// them. If one is missing nothing happens; a kind other than 1 only shows a message.
void RegWind::swapPages(int kind, QByteArrayView first, QByteArrayView second) {
  if (kind != 1) {
    platform::MessageBox(nullptr, QString::fromLatin1(engine::fixedText::kBadManipulate),
                         QString::fromLatin1(engine::fixedText::kBadManipulate),
                         platform::MB_OK | platform::MB_TOPMOST);
    return;
  }
  auto indexOf = [this](QByteArrayView name) {
    for (int i = 0; i < pageCount_; ++i)
      if (pages_[i]->name() == name) return i;
    return -1;
  };
  const int a = indexOf(first);
  const int b = indexOf(second);
  if (a >= 0 && b >= 0) std::swap(pages_[a], pages_[b]);
}

void RegWind::showSuccessPage() {
  // The last page is the fallback, both when no success page is named and when the name is not
  // found.
  int index = pageCount_ - 1;
  if (successPage_ != kNoPage)
    for (int i = 0; i < pageCount_; ++i)
      if (pages_[i]->name() == successPage_) {
        index = i;
        break;
      }
  showPage(index);
}

void RegWind::recordState(char letter) {
  data::recordState(record_.headerFields.get(kProduct), letter, *context_.clock);
}

void RegWind::setTopmost(bool topmost) {
  const bool visible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
  // Changing a window flag makes Qt hide the window, so it is shown again if it was visible.
  if (visible) show();
}

void RegWind::logLine(const QString& line) {
  qCInfo(lcWizard).noquote() << line;
  if (submitting_ && logSink_) logSink_->writeText(toBytes(line));
}

void RegWind::setControlFromField(QByteArrayView tag, QByteArrayView value, int mode) {
  WzRegPage* shown = currentPage();
  engine::WzWind* control = shown ? shown->findByName(tag) : nullptr;
  if (!control) return;
  const uint32_t flags = control->flags();
  // Mode 2 respects the flags that keep a control from being filled at first display; other modes
  // write regardless.
  if (mode == 2 && ((flags & engine::flag::kNoFirstFill) ||
                    ((flags & engine::flag::kNoFirstFillUnlessChecked) && !checkPassed_)))
    return;
  const engine::WzWind* parent = control->parentWindow();
  // A control inside a one-field container, such as a list of the country dialer, is not set apart
  // from the container.
  if (parent && (parent->flags() & engine::flag::kOneField)) return;
  control->setValue(value);
}

// Carries out one record and returns its command number, also for commands that are recognised but
// have no effect. Records shorter than four bytes count as unknown.
int RegWind::performServiceCommand(QByteArrayView record) {
  const int index = record.size() >= 4 ? serviceCommandIndex(record.first(4)) : kUnknownServiceCommand;
  const QByteArrayView control =
      record.size() >= kValueAt ? record.sliced(kControlNameAt, 4) : QByteArrayView();
  switch (index) {
    case kSetField: {
      // The value is a text with a one-byte length in front, used only when it lies
      // inside the record.
      if (record.size() <= kValueAt) break;
      const auto length = static_cast<uint8_t>(record[kValueAt]);
      // In a record of 16 bytes, length 3 fits exactly, as 12 + 1 + 3 = 16, while length 4 is
      // refused.
      if (kValueAt + 1 + length > record.size()) {
        logLine(QStringLiteral("Service command SETF ignored: its text runs past its record"));
        break;
      }
      setControlFromField(control, record.sliced(kValueAt + 1, length), 0);
      break;
    }
    case kHideField:
    case kShowField:
      if (!control.isEmpty()) showChild(control, index == kShowField);
      break;
    case kNextScreen:
    case kPreviousScreen: {
      const int before = current_;
      if (index == kNextScreen)
        next();
      else
        back();
      // Noted only if the page really changed, since Next at the last page or a page that fails
      // collection leaves current_ alone.
      if (current_ != before) pageChanged_ = true;
      break;
    }
    case kScript:
      // Text from the line is never run as page script.
      logLine(QStringLiteral("Service command TCMD ignored."));
      break;
    case kUnknownServiceCommand:
      logLine(QStringLiteral("Unknown service command ignored"));
      break;
    default:
      break;  // recognised; nothing to do
  }
  return index;
}

void KXRWRegWind::routePersonalPage(int) {
  if (currentIndex() < 0) {
    // Before any page is shown the index is -1, so this opens page 1.
    showPage(currentIndex() + 2);
    return;
  }
  const engine::WzWind* country = findByName("CTRY");
  const QByteArray value = country ? country->value().left(127) : QByteArray();
  const engine::WzStringList* consent = builder() ? builder()->findList("EuropeanConsentCountries") : nullptr;
  // The page after the current one is for consent. From page 3, a country on the list leads to
  // page 4, which is remembered as consentPage_; another country leads to page 5.
  if (consent && consent->find(value) >= 0) {
    consentPage_ = currentIndex() + 1;
    next();
  } else {
    showPage(currentIndex() + 2);
  }
}

void KXRWRegWind::firstDisplayRouting(int index) {
  // Swapping twice would undo the exchange, so this happens only once, at the first display of
  // page 0.
  if (index != 0 || firstDisplayRouted_) return;
  firstDisplayRouted_ = true;
  if (!flagsText().contains('R')) return;
  // Page 0 is the one page addPage() did not hide. After the swap it stands elsewhere in the order
  // and would stay visible, so it is hidden first.
  if (WzRegPage* first = page(0)) first->hide();
  swapPages(1, "-WEL", "-WLR");
  swapPages(1, "-BYB", "-BYR");
  setSuccessPage("-BYR");
}

void KXRWRegWind::quit() {
  // Leaving from the consent page counts as declining. 0 means no consent page was reached, which
  // is unambiguous because the stored index is at least 1.
  if (consentPage_ != 0 && consentPage_ == currentIndex()) {
    recordState(data::stateLetter::kDeclined);
    setSubmissionLetter(data::stateLetter::kDeclined);
    engine::CommandArg recorded;
    recorded.text = "RP";
    notify(engine::command::kRegistrationRecorded, recorded);
  }
  // Comes last, because it ends the program; the declined state has to be recorded and reported
  // before that.
  RegWind::quit();
}

}  // namespace regwizard::wizard
