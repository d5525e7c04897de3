/*
 * Checks how a text is found by its id. A module asks its language library first, if one is
 * loaded, and then its own table; LoadString asks the current module and then the others in the
 * order they were made. Modules join that chain when constructed and leave it when destroyed, so
 * the tests keep them as locals. The FormatString test stands apart and needs no module.
 */
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "testsupport/testenv.h"

namespace {

using platform::ResourceModule;

// The ids are chosen for the lookups below: 20129 appears twice to show that the first entry wins,
// 1 has an empty text, and the test library gives 20131 an empty text of its own.
const platform::StringEntry kShellTable[] = {
    {20129, "Orvo Desktop"},
    {20117, "Error: Invalid configuration. Terminating the Orvo Desktop."},
    {20066, "Error: %1 module failed to load."},
    {20131, "English text"},
    {20129, "a second entry of an id is ignored"},
    {1, ""},
};

TEST(Resources, OwnTableAloneAndThenLanguageLibraryFirst) {
  ResourceModule shell("shell", kShellTable);
  EXPECT_EQ(shell.loadString(20129), "Orvo Desktop");
  EXPECT_TRUE(shell.loadString(1).isEmpty());
  EXPECT_TRUE(shell.hasString(1));  // an empty text is still a text
  // isEmpty() holds for a null string as well, so isNull() is what tells a missing id from an
  // empty text.
  EXPECT_TRUE(shell.loadString(4242).isNull());
  EXPECT_FALSE(shell.hasLanguageLibrary());
  EXPECT_EQ(shell.languageCode(), 0);

  // The bare name becomes lib<name>.so, which is looked for in the language folders.
  ASSERT_TRUE(shell.loadLanguageLibrary("platformtestlang")) << shell.errorString().toStdString();
  EXPECT_TRUE(shell.hasLanguageLibrary());
  EXPECT_TRUE(shell.languageLibraryPath().endsWith("/libplatformtestlang.so"));
  EXPECT_EQ(shell.languageCode(), 16);
  EXPECT_EQ(shell.loadString(20129), "Bureau Orvo");  // the library's text
  EXPECT_EQ(shell.loadString(20130), QString::fromUtf8("Seulement en français"));
  EXPECT_EQ(shell.loadString(20117).left(6), "Error:");  // falls back to the table
  EXPECT_TRUE(shell.loadString(20131).isEmpty());        // the library's empty text wins
  EXPECT_FALSE(shell.loadString(20131).isNull());
  EXPECT_TRUE(shell.loadString(4242).isNull());

  // From here on the module's own table answers alone and the language code is 0 again.
  shell.freeLanguageLibrary();
  EXPECT_EQ(shell.loadString(20129), "Orvo Desktop");
  EXPECT_EQ(shell.languageCode(), 0);
}

TEST(Resources, MissingOrWrongLanguageLibraryKeepsTheOwnTable) {
  ResourceModule shell("shell", kShellTable);
  EXPECT_FALSE(shell.loadLanguageLibrary("nosuchlang"));
  EXPECT_TRUE(shell.errorString().contains("libnosuchlang.so")) << shell.errorString().toStdString();

  // A library without the export is not taken, and a good one loaded before stays.
  ASSERT_TRUE(shell.loadLanguageLibrary("platformtestlang"));
  // This library exists but lacks the needed function. It is turned down before it replaces the
  // loaded one, so the French text is still found below.
  EXPECT_FALSE(shell.loadLanguageLibrary("orvo_platform_core"));
  EXPECT_TRUE(shell.errorString().contains("OrvoLangString")) << shell.errorString().toStdString();
  EXPECT_EQ(shell.loadString(20129), "Bureau Orvo");

  EXPECT_FALSE(shell.loadLanguageLibraryFile("/nonexistent/libx.so"));
  EXPECT_TRUE(shell.errorString().contains("/nonexistent/libx.so"));
}

TEST(Resources, LanguageFoldersFromTheEnvironmentComeFirst) {
  // The variable belongs to the whole process and is put back at the end.
  const QByteArray saved = qgetenv("ORVO_LANG_PATH");
  qputenv("ORVO_LANG_PATH", "/first:/second");
  const QStringList folders = platform::languageFolders();
  // Two folders from the variable and at least the program's own; the ASSERT also guards the index
  // reads below.
  ASSERT_GE(folders.size(), 3);
  EXPECT_EQ(folders[0], "/first");
  EXPECT_EQ(folders[1], "/second");
  EXPECT_TRUE(folders.contains(QCoreApplication::applicationDirPath()));
  qputenv("ORVO_LANG_PATH", saved);
}

TEST(Resources, LoadStringLooksInTheCurrentModuleThenTheOthers) {
  const platform::StringEntry deskcoreTable[] = {{107, "Export failed: %1 is an invalid filename."},
                                                 {20129, "deskcore's own 20129"}};
  // The order of these two lines matters: both tables have 20129, and without a current module the
  // one made first answers.
  ResourceModule shell("shell", kShellTable);
  ResourceModule deskcore("deskcore", deskcoreTable);

  EXPECT_EQ(platform::currentResources(), nullptr);
  // Without a current module, the modules are searched in the order they were made.
  EXPECT_EQ(platform::LoadString(20129), "Orvo Desktop");
  {
    platform::ResourceScope scope(&deskcore);
    EXPECT_EQ(platform::currentResources(), &deskcore);
    EXPECT_EQ(platform::LoadString(20129), "deskcore's own 20129");
    EXPECT_EQ(platform::LoadString(20117).left(6), "Error:");  // found further down the chain
    {
      platform::ResourceScope inner(&shell);
      EXPECT_EQ(platform::LoadString(20129), "Orvo Desktop");
    }
    // Leaving the inner scope brings back the module that was current before it, not null.
    EXPECT_EQ(platform::currentResources(), &deskcore);
  }
  EXPECT_EQ(platform::currentResources(), nullptr);
  EXPECT_TRUE(platform::LoadString(999999).isNull());

  // A module that goes away leaves the chain (and stops being current).
  {
    ResourceModule temporary("temporary", {{777, "temporary text"}});
    // No scope resets this one, so the module's destructor has to; otherwise the current module
    // would be a dangling pointer.
    platform::setCurrentResources(&temporary);
    EXPECT_EQ(platform::LoadString(777), "temporary text");
  }
  EXPECT_EQ(platform::currentResources(), nullptr);
  EXPECT_TRUE(platform::LoadString(777).isNull());
}

TEST(Resources, FormatStringReplacesMarkersOnce) {
  struct Case {
    const char* pattern;
    QStringList args;
    const char* expected;
  };
  // The pattern is read once from left to right, so a "%2" that comes in with an argument is not
  // replaced in turn. A marker is one digit long: "%10" is "%1" followed by a 0. A marker without
  // an argument stays as it is, as does a percent sign without a digit.
  const Case cases[] = {
      {"Error: %1 module failed to load.", {"calbook.so"}, "Error: calbook.so module failed to load."},
      {"You cannot switch to %1's account because %2's files are in the Vexlink process.",
       {"Ann", "Ann"},
       "You cannot switch to Ann's account because Ann's files are in the Vexlink process."},
      {"%2 before %1", {"one", "two"}, "two before one"},
      {"%1 and %1", {"x"}, "x and x"},
      {"inserted %1 is not expanded", {"%2"}, "inserted %2 is not expanded"},
      {"missing %3 stays, 100% too, trailing %", {"a"}, "missing %3 stays, 100% too, trailing %"},
      {"%10 is %1 then 0", {"a"}, "a0 is a then 0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::FormatString(c.pattern, c.args), QString::fromUtf8(c.expected)) << c.pattern;
  }
}

}  // namespace
