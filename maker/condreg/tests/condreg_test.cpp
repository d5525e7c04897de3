// The condreg tool run as its own process, checked through the registry calls.
#include "condregrun.h"
#include "conduitreg/conduitreg.h"
#include "instqueue/instqueue.h"
#include "orvocmn/orvocmn.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "testsupport/lockholder.h"
#include "testsupport/testenv.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <string>
#include <vector>

namespace {

using condregtest::condreg;
using condregtest::makeFile;
using condregtest::ToolRun;

// The synchronisation manager's two passes: kind 0 entries, then kind 1 entries, each in
// registry order.
std::vector<std::string> managerOrder() {
  // Walks the whole registry once per kind. An entry has one kind, so it is added in one pass at
  // most, and entries of the same kind keep their registry order.
  std::vector<std::string> order;
  for (int kind = 0; kind <= 1; ++kind) {
    for (int i = 0; i < CondRegConduitCount(); ++i) {
      char key[8];
      // Room for a creator of four characters and its terminator; an index that gives no creator
      // is passed over.
      if (CondRegCreatorAt(i, key, 8) < 0) continue;
      if (CondRegConduitKind(key) != kind) continue;
      char lib[512];
      // An entry whose library cannot be read is left out of the order, even when its kind
      // matches.
      if (CondRegDllName(key, lib, 512) < 0) continue;
      order.push_back(key);
    }
  }
  return order;
}

TEST(CondregTool, RegisteredEntriesListKindZeroFirstInRegistryOrder) {
  testsupport::TestEnvironment env;
  const QString lib = makeFile(env, "libconduit.so");
  const QString prog = makeFile(env, "addressbook");
  // Registered in mixed order: addr (1), date (0), memo (1), EXPN (0).
  ToolRun r = condreg({"add", "conduit", "addr", "--kind", "1", "--library", lib, "--program", prog, "--name",
                       "Address", "--arguments", "%USERNAME% %USERPATH%", "--priority", "1"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // No kind is given here, yet the entry is expected in the first pass: the kind defaults to 0.
  ASSERT_EQ(condreg({"add", "conduit", "date", "--library", lib, "--directory", "Calbook", "--local-file",
                     "DATE.DAT", "--handheld-db", "CalendarDB", "--priority", "2"})
                .exitCode,
            0);
  // A kind 1 entry needs a program as well as a library; the test of bad registrations has the
  // same call without one refused.
  ASSERT_EQ(condreg({"add", "conduit", "memo", "--kind", "1", "--library", lib, "--program", prog}).exitCode,
            0);
  ASSERT_EQ(condreg({"add", "conduit", "EXPN", "--kind", "0", "--library", lib}).exitCode, 0);

  // The first pass skips addr and memo and takes date and EXPN; the second takes the two it
  // skipped.
  EXPECT_EQ(managerOrder(), (std::vector<std::string>{"date", "EXPN", "addr", "memo"}));

  char buf[512];
  // Reads back through the registry calls what the tool was given as options, so each option is
  // shown to reach its own field.
  ASSERT_EQ(CondRegDllName("date", buf, 512), kCmnOk);
  EXPECT_EQ(QString::fromUtf8(buf), lib);
  ASSERT_EQ(CondRegRemoteDbName("date", buf, 512), kCmnOk);
  EXPECT_STREQ(buf, "DATE.DAT");
  ASSERT_EQ(CondRegHandheldDbNames("date", buf, 512), kCmnOk);
  EXPECT_STREQ(buf, "CalendarDB");
  ASSERT_EQ(CondRegArguments("addr", buf, 512), kCmnOk);
  EXPECT_STREQ(buf, "%USERNAME% %USERPATH%");
  int32_t listed = 0;
  // Without --unlisted an entry counts as listed.
  ASSERT_EQ(CondRegListedFlag("addr", &listed), kCmnOk);
  EXPECT_EQ(listed, 1);

  // The listing shows the same order.
  r = condreg({"list"});
  ASSERT_EQ(r.exitCode, 0);
  // The spaces on both sides matter: a bare "addr" would also be found inside the path of
  // "addressbook". A missing entry gives -1, and since each position must exceed the one before,
  // testing only the first against 0 covers all four.
  const qsizetype date = r.out.indexOf("  date  "), expn = r.out.indexOf("  EXPN  "),
                  addr = r.out.indexOf("  addr  "), memo = r.out.indexOf("  memo  ");
  EXPECT_TRUE(date >= 0 && date < expn && expn < addr && addr < memo) << r.out.toStdString();

  // Registering again replaces in place; removing takes the entry out.
  ASSERT_EQ(condreg({"add", "conduit", "date", "--library", lib, "--priority", "4"}).exitCode, 0);
  // An entry that was removed and appended would now stand after EXPN; the unchanged order shows
  // it kept its place.
  EXPECT_EQ(managerOrder(), (std::vector<std::string>{"date", "EXPN", "addr", "memo"}));
  int32_t prio = 0;
  // The priority was 2 from the first registration, so 4 can only come from the second.
  ASSERT_EQ(CondRegPriority("date", &prio), kCmnOk);
  EXPECT_EQ(prio, 4);
  ASSERT_EQ(condreg({"remove", "conduit", "EXPN"}).exitCode, 0);
  EXPECT_EQ(managerOrder(), (std::vector<std::string>{"date", "addr", "memo"}));
  // Removing what is no longer there is an error, not a silent success.
  EXPECT_NE(condreg({"remove", "conduit", "EXPN"}).exitCode, 0);
}

TEST(CondregTool, BadRegistrationsAreRefusedAndWriteNothing) {
  testsupport::TestEnvironment env;
  // The library exists, so the rows that name it are refused for their other arguments.
  const QString lib = makeFile(env, "libconduit.so");
  // Several rows sit just past a limit: creators of three and five characters around the required
  // four, priorities -1 and 5 around 0 to 4, and kind 2 after the last valid kind, 1.
  const QStringList cases[] = {
      {"add", "conduit", "abc", "--library", lib},
      {"add", "conduit", "abcde", "--library", lib},
      {"add", "conduit", "abcd", "--library", env.root() + "/lib/missing.so"},
      {"add", "conduit", "abcd", "--library", lib, "--priority", "5"},
      {"add", "conduit", "abcd", "--library", lib, "--priority", "-1"},
      {"add", "conduit", "abcd", "--library", lib, "--kind", "2"},
      {"add", "conduit", "abcd", "--kind", "1", "--library", lib},  // no program
      {"add", "conduit", "abcd"},                                   // no library
      {"add", "conduit", "abcd", "--library", lib, "--name", QString(300, 'n')},
      {"add", "module", "abcd", "--library", lib},  // no folder, no data file
      {"add", "installer", "Net", "--library", lib, "--folder", "../x"},
      {"add", "installer", "Net", "--library", lib, "--area", "3"},
      {"add", "gadget", "abcd"},
      {"frobnicate"},
  };
  // The rows share one environment, so anything a refused call had written would still be there
  // for the counts after the loop.
  for (const QStringList& args : cases) {
    const ToolRun r = condreg(args);
    EXPECT_EQ(r.exitCode, 1) << args.join(' ').toStdString();
    EXPECT_FALSE(r.err.isEmpty()) << args.join(' ').toStdString();
  }
  EXPECT_EQ(CondRegConduitCount(), 0);
  EXPECT_EQ(CondRegModuleCount(), 0);
  EXPECT_EQ(InstQInstallerCount(), 1);  // the built-in Install handler only
}

TEST(CondregTool, ModulesInstallersAndBackup) {
  testsupport::TestEnvironment env;
  const QString lib = makeFile(env, "libcalbook.so");
  ASSERT_EQ(condreg({"add", "module", "date", "--library", lib, "--directory", "Calbook", "--data-file",
                     "DATE.DAT"})
                .exitCode,
            0);
  ASSERT_EQ(CondRegModuleCount(), 1);
  char buf[512];
  // For a module the extra value is the data file given on the command line.
  ASSERT_EQ(CondRegModuleExtra("date", buf, 512), kCmnOk);
  EXPECT_STREQ(buf, "DATE.DAT");

  const QString inst = makeFile(env, "libinstconduit.so");
  // "Install" is the name of the built-in handler. Registering it replaces that handler's library
  // and adds no second entry.
  ToolRun r = condreg({"add", "installer", "Install", "--library", inst});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  ASSERT_EQ(condreg({"add", "installer", "Flash", "--library", inst, "--folder", "Flash", "--area", "2",
                     "--creator", "-2", "--filter", "Flash images (*.img)|*.img"})
                .exitCode,
            0);
  // The replaced Install and the new Flash make two; a duplicate Install would make three.
  ASSERT_EQ(InstQInstallerCount(), 2);
  unsigned char rec[INSTQ_RECORD_SIZE];
  // A positive result means a record was written. The name is read from its start and the library
  // path from offset 324.
  ASSERT_GT(InstQInstallerRecord(0, rec, INSTQ_RECORD_SIZE), 0);
  EXPECT_STREQ(reinterpret_cast<char*>(rec), "Install");
  EXPECT_EQ(QString::fromUtf8(reinterpret_cast<char*>(rec + 324)), inst);
  // Asks for the record by -2, the creator Flash was registered with.
  ASSERT_GT(InstQInstallerRecord(-2, rec, INSTQ_RECORD_SIZE), 0);
  EXPECT_STREQ(reinterpret_cast<char*>(rec), "Flash");

  const QString back = makeFile(env, "libbackconduit.so");
  ASSERT_EQ(condreg({"backup", back}).exitCode, 0);
  ASSERT_EQ(CondRegBackupDll(buf, 261), kCmnOk);
  EXPECT_EQ(QString::fromUtf8(buf), back);
  ASSERT_EQ(condreg({"backup", "--none"}).exitCode, 0);
  // A cleared backup library still reads as success, with an empty text. The buffer held the old
  // path until now, so the call must have written the empty text itself.
  ASSERT_EQ(CondRegBackupDll(buf, 261), kCmnOk);
  EXPECT_STREQ(buf, "");
}

TEST(CondregTool, HelpAndUnclearCommandLinesSayWhatIsMeant) {
  testsupport::TestEnvironment env;
  const QString lib = makeFile(env, "libconduit.so");
  // Help that was asked for goes to standard output with exit code 0; the refusals below go to
  // standard error with exit code 1.
  for (const char* flag : {"--help", "-h"}) {
    const ToolRun help = condreg({flag});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage:")) << help.out.toStdString();
    EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();
  }
  // Each row pairs a command line with a fragment its message must contain. The number 99999999999
  // is too large for 32 bits but fits in 64, while the one with 24 digits fits in neither, so both
  // ways of overflowing are covered. Neither may be reported as "not a number".
  const struct {
    QStringList args;
    const char* says;
  } cases[] = {
      {{}, "give a command"},
      {{"add"}, "add what? conduit, module or installer"},
      {{"add", "conduit", "abcd", "--library", lib, "--kind", "99999999999"},
       "the kind 99999999999 is out of range"},
      {{"add", "conduit", "abcd", "--library", lib, "--kind", "123456789012345678901234"}, "is out of range"},
      {{"add", "conduit", "abcd", "--library", lib, "--kind", "one"}, "the kind must be a number"},
      {{"add", "conduit", "abcd", "--library", lib, "--priority", "99999999999"},
       "the priority must be 0 to 4"},
      {{"add", "installer", "Net", "--library", lib, "--area", "99999999999"},
       "the area code 99999999999 is out"},
      {{"add", "installer", "Net", "--library", lib, "--creator", "99999999999"},
       "the creator 99999999999 is out"},
      {{"remove", "conduit", "EXPN"}, "no conduit EXPN is registered"},
  };
  for (const auto& c : cases) {
    const ToolRun r = condreg(c.args);
    EXPECT_EQ(r.exitCode, 1) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(c.says)) << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
    // A known command with bad arguments must be refused for its own reason, not fall through to
    // the general message.
    EXPECT_FALSE(r.err.contains("unknown command")) << r.err.toStdString();
  }
}

TEST(CondregTool, ListingShowsControlCharactersAsEscapes) {
  testsupport::TestEnvironment env;
  const QString lib = makeFile(env, "libconduit.so");
  // The line feed, tab and escape character are real ones here; the process receives them
  // unescaped in its arguments.
  ASSERT_EQ(
      condreg({"add", "conduit", "abcd", "--library", lib, "--name", "two\nlines", "--info", "a\tb\x1b"})
          .exitCode,
      0);
  // Installer names may hold control characters too, so the name column needs the same treatment
  // as the values.
  ASSERT_EQ(condreg({"add", "installer", "Net\rwork", "--library", lib, "--area", "2"}).exitCode, 0);
  const ToolRun r = condreg({"list"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // The doubled backslash in the source means one backslash followed by a letter in the output.
  // Characters without a short escape appear in hexadecimal, as \x1b.
  EXPECT_TRUE(r.out.contains("name=two\\nlines")) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("info=a\\tb\\x1b")) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("  Net\\rwork  ")) << r.out.toStdString();
  // Every listed line starts as the listing's own lines do: nothing broke a line.
  for (const QString& line : r.out.split('\n', Qt::SkipEmptyParts))
    EXPECT_TRUE(line.startsWith("  ") || line.endsWith(':') || line.contains(": ")) << line.toStdString();
}

TEST(CondregTool, ASettingsFileHeldByAnotherProgramIsNamedInTheRefusal) {
  testsupport::TestEnvironment env;
  const QString lib = makeFile(env, "libconduit.so");
  testsupport::LockHolder holder;
  // The lock has to be held before condreg starts, or the registration could get through.
  ASSERT_TRUE(holder.start(platform::settingsFilePath() + ".lock"));
  const ToolRun r = condreg({"add", "conduit", "abcd", "--library", lib});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains(platform::settingsFilePath())) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("held by another program")) << r.err.toStdString();
  // Ending the holder gives up its lock. The same command then succeeds, which shows that the lock
  // alone caused the refusal and that a lock file left behind does not block.
  ASSERT_TRUE(holder.kill());
  EXPECT_EQ(condreg({"add", "conduit", "abcd", "--library", lib}).exitCode, 0);
}

// A set-up script's values: texts and numbers land where the programs read them; a bad
// value or an unclear command line writes nothing.
TEST(CondregTool, SetWritesOneSettingsValue) {
  testsupport::TestEnvironment env;
  EXPECT_EQ(condreg({"set", "Core", "Path", env.desktopRoot()}).exitCode, 0);
  EXPECT_EQ(condreg({"set", "Setup", "NewUser", "Demo User"}).exitCode, 0);
  // With --number the value is stored so that the integer call can read it; the confirmation on
  // standard output names the section and the name but not the value.
  const ToolRun number = condreg({"set", "Vexlink Manager", "NetworkPort", "--number", "14238"});
  EXPECT_EQ(number.exitCode, 0) << number.err.toStdString();
  EXPECT_EQ(number.out, "set Vexlink Manager NetworkPort\n");
  // A value that begins with dashes but is not --number is kept as plain text.
  EXPECT_EQ(condreg({"set", "Vexlink Manager", "Label", "--text-like"}).exitCode, 0);

  char text[512];
  // The size is passed by pointer and may be changed by the call, so it is set back to the full
  // buffer before each read.
  uint32_t size = sizeof text;
  // The desktop root is looked up through its own call, which shows that "Core" and "Path" are
  // where that call reads.
  ASSERT_EQ(CondRegDesktopRoot(text, &size), kCmnOk);
  EXPECT_EQ(QString::fromUtf8(text), env.desktopRoot());
  size = sizeof text;
  ASSERT_EQ(CmnReadSettingString("Setup", "NewUser", text, &size, ""), kCmnOk);
  EXPECT_STREQ(text, "Demo User");
  size = sizeof text;
  ASSERT_EQ(CmnReadSettingString("Vexlink Manager", "Label", text, &size, ""), kCmnOk);
  EXPECT_STREQ(text, "--text-like");
  int32_t port = 0;
  // The default passed is 0, so a missing value could not be mistaken for 14238.
  ASSERT_EQ(CmnReadSettingInt("Vexlink Manager", "NetworkPort", &port, 0), kCmnOk);
  EXPECT_EQ(port, 14238);

  // A closing --number counts as the option with its value missing, not as a text to store, and a
  // section of one blank counts as empty. The rows with a bad number aim at the port written
  // above, so a partial write would change it.
  const struct {
    QStringList args;
    const char* says;
  } refused[] = {
      {{"set", "Vexlink Manager", "NetworkPort", "--number", "many"}, "the value must be a number"},
      {{"set", "Vexlink Manager", "NetworkPort", "--number", "99999999999"}, "out of range"},
      {{"set", "Vexlink Manager", "NetworkPort", "--number"}, "set takes a section, a name and a value"},
      {{"set", "Vexlink Manager", "NetworkPort"}, "set takes a section, a name and a value"},
      {{"set", " ", "NetworkPort", "1"}, "must not be empty"},
      {{"set", "Vexlink Manager", "", "1"}, "must not be empty"},
  };
  for (const auto& c : refused) {
    const ToolRun r = condreg(c.args);
    EXPECT_EQ(r.exitCode, 1) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(c.says)) << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
  }
  // Read again after all the refusals: the earlier number must have survived them.
  ASSERT_EQ(CmnReadSettingInt("Vexlink Manager", "NetworkPort", &port, 0), kCmnOk);
  EXPECT_EQ(port, 14238);
}

// Other programs' settings: a section that starts with "Software\" or "\" is a key from
// the top of the settings, not one under the desktop's key.
TEST(CondregTool, SetReachesOtherProgramsKeysFromTheTop) {
  testsupport::TestEnvironment env;
  // Each doubled backslash is a single one in the key, so this has four parts and starts with
  // "Software\".
  const QString modem = QStringLiteral("Software\\QuillonTech\\Enrolmaster\\Modem");
  const ToolRun port = condreg({"set", modem, "Port", "/dev/ttyS3"});
  EXPECT_EQ(port.exitCode, 0) << port.err.toStdString();
  // The key as condreg prints names (a backslash shown as two).
  EXPECT_EQ(port.out, "set " + QString(modem).replace("\\", "\\\\") + " Port\n");
  // The leading backslash only marks the key as one from the top and is not part of its name: the
  // value is read back below from "Mail".
  EXPECT_EQ(condreg({"set", "\\Mail", "MAPI", "--number", "1"}).exitCode, 0);
  // Written with a small "s" and read back below with a capital one, so the case of the prefix
  // does not matter.
  EXPECT_EQ(
      condreg({"set", "software\\QuillonTech\\Enrolmaster\\Service", "UploadHosts", "127.0.0.1"}).exitCode,
      0);

  // Reads with full keys from the top of the settings, where the registry calls would not show
  // which key a value landed under.
  const platform::SettingsStore& store = platform::SettingsStore::instance();
  EXPECT_EQ(store.readString(modem, QStringLiteral("Port")), "/dev/ttyS3");
  EXPECT_EQ(store.readInt(QStringLiteral("Mail"), QStringLiteral("MAPI"), 0), 1);
  EXPECT_EQ(store.readString(QStringLiteral("Software\\QuillonTech\\Enrolmaster\\Service"),
                             QStringLiteral("UploadHosts")),
            "127.0.0.1");
  // A missing value reads as an empty text. If the section had been put under the desktop's key,
  // the port would be found here.
  EXPECT_EQ(store.readString("Software\\Tredmark\\Skiff Desktop\\" + modem, QStringLiteral("Port")), "")
      << "nothing under the desktop's key";

  // Once the prefix is taken off, nothing or only a blank is left, so there is no key to write to.
  for (const char* section : {"\\", "Software\\", "\\ "}) {
    const ToolRun r = condreg({"set", section, "Port", "x"});
    EXPECT_EQ(r.exitCode, 1) << section;
    EXPECT_TRUE(r.err.contains("names no key")) << section << ": " << r.err.toStdString();
  }
}

}  // namespace
