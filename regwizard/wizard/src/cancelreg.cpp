/*
 * Asks a user who leaves the registration whether to register now, be reminded later or exit. The
 * constructor picks the texts by language and builds the controls; OnInitDialog adjusts them by
 * their ids. OnButton writes the reminder and the state for the last two choices and passes the
 * first on to the base dialog.
 */
#include "regwizard/wizard/cancelreg.h"

#include <platform/messagebox.h>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

#include <regwizard/data/installer.h>
#include <regwizard/data/regstate.h>
#include <regwizard/data/reminders.h>

#include "dialogtexts.h"
#include "regwizard/wizard/language.h"

namespace regwizard::wizard {

CancelRegMgr::CancelRegMgr(const Setup& setup, data::Clock& clock)
    : BetterDialog(static_cast<uint32_t>(setup.dialogId)), setup_(setup), clock_(clock) {
  // The template of a language's cancel id speaks that language; another id (a script's
  // own REMINDID) speaks the wizard's.
  QByteArray code = LanguageSetter::codeOfDialog(setup.dialogId, 2100);
  if (code.isEmpty()) code = setup.languageCode;
  const CancelTexts& texts = cancelTexts(code);

  setWindowTitle(QString::fromUtf8(texts.title));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 12, 14, 12);
  auto* headline = new QLabel(QString::fromUtf8(texts.title), this);
  // The id is what lets OnInitDialog find this label again through GetDlgItem.
  platform::setControlId(headline, kHeadline);
  layout->addWidget(headline);
  auto* question = new QLabel(QString::fromUtf8(texts.question), this);
  question->setWordWrap(true);
  question->setMinimumWidth(360);
  layout->addWidget(question);
  layout->addSpacing(8);
  auto* buttons = new QHBoxLayout;
  const std::array<std::pair<int, const char*>, 3> choices = {
      {{kRegisterNow, texts.registerNow}, {kRemind, texts.remind}, {kExit, texts.exit}}};
  for (const auto& [id, text] : choices)
    buttons->addWidget(makeButton(QString::fromUtf8(text), id, id == kRegisterNow));
  layout->addLayout(buttons);
  // The dialog keeps exactly the size its contents ask for and cannot be resized, so longer texts
  // or the larger headline font make it grow.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CancelRegMgr::OnInitDialog() {
  if (setup_.never)
    if (QWidget* never = GetDlgItem(kNever)) never->hide();
  if (QWidget* headline = GetDlgItem(kHeadline)) {
    QFont font = headline->font();
    font.setPointSize(12);
    font.setWeight(QFont::DemiBold);  // 600
    headline->setFont(font);
  }
  BetterDialog::OnInitDialog();
}

// Reminding and exiting both end with IDCANCEL, so the dialog's result does not tell them apart;
// the recorded state letter does.
void CancelRegMgr::OnButton(int id) {
  switch (id) {
    case kRemind:
      // The reminder carries the path of the running program, the product and the interval in
      // minutes. It is added before the scheduler entry is installed and the state recorded.
      data::ReminderKeeper(clock_).add(setup_.productCode, setup_.productName,
                                       QCoreApplication::applicationFilePath(), setup_.intervalMinutes);
      data::installSchedulerEntry(setup_.languageCode);
      data::recordState(setup_.productCode, data::stateLetter::kRemindLater, clock_);
      EndDialog(platform::IDCANCEL);
      break;
    case kExit:
      // A letter given in the setup takes precedence; zero means none was given, and kExited is
      // recorded.
      data::recordState(setup_.productCode,
                        setup_.recordedLetter ? setup_.recordedLetter : data::stateLetter::kExited, clock_);
      EndDialog(platform::IDCANCEL);
      break;
    default:
      BetterDialog::OnButton(id);
      break;
  }
}

}  // namespace regwizard::wizard
