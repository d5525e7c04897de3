/*
 * Checks how a language library is attached to a resource module, consulted for texts and released
 * again. The fixture points ORVO_LANG_PATH at the folder of the built test library and restores
 * the variable afterwards. The library translates text 101 but not 103, so 101 shows whether it is
 * in use and 103 shows the fall back to the module's own text.
 */
#include "orvocmn/orvocmn.h"
#include "platform/resources.h"
#include "testsupport/testenv.h"

#include <gtest/gtest.h>
#include <QFileInfo>

namespace {

// The language folder is where the suite builds its libraries.
class LanguageLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString lib = testsupport::builtLibrary("liborvocmntestlang.so");
    ASSERT_TRUE(QFileInfo::exists(lib)) << lib.toStdString();
    saved_ = qgetenv("ORVO_LANG_PATH");
    qputenv("ORVO_LANG_PATH", QFile::encodeName(QFileInfo(lib).path()));
  }
  void TearDown() override { qputenv("ORVO_LANG_PATH", saved_); }

  testsupport::TestEnvironment env;
  platform::ResourceModule own{"orvocmntest", {{101, "Welcome"}, {103, "Own only"}}};

 private:
  QByteArray saved_;
};

TEST_F(LanguageLibrary, LoadedLibraryIsLookedUpFirstUntilFreed) {
  int code = 0;
  void* handle = CmnLoadLanguageDll("orvocmntestlang.DLL", &own, &code);
  ASSERT_EQ(handle, &own);
  ASSERT_TRUE(own.hasLanguageLibrary()) << own.errorString().toStdString();
  EXPECT_EQ(code, 16);  // the library's language: shorter captions
  EXPECT_EQ(own.loadString(101), "Bienvenuto");
  EXPECT_EQ(own.loadString(103), "Own only");

  EXPECT_NE(CmnFreeLanguageDll(handle, &own), 0);
  EXPECT_FALSE(own.hasLanguageLibrary());
  EXPECT_EQ(own.loadString(101), "Welcome");
  EXPECT_EQ(CmnFreeLanguageDll(handle, &own), 0);  // nothing left to release
}

TEST_F(LanguageLibrary, MissingLibraryKeepsTheOwnTexts) {
  int code = 0;
  void* handle = CmnLoadLanguageDll("nosuchlang.DLL", &own, &code);
  EXPECT_EQ(handle, &own);
  EXPECT_FALSE(own.hasLanguageLibrary());
  // The code is written even when no library is found: it goes from 0 to 9.
  EXPECT_EQ(code, 9);
  EXPECT_EQ(own.loadString(101), "Welcome");
  EXPECT_EQ(CmnFreeLanguageDll(handle, &own), 0);
  EXPECT_EQ(CmnLoadLanguageDll("x.DLL", nullptr, &code), nullptr);
}

TEST_F(LanguageLibrary, LanguageSettingWinsOverTheLibrarysCode) {
  ASSERT_EQ(CmnWriteSettingInt("Core", "Language", 7), kCmnOk);
  int code = 0;
  CmnLoadLanguageDll("orvocmntestlang.DLL", &own, &code);
  EXPECT_EQ(code, 7);
  // The handle equals the module's address, as the first test asserts, so the address serves here
  // without keeping the returned pointer.
  EXPECT_NE(CmnFreeLanguageDll(&own, &own), 0);
  CmnLoadLanguageDll("nosuchlang.DLL", &own, nullptr);  // a null code pointer is fine
}

TEST_F(LanguageLibrary, EveryLoadIsLetGoBeforeTheLibraryIsReleased) {
  ASSERT_EQ(CmnLoadLanguageDll("orvocmntestlang.DLL", &own, nullptr), &own);
  ASSERT_EQ(CmnLoadLanguageDll("orvocmntestlang", &own, nullptr), &own);
  // Two loads need two frees: the first returns 0 and leaves the library attached, the second
  // releases it. The name without its ending counts as the same library.
  EXPECT_EQ(CmnFreeLanguageDll(&own, &own), 0);
  EXPECT_TRUE(own.hasLanguageLibrary());
  EXPECT_NE(CmnFreeLanguageDll(&own, &own), 0);
  EXPECT_FALSE(own.hasLanguageLibrary());
}

}  // namespace
