// Private profile files as other programs leave them.
#include <gtest/gtest.h>

#include <QFile>

#include "platform/profilefile.h"
#include "testsupport/testenv.h"

namespace platform {
namespace {

TEST(ProfileFile, ValuesAsTheOldSystemReadThem) {
  struct Case {
    const char* what;
    QByteArray file;
    QString expected;
  };
  // Each case asks for the key "notes" in one section with the default "none". So "none" means the
  // key was not found, while an empty result means it was found without a value. Only the first
  // section of that name is searched, even when a later one has the key. The byte e9 alone is not
  // valid UTF-8 and is read as Windows-1252. The binary case passes its length, 7, because its
  // first byte is zero.
  const Case cases[] = {
      {"plain", "[Lotus Applications]\nnotes=/opt/notes/notes\n", "/opt/notes/notes"},
      {"names ignore case and blanks", "[ lotus applications ]\r\n  NOTES =  /opt/notes/notes  \r\n",
       "/opt/notes/notes"},
      {"quotes removed", "[Lotus Applications]\nnotes=\"/opt/my notes/notes\"\n", "/opt/my notes/notes"},
      {"a comment is no key", "[Lotus Applications]\n;notes=/old\nnotes=/new\n", "/new"},
      {"the first key counts", "[Lotus Applications]\nnotes=/first\nnotes=/second\n", "/first"},
      {"the first section counts", "[Lotus Applications]\nother=1\n[Lotus Applications]\nnotes=/later\n",
       "none"},
      {"another section's key", "[Other]\nnotes=/elsewhere\n[Lotus Applications]\n", "none"},
      {"no section at all", "notes=/nowhere\n", "none"},
      {"section line never closed", "[Lotus Applications\nnotes=/x\n", "/x"},
      {"empty value", "[Lotus Applications]\nnotes=\n", ""},
      {"Windows-1252 bytes", "[Lotus Applications]\nnotes=/opt/caf\xe9\n", QStringLiteral("/opt/café")},
      {"UTF-8", "[Lotus Applications]\nnotes=/opt/caf\xc3\xa9\n", QStringLiteral("/opt/café")},
      {"binary", QByteArray("\0\xff[\0]=\n", 7), "none"},
      {"empty file", "", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(privateProfileString(c.file, "Lotus Applications", "notes", "none", 260), c.expected);
  }
  // A buffer of 260 holds 259 characters and the terminator, so 400 are cut to 259.
  EXPECT_EQ(privateProfileString("[s]\nk=" + QByteArray(400, 'x') + "\n", "s", "k", {}, 260).size(), 259)
      << "cut to the buffer with its terminator";
}

TEST(ProfileFile, AFileThatCannotBeReadGivesTheDefault) {
  testsupport::TestEnvironment env;
  EXPECT_EQ(readPrivateProfileString(env.path("missing.ini"), "s", "k", "default", 260), "default");
  QFile f(env.path("lotus.ini"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[Lotus Applications]\nnotes=/opt/notes/notes\n");
  // Closing writes out what QFile still buffers; the read below opens the file on its own.
  f.close();
  // The default is empty here, so the expected path can only have come from the file.
  EXPECT_EQ(readPrivateProfileString(env.path("lotus.ini"), "Lotus Applications", "notes", {}, 260),
            "/opt/notes/notes");
}

}  // namespace
}  // namespace platform
