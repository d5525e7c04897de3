// condreg killed (SIGKILL) at random moments while it registers: the registry keeps the
// old entry or the new one, whole, and the next writer is never held up by the dead one.
#include "condregrun.h"
#include "conduitreg/registry.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "testsupport/testenv.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <chrono>
#include <random>
#include <thread>

namespace {

using conduitreg::ConduitEntry;

// Compares the stored values and leaves the creator out, so an entry added under a fresh creator
// can be held against entryA too. The priority may be unset, and an unset one equals only another
// unset one.
bool sameEntry(const ConduitEntry& a, const ConduitEntry& b) {
  return a.kind == b.kind && a.library == b.library && a.program == b.program && a.directory == b.directory &&
         a.displayName == b.displayName && a.localFile == b.localFile && a.handheldDbs == b.handheldDbs &&
         a.info == b.info && a.arguments == b.arguments && a.priority == b.priority && a.listed == b.listed;
}

// The kind goes in alone, then the eight texts in a single call. That call fills %2 to %9 in one
// pass, so a percent sign inside a value, as in %USERNAME%, is not taken for a place marker.
std::string describe(const std::optional<ConduitEntry>& e) {
  if (!e) return "(none)";
  return QStringLiteral(
             "kind=%1 library=%2 program=%3 directory=%4 name=%5 local=%6 handheld=%7 info=%8 "
             "arguments=%9")
             .arg(e->kind)
             .arg(e->library, e->program, e->directory, e->displayName, e->localFile, e->handheldDbs, e->info,
                  e->arguments)
             .toStdString() +
         " priority=" + (e->priority ? std::to_string(*e->priority) : "-") +
         " listed=" + std::to_string(e->listed);
}

using condregtest::makeFile;

// Whether the run ended by itself before the kill, and how.
struct KilledRun {
  bool finishedByItself = false;
  int exitCode = -1;
  QByteArray err;
};

// Starts condreg and kills it after `delay`, unless it ended before.
KilledRun runAndKill(const QStringList& args, std::chrono::microseconds delay) {
  // The delay counts from the moment the process is up, not from the call to start it, so slow
  // process creation does not eat into it.
  QProcess p;
  p.start(testsupport::builtProgram("condreg"), args);
  KilledRun r;
  if (!p.waitForStarted(10000)) return r;
  std::this_thread::sleep_for(delay);
  r.finishedByItself = p.state() == QProcess::NotRunning;
  if (!r.finishedByItself) p.kill();
  p.waitForFinished(10000);
  // A process ended by a signal has no exit code of its own, so -1 stands in for one.
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.err = p.readAllStandardError();
  return r;
}

TEST(CondregCrash, AKilledRegistrationLeavesTheOldEntryOrTheNewOneWhole) {
  testsupport::TestEnvironment env;
  const QString libA = makeFile(env, "libone.so");
  const QString libB = makeFile(env, "libtwo.so");
  const QString prog = makeFile(env, "program");
  // The creator is a parameter because the same values are registered under "aaaa" and, in odd
  // trials, under a new creator.
  auto versionA = [&](const QString& creator) {
    return QStringList{"add",   "conduit",       creator,  "--library",  libA,    "--directory",
                       "DirA",  "--name",        "Name A", "--priority", "1",     "--local-file",
                       "A.DAT", "--handheld-db", "A DB",   "--info",     "info A"};
  };
  // Differs from version A in each value both give, and each version also sets options the other
  // lacks: A the local file and info, B the kind, program, arguments and unlisted flag. An entry
  // mixed from the two would therefore match neither.
  const QStringList versionB = {"add",           "conduit", "aaaa",        "--kind",     "1",
                                "--library",     libB,      "--program",   prog,         "--directory",
                                "DirB",          "--name",  "Name B",      "--priority", "3",
                                "--handheld-db", "B DB",    "--arguments", "%USERNAME%", "--unlisted"};
  // Each version once to the end, to know what "whole" looks like.
  ASSERT_EQ(condregtest::condreg(versionB).exitCode, 0);
  const ConduitEntry entryB = *conduitreg::findConduit("aaaa");
  // Only the run of version A is timed. It replaces the B entry already stored, so the time covers
  // a real replacement.
  QElapsedTimer clock;
  clock.start();
  const condregtest::ToolRun full = condregtest::condreg(versionA("aaaa"));
  // Nanoseconds to microseconds. A run of 20 ms gives 20000, and the kill moments are then drawn
  // from 0 to 26000.
  const auto fullRun = std::chrono::microseconds(clock.nsecsElapsed() / 1000);
  ASSERT_EQ(full.exitCode, 0) << full.err.toStdString();
  const ConduitEntry entryA = *conduitreg::findConduit("aaaa");
  // If both versions read back alike, the check for "old or new" in the loop would prove nothing.
  ASSERT_FALSE(sameEntry(entryA, entryB));

  // The seed is shown with a failure, so the same series of delays can be drawn again.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("random seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // Kill moments spread over a whole run and a little beyond.
  std::uniform_int_distribution<long> moment(0, long(fullRun.count() * 13 / 10));
  // Version A was registered last, over B, so the loop starts from A.
  bool currentIsA = true;
  int killed = 0;
  for (int trial = 0; trial < 100; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    // Even trials replace "aaaa"; odd trials add an entry that was not there before.
    const bool reRegister = trial % 2 == 0;
    // Padded to three digits to make a creator of four characters: trial 7 gives "n007".
    const QString fresh = QStringLiteral("n%1").arg(trial, 3, 10, QLatin1Char('0'));
    // A replacement uses the version not stored now, so a save that gets through does change the
    // entry.
    const QStringList args = reRegister ? (currentIsA ? versionB : versionA("aaaa")) : versionA(fresh);
    const KilledRun r = runAndKill(args, std::chrono::microseconds(moment(random)));
    if (r.finishedByItself) {
      ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    } else {
      ++killed;
    }

    // A store opened anew in each trial has to read the file as the killed process left it.
    platform::SettingsStore store(platform::settingsFilePath());
    ASSERT_FALSE(store.isDamaged()) << store.errorString().toStdString();
    const std::optional<ConduitEntry> entry = conduitreg::findConduit("aaaa");
    ASSERT_TRUE(entry && (sameEntry(*entry, entryA) || sameEntry(*entry, entryB))) << describe(entry);
    // Both outcomes are allowed, so the stored version is read back rather than assumed; the next
    // even trial picks its arguments by it.
    currentIsA = sameEntry(*entry, entryA);
    if (!reRegister) {
      const std::optional<ConduitEntry> added = conduitreg::findConduit(fresh.toLatin1());
      ASSERT_TRUE(!added || sameEntry(*added, entryA)) << describe(added);
    }
    // The next writer goes straight on, whatever the killed one held.
    const condregtest::ToolRun next = condregtest::condreg(
        {"add", "conduit", "zzzz", "--library", libA, "--priority", QString::number(trial % 5)});
    ASSERT_EQ(next.exitCode, 0) << next.err.toStdString();
    // The priority stays within 0 to 4 and changes from one trial to the next (trial 4 writes 4,
    // trial 5 writes 0), so a write that was lost would show as the previous value.
    ASSERT_EQ(conduitreg::findConduit("zzzz")->priority, trial % 5);
  }
  RecordProperty("killed", killed);
  EXPECT_GT(killed, 0);

  // What the killed saves left has gone with the next ones.
  const QStringList left =
      QDir(env.configHome()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  // Hidden files are listed as well, so a temporary file left by a killed save would appear here
  // beside the settings and their lock.
  EXPECT_EQ(left, (QStringList{"orvo.ini", "orvo.ini.lock"}));
}

}  // namespace
