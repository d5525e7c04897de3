// The Install Tool's command lines, file lists, size texts and error texts, as tables.
#include <gtest/gtest.h>

#include "installtool/errorbox.h"
#include "installtool/filelist.h"
#include "installtool/maindialog.h"

namespace installtool {
namespace {

TEST(FileList, SplitsAtTheBlanksThatStartAnotherPath) {
  struct Case {
    QString text;
    QStringList names;
  };
  const Case cases[] = {
      {"/a b.hrc /c.hdb", {"/a b.hrc", "/c.hdb"}},                 // a path with a blank, then another
      {"C:\\a b.hrc D:\\c.hdb", {"C:\\a b.hrc", "D:\\c.hdb"}},     // drive paths as the old lists wrote them
      {"/a.hrc \\\\server\\c.hdb", {"/a.hrc \\\\server\\c.hdb"}},  // no drive: joined with a blank
      {"/x/My Apps/a.hrc", {"/x/My Apps/a.hrc"}},
      {"/x/a b", {"/x/a b"}},  // a short rest ends the name
      {"/x/a b c d.hrc /y.hrc", {"/x/a b c d.hrc", "/y.hrc"}},
      {"/a.hrc ", {"/a.hrc"}},  // a trailing blank
      {"/one.hrc", {"/one.hrc"}},
      {"/a.hrc /b.hrc /c.hrc", {"/a.hrc", "/b.hrc", "/c.hrc"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(splitFileList(c.text), c.names);
  }
}

TEST(FileList, ACommandLineGivesAbsoluteFilesOrAUser) {
  struct Case {
    QStringList arguments;
    QString files;
    std::optional<QString> user;
  };
  const Case cases[] = {
      {{"a.hrc", "/abs/b.hdb"}, "/start/a.hrc /abs/b.hdb", std::nullopt},  // relative names made absolute
      {{"My Apps/a b.hrc"}, "/start/My Apps/a b.hrc", std::nullopt},
      {{"/usr/share/a.hrc"}, "/usr/share/a.hrc", std::nullopt},  // a path, not the switch
      {{"/uBob"}, "", "Bob"},
      {{"/u\"Bob Smith\""}, "", "Bob Smith"},
      {{"/u", "Bob"}, "", " Bob"},  // the blank belongs to the name, which then matches no one
      {{"/home/a.hrc", "/u"}, "", ""},
      {{"/UAnn"}, "", "Ann"},
      {{"\"/abs/a b.hrc\""}, "\"/abs/a b.hrc\"", std::nullopt},  // quotes stay for the window to drop
      {{}, "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const CommandLine line = readCommandLine(c.arguments, "/start");
    EXPECT_EQ(line.files, c.files);
    EXPECT_EQ(line.user, c.user);
  }
}

TEST(FileList, SizesAreKilobytesOfAThousandRoundedUp) {
  const std::pair<uint32_t, QString> cases[] = {{0, "1K"},    {1, "1K"},         {1000, "1K"},
                                                {1001, "2K"}, {999999, "1000K"}, {4294967295u, "4294968K"}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(MainDialog::SizeText(bytes), text) << bytes;
}

TEST(ErrorBox, EveryRefusalHasItsText) {
  const QString path = "/home/ann/apps/Game.hrc";
  struct Case {
    int code;
    QString text;
  };
  const Case cases[] = {
      {-500, "Unable to locate USERS.DAT!\nExiting"},
      {-503, "Unable to locate USERS.DAT!\nExiting"},
      {-501, "Unable to access user configuration information."},
      {-502, "Unable to access user configuration information."},
      {-555, "Unable to access user configuration information."},
      {-504, "Unable to copy file /home/ann/apps/Game.hrc."},
      {-506, "Unable to copy file /home/ann/apps/Game.hrc."},
      {-507, "Unable to copy file /home/ann/apps/Game.hrc."},
      {-509, "Unable to copy file /home/ann/apps/Game.hrc."},
      {-511, "Unable to copy file /home/ann/apps/Game.hrc."},
      {-505, "Invalid user name Ann."},
      {-508, ""},
      {-553, ""},
      {-510, "Unable to access registry."},
      {-512, "File Game.hrc already exists in Ann's download directory."},  // the last part only
      {-513, "Unable to install /home/ann/apps/Game.hrc. File does not exist."},
      {-515, "\"/home/ann/apps/Game.hrc\" is not a supported file type."},
      {-551, "Unable to install, no directory found for user Ann."},
      {-552, "No user configuration information found."},
      {-554, "Invalid filename /home/ann/apps/Game.hrc."},
      {-514, "Unknown error -514!"},
      {0, "Unknown error 0!"},
      {-1, "Unknown error -1!"},
  };
  for (const Case& c : cases) EXPECT_EQ(errorText(c.code, path, "Ann"), c.text) << c.code;
  EXPECT_EQ(errorText(-512, "C:\\apps\\Old.hrc", "Ann"),
            "File Old.hrc already exists in Ann's download directory.");
}

}  // namespace
}  // namespace installtool
