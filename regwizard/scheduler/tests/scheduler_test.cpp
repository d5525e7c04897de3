// The reminder scheduler: due passes with their dialogs driven, the wizard it starts,
// the test passes of "TestVals", and the program itself.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <platform/settings.h>
#include <regwizard/data/regstate.h>
#include <regwizard/data/reminders.h>
#include <regwizard/scheduler/reminderdialog.h>
#include <regwizard/scheduler/scheduler.h>

#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"
#include "testsupport/testenv.h"
#include "testsupport/zoneguard.h"

namespace regwizard::scheduler {
namespace {

using Answer = std::function<void(QWidget*)>;

// Answers the next dialogs in turn.
void answerDialogs(std::vector<Answer> answers) {
  // Ends the chain: with no answer left, no further handler is armed.
  if (answers.empty()) return;
  Answer first = answers.front();
  answers.erase(answers.begin());
  // The remaining answers are armed before this dialog is answered, so a handler is already
  // waiting when the answer lets the scheduler open its next dialog.
  testsupport::onNextModal([first, rest = std::move(answers)](QWidget* dialog) {
    answerDialogs(rest);
    first(dialog);
  });
}

QString textOf(QWidget* dialog, int id) {
  auto* label = platform::findControl<QLabel>(dialog, id);
  return label ? label->text() : QStringLiteral("<no control %1>").arg(id);
}

// Checks the product name shown, then presses the button (or closes the window for 0).
Answer press(int button, QString expectedName = {}, std::vector<QString>* seen = nullptr) {
  // Captures by value, since the dialog opens long after press() has returned. `seen` is copied as
  // a pointer only, so its vector must outlive the dialogs.
  return [=](QWidget* dialog) {
    if (seen) seen->push_back(textOf(dialog, ReminderDialog::kProductName));
    if (!expectedName.isEmpty()) {
      EXPECT_EQ(textOf(dialog, ReminderDialog::kProductName), expectedName);
    }
    // Closing the window without a button takes the default branch of duePass, the same as "Remind
    // Me in Two Weeks".
    if (button == 0) {
      dialog->close();
      return;
    }
    auto* b = platform::findControl<QPushButton>(dialog, button);
    // A failed ASSERT leaves only this lambda, not the test that armed it.
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
  };
}

class SchedulerTest : public ::testing::Test {
 protected:
  // Goes through a temporary keeper, so a test depends on the reminder being stored and not on an
  // object shared with the scheduler.
  void add(const char* key, const char* name, long minutes, const QString& program = {}) {
    data::ReminderKeeper(clock).add(key, name, program, minutes);
  }
  // Loads afresh to see what duePass saved.
  std::vector<data::ReminderRecord> schedule() {
    data::ReminderKeeper keeper(clock);
    keeper.load();
    return keeper.records();
  }
  QString state(const char* key) {
    return platform::SettingsStore::instance().readString(QString::fromLatin1(data::places::kRegStatusKey),
                                                          QString::fromLatin1(key));
  }

  testsupport::TestEnvironment env;
  // Recorded states contain local time; a fixed zone makes the expected digits the same on every
  // machine.
  testsupport::ZoneGuard zone{"UTC"};
  // Moves only when a test advances it or the scheduler sleeps on it, so due times can be checked
  // to the second.
  data::ManualClock clock{1710505800};  // 2024-03-15 12:30 UTC
  std::vector<std::pair<QString, QStringList>> started;
  // Replaces the process start and reports success, so that no wizard runs; tests install it with
  // setLauncher.
  Scheduler::Launcher recordStart = [this](const QString& program, const QStringList& arguments) {
    started.emplace_back(program, arguments);
    return true;
  };
};

TEST_F(SchedulerTest, DueRemindersAskInScheduleOrderAndRemindOrClosingReArms) {
  add("AAAA", "Alpha", 10);
  add("BBBB", "Beta", 20);
  add("CCCC", "Gamma", 60);
  clock.advance(30 * 60 * 1000);  // Alpha and Beta are due, Gamma is not
  std::vector<QString> seen;
  answerDialogs({press(ReminderDialog::kRemind, {}, &seen), press(0, {}, &seen)});
  Scheduler scheduler("EN", clock);
  scheduler.setLauncher(recordStart);
  EXPECT_EQ(scheduler.duePass(), 2);
  EXPECT_EQ(seen, (std::vector<QString>{"Alpha", "Beta"}));
  EXPECT_TRUE(started.empty());

  const auto records = schedule();
  ASSERT_EQ(records.size(), 3u);
  // It is now 13:00, so Alpha moves to 13:10 and Beta to 13:20, both still ahead of Gamma at
  // 13:30. That keeps the indexes below valid.
  const uint32_t now = 1710505800 + 30 * 60;
  EXPECT_EQ(records[0].due, now + 10 * 60);  // re-armed with its own interval
  EXPECT_EQ(records[0].count, 1u);
  EXPECT_EQ(records[1].due, now + 20 * 60);
  EXPECT_EQ(records[1].count, 1u);
  EXPECT_EQ(records[2].due, 1710505800u + 60 * 60);  // not due: untouched
  EXPECT_EQ(records[2].count, 0u);
  // Putting a reminder off records no state; in duePass only the kNever branch does.
  EXPECT_EQ(state("AAAA"), QString());
}

TEST_F(SchedulerTest, NothingDueShowsNothing) {
  add("AAAA", "Alpha", 10);
  Scheduler scheduler("EN", clock);
  EXPECT_EQ(scheduler.duePass(), 0);
  EXPECT_EQ(schedule().size(), 1u);
}

TEST_F(SchedulerTest, RegisterNowStartsTheWizardInTheLanguageAndGivesUp) {
  const struct {
    const char* language;
    QString title;
    QStringList arguments;
  } cases[] = {{"EN", "Reminder", {"/FLAGS=R"}},
               {"DE", "Erinnerung", {"/FLAGS=R", "/language=DE"}},
               {"ES", "Recuérdemelo", {"/FLAGS=R", "/language=ES"}},
               {"FR", "Rappel", {"/FLAGS=R", "/language=FR"}},
               {"IT", "Rappel", {"/FLAGS=R", "/language=IT"}}};
  // The rounds can reuse the same keys because each one ends with both reminders given up and the
  // schedule empty.
  for (const auto& c : cases) {
    started.clear();
    add("KXRW", "Orvo Desktop", 10, "/opt/orvo/bin/regwizard");
    add("ZZZZ", "Other", 10);
    clock.advance(11 * 60 * 1000);
    QString title;
    // The title is read before the press, which ends the dialog.
    answerDialogs({[&](QWidget* dialog) {
                     title = dialog->windowTitle();
                     press(ReminderDialog::kRegisterNow, "Orvo Desktop")(dialog);
                   },
                   press(ReminderDialog::kRegisterNow, "Other")});
    Scheduler scheduler(c.language, clock);
    scheduler.setLauncher(recordStart);
    EXPECT_EQ(scheduler.duePass(), 2);
    EXPECT_EQ(title, c.title) << c.language;
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].first, "/opt/orvo/bin/regwizard");
    EXPECT_EQ(started[0].second, c.arguments) << c.language;
    // A reminder without a program starts the wizard next to the scheduler.
    EXPECT_EQ(started[1].first, QCoreApplication::applicationDirPath() + "/regwizard");
    EXPECT_TRUE(schedule().empty()) << "both reminders are given up";
  }
}

// Sets no launcher, so the scheduler's default one starts real processes. The second reminder
// names a program that does not exist, which shows that a failed start still removes the reminder.
TEST_F(SchedulerTest, TheWizardIsStartedAsAProgramAndAGoneProgramIsGivenUpToo) {
  const QString argsFile = env.path("started/arguments.txt");
  // Must be set before duePass, because the recorder inherits its environment when it is started.
  qputenv("ORVO_ARGS_FILE", QFile::encodeName(argsFile));
  add("KXRW", "Orvo Desktop", 10, QStringLiteral(ARGS_RECORDER));
  add("GONE", "Gone", 10, env.path("no/such/program"));
  clock.advance(11 * 60 * 1000);
  answerDialogs({press(ReminderDialog::kRegisterNow), press(ReminderDialog::kRegisterNow)});
  Scheduler scheduler("DE", clock);
  EXPECT_EQ(scheduler.duePass(), 2);
  EXPECT_TRUE(schedule().empty());
  // The recorder runs detached and duePass does not wait for it, so the test polls. The file
  // appears by a rename once complete, so its existence is enough to read it whole.
  QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(argsFile), 20000);
  QFile file(argsFile);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "/FLAGS=R\n/language=DE\n");
  qunsetenv("ORVO_ARGS_FILE");
}

TEST_F(SchedulerTest, NeverRegisterGivesUpAndRecordsK) {
  add("KXRW", "Orvo Desktop", 10);
  clock.advance(11 * 60 * 1000);
  answerDialogs({press(ReminderDialog::kNever)});
  Scheduler scheduler("EN", clock);
  scheduler.setLauncher(recordStart);
  EXPECT_EQ(scheduler.duePass(), 1);
  EXPECT_TRUE(schedule().empty());
  EXPECT_TRUE(started.empty());
  // The letter is followed by year, month, day, hour and minute in two digits each: 12:30 plus 11
  // minutes on 2024-03-15 gives 2403151241.
  EXPECT_EQ(state("KXRW"), "K 2403151241");
}

TEST_F(SchedulerTest, TestValsRunSeveralPassesAndThenSayTheSchedulerIsQuitting) {
  // Five minutes between passes, three passes in all.
  platform::SettingsStore::instance().writeString(QString::fromLatin1(data::places::kRemindersKey),
                                                  QString::fromLatin1(data::places::kTestVals), "5 3");
  // Due at 12:34, so the pass at 12:30 asks nothing. The pass at 12:35 asks and re-arms it for
  // 12:39, and the one at 12:40 asks again, which makes the count 2.
  add("KXRW", "Orvo Desktop", 4);  // due before the second pass
  testsupport::MessageBoxScript boxes;
  // Two answers for the reminder, then one for the quitting dialog. That last one presses Register
  // Now on purpose, to show that run() starts nothing for it.
  answerDialogs({press(ReminderDialog::kRemind, "Orvo Desktop"),
                 press(ReminderDialog::kRemind, "Orvo Desktop"),
                 press(ReminderDialog::kRegisterNow, Scheduler::kQuittingText)});
  Scheduler scheduler("EN", clock);
  scheduler.setLauncher(recordStart);
  EXPECT_EQ(scheduler.run(), 3);
  EXPECT_EQ(clock.sleptMs(), 10 * 60 * 1000) << "two sleeps of five minutes";
  EXPECT_EQ(boxes.beeps().size(), 3u) << "before the second and third pass, and before quitting";
  EXPECT_TRUE(started.empty()) << "the quitting dialog's answer is not used";
  ASSERT_EQ(schedule().size(), 1u);
  EXPECT_EQ(schedule()[0].count, 2u);
}

// With no values the wanted number of passes is 0, so run() leaves the loop before its first
// sleep, and neither beep is reached.
TEST_F(SchedulerTest, WithoutTestValsOnePassRunsAndNothingMore) {
  Scheduler scheduler("EN", clock);
  testsupport::MessageBoxScript boxes;
  EXPECT_EQ(scheduler.run(), 1);
  EXPECT_EQ(clock.sleptMs(), 0);
  EXPECT_TRUE(boxes.beeps().empty());
}

TEST(SchedulerProgram, NothingDueEndsAtOnceWithoutAWindow) {
  testsupport::TestEnvironment env;
  // 20160 minutes are 14 days, so the reminder cannot be due when the program, which runs on the
  // real clock, looks at it moments later.
  data::ReminderKeeper(data::systemClock()).add("KXRW", "Orvo Desktop", "", 20160);
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Lets the program run on a machine without a display.
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  program.setProcessEnvironment(environment);
  program.start(testsupport::builtProgram("enrexscheduler"), {"--language=DE"});
  ASSERT_TRUE(program.waitForFinished(60000)) << "a dialog would have kept it waiting";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
  // Loaded after the program has ended: the reminder must still be there with its count at 0,
  // neither given up nor re-armed.
  data::ReminderKeeper keeper;
  keeper.load();
  ASSERT_EQ(keeper.records().size(), 1u);
  EXPECT_EQ(keeper.records()[0].count, 0u);
}

}  // namespace
}  // namespace regwizard::scheduler
