// libfilelinker.so as its callers meet it: loaded by path, every export found by name,
// and nothing of its insides exported.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "filelinker/filelinker.h"
#include "platform/library.h"
#include "platform/resources.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/testenv.h"

// The library is opened at run time and its functions are looked up by plain name, so a renamed
// export fails here even where code linked against the header still builds.
TEST(FilelinkerLibrary, ExportsEveryOperationByName) {
  platform::Library library;
  ASSERT_TRUE(library.load(testsupport::builtLibrary("libfilelinker.so")))
      << library.errorString().toStdString();
  const char* names[] = {
      "SubLoadInfo",          "SubSaveInfo",          "SubGetFirstSubscription", "SubGetNextSubscription",
      "SubAppendInfo",        "SubUpdateInfo",        "SubRemoveInfo",           "SubDeleteSubsc",
      "SubFindInfo",          "SubFindInfoById",      "SubDupSubscCategory",     "SubDuplicateCategory",
      "SubLogReset",          "SubFindInLog",         "SubLogMarkRecord",        "SubLogRemoveRecord",
      "SubLogGetRecordCount", "SubLogLoadRecordList", "SubLogSaveRecordList",    "InitFLnk5DLL",
      "SubIsPending",         "SubGetFirstPending",   "SubGetNextPending",       "SubGetNextUpdate",
      "SubConfigOptions",
  };
  for (const char* name : names) EXPECT_NE(library.symbol(name), nullptr) << name;
  // The store's insides stay hidden.
  EXPECT_EQ(library.symbol("_ZN10filelinker5stateEv"), nullptr);

  // A caller's round trip through the exports found by name.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Looking up a name checks no types. Each signature written here has to agree with the header,
  // or the call through the pointer is undefined.
  auto append = library.function<int (*)(CSubInfo*)>("SubAppendInfo");
  auto save = library.function<int (*)(const QString&)>("SubSaveInfo");
  auto load = library.function<int (*)(const QString&)>("SubLoadInfo");
  auto find = library.function<int (*)(const QString&, CSubInfo*)>("SubFindInfo");
  CSubInfo link;
  link.m_strCategory = "Books";
  // The 0 is the position of the first link in an empty list, not just a sign of success.
  EXPECT_EQ(append(&link), 0);
  const QString path = dir.filePath("Subsc.dat");
  EXPECT_EQ(save(path), 0);
  // The failed load empties the list in memory, and the search after it confirms that. Books can
  // then only come back from the saved file.
  EXPECT_EQ(load(dir.filePath("missing")), 2);
  EXPECT_EQ(find("Books", &link), -1);
  EXPECT_EQ(load(path), 0);
  // A fresh record is used because link still holds Books from the append.
  CSubInfo found;
  EXPECT_EQ(find("Books", &found), 0);
  EXPECT_EQ(found.m_strCategory, "Books");

  auto init = library.function<void* (*)()>("InitFLnk5DLL");
  auto* module = static_cast<platform::ResourceModule*>(init());
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->name(), "filelinker");
  // A second call returns the same pointer, so callers share one module.
  EXPECT_EQ(init(), module);
}

TEST(FilelinkerLibrary, ConfigOptionsNamesAMissingWizardAndAnswersOne) {
  // A copy of the library in a folder without the wizard beside it.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString copy = dir.filePath("libfilelinker.so");
  // The copy gives the library a path of its own, and the wizard is expected beside that path
  // rather than in the build folder.
  ASSERT_TRUE(QFile::copy(testsupport::builtLibrary("libfilelinker.so"), copy));
  platform::Library library;
  ASSERT_TRUE(library.load(copy)) << library.errorString().toStdString();
  auto configure = library.function<int (*)(const char*)>("SubConfigOptions");
  ASSERT_NE(configure, nullptr);
  testsupport::MessageBoxScript boxes;
  // The script has to be in place before the call that shows the box. The expected text is only a
  // part of the message: the path appears in it, while the message begins with the sentence
  // checked at the end.
  boxes.expect(dir.filePath("libfilelinkerwizard.so"));
  // A wizard that cannot be started is reported to the user and answered with 1.
  EXPECT_EQ(configure("Pat"), 1);
  EXPECT_TRUE(boxes.shown().at(0).text.startsWith("The File Link wizard could not be started."));
}
