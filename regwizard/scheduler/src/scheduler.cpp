/*
 * Asks about due reminders one modal dialog at a time and applies each answer to the schedule.
 * run() repeats duePass() as often as the test values want, sleeping between passes; without them
 * it ends after one. Each pass loads a keeper of its own, so it works from the stored schedule and
 * not from what an earlier pass held in memory.
 */
#include "regwizard/scheduler/scheduler.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <algorithm>

#include <platform/messagebox.h>
#include <regwizard/data/regstate.h>

#include "regwizard/scheduler/reminderdialog.h"

namespace regwizard::scheduler {

namespace {

Q_LOGGING_CATEGORY(lcScheduler, "orvo.regwizard.scheduler")

bool startDetached(const QString& program, const QStringList& arguments) {
  return QProcess::startDetached(program, arguments);
}

}  // namespace

Scheduler::Scheduler(QByteArray languageCode, data::Clock& clock)
    : languageCode_(std::move(languageCode)), clock_(clock), launcher_(startDetached) {}

QString Scheduler::wizardProgram(const data::ReminderRecord& record) {
  if (!record.program.isEmpty()) return QFile::decodeName(record.program);
  return QCoreApplication::applicationDirPath() + QStringLiteral("/regwizard");
}

int Scheduler::duePass() {
  data::ReminderKeeper keeper(clock_);
  keeper.load();
  int shown = 0;
  while (const data::ReminderRecord* found = keeper.next()) {
    if (!keeper.isDue(*found)) continue;
    // The record may move when the keeper changes its list: work on a copy.
    const data::ReminderRecord record = *found;
    ReminderDialog dialog(languageCode_, QString::fromLatin1(record.productName));
    ++shown;
    switch (dialog.DoModal()) {
      case ReminderDialog::kRegisterNow: {
        const QString program = wizardProgram(record);
        QStringList arguments{QStringLiteral("/FLAGS=R")};
        // The flag comes first, then the dialog's words: German gives "/FLAGS=R", "/language=DE".
        arguments += dialog.extraWords();
        // A wizard that does not start is not reported: the reminder is given up anyway.
        if (!launcher_(program, arguments))
          qCInfo(lcScheduler) << "The registration wizard" << program << "could not be started";
        keeper.giveUp(record.key);
        break;
      }
      case ReminderDialog::kNever:
        keeper.giveUp(record.key);
        data::recordState(record.key, data::stateLetter::kNever, clock_);
        break;
      default:  // "Remind Me in Two Weeks", or the dialog closed
        // An interval of 0 keeps the reminder's own: one of 10 minutes answered at 13:00 is due
        // again at 13:10.
        keeper.rearm(record.key, 0);
        break;
    }
  }
  if (keeper.changed()) keeper.save();
  return shown;
}

int Scheduler::run() {
  int passes = 0;
  for (;;) {
    if (passes > 0) platform::MessageBeep(0xFFFFFFFF);
    duePass();
    ++passes;
    data::ReminderKeeper settings(clock_);
    settings.load();
    // The first value is the pause in minutes, the second the number of passes: "5 3" gives three
    // passes with two pauses. With fewer than two values wanted is 0, so the loop ends after the
    // first pass.
    const std::vector<long> values = settings.testValues();
    const long minutes = values.size() >= 1 ? std::max(values[0], 0L) : 0;
    const long wanted = values.size() >= 2 ? values[1] : 0;
    if (passes >= wanted) break;
    clock_.sleep(static_cast<qint64>(minutes) * 60000);
  }
  if (passes > 1) {
    platform::MessageBeep(0xFFFFFFFF);
    // Borrows the reminder window for a closing notice, with the text in the place of the product
    // name; its answer is dropped.
    ReminderDialog(languageCode_, QString::fromLatin1(kQuittingText)).DoModal();
  }
  return passes;
}

}  // namespace regwizard::scheduler
