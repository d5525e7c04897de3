#pragma once
// The reminder scheduler: at logon it goes through the reminder schedule the wizard
// keeps and asks, for every reminder that is due, whether to register now. "Register
// Now" starts the wizard with "/FLAGS=R" (and its language) and gives the reminder up;
// "Never Register" gives it up and records the state "K"; "Remind Me in Two Weeks" or
// closing the dialog re-arms it with its own interval. The test setting "TestVals" makes
// it run several passes some minutes apart.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

#include <regwizard/data/clock.h>
#include <regwizard/data/reminders.h>

#include "regwizard/scheduler/regwizard_scheduler_export.h"

namespace regwizard::scheduler {

class REGWIZARD_SCHEDULER_EXPORT Scheduler {
 public:
  // Starts a program with its arguments, without a shell and without waiting; true when
  // it started.
  using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;

  static constexpr char kQuittingText[] = "Reminder Scheduler is quitting";

  explicit Scheduler(QByteArray languageCode, data::Clock& clock = data::systemClock());

  void setLauncher(Launcher launcher) { launcher_ = std::move(launcher); }

  // The passes "TestVals" asks for (one without it), the minutes between them slept on
  // the clock; after more than one, the quitting dialog. Gives the number of passes.
  int run();
  // One pass over the schedule; gives the number of reminder dialogs shown.
  int duePass();

  // The program a reminder starts: its own path, or regwizard next to this program when
  // it names none.
  static QString wizardProgram(const data::ReminderRecord& record);

 private:
  QByteArray languageCode_;
  data::Clock& clock_;
  Launcher launcher_;
};

}  // namespace regwizard::scheduler
