// The free space the disk check reads: the drive's space available to this user, and
// -1 for a folder that cannot be asked.
#include <gtest/gtest.h>

#include <QStorageInfo>
#include <QTemporaryDir>
#include <cstdlib>

#include "vexlink/engine.h"

TEST(FreeSpace, IsWhatTheDriveHasForThisUserAndMinusOneForAMissingFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QStorageInfo drive(dir.path());
  ASSERT_TRUE(drive.isValid() && drive.isReady());
  const int64_t free = vexlink::freeSpaceOf(dir.path());
  EXPECT_GT(free, 0);
  // Others write on the same drive meanwhile: the two answers agree within a margin.
  EXPECT_LT(std::llabs(free - drive.bytesAvailable()), int64_t(64) << 20)
      << free << " against " << drive.bytesAvailable();
  EXPECT_EQ(vexlink::freeSpaceOf(dir.path() + QStringLiteral("/missing/folder")), -1);
  EXPECT_EQ(vexlink::freeSpaceOf(QString()), -1);
}
