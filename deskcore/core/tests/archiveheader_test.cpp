/*
 * Tests HasArchiveHeader on small files written for each case. A file must count as an archive
 * only if it opens in the requested mode, begins with the magic and, where a reader for the rest
 * of the header is given, lets that reader finish within the head size. The first test runs a
 * table of contents and modes; the second takes away write permission.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "deskcore/archiveheader.h"
#include "platform/archive.h"
#include "platform/atomicfile.h"
#include "testsupport/testenv.h"

namespace {

constexpr uint32_t kMagic = 0x44420100;  // bytes 00 01 42 44

QByteArray Header(uint32_t magic, const QByteArray& first = {}, const QByteArray& second = {}) {
  platform::ArchiveWriter out;
  out.writeU32(magic);
  // Tests for null, not for empty, so an empty string can still be written as a string of its own.
  if (!first.isNull()) out.writeString(first);
  if (!second.isNull()) out.writeString(second);
  return out.data();
}

// A module whose header goes on with two strings after the magic.
bool TwoStrings(platform::ArchiveReader& in) {
  in.readString();
  in.readString();
  return in.ok();
}

}  // namespace

TEST(ArchiveHeader, OnlyAFileThatBeginsWithTheModulesHeaderIsAnArchive) {
  testsupport::TestEnvironment env;
  // Must outlive the table below, which holds raw pointers into it.
  const QByteArray twoStrings = Header(kMagic, "Business", "Ann");
  const struct {
    const char* name;
    const char* bytes;  // null: no file at all
    // The size is given separately because the contents hold zero bytes, at which a C string would
    // end.
    qsizetype size;
    QIODevice::OpenMode mode;
    // With a head of 8 bytes, 4 go to the magic, so the eight letters of "Business" cannot fit and
    // the file is refused though its contents are complete.
    qsizetype headSize;
    bool rest;  // the header goes on with two strings
    bool archive;
  } cases[] = {
      {"missing", nullptr, 0, QIODevice::ReadOnly, 4, false, false},
      {"missing, write access", nullptr, 0, QIODevice::ReadWrite, 4, false, false},
      {"empty", "", 0, QIODevice::ReadOnly, 4, false, false},
      {"short", "\x00\x01\x42", 3, QIODevice::ReadOnly, 4, false, false},
      {"wrong magic", "\x00\x01\x58\x45", 4, QIODevice::ReadOnly, 4, false, false},
      {"magic backwards", "\x44\x42\x01\x00", 4, QIODevice::ReadOnly, 4, false, false},
      {"right header", "\x00\x01\x42\x44", 4, QIODevice::ReadOnly, 4, false, true},
      {"right header, write access", "\x00\x01\x42\x44", 4, QIODevice::ReadWrite, 4, false, true},
      {"right header and a body", "\x00\x01\x42\x44\xFF\xFF", 6, QIODevice::ReadWrite, 4, false, true},
      {"magic without the strings", "\x00\x01\x42\x44", 4, QIODevice::ReadOnly, 4096, true, false},
      {"string cut short", "\x00\x01\x42\x44\010Busi", 9, QIODevice::ReadOnly, 4096, true, false},
      {"strings past the head", twoStrings.constData(), twoStrings.size(), QIODevice::ReadOnly, 8, true,
       false},
      {"magic and both strings", twoStrings.constData(), twoStrings.size(), QIODevice::ReadWrite, 4096, true,
       true},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A new file name for each case keeps one case from seeing the file of another.
    const QString path = env.path(QStringLiteral("archives/%1.dba").arg(++n));
    if (c.bytes) ASSERT_TRUE(platform::writeFileAtomically(path, QByteArray(c.bytes, c.size))) << c.name;
    const deskcore::ArchiveHeaderRest rest = c.rest ? deskcore::ArchiveHeaderRest(TwoStrings) : nullptr;
    EXPECT_EQ(deskcore::HasArchiveHeader(path, c.mode, kMagic, c.headSize, rest), c.archive) << c.name;
    EXPECT_EQ(QFile::exists(path), c.bytes != nullptr) << c.name << ": the check creates nothing";
  }
}

TEST(ArchiveHeader, AFileThatCannotBeWrittenIsNoArchiveWhenWriteAccessIsAsked) {
  testsupport::TestEnvironment env;
  const QString path = env.path(QStringLiteral("archives/locked.dba"));
  ASSERT_TRUE(platform::writeFileAtomically(path, Header(kMagic)));
  ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  if (QFile(path).open(QIODevice::ReadWrite))
    GTEST_SKIP() << "this user opens a read-only file for writing all the same (root)";
  // Shows that the contents are accepted, so the refusal below can only come from the access mode.
  EXPECT_TRUE(deskcore::HasArchiveHeader(path, QIODevice::ReadOnly, kMagic));
  EXPECT_FALSE(deskcore::HasArchiveHeader(path, QIODevice::ReadWrite, kMagic));
}
