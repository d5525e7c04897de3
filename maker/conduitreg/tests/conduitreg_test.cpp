/*
 * Checks the C-style CondReg calls against entries written through the conduitreg functions, so
 * that both sides must agree on keys, codes and value names. Each test builds a TestEnvironment
 * before it touches the registry, and the expected counts assume a store that starts without
 * entries. Entries go in through putConduit or putModule, then come back through the calls by key
 * text, index or code; some tests write to the settings store directly to reach states those
 * functions refuse. Failures show as negative results or named codes, and size parameters report
 * the room needed.
 */
#include "conduitreg/conduitreg.h"
#include "conduitreg/registry.h"
#include "orvocmn/orvocmn.h"
#include "platform/settings.h"
#include "testsupport/testenv.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

using conduitreg::ConduitEntry;
using conduitreg::ModuleEntry;

// Builds an entry that putConduit accepts as long as creator, kind and library are valid. Priority
// is preset to 2, so a test that wants none must reset it.
ConduitEntry conduit(const char* creator, int kind, const char* library) {
  ConduitEntry e;
  e.creator = creator;
  e.kind = kind;
  e.library = library;
  e.directory = QStringLiteral("Dir_") + creator;
  e.priority = 2;
  return e;
}

// Turns a failed call into text such as "<-5>", so a comparison with the expected string fails and
// shows the code. The 512-byte buffer exceeds the 256 bytes the longest accepted text needs with
// its terminator.
std::string text(int (*fn)(const char*, char*, uint32_t*), const char* key, int* result = nullptr) {
  char buf[512];
  uint32_t size = sizeof buf;
  const int r = fn(key, buf, &size);
  if (result) *result = r;
  return r == kCmnOk ? std::string(buf) : std::string("<") + std::to_string(r) + ">";
}

// Fills every field with its own value, so that two fields swapped between writer and reader would
// show.
TEST(ConduitRegistry, ConduitEntryRoundTripThroughTheCalls) {
  testsupport::TestEnvironment env;
  ConduitEntry e = conduit("addr", 1, "/opt/orvo/lib/libaddrconduit.so");
  e.program = "/opt/orvo/bin/addressbook";
  e.displayName = QStringLiteral("Address Book");
  e.localFile = "ADDRESS.DAT";
  e.handheldDbs = "AddressDB";
  e.info = QStringLiteral("Skiffwell address conduit");
  e.arguments = "-u %USERNAME% -p %USERPATH%";
  e.priority = 3;
  e.listed = true;
  QString error;
  ASSERT_TRUE(conduitreg::putConduit(e, &error)) << error.toStdString();

  ASSERT_EQ(CondRegConduitCount(), 1);
  char key[8];
  ASSERT_EQ(CondRegCreatorAt(0, key, 8), kCmnOk);
  EXPECT_STREQ(key, "addr");
  EXPECT_EQ(CondRegConduitKind(key), 1);
  int32_t flag = 0;
  EXPECT_EQ(CondRegListedFlag(key, &flag), kCmnOk);
  // Checked only for not being zero: the call promises a flag, not a particular number.
  EXPECT_NE(flag, 0);
  int32_t prio = 0;
  EXPECT_EQ(CondRegPriority(key, &prio), kCmnOk);
  EXPECT_EQ(prio, 3);
  uint32_t code = 0;
  EXPECT_EQ(CondRegCreatorCode(key, &code), kCmnOk);
  // The characters 'a', 'd', 'd', 'r' are 61, 64, 64 and 72, with the first in the highest byte.
  EXPECT_EQ(code, 0x61646472u);

  EXPECT_EQ(text(CondRegDllName, key), "/opt/orvo/lib/libaddrconduit.so");
  EXPECT_EQ(text(CondRegProgramPath, key), "/opt/orvo/bin/addressbook");
  EXPECT_EQ(text(CondRegDirectory, key), "Dir_addr");
  EXPECT_EQ(text(CondRegDisplayName, key), "Address Book");
  EXPECT_EQ(text(CondRegRemoteDbName, key), "ADDRESS.DAT");
  EXPECT_EQ(text(CondRegHandheldDbNames, key), "AddressDB");
  EXPECT_EQ(text(CondRegInfoText, key), "Skiffwell address conduit");
  // The % names come back as written; reading does not expand them.
  EXPECT_EQ(text(CondRegArguments, key), "-u %USERNAME% -p %USERPATH%");
  // The key name is a settings key where the conduit may keep settings of its own.
  const std::string keyName = text(CondRegKeyName, key);
  EXPECT_EQ(keyName, "Software\\Tredmark\\Skiff Desktop\\Conduit\\61646472");
  EXPECT_TRUE(platform::SettingsStore::instance().keyExists(QString::fromStdString(keyName)));

  // Looks up by code and yields the entry's key text "addr", not its stored folder "Dir_addr". An
  // unregistered code gives kCmnNotFound.
  char folderKey[8];
  EXPECT_EQ(CondRegDirectoryByCode(0x61646472u, folderKey, 8), kCmnOk);
  EXPECT_STREQ(folderKey, "addr");
  EXPECT_EQ(CondRegDirectoryByCode(0x6D656D6Fu /*memo*/, folderKey, 8), kCmnNotFound);
}

// Separates a value missing from a registered entry from an entry that is missing altogether; both
// must give a failure and not an empty string.
TEST(ConduitRegistry, AbsentValuesAndUnknownKeysAreNegative) {
  testsupport::TestEnvironment env;
  ConduitEntry e;
  e.creator = "date";
  e.kind = 0;
  e.library = "/lib/libdate.so";  // no program, name, arguments, priority
  ASSERT_TRUE(conduitreg::putConduit(e));
  int r = 0;
  text(CondRegProgramPath, "date", &r);
  EXPECT_EQ(r, kCmnNotFound);
  text(CondRegDisplayName, "date", &r);
  EXPECT_EQ(r, kCmnNotFound);
  // 77 is a marker no entry here holds, so finding it afterwards proves the failed call wrote
  // nothing.
  int32_t prio = 77;
  EXPECT_LT(CondRegPriority("date", &prio), 0);
  EXPECT_EQ(prio, 77);  // the caller's default stays

  // Covers a key too short, too long, differing only in case, empty, and well formed but
  // unregistered.
  for (const char* bad : {"dat", "dates", "DATE", "", "memo"}) {
    text(CondRegDllName, bad, &r);
    EXPECT_EQ(r, kCmnNotFound) << bad;
    EXPECT_LT(CondRegConduitKind(bad), 0) << bad;
  }
  EXPECT_EQ(CondRegConduitKind(nullptr), kCmnNotFound);
  char key[8];
  // With one entry only index 0 exists; one past the end and a negative index must both be
  // refused.
  EXPECT_EQ(CondRegCreatorAt(1, key, 8), kCmnNotFound);
  EXPECT_EQ(CondRegCreatorAt(-1, key, 8), kCmnNotFound);
}

// The entry names are 44617465 and 64617465, which differ in digits and so survive a store that
// ignores case in key names.
TEST(ConduitRegistry, CreatorsDifferingOnlyInCaseAreTwoEntries) {
  testsupport::TestEnvironment env;
  ASSERT_TRUE(conduitreg::putConduit(conduit("Date", 0, "/lib/upper.so")));
  ASSERT_TRUE(conduitreg::putConduit(conduit("date", 0, "/lib/lower.so")));
  EXPECT_EQ(CondRegConduitCount(), 2);
  EXPECT_EQ(text(CondRegDllName, "Date"), "/lib/upper.so");
  EXPECT_EQ(text(CondRegDllName, "date"), "/lib/lower.so");
}

// Each buffer is longer than the size passed in and filled with '#', so a write past the stated
// size changes a guard byte.
TEST(ConduitRegistry, BufferEdgesNeverWritePastTheGivenSize) {
  testsupport::TestEnvironment env;
  // 255 bytes is the longest text putConduit accepts, which makes this the largest library path a
  // caller can meet.
  ConduitEntry e = conduit("memo", 0, QString(255, 'L').toUtf8().constData());
  ASSERT_TRUE(conduitreg::putConduit(e));

  // The key: five bytes with its terminator; 8 holds it, 4 does not.
  for (uint32_t room : {8u, 5u, 4u, 0u}) {
    // Eight spare bytes follow the stated room; with room 0 they are the whole buffer, so nothing
    // at all may be written.
    std::vector<char> buf(room + 8, '#');
    uint32_t size = room;
    const int r = CondRegCreatorAt(0, buf.data(), &size);
    EXPECT_EQ(r, room >= 5 ? kCmnOk : kCmnTooSmall) << room;
    // The size comes back as the room needed, four characters and a terminator, whether or not the
    // call succeeded.
    EXPECT_EQ(size, 5u) << room;
    for (uint32_t i = room; i < buf.size(); ++i) ASSERT_EQ(buf[i], '#') << room;
    if (room >= 5) {
      EXPECT_STREQ(buf.data(), "memo");
    } else if (room > 0) {
      // A buffer that is too small but not empty holds an empty string, so a caller that ignores
      // the result does not read leftover bytes.
      EXPECT_EQ(buf[0], '\0');
    }
  }
  // A 255-byte library path fills a 256-byte buffer exactly and fails in 255.
  for (uint32_t room : {512u, 256u, 255u}) {
    std::vector<char> buf(room + 8, '#');
    uint32_t size = room;
    const int r = CondRegDllName("memo", buf.data(), &size);
    EXPECT_EQ(r, room >= 256 ? kCmnOk : kCmnTooSmall) << room;
    EXPECT_EQ(size, 256u) << room;
    for (uint32_t i = room; i < buf.size(); ++i) ASSERT_EQ(buf[i], '#') << room;
  }
  EXPECT_EQ(CondRegDllName("memo", nullptr, nullptr), kCmnBadArgument);
}

// The same creator could stand in both lists, so the conduit count must stay 0 while two modules
// are present.
TEST(ConduitRegistry, ModulesAreASeparateList) {
  testsupport::TestEnvironment env;
  ASSERT_TRUE(conduitreg::putModule(ModuleEntry{"date", "/lib/libcalbook.so", "Calbook", "DATE.DAT"}));
  ASSERT_TRUE(conduitreg::putModule(ModuleEntry{"EXPN", "/lib/libexpbook.so", "Expense", "EXPENSE.DAT"}));
  EXPECT_EQ(CondRegConduitCount(), 0);
  ASSERT_EQ(CondRegModuleCount(), 2);
  char key[8];
  // "EXPN" (45...) would sort before "date" (64...), so finding it at index 1 shows that the order
  // is that of registration, not of key names.
  ASSERT_EQ(CondRegModuleAt(1, key, 8), kCmnOk);
  EXPECT_STREQ(key, "EXPN");
  EXPECT_EQ(text(CondRegModuleDll, key), "/lib/libexpbook.so");
  EXPECT_EQ(text(CondRegModuleDirectory, key), "Expense");
  EXPECT_EQ(text(CondRegModuleExtra, key), "EXPENSE.DAT");
  uint32_t code = 0;
  // No conduit is registered here, so the code must be found through the module list; "nope" is in
  // neither list and fails.
  EXPECT_EQ(CondRegCreatorCode(key, &code), kCmnOk);
  EXPECT_EQ(code, 0x4558504Eu);
  EXPECT_LT(CondRegCreatorCode("nope", &code), 0);
}

// Callers walk the list by index, so replacing an entry must not move it to the end and removing
// one must leave no gap.
TEST(ConduitRegistry, ReplacingKeepsThePlaceAndRemovingCloses) {
  testsupport::TestEnvironment env;
  for (const char* c : {"aaaa", "bbbb", "cccc"})
    ASSERT_TRUE(conduitreg::putConduit(conduit(c, 0, "/lib/x.so")));
  ConduitEntry b = conduit("bbbb", 1, "/lib/y.so");
  // The first "bbbb" was stored with priority 2; resetting it here makes the second put delete
  // that value.
  b.priority.reset();
  ASSERT_TRUE(conduitreg::putConduit(b));
  char key[8];
  ASSERT_EQ(CondRegCreatorAt(1, key, 8), kCmnOk);
  EXPECT_STREQ(key, "bbbb");
  EXPECT_EQ(text(CondRegDllName, "bbbb"), "/lib/y.so");
  int32_t prio = 0;
  EXPECT_LT(CondRegPriority("bbbb", &prio), 0);  // a cleared priority is gone, not stale
  ASSERT_TRUE(conduitreg::removeConduit("aaaa"));
  // Removing the same creator again reports failure, because the key is already gone.
  EXPECT_FALSE(conduitreg::removeConduit("aaaa"));
  ASSERT_EQ(CondRegConduitCount(), 2);
  ASSERT_EQ(CondRegCreatorAt(0, key, 8), kCmnOk);
  EXPECT_STREQ(key, "bbbb");
}

// Three entries at twelve bytes each need 36 bytes, with the keys at offsets 0, 12 and 24.
TEST(ConduitRegistry, CreatorListInTwelveByteSlots) {
  testsupport::TestEnvironment env;
  for (const char* c : {"addr", "memo", "todo"})
    ASSERT_TRUE(conduitreg::putConduit(conduit(c, 1, "/lib/x.so")));
  std::vector<char> buf(36 + 4, '#');
  // One byte short: the call must report 36 and leave the buffer as it was, instead of writing the
  // slots that fit.
  uint32_t size = 35;
  EXPECT_EQ(CondRegCreatorList(buf.data(), &size), kCmnTooSmall);
  EXPECT_EQ(size, 36u);
  EXPECT_EQ(buf[0], '#');
  size = 36;
  // Success returns the number of entries, not kCmnOk.
  ASSERT_EQ(CondRegCreatorList(buf.data(), &size), 3);
  EXPECT_STREQ(buf.data(), "addr");
  EXPECT_STREQ(buf.data() + 12, "memo");
  EXPECT_STREQ(buf.data() + 24, "todo");
  // The byte after the third slot shows that the call stops at 36.
  EXPECT_EQ(buf[36], '#');
}

// Each case breaks one rule in an otherwise valid entry, so a refusal can come only from the rule
// its label names.
TEST(ConduitRegistry, PutRefusesBadEntriesAndWritesNothing) {
  testsupport::TestEnvironment env;
  struct Case {
    const char* what;
    ConduitEntry entry;
  };
  std::vector<Case> cases;
  cases.push_back({"short creator", conduit("abc", 0, "/l.so")});
  // A tab sits below the space character, the lowest one allowed, though the length of four is
  // right.
  cases.push_back({"control character", conduit("ab\tc", 0, "/l.so")});
  ConduitEntry kind = conduit("abcd", 2, "/l.so");
  cases.push_back({"kind 2", kind});
  ConduitEntry prio = conduit("abcd", 0, "/l.so");
  // 5 and -1 are the nearest values outside 0 to 4, one on each side.
  prio.priority = 5;
  cases.push_back({"priority 5", prio});
  prio.priority = -1;
  cases.push_back({"priority -1", prio});
  ConduitEntry longText = conduit("abcd", 0, "/l.so");
  // One byte over the longest text accepted.
  longText.displayName = QString(256, 'n');
  cases.push_back({"256-byte name", longText});
  for (const Case& c : cases) {
    QString error;
    EXPECT_FALSE(conduitreg::putConduit(c.entry, &error)) << c.what;
    EXPECT_FALSE(error.isEmpty()) << c.what;
  }
  // The count is taken after all the cases, so a partial write by any of them would show here.
  EXPECT_EQ(CondRegConduitCount(), 0);
}

TEST(ConduitRegistry, HandEditedOutOfRangeValuesAreReportedAsStored) {
  // Callers drop a priority outside 0..4 and run only kinds 0 and 1; the registry hands
  // them what is stored.
  testsupport::TestEnvironment env;
  ASSERT_TRUE(conduitreg::putConduit(conduit("wild", 0, "/l.so")));
  platform::SettingsStore& s = platform::SettingsStore::instance();
  // The hexadecimal name of "wild": 77, 69, 6C, 64. Writing to it directly passes by the range
  // checks in putConduit.
  const QString key = "Software\\Tredmark\\Skiff Desktop\\Conduit\\77696C64";
  ASSERT_TRUE(s.writeInt(key, "Priority", 9));
  ASSERT_TRUE(s.writeInt(key, "Kind", 7));
  int32_t prio = 0;
  EXPECT_EQ(CondRegPriority("wild", &prio), kCmnOk);
  EXPECT_EQ(prio, 9);
  EXPECT_EQ(CondRegConduitKind("wild"), 7);
  // A text where a number belongs counts as no priority, so the call fails instead of giving 0 or
  // the old 9.
  ASSERT_TRUE(s.writeString(key, "Priority", "high"));
  EXPECT_LT(CondRegPriority("wild", &prio), 0);
  // A sub-key that does not name a creator is not an entry.
  ASSERT_TRUE(s.writeString("Software\\Tredmark\\Skiff Desktop\\Conduit\\junk", "File", "/x.so"));
  EXPECT_EQ(CondRegConduitCount(), 2);
  char k[8];
  EXPECT_EQ(CondRegCreatorAt(1, k, 8), kCmnNotFound);
  EXPECT_EQ(conduitreg::conduits().size(), 1u);
}

// Covers the values that belong to the whole registry and not to one entry.
TEST(ConduitRegistry, CoreValues) {
  testsupport::TestEnvironment env;
  EXPECT_GE(CondRegVersion(), 2);
  // The call returns the mode that was set before: 0 at first, then the 1 just set.
  EXPECT_EQ(CondRegSetMode(1), 0);
  EXPECT_EQ(CondRegSetMode(0), 1);

  // -1 stands for an identifier that has not been written yet.
  EXPECT_EQ(CondRegReadPcId(), -1);
  ASSERT_EQ(CondRegWritePcId(123456789), kCmnOk);
  EXPECT_EQ(CondRegReadPcId(), 123456789);

  char buf[512];
  uint32_t size = 256;
  EXPECT_EQ(CondRegReadCoreString(0, buf, &size), kCmnNotFound);
  // Indexes 0 and 1 hold separate strings; 2 is refused for reading and writing alike.
  ASSERT_EQ(CondRegWriteCoreString(0, "/dev/ttyUSB0"), kCmnOk);
  ASSERT_EQ(CondRegWriteCoreString(1, "/dev/ttyS1"), kCmnOk);
  size = 256;
  ASSERT_EQ(CondRegReadCoreString(0, buf, &size), kCmnOk);
  EXPECT_STREQ(buf, "/dev/ttyUSB0");
  ASSERT_EQ(CondRegReadCoreString(1, buf, 512), kCmnOk);
  EXPECT_STREQ(buf, "/dev/ttyS1");
  EXPECT_LT(CondRegReadCoreString(2, buf, 512), 0);
  EXPECT_LT(CondRegWriteCoreString(2, "x"), 0);

  // Desktop root: the data folder by default, Core\Path when set.
  ASSERT_EQ(CondRegDesktopRoot(buf, 261), kCmnOk);
  EXPECT_EQ(QString::fromUtf8(buf), env.dataHome());
  ASSERT_EQ(CmnWriteSettingString("Core", "Path", env.desktopRoot().toUtf8().constData()), kCmnOk);
  ASSERT_EQ(CondRegDesktopRoot(buf, 261), kCmnOk);
  EXPECT_EQ(QString::fromUtf8(buf), env.desktopRoot());

  // No backup conduit is an empty name.
  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(CondRegBackupDll(buf, 261), kCmnOk);
  EXPECT_STREQ(buf, "");
  ASSERT_TRUE(conduitreg::setBackupLibrary("/lib/libbackconduit.so"));
  EXPECT_EQ(CondRegBackupDll(buf, 261), kCmnOk);
  EXPECT_STREQ(buf, "/lib/libbackconduit.so");
}

// Walks through the pattern a caller follows for a path of unknown length: try, read the size
// needed, allocate, call again.
TEST(ConduitRegistry, HelpDirectoryTooSmallThenRetryWithTheSizeGiven) {
  testsupport::TestEnvironment env;
  uint32_t size = 256;
  char small[256];
  EXPECT_EQ(CondRegHelpDirectory(small, &size), kCmnNotFound);
  // 21 + 300 + 5 characters make 326, so with the terminator 327 bytes are needed and the 256-byte
  // buffer cannot hold it.
  const std::string path = "/usr/share/orvo/help/" + std::string(300, 'h') + ".html";
  ASSERT_EQ(CmnWriteSettingString("Core", "HelpFile", path.c_str()), kCmnOk);
  size = 256;
  ASSERT_EQ(CondRegHelpDirectory(small, &size), -1010);
  // The size includes the terminator, so it can be used for the allocation as it stands.
  ASSERT_EQ(size, path.size() + 1);
  std::vector<char> big(size);
  ASSERT_EQ(CondRegHelpDirectory(big.data(), &size), kCmnOk);
  EXPECT_EQ(std::string(big.data()), path);
}

}  // namespace
