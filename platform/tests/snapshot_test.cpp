/*
 * Checks that a window's first paint is saved to the file named by ORVO_SNAPSHOT, and that the
 * callback reports whether saving worked. The tests share one helper with three outcomes: true for
 * saved, false for a failed save, and nullopt when no snapshot was requested.
 */
#include "platform/ui/snapshot.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QImage>
#include <QPalette>
#include <QTemporaryDir>
#include <QWidget>
#include <optional>

namespace {

// Sets ORVO_SNAPSHOT for one test.
struct SnapshotVariable {
  explicit SnapshotVariable(const QString& file) { qputenv("ORVO_SNAPSHOT", file.toLocal8Bit()); }
  ~SnapshotVariable() { qunsetenv("ORVO_SNAPSHOT"); }
};

// Shows a red window and waits until the picture was taken (or refused).
std::optional<bool> pictureOfARedWindow() {
  QWidget window;
  window.resize(64, 48);
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, Qt::red);
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  std::optional<bool> result;
  QEventLoop loop;
  const bool asked = platform::snapshotAtFirstPaint(&window, "test: picture saved to %1", [&](bool saved) {
    result = saved;
    loop.quit();
  });
  // Without a request the callback would not come and nothing would quit the loop, so return
  // before entering it.
  if (!asked) return std::nullopt;
  window.show();
  // The callback writes to result and loop by reference; both stay alive because this call blocks
  // until it has run.
  loop.exec();
  return result;
}

TEST(Snapshot, TheFirstPaintIsSavedWhereTheVariableSays) {
  QTemporaryDir dir;
  const QString file = dir.filePath("window.png");
  SnapshotVariable variable(file);
  EXPECT_EQ(platform::snapshotFile(), file);
  EXPECT_EQ(pictureOfARedWindow(), true);
  const QImage picture(file);
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.width(), 64);
  // The centre of the 64 by 48 window.
  EXPECT_EQ(QColor(picture.pixel(32, 24)), QColor(Qt::red));
}

TEST(Snapshot, NothingHappensWithoutTheVariable) {
  qunsetenv("ORVO_SNAPSHOT");
  EXPECT_TRUE(platform::snapshotFile().isEmpty());
  EXPECT_EQ(pictureOfARedWindow(), std::nullopt);
}

TEST(Snapshot, AFileThatCannotBeWrittenIsReportedAsNotSaved) {
  QTemporaryDir dir;
  SnapshotVariable variable(dir.filePath("no/such/folder/window.png"));
  EXPECT_EQ(pictureOfARedWindow(), false);
}

}  // namespace
