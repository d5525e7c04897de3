/*
 * Checks a store that keeps typed values under nested keys in one settings file that several
 * stores, threads and programs may share. Writers take turns through a lock file beside it, and a
 * store sees what others wrote after it was opened. Results are often read back through a second
 * store, so that the file is checked and not one store's memory. edit() collects changes in an
 * editor and writes them together at the end, or not at all. Each test makes its TestEnvironment
 * first, because the settings path lies inside it.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "platform/atomicfile.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "testsupport/lockholder.h"
#include "testsupport/testenv.h"

using platform::SettingsEditor;
using platform::SettingsStore;

namespace {
const QString kCore = QStringLiteral("Software\\Tredmark\\Skiff Desktop\\Core");
}

TEST(SettingsStore, ValuesRoundTripThroughTheFileWithTheirTypes) {
  testsupport::TestEnvironment env;
  {
    SettingsStore& s = SettingsStore::instance();
    EXPECT_EQ(s.filePath(), env.configHome() + "/orvo.ini");
    ASSERT_TRUE(s.writeString(kCore, "Path", "/home/ann/orvo"));
    ASSERT_TRUE(s.writeInt(kCore, "WakeUpPoll", 100));
    ASSERT_TRUE(s.writeInt(kCore, "Negative", -7));
    // The name and the text hold the file's own signs: an equals sign, brackets, a line break and
    // a final backslash. Without escaping they would split the line or be read as a section.
    ASSERT_TRUE(s.writeString(kCore, "Odd = [name]\\", "line1\nline2 = [x] \\"));
    ASSERT_TRUE(s.writeString(kCore, "Empty", ""));
    ASSERT_TRUE(s.writeInt(kCore, ";Semicolon", 5));  // would read as a comment line unescaped
  }
  // A new store has to parse the file, so the checks below show what was really written.
  SettingsStore fresh(env.configHome() + "/orvo.ini");
  EXPECT_EQ(fresh.errorString(), "");
  // Only the owner may read or write either file. The lock file is still there after the writes.
  EXPECT_EQ(testsupport::permissionsOf(env.configHome() + "/orvo.ini"), 0600);
  EXPECT_EQ(testsupport::permissionsOf(env.configHome() + "/orvo.ini.lock"), 0600);
  EXPECT_EQ(fresh.readString(kCore, "Path"), "/home/ann/orvo");
  EXPECT_EQ(fresh.readInt(kCore, "WakeUpPoll", 5), 100);
  EXPECT_EQ(fresh.readInt(kCore, "Negative"), -7);
  EXPECT_EQ(fresh.readString(kCore, "Odd = [name]\\"), "line1\nline2 = [x] \\");
  EXPECT_TRUE(fresh.contains(kCore, "Empty"));
  // An empty text is a stored value, so the default is not used.
  EXPECT_EQ(fresh.readString(kCore, "Empty", "def"), "");
  // Key paths and names are not case-sensitive, and '/' separates like '\'.
  EXPECT_EQ(fresh.readInt("software/tredmark/skiff desktop/core", "wakeuppoll"), 100);
  EXPECT_EQ(fresh.readInt(kCore, ";Semicolon"), 5);
  // Names come back in the order they were first written and in their own spelling.
  EXPECT_EQ(fresh.valueNames(kCore),
            (QStringList{"Path", "WakeUpPoll", "Negative", "Odd = [name]\\", "Empty", ";Semicolon"}));
}

TEST(SettingsStore, AbsentOrMistypedValuesGiveTheDefault) {
  testsupport::TestEnvironment env;
  SettingsStore& s = SettingsStore::instance();
  EXPECT_EQ(s.readString(kCore, "Nothing", "fallback"), "fallback");
  EXPECT_EQ(s.readInt(kCore, "Nothing", 42), 42);
  ASSERT_TRUE(s.writeString(kCore, "Text", "not a number"));
  EXPECT_EQ(s.readInt(kCore, "Text", 42), 42);
  ASSERT_TRUE(s.writeString(kCore, "Digits", " 17 "));
  // Blanks around the digits are ignored when a text is read as a number. The stored value stays a
  // String, as valueType shows below.
  EXPECT_EQ(s.readInt(kCore, "Digits", 42), 17);
  // Tells an absent value apart from any stored number, which a default cannot do.
  EXPECT_EQ(s.readIntIfPresent(kCore, "Nothing"), std::nullopt);
  ASSERT_TRUE(s.writeInt(kCore, "Number", 9));
  EXPECT_EQ(s.readString(kCore, "Number"), "9");
  EXPECT_EQ(s.valueType(kCore, "Number"), SettingsStore::ValueType::Number);
  EXPECT_EQ(s.valueType(kCore, "Digits"), SettingsStore::ValueType::String);
  EXPECT_EQ(s.valueType(kCore, "Nothing"), SettingsStore::ValueType::Absent);
}

TEST(SettingsStore, BinaryValuesKeepEveryByteAndTheirType) {
  testsupport::TestEnvironment env;
  // The length is given because the first byte is zero. The others include a line break, an equals
  // sign, a bracket, a backslash and a semicolon, which all mean something in the file.
  const QByteArray bytes("\x00\xdc\n=[\\;ZZ\xff", 10);
  {
    SettingsStore& s = SettingsStore::instance();
    ASSERT_TRUE(s.writeBinary(kCore, "Schedules", bytes));
    ASSERT_TRUE(s.writeBinary(kCore, "Empty", {}));
    ASSERT_TRUE(s.edit([&](SettingsEditor& e) {
      e.writeBinary(kCore, "InBatch", "ab");
      EXPECT_EQ(e.readBinary(kCore, "InBatch"), "ab");
    }));
  }
  QByteArray file;
  ASSERT_TRUE(platform::readWholeFile(platform::settingsFilePath(), &file));
  // Bytes are written as "b:" and two hexadecimal digits each: the line break becomes 0a and the
  // equals sign 3d, so no byte can disturb the line.
  EXPECT_TRUE(file.contains("Schedules=b:00dc0a3d5b5c3b5a5aff\n")) << file.toStdString();
  SettingsStore fresh(platform::settingsFilePath());
  EXPECT_EQ(fresh.readBinary(kCore, "Schedules"), bytes);
  EXPECT_EQ(fresh.valueType(kCore, "Schedules"), SettingsStore::ValueType::Binary);
  EXPECT_TRUE(fresh.contains(kCore, "Empty"));
  EXPECT_EQ(fresh.readBinary(kCore, "Empty", "def"), "");
  EXPECT_EQ(fresh.readBinary(kCore, "InBatch"), "ab");
  // Bytes are neither a text nor a number, and a text or number is not bytes.
  EXPECT_EQ(fresh.readString(kCore, "Schedules", "def"), "def");
  EXPECT_EQ(fresh.readInt(kCore, "Schedules", 7), 7);
  ASSERT_TRUE(fresh.writeString(kCore, "Text", "00dc"));
  ASSERT_TRUE(fresh.writeInt(kCore, "Number", 5));
  EXPECT_EQ(fresh.readBinary(kCore, "Text", "def"), "def");
  EXPECT_EQ(fresh.readBinary(kCore, "Number", "def"), "def");
  // A value written as another type takes that type.
  ASSERT_TRUE(fresh.writeString(kCore, "Schedules", "now a text"));
  EXPECT_EQ(fresh.valueType(kCore, "Schedules"), SettingsStore::ValueType::String);
}

TEST(SettingsStore, BadHexadecimalBytesMakeTheFileDamaged) {
  testsupport::TestEnvironment env;
  for (const QByteArray& line : {QByteArray("V=b:0g\n"), QByteArray("V=b:abc\n")}) {
    ASSERT_TRUE(platform::writeFileAtomically(platform::settingsFilePath(), "[K]\n" + line));
    SettingsStore s(platform::settingsFilePath());
    EXPECT_TRUE(s.isDamaged()) << line.toStdString();
    EXPECT_TRUE(s.errorString().contains("line 2")) << s.errorString().toStdString();
  }
  // Capital and small digits are both read.
  ASSERT_TRUE(platform::writeFileAtomically(platform::settingsFilePath(), "[K]\nV=b:0A0b\n"));
  SettingsStore s(platform::settingsFilePath());
  EXPECT_EQ(s.readBinary("K", "V"), QByteArray("\x0a\x0b"));
}

TEST(SettingsStore, DeletesValuesAndWholeKeysAndListsSubKeys) {
  testsupport::TestEnvironment env;
  SettingsStore& s = SettingsStore::instance();
  ASSERT_TRUE(s.writeInt(kCore, "A", 1));
  ASSERT_TRUE(s.writeInt(kCore, "B", 2));
  ASSERT_TRUE(s.writeInt(kCore + "\\Sub\\Deeper", "C", 3));
  ASSERT_TRUE(s.writeInt("Software\\Tredmark\\Skiff Desktop\\Calbook", "D", 4));
  // Only direct children are listed, in the order they were made; Sub and Deeper lie below Core
  // and do not appear.
  EXPECT_EQ(s.subKeys("Software\\Tredmark\\Skiff Desktop"), (QStringList{"Core", "Calbook"}));
  // The name matches whatever its case. The second call finds nothing left to delete and returns
  // false.
  EXPECT_TRUE(s.deleteValue(kCore, "a"));
  EXPECT_FALSE(s.deleteValue(kCore, "a"));
  EXPECT_EQ(s.valueNames(kCore), QStringList{"B"});
  // Deleting a key takes everything below it too, while Calbook beside it keeps its value.
  EXPECT_TRUE(s.deleteKey(kCore));
  EXPECT_FALSE(s.keyExists(kCore));
  EXPECT_FALSE(s.contains(kCore + "\\Sub\\Deeper", "C"));
  EXPECT_EQ(s.readInt("Software\\Tredmark\\Skiff Desktop\\Calbook", "D"), 4);
  EXPECT_FALSE(s.deleteKey(kCore));
}

TEST(SettingsStore, AKeyWithoutValuesIsKeptUntilDeleted) {
  testsupport::TestEnvironment env;
  SettingsStore& s = SettingsStore::instance();
  const QString user = "Software\\Brevant\\Outlook\\Ann";
  EXPECT_FALSE(s.keyExists(user));
  ASSERT_TRUE(s.createKey(user + "\\abcd"));
  // The key and its parents exist for another program too, and hold nothing.
  SettingsStore other(platform::settingsFilePath());
  EXPECT_TRUE(other.keyExists(user));
  EXPECT_EQ(other.subKeys(user), QStringList{"abcd"});
  EXPECT_TRUE(other.valueNames(user + "\\abcd").isEmpty());
  // Making it again changes nothing; a value goes into it as into any key.
  EXPECT_TRUE(s.createKey(user + "\\ABCD"));
  ASSERT_TRUE(s.writeInt(user + "\\abcd", "V", 1));
  // The key is still listed once and in its first spelling, although it was made again in
  // capitals.
  EXPECT_EQ(other.subKeys(user), QStringList{"abcd"});
  ASSERT_TRUE(s.deleteValue(user + "\\abcd", "V"));
  // Losing its last value does not remove a key.
  EXPECT_TRUE(other.keyExists(user + "\\abcd"));
  ASSERT_TRUE(s.deleteKey(user));
  EXPECT_FALSE(other.keyExists(user));
  // Starts as true so that the false expected below must come from the second createKey. The
  // editor's call tells whether a key was made, while the store's call above also returns true for
  // a key that was there.
  bool made = true;
  ASSERT_TRUE(s.edit([&](platform::SettingsEditor& e) {
    EXPECT_TRUE(e.createKey(user));
    made = e.createKey(user);
  }));
  EXPECT_FALSE(made);
  EXPECT_TRUE(other.keyExists(user));
}

TEST(SettingsStore, ADamagedFileIsReportedAndNeverWrittenOver) {
  testsupport::TestEnvironment env;
  const QString file = platform::settingsFilePath();
  const QByteArray damaged = "[Core]\nPath=s:/x\nthis line is garbage\n";
  ASSERT_TRUE(platform::writeFileAtomically(file, damaged));
  SettingsStore s(file);
  EXPECT_TRUE(s.errorString().contains(file)) << s.errorString().toStdString();
  EXPECT_TRUE(s.errorString().contains("line 3")) << s.errorString().toStdString();
  // One bad line makes the whole file count as unread, so even the good Path line gives the
  // default.
  EXPECT_EQ(s.readString("Core", "Path", "def"), "def");
  // Writing now would replace the file with one that lacks whatever could not be read, so the
  // store refuses and the bytes stay as they were.
  EXPECT_FALSE(s.writeInt("Core", "X", 1));
  QByteArray after;
  ASSERT_TRUE(platform::readWholeFile(file, &after));
  EXPECT_EQ(after, damaged);
}

TEST(SettingsStore, SeesChangesMadeByAnotherStoreOnTheSameFile) {
  testsupport::TestEnvironment env;
  SettingsStore a(platform::settingsFilePath());
  SettingsStore b(platform::settingsFilePath());
  ASSERT_TRUE(a.writeInt("K", "one", 1));
  // Store b was opened before "one" was written. It has to take in the file's present state before
  // it writes, or "one" would be lost.
  ASSERT_TRUE(b.writeInt("K", "two", 2));
  EXPECT_EQ(a.readInt("K", "two"), 2);
  EXPECT_EQ(b.readInt("K", "one"), 1);
}

TEST(SettingsStore, TwoProgramsWritingAtOnceLoseNothing) {
  testsupport::TestEnvironment env;
  const QString helper = QCoreApplication::applicationDirPath() + "/settings_writer_helper";
  const int perProcess = 60;
  QProcess first, second;
  first.start(helper, {"first", QString::number(perProcess)});
  // Both programs are started before either is waited for, so that their writes overlap.
  second.start(helper, {"second", QString::number(perProcess)});
  ASSERT_TRUE(first.waitForFinished(60000));
  ASSERT_TRUE(second.waitForFinished(60000));
  ASSERT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
  ASSERT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
  SettingsStore s(platform::settingsFilePath());
  for (int i = 0; i < perProcess; ++i) {
    // The default -1 is no value either program should leave, so a lost write shows up, even for i
    // = 0.
    EXPECT_EQ(s.readInt("Race", QStringLiteral("first%1").arg(i), -1), i);
    EXPECT_EQ(s.readInt("Race", QStringLiteral("second%1").arg(i), -1), i);
  }
}

TEST(SettingsStore, ABatchReachesTheFileWholeInOneWrite) {
  testsupport::TestEnvironment env;
  const QString file = platform::settingsFilePath();
  SettingsStore& s = SettingsStore::instance();
  ASSERT_TRUE(s.writeInt(kCore, "Old", 1));
  SettingsStore other(file);
  bool seesOwnChanges = false;
  bool fileStillOld = false;
  ASSERT_TRUE(s.edit([&](SettingsEditor& e) {
    e.writeInt(kCore, "A", 1);
    e.writeString(kCore, "B", "two");
    // The batch also ignores case: "old" deletes "Old".
    EXPECT_TRUE(e.deleteValue(kCore, "old"));
    e.writeString("Software\\Other", "C", "3");
    // The editor answers from its pending changes, although the file does not have them yet.
    seesOwnChanges = e.readInt(kCore, "A") == 1 && !e.contains(kCore, "Old") &&
                     e.valueType("Software\\Other", "C") == SettingsStore::ValueType::String;
    // Another reader still sees the file as it was: nothing is written before the end.
    fileStillOld = other.contains(kCore, "Old") && !other.contains(kCore, "A");
  }));
  EXPECT_TRUE(seesOwnChanges);
  EXPECT_TRUE(fileStillOld);
  EXPECT_EQ(other.valueNames(kCore), (QStringList{"A", "B"}));
  EXPECT_EQ(other.valueType(kCore, "A"), SettingsStore::ValueType::Number);
  EXPECT_EQ(other.readString(kCore, "B"), "two");
  EXPECT_EQ(other.readString("Software\\Other", "C"), "3");

  // A batch that changes nothing (values as they are) leaves the file untouched.
  struct stat before {};
  struct stat after {};
  // A write puts a new file in place of the old one, which gives it another inode number. The same
  // number before and after therefore means that nothing was written.
  ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
  ASSERT_TRUE(s.edit([&](SettingsEditor& e) {
    e.writeInt(kCore, "A", 1);
    e.writeString(kCore, "B", "two");
  }));
  ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST(SettingsStore, ACancelledThrowingOrNestedBatchWritesNothing) {
  testsupport::TestEnvironment env;
  SettingsStore& s = SettingsStore::instance();
  // Cancelling is not a failure: edit() still returns true, and only the changes are dropped.
  ASSERT_TRUE(s.edit([](SettingsEditor& e) {
    e.writeInt(kCore, "Dropped", 1);
    e.cancel();
  }));
  EXPECT_FALSE(s.contains(kCore, "Dropped"));

  // The exception passes through edit() to the caller and its changes are dropped. The batch
  // further down succeeds, so the store stays usable afterwards.
  EXPECT_THROW(s.edit([](SettingsEditor& e) {
    e.writeInt(kCore, "Thrown", 1);
    throw std::runtime_error("stop");
  }),
               std::runtime_error);
  EXPECT_FALSE(s.contains(kCore, "Thrown"));

  // A change through the store inside its own batch would lose the batch: refused.
  bool nested = true;
  ASSERT_TRUE(s.edit([&](SettingsEditor& e) {
    e.writeInt(kCore, "Outer", 1);
    // The inner write returns false at once and does not spoil the batch around it: Outer is still
    // written, Inner is not.
    nested = s.writeInt(kCore, "Inner", 2);
  }));
  EXPECT_FALSE(nested);
  EXPECT_EQ(s.readInt(kCore, "Outer"), 1);
  EXPECT_FALSE(s.contains(kCore, "Inner"));
  SettingsStore fresh(platform::settingsFilePath());
  EXPECT_EQ(fresh.valueNames(kCore), QStringList{"Outer"});
}

TEST(SettingsStore, AWriterKilledWhileHoldingTheLockHoldsUpNoOne) {
  testsupport::TestEnvironment env;
  const QString lockFile = platform::settingsFilePath() + ".lock";
  // What a writer killed between making its lock file and filling it left behind.
  QFile empty(lockFile);
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  SettingsStore& s = SettingsStore::instance();
  // An empty lock file names no holder, so it must not keep a writer out.
  ASSERT_TRUE(s.writeInt(kCore, "AfterEmptyLock", 1)) << s.errorString().toStdString();

  testsupport::LockHolder holder;
  ASSERT_TRUE(holder.start(lockFile));
  // A killed process cannot tidy up after itself, so the next write has to get past the lock it
  // held.
  ASSERT_TRUE(holder.kill());
  ASSERT_TRUE(s.writeInt(kCore, "AfterKill", 2)) << s.errorString().toStdString();
  EXPECT_EQ(SettingsStore(platform::settingsFilePath()).readInt(kCore, "AfterKill"), 2);
}

TEST(SettingsStore, ALiveHolderMakesAWriteFailWithTheFileAndTheReason) {
  testsupport::TestEnvironment env;
  const QString file = platform::settingsFilePath();
  testsupport::LockHolder holder;
  ASSERT_TRUE(holder.start(file + ".lock"));
  SettingsStore s(file);
  // The holder is alive this time, so the write gives up and returns false instead of taking the
  // lock over.
  EXPECT_FALSE(s.writeInt(kCore, "Blocked", 1));
  EXPECT_TRUE(s.errorString().contains(file)) << s.errorString().toStdString();
  EXPECT_TRUE(s.errorString().contains("held by another program")) << s.errorString().toStdString();
  // A busy lock says nothing about the content of the file, so it must not mark the store as
  // damaged.
  EXPECT_FALSE(s.isDamaged());  // reads go on as before
  EXPECT_FALSE(s.contains(kCore, "Blocked"));
}

TEST(SettingsStore, ThreadsSharingOneStoreLoseNothing) {
  testsupport::TestEnvironment env;
  SettingsStore& s = SettingsStore::instance();
  constexpr int kThreads = 4;
  constexpr int kWrites = 15;
  std::vector<std::thread> threads;
  // The threads only count what goes wrong; the total is checked once they have all been joined.
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value because the loop changes it while the threads run.
    // The rest may be references, since the threads are joined before those objects go.
    threads.emplace_back([&, t] {
      const QString key = QStringLiteral("Threads\\T%1").arg(t);
      for (int i = 0; i < kWrites; ++i) {
        if (!s.writeInt(key, QStringLiteral("single%1").arg(i), i)) ++failures;
        // A batch reads what it changes: it must see this thread's last write.
        const bool ok = s.edit([&](SettingsEditor& e) {
          // Goes through the editor, because a write through the store inside its own batch would
          // be refused.
          if (e.readInt(key, QStringLiteral("single%1").arg(i), -1) != i) ++failures;
          e.writeInt(key, QStringLiteral("batch%1").arg(i), i);
          // Reads and adds within one batch, so nothing can come between the two steps. Each batch
          // adds one, and a lost batch would leave the count below 15.
          e.writeInt(key, QStringLiteral("count"), e.readInt(key, "count", 0) + 1);
        });
        if (!ok) ++failures;
        if (s.readInt(key, QStringLiteral("batch%1").arg(i), -1) != i) ++failures;
      }
    });
  }
  // The vector must not be destroyed while a thread is still joinable, which would end the
  // program.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  SettingsStore fresh(platform::settingsFilePath());
  for (int t = 0; t < kThreads; ++t) {
    const QString key = QStringLiteral("Threads\\T%1").arg(t);
    EXPECT_EQ(fresh.readInt(key, "count"), kWrites);
    // Each thread leaves 15 single values, 15 batch values and the count: 2 * 15 + 1 = 31 names.
    EXPECT_EQ(fresh.valueNames(key).size(), 2 * kWrites + 1);
  }
}
