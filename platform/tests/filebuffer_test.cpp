/*
 * Checks that readWholeFile fills a FileBuffer with exactly the bytes of a file and that the
 * buffer then no longer depends on that file. Test files are written with seeded pseudo-random
 * contents inside a test environment, read back, and compared byte by byte. The cases cover sizes
 * around an allocation boundary, unreadable paths, files changed after reading, and a pipe fed by
 * a second thread.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <thread>

#include "platform/filebuffer.h"
#include "testsupport/testenv.h"

namespace {

// Bytes that differ from place to place, so that a shifted or dropped piece shows.
QByteArray pattern(qsizetype size, uint32_t seed) {
  // Left uninitialized because the loop below writes each byte.
  QByteArray bytes(size, Qt::Uninitialized);
  uint32_t s = seed;
  for (qsizetype i = 0; i < size; ++i) {
    // Unsigned arithmetic wraps modulo 2^32, so this is well defined and repeatable for a given
    // seed. The top byte is used because the low bits of such a generator repeat after short
    // cycles.
    s = s * 1664525u + 1013904223u;
    bytes[i] = static_cast<char>(s >> 24);
  }
  return bytes;
}

// A short write counts as a failure. The file is closed, and so flushed, when f goes out of scope,
// before the caller reads it.
bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray bytesOf(const platform::FileBuffer& b) { return QByteArray(b.data(), b.size()); }

}  // namespace

TEST(FileBuffer, HoldsEveryByteOfFilesOfEverySize) {
  testsupport::TestEnvironment env;
  // Empty, heap sizes, either side of the size from which large pages are taken, and
  // sizes that are not whole large pages.
  const qsizetype kb = 1024;
  // 256 * kb is 262144 bytes, tested along with one byte less; the two largest sizes end 3 and 7
  // bytes past a whole number of megabytes.
  for (const qsizetype size : {qsizetype(0), qsizetype(1), 4096 * qsizetype(1), 256 * kb - 1, 256 * kb,
                               1024 * kb + 3, 5 * 1024 * kb + 7}) {
    SCOPED_TRACE(size);
    const QString path = env.path(QStringLiteral("file-%1").arg(size));
    const QByteArray contents = pattern(size, static_cast<uint32_t>(size) + 1);
    ASSERT_TRUE(writeFile(path, contents));
    platform::FileBuffer buffer;
    QString error;
    ASSERT_TRUE(platform::readWholeFile(path, &buffer, &error)) << error.toStdString();
    EXPECT_EQ(buffer.size(), size);
    EXPECT_EQ(buffer.isEmpty(), size == 0);
    // Even an empty file has to give a non-null pointer.
    ASSERT_NE(buffer.data(), nullptr);
    // Compared inside EXPECT_TRUE, so a mismatch does not print megabytes of bytes.
    EXPECT_TRUE(bytesOf(buffer) == contents);
  }
}

TEST(FileBuffer, AFileThatCannotBeReadIsNamedAndTheBufferKeepsWhatItHeld) {
  testsupport::TestEnvironment env;
  const QString kept = env.path("kept");
  ASSERT_TRUE(writeFile(kept, "what was read before"));
  platform::FileBuffer buffer;
  ASSERT_TRUE(platform::readWholeFile(kept, &buffer));
  struct Case {
    const char* what;
    QString path;
  };
  for (const Case& c : {Case{"a missing file", env.path("missing")}, Case{"a folder", env.root()}}) {
    SCOPED_TRACE(c.what);
    QString error;
    EXPECT_FALSE(platform::readWholeFile(c.path, &buffer, &error));
    EXPECT_TRUE(error.contains(c.path)) << error.toStdString();
    // The same buffer goes through both failures, so the earlier contents must survive each of
    // them.
    EXPECT_EQ(bytesOf(buffer), "what was read before");
  }
}

TEST(FileBuffer, TheBytesStayAsTheyWereReadWhateverHappensToTheFile) {
  testsupport::TestEnvironment env;
  const QString path = env.path("DATE.DAT");
  const QByteArray contents = pattern(3 << 20, 7);
  struct Change {
    const char* what;
    // The lambdas below capture nothing and so convert to this pointer type. An ASSERT inside one
    // leaves just the lambda, not the test.
    void (*apply)(const QString& path);
  };
  const Change changes[] = {
      {"cut to nothing",
       [](const QString& p) { ASSERT_EQ(::truncate(QFile::encodeName(p).constData(), 0), 0); }},
      {"cut in the middle of a large page",
       [](const QString& p) { ASSERT_EQ(::truncate(QFile::encodeName(p).constData(), 4096 + 100), 0); }},
      {"written over in place", [](const QString& p) { ASSERT_TRUE(writeFile(p, pattern(3 << 20, 8))); }},
      {"removed", [](const QString& p) { ASSERT_TRUE(QFile::remove(p)); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    // Written anew in each round, because the change before may have cut, overwritten or removed
    // the file.
    ASSERT_TRUE(writeFile(path, contents));
    platform::FileBuffer buffer;
    ASSERT_TRUE(platform::readWholeFile(path, &buffer));
    const platform::FileBuffer copy = buffer;
    change.apply(path);
    // Every byte is still there to be read (a mapping of a cut file would fault here).
    EXPECT_TRUE(bytesOf(buffer) == contents);
    // Dropping the original must not take the bytes away from its copy.
    buffer = platform::FileBuffer();
    EXPECT_TRUE(bytesOf(copy) == contents);
  }
}

TEST(FileBuffer, AFileThatIsLongerThanItsSizeSaidIsReadToItsEnd) {
  // A pipe gives no size: everything written into it is read, however often the buffer
  // has to grow.
  testsupport::TestEnvironment env;
  const QString path = env.path("pipe");
  ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
  // 2109497 bytes, far more than a pipe holds by default, so the writing has to run beside the
  // reading.
  const QByteArray contents = pattern((2 << 20) + 12345, 9);
  std::thread writer([&] {
    // A reader that stops early makes the write fail instead of ending the test program.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    // Opening a pipe for writing blocks until a reader opens it, another reason for the separate
    // thread.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    qsizetype done = 0;
    while (done < contents.size()) {
      // A write may take fewer bytes than offered, so done advances by what was really accepted.
      const ssize_t n =
          ::write(fd, contents.constData() + done, std::min<qsizetype>(contents.size() - done, 70000));
      if (n <= 0) break;
      done += n;
    }
    ::close(fd);
  });
  platform::FileBuffer buffer;
  QString error;
  const bool read = platform::readWholeFile(path, &buffer, &error);
  // Joined before the assertion: leaving the test with a joinable thread would terminate the
  // program.
  writer.join();
  ASSERT_TRUE(read) << error.toStdString();
  EXPECT_EQ(buffer.size(), contents.size());
  EXPECT_TRUE(bytesOf(buffer) == contents);
}
