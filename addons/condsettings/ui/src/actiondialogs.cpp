/*
 * Lets the user pick an entry's permanent action and its action for the next operation from two
 * parallel groups of radios. Derived classes pass a table of choices and a numberOf that turns an
 * action into a position in that table; the base builds both groups from it, so one position means
 * the same action on either side. OnInitDialog marks the starting radios, and OnOK compares
 * against them and writes back just what moved. The help file name is kept here too, one for the
 * whole process.
 */
#include "condsettings/ui/actiondialogs.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <utility>

#include "condsettings/strings.h"
#include "condsettings/syncactions.h"
#include "logging.h"
#include "platform/messagebox.h"

namespace condsettings {

namespace {
QString g_helpFile = QStringLiteral("Tidewell.hlp");
}

// Returns the name that was set before, so a caller can put it back when it is done.
QString setHelpFile(const QString& file) { return std::exchange(g_helpFile, file); }

QString helpFile() { return g_helpFile; }

void showHelp(unsigned context) {
  qCInfo(lcCondsettingsUi, "Help topic 0x%X of %s: there are no help files to open", context,
         qPrintable(g_helpFile));
}

// Just stores its arguments: the radios wait for OnInitDialog, because numberOf is virtual and a
// derived version cannot be reached while the base is being constructed.
EntryActionDialog::EntryActionDialog(uint32_t templateId, uint32_t captionId, uint32_t textId,
                                     unsigned helpContext, std::vector<Choice> choices, int defaultAction,
                                     int permanent, int next, QWidget* parent)
    : CBaseDialog(templateId, parent, 0, 0),
      m_nPermanent(permanent),
      m_nNext(next),
      captionId_(captionId),
      textId_(textId),
      helpContext_(helpContext),
      choices_(std::move(choices)),
      defaultAction_(defaultAction) {}

EntryActionDialog::~EntryActionDialog() = default;

// Gives null for a number outside the group, and for any number before OnInitDialog has filled it.
QRadioButton* EntryActionDialog::PermanentRadio(int number) const {
  return number >= 0 && number < int(permanent_.size()) ? permanent_[size_t(number)] : nullptr;
}

QRadioButton* EntryActionDialog::NextRadio(int number) const {
  return number >= 0 && number < int(next_.size()) ? next_[size_t(number)] : nullptr;
}

void EntryActionDialog::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  setWindowTitle(text(captionId_));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(text(textId_), this), 0, 0, 1, 2);
  auto makeGroup = [&](uint32_t titleId, bool permanent, int column) {
    auto* group = new QGroupBox(text(titleId), this);
    auto* box = new QVBoxLayout(group);
    // Each column gets its own button group, so a choice in one leaves the other alone.
    auto* exclusive = new QButtonGroup(group);
    for (const Choice& c : choices_) {
      auto* radio = new QRadioButton(text(c.textId), group);
      platform::setControlId(radio, permanent ? c.permanentId : c.nextId);
      exclusive->addButton(radio);
      box->addWidget(radio);
      (permanent ? permanent_ : next_).push_back(radio);
    }
    grid->addWidget(group, 1, column);
  };
  makeGroup(IDS_GROUP_PERMANENT, true, 0);
  makeGroup(IDS_GROUP_NEXT, false, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(makeButton(text(IDS_OK), platform::IDOK, true));
  buttons->addWidget(makeButton(text(IDS_CANCEL), platform::IDCANCEL));
  buttons->addWidget(makeButton(text(IDS_DEFAULT), kDefaultId));
  buttons->addWidget(makeButton(text(IDS_HELP_BUTTON), kHelpId));
  buttons->addStretch();
  grid->addLayout(buttons, 0, 2, 2, 1);

  startPermanent_ = numberOf(m_nPermanent);
  // No next action must be caught before numberOf: the installation entry maps everything but
  // enable to disable, so none would otherwise show up as disable.
  startNext_ = m_nNext == kActionNone ? -1 : numberOf(m_nNext);
  check(permanent_, startPermanent_);
  check(next_, startNext_);
}

int EntryActionDialog::checked(const std::vector<QRadioButton*>& radios) const {
  for (size_t i = 0; i < radios.size(); ++i)
    if (radios[i]->isChecked()) return int(i);
  return -1;
}

void EntryActionDialog::check(const std::vector<QRadioButton*>& radios, int number) {
  if (radios.empty()) return;
  // A group may show no choice at all ("none" for the next operation), which an exclusive
  // group only allows while it is not exclusive.
  QButtonGroup* group = radios.front()->group();
  group->setExclusive(false);
  // Number -1 matches no index and so clears every radio.
  for (size_t i = 0; i < radios.size(); ++i) radios[i]->setChecked(int(i) == number);
  group->setExclusive(true);
}

void EntryActionDialog::OnOK() {
  const int permanent = checked(permanent_);
  const int next = checked(next_);
  // An action without a radio survives an OK that leaves its group alone: a system entry with
  // permanent action 7 starts at -1, still reads -1 here, and m_nPermanent stays 7. A permanent
  // action cannot be cleared, hence the test against 0.
  if (permanent != startPermanent_ && permanent >= 0) {
    m_nPermanent = choices_[size_t(permanent)].action;
    m_bChanged = true;
  }
  // For the next operation -1 is a real answer: after Default it turns a former choice into
  // kActionNone.
  if (next != startNext_) {
    m_nNext = next < 0 ? kActionNone : choices_[size_t(next)].action;
    m_bChanged = true;
  }
  CBaseDialog::OnOK();
}

void EntryActionDialog::OnButton(int id) {
  // Default just moves the radios; the members change in OnOK, so Cancel still drops it.
  if (id == kDefaultId) {
    check(permanent_, numberOf(defaultAction_));
    check(next_, -1);
  } else if (id == kHelpId) {
    showHelp(helpContext_);
  }
}

// --- the system backup entry ---------------------------------------------------------------

SystemActionDialog::SystemActionDialog(int permanent, int next, QWidget* parent)
    : EntryActionDialog(kTemplateId, IDS_SYSTEM_CAPTION, IDS_SYSTEM_TEXT, 0x2006B,
                        {{1009, 1015, IDS_PC_OVERWRITES, kActionDesktopOverwrites},
                         {1010, 1016, IDS_HANDHELD_OVERWRITES_PC, kActionHandheldOverwrites},
                         {1011, 1017, IDS_NOTHING, kActionNothing}},
                        kActionHandheldOverwrites, permanent, next, parent) {}

// Actions 1 to 3 are the three radios; any other value chooses none.
int SystemActionDialog::numberOf(int action) const { return action >= 1 && action <= 3 ? action - 1 : -1; }

// --- the installation entry ------------------------------------------------------------------

InstallActionDialog::InstallActionDialog(int permanent, int next, QWidget* parent)
    : EntryActionDialog(
          kTemplateId, IDS_INSTALL_CAPTION, IDS_INSTALL_TEXT, 0x20086,
          {{1009, 1015, IDS_ENABLE, kActionDesktopOverwrites}, {1011, 1017, IDS_DISABLE, kActionNothing}},
          kActionDesktopOverwrites, permanent, next, parent) {}

// Enable for 1, disable for anything else.
int InstallActionDialog::numberOf(int action) const { return action == kActionDesktopOverwrites ? 0 : 1; }

}  // namespace condsettings
