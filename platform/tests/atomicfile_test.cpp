#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/atomicfile.h"
#include "testsupport/filesizelimit.h"
#include "testsupport/testenv.h"

TEST(AtomicFile, ReplacesTheWholeFileAndLeavesNoTemporaryBehind) {
  testsupport::TestEnvironment env;
  const QString file = env.path("data/users.dat");
  ASSERT_TRUE(platform::writeFileAtomically(file, QByteArray(1000, 'a')));
  ASSERT_TRUE(platform::writeFileAtomically(file, "short"));
  QByteArray read;
  ASSERT_TRUE(platform::readWholeFile(file, &read));
  EXPECT_EQ(read, "short");
  EXPECT_EQ(QDir(env.root() + "/data").entryList(QDir::Files), QStringList{"users.dat"});
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileIntactAndNamesTheFile) {
  testsupport::TestEnvironment env;
  const QString file = env.path("DATE.DAT");
  ASSERT_TRUE(platform::writeFileAtomically(file, "old contents"));
  QString error;
  bool written = true;
  {
    // The write fails part-way, as on a full disk.
    testsupport::FileSizeLimit limit(64);
    ASSERT_TRUE(limit.active());
    written = platform::writeFileAtomically(file, QByteArray(100000, 'n'), &error);
  }
  EXPECT_FALSE(written);
  EXPECT_TRUE(error.contains(file)) << error.toStdString();
  QByteArray read;
  ASSERT_TRUE(platform::readWholeFile(file, &read));
  EXPECT_EQ(read, "old contents");
  EXPECT_EQ(QDir(env.root()).entryList(QDir::Files), QStringList{"DATE.DAT"});
}

TEST(AtomicFile, ReadingAMissingFileFailsWithItsName) {
  testsupport::TestEnvironment env;
  QByteArray read;
  QString error;
  EXPECT_FALSE(platform::readWholeFile(env.root() + "/none", &read, &error));
  EXPECT_TRUE(error.contains(env.root() + "/none"));
}
