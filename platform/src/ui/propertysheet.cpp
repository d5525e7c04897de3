/*
 * Runs a tabbed dialog that asks its pages before it moves, applies or cancels. A tab change
 * reaches currentChanged through the tab widget's signal; the old page may refuse to go and the
 * new one to come, and current_ changes after both agree. OK and Apply share applyAll, while pages
 * report edits through the sheet_ pointer that AddPage sets. A negative current_ means that no
 * page has been activated yet.
 */
#include "platform/ui/propertysheet.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/messagebox.h"
#include "uitexts.h"

namespace platform {

PropertyPage::PropertyPage(const QString& caption, uint32_t templateId, QWidget* parent)
    : QWidget(parent), caption_(caption), templateId_(templateId) {}

PropertyPage::~PropertyPage() = default;

void PropertyPage::SetModified(bool changed) {
  modified_ = changed;
  if (sheet_) sheet_->pageModified();
}

void PropertyPage::initOnce() {
  if (initialised_) return;
  // Set before the virtual call, so a nested call returns at once instead of running OnInitDialog
  // again.
  initialised_ = true;
  OnInitDialog();
}

void PropertyPage::OnInitDialog() {}
bool PropertyPage::OnSetActive() { return true; }
bool PropertyPage::OnKillActive() { return true; }
// By default applying is the same as OnOK, so a page that overrides OnOK alone has it run for both
// the OK and the Apply button.
bool PropertyPage::OnApply() {
  OnOK();
  return true;
}
void PropertyPage::OnOK() {}
bool PropertyPage::OnQueryCancel() { return true; }
void PropertyPage::OnCancel() {}

PropertySheet::PropertySheet(const QString& caption, QWidget* parent, int selectPage)
    : Dialog(parent), selectPage_(selectPage) {
  setWindowTitle(caption);
  tabs_ = new QTabWidget(this);
  ok_ = makeButton(uitexts::text(uitexts::kOk), IDOK, true);
  cancel_ = makeButton(uitexts::text(uitexts::kCancel), IDCANCEL);
  apply_ = makeButton(uitexts::text(uitexts::kApply), ID_APPLY_NOW);
  apply_->setEnabled(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  buttons->addWidget(apply_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addLayout(buttons);
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { currentChanged(index); });
}

PropertySheet::~PropertySheet() = default;

void PropertySheet::AddPage(PropertyPage* page) {
  if (!page || GetPageIndex(page) >= 0) return;
  page->sheet_ = this;
  // Pages and tabs are added in the same order, so one index serves for both.
  pages_.push_back(page);
  const QSignalBlocker block(tabs_);
  tabs_->addTab(page, page->caption());
  // The first page becomes current when the sheet opens, not while it is being filled.
  tabs_->setCurrentIndex(current_ < 0 ? 0 : current_);
}

PropertyPage* PropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? pages_[size_t(index)] : nullptr;
}

int PropertySheet::GetPageIndex(const PropertyPage* page) const {
  for (int i = 0; i < GetPageCount(); ++i)
    if (pages_[size_t(i)] == page) return i;
  return -1;
}

PropertyPage* PropertySheet::GetActivePage() const { return GetPage(GetActiveIndex()); }

int PropertySheet::GetActiveIndex() const { return current_ >= 0 ? current_ : tabs_->currentIndex(); }

bool PropertySheet::SetActivePage(int index) {
  if (!GetPage(index)) return false;
  if (index == current_) return true;
  tabs_->setCurrentIndex(index);  // currentChanged asks the pages
  // A refusal puts the old tab back before setCurrentIndex returns, so current_ tells whether the
  // move held.
  return current_ == index;
}

void PropertySheet::currentChanged(int index) {
  if (switching_) return;
  PropertyPage* leaving = GetPage(current_);
  PropertyPage* coming = GetPage(index);
  const auto stay = [this] {
    // Putting the tab back emits currentChanged again; the flag keeps the pages from being asked
    // about the way back. If page 0 refuses to leave for page 2, the tab returns to 0 and current_
    // was 0 throughout.
    switching_ = true;
    tabs_->setCurrentIndex(current_);
    switching_ = false;
  };
  if (leaving && !leaving->OnKillActive()) return stay();
  if (coming) {
    coming->initOnce();
    if (!coming->OnSetActive()) return stay();
  }
  current_ = index;
}

QPushButton* PropertySheet::button(int id) const {
  switch (id) {
    case IDOK:
      return ok_;
    case IDCANCEL:
      return cancel_;
    case ID_APPLY_NOW:
      return apply_;
    default:
      return nullptr;
  }
}

void PropertySheet::setApplyButtonShown(bool shown) { apply_->setVisible(shown); }

void PropertySheet::pageModified() {
  bool any = false;
  for (PropertyPage* page : pages_) any = any || page->isModified();
  apply_->setEnabled(any);
}

void PropertySheet::OnInitDialog() {
  // Open on the chosen page (the first when out of range).
  const int first = GetPage(selectPage_) ? selectPage_ : 0;
  if (PropertyPage* page = GetPage(first)) {
    {
      // The steps of a page change are done here by hand, because no signal comes when the first
      // page is already the current tab. Blocking keeps them from running twice when the tab does
      // change.
      const QSignalBlocker block(tabs_);
      tabs_->setCurrentIndex(first);
    }
    page->initOnce();
    page->OnSetActive();
    current_ = first;
  }
}

// Stops at the first page that refuses and brings it to the front. With three shown pages and the
// second refusing, the first has already been applied, the third is not asked, and the modified
// marks stay as they were.
bool PropertySheet::applyAll() {
  if (PropertyPage* page = GetActivePage(); page && !page->OnKillActive()) return false;
  for (int i = 0; i < GetPageCount(); ++i) {
    PropertyPage* page = pages_[size_t(i)];
    if (!page->wasShown()) continue;
    if (!page->OnApply()) {
      SetActivePage(i);
      return false;
    }
  }
  for (PropertyPage* page : pages_) page->modified_ = false;
  apply_->setEnabled(false);
  return true;
}

bool PropertySheet::Apply() { return applyAll(); }

void PropertySheet::OnOK() {
  if (applyAll()) EndDialog(IDOK);
}

void PropertySheet::OnCancel() {
  // The active page alone can stop the cancel; after that the shown pages are told before the
  // dialog ends.
  if (PropertyPage* page = GetActivePage(); page && !page->OnQueryCancel()) return;
  for (PropertyPage* page : pages_)
    if (page->wasShown()) page->OnCancel();
  EndDialog(IDCANCEL);
}

void PropertySheet::OnButton(int id) {
  if (id == ID_APPLY_NOW) Apply();
}

}  // namespace platform
