/*
 * Checks where the settings, data and runtime folders are found and which permissions they have.
 * The tests that touch the disk work below the root of a TestEnvironment and steer the lookup
 * through EnvVar objects, which restore the variables when they go out of scope. For the runtime
 * folder, runtimeDir gives the path and runtimeDirIsPrivate judges what is there: a folder of the
 * user's own is closed to others, while one with another owner or a symbolic link is refused and
 * left as it was.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

#include "testsupport/testenv.h"

namespace {

using testsupport::permissionsOf;

// Sets (or, with no value, unsets) an environment variable for the life of the object.
class EnvVar {
 public:
  // Notes apart whether the variable was set, because qgetenv gives an empty value both for an
  // unset variable and for an empty one. The name is kept as a pointer, so it must outlast the
  // object, as a literal does.
  EnvVar(const char* name, std::optional<QString> value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)) {
    saved_ = qgetenv(name);
    if (value)
      qputenv(name, QFile::encodeName(*value));
    else
      qunsetenv(name);
  }
  ~EnvVar() {
    if (had_)
      qputenv(name_, saved_);
    else
      qunsetenv(name_);
  }

 private:
  const char* name_;
  bool had_;
  QByteArray saved_;
};

// The runtime folder as a program with neither ORVO_RUNTIME_DIR nor XDG_RUNTIME_DIR
// finds it: orvo-<uid> in the temporary folder, here the test's own.
struct NoRuntimeVariables {
  // Has to be held in a named variable: a temporary would restore the three variables at the end
  // of its own statement.
  explicit NoRuntimeVariables(const QString& tmp)
      : orvo("ORVO_RUNTIME_DIR", std::nullopt), xdg("XDG_RUNTIME_DIR", std::nullopt), tmpdir("TMPDIR", tmp) {}
  EnvVar orvo, xdg, tmpdir;
};

// Uses the effective user id, so the expected name differs between users who share a temporary
// folder.
QString fallbackFolder(const QString& tmp) { return tmp + QStringLiteral("/orvo-%1").arg(::geteuid()); }

}  // namespace

TEST(Paths, FoldersTheSuiteMakesArePrivateAndOthersKeepTheirMode) {
  testsupport::TestEnvironment env;
  const QString deep = env.root() + "/made/a/b";
  ASSERT_TRUE(platform::makePrivateFolder(deep));
  for (const QString& made : {env.root() + "/made", env.root() + "/made/a", deep})
    EXPECT_EQ(permissionsOf(made), 0700) << made.toStdString();
  // Opens an existing folder to 0750 and then makes another one below it, which must not set the
  // parent back to 0700.
  ASSERT_EQ(::chmod(QFile::encodeName(env.root() + "/made").constData(), 0750), 0);
  ASSERT_TRUE(platform::makePrivateFolder(deep + "/c"));
  EXPECT_EQ(permissionsOf(env.root() + "/made"), 0750);

  // The settings and data folders when the variables point at folders not there yet.
  EnvVar config("ORVO_CONFIG_HOME", env.root() + "/cfg/orvo");
  EnvVar data("ORVO_DATA_HOME", env.root() + "/share/orvo");
  EXPECT_EQ(platform::configHome(), env.root() + "/cfg/orvo");
  EXPECT_EQ(platform::dataHome(), env.root() + "/share/orvo");
  for (const QString& made : {env.root() + "/cfg", env.root() + "/cfg/orvo", env.root() + "/share/orvo"})
    EXPECT_EQ(permissionsOf(made), 0700) << made.toStdString();

  // A file in the way is named in the failure.
  ASSERT_TRUE(QFile(env.path("plain")).open(QIODevice::WriteOnly));
  QString error;
  // A plain file stands where a parent folder is needed, so the folder cannot be made.
  EXPECT_FALSE(platform::makePrivateFolder(env.root() + "/plain/sub", &error));
  EXPECT_TRUE(error.contains(env.root() + "/plain/sub")) << error.toStdString();
}

TEST(Paths, RuntimeFolderFollowsTheVariablesAndIsMadePrivate) {
  testsupport::TestEnvironment env;
  {
    // Unset so that XDG_RUNTIME_DIR decides. The block ends before the next case, which sets up
    // its own variables.
    EnvVar orvo("ORVO_RUNTIME_DIR", std::nullopt);
    EnvVar xdg("XDG_RUNTIME_DIR", env.root() + "/xdg");
    ASSERT_TRUE(QDir().mkpath(env.root() + "/xdg"));
    EXPECT_EQ(platform::runtimeDir(), env.root() + "/xdg/orvo");
    EXPECT_TRUE(platform::runtimeDirIsPrivate());
    EXPECT_EQ(permissionsOf(env.root() + "/xdg/orvo"), 0700);
  }
  const QString tmp = env.root() + "/tmp";
  ASSERT_TRUE(QDir().mkpath(tmp));
  NoRuntimeVariables unset(tmp);
  EXPECT_EQ(platform::runtimeDir(), fallbackFolder(tmp));
  QString why;
  EXPECT_TRUE(platform::runtimeDirIsPrivate(&why)) << why.toStdString();
  EXPECT_TRUE(QFileInfo(fallbackFolder(tmp)).isDir());
  EXPECT_EQ(permissionsOf(fallbackFolder(tmp)), 0700);

  // A folder of ours that others may enter is closed, through the folder itself.
  ASSERT_EQ(::chmod(QFile::encodeName(fallbackFolder(tmp)).constData(), 0755), 0);
  // The check closes the folder itself and then succeeds: 0755 has become 0700 afterwards.
  EXPECT_TRUE(platform::runtimeDirIsPrivate(&why)) << why.toStdString();
  EXPECT_EQ(permissionsOf(fallbackFolder(tmp)), 0700);
}

TEST(Paths, ARuntimeFolderMadeFirstByAnotherUserIsRefused) {
  testsupport::TestEnvironment env;
  const QString tmp = env.root() + "/tmp";
  ASSERT_TRUE(QDir().mkpath(fallbackFolder(tmp)));
  ASSERT_EQ(::chmod(QFile::encodeName(fallbackFolder(tmp)).constData(), 0777), 0);
  NoRuntimeVariables unset(tmp);
  QString why;
  // Without the rights to give a folder away, the check is told to expect another user.
  platform::detail::setExpectedRuntimeDirOwner(long(::geteuid()) + 1);
  EXPECT_FALSE(platform::runtimeDirIsPrivate(&why));
  // Reset at once, ahead of the assertion below that could end the test early, so that the changed
  // owner does not carry over into other tests.
  platform::detail::setExpectedRuntimeDirOwner(-1);
  EXPECT_TRUE(why.contains(fallbackFolder(tmp)) && why.contains("another user")) << why.toStdString();
  EXPECT_EQ(permissionsOf(fallbackFolder(tmp)), 0777);  // not ours to change
  // Giving a folder to another user takes root's rights, so the real case runs just for root;
  // otherwise the expected owner set above has to do.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(QFile::encodeName(fallbackFolder(tmp)).constData(), 65534, 65534), 0);
    EXPECT_FALSE(platform::runtimeDirIsPrivate(&why));
    EXPECT_TRUE(why.contains("another user")) << why.toStdString();
    EXPECT_EQ(permissionsOf(fallbackFolder(tmp)), 0777);
  }
}

TEST(Paths, ALinkAtTheRuntimeFolderIsRefusedAndNotFollowed) {
  testsupport::TestEnvironment env;
  const QString tmp = env.root() + "/tmp";
  const QString target = env.root() + "/someone-elses";
  ASSERT_TRUE(QDir().mkpath(tmp));
  ASSERT_TRUE(QDir().mkpath(target));
  // The target belongs to the user running the test, so its owner gives no reason to refuse it;
  // the refusal must come from the link. Had the link been followed, 0755 would have become 0700,
  // as in the test of the user's own folder.
  ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0755), 0);
  ASSERT_EQ(
      ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(fallbackFolder(tmp)).constData()),
      0);
  NoRuntimeVariables unset(tmp);
  QString why;
  EXPECT_FALSE(platform::runtimeDirIsPrivate(&why));
  EXPECT_TRUE(why.contains(fallbackFolder(tmp)) && why.contains("symbolic link")) << why.toStdString();
  EXPECT_EQ(permissionsOf(target), 0755);  // no chmod went through the link
}

TEST(Paths, APlainNameNamesOneEntryOfItsFolder) {
  // Three dots are an ordinary name, unlike one or two, and a leading dot or a space does no harm.
  for (const QString& name : {QStringLiteral("UserD"), QStringLiteral("EXPENSE.DAT"), QStringLiteral("..."),
                              QStringLiteral(".hidden"), QStringLiteral("two words")})
    EXPECT_TRUE(platform::isPlainName(name)) << name.toStdString();
  // Refused are the empty name, the two names for the folder itself and its parent, both kinds of
  // slash, and a null character, at which C file functions would cut the name short.
  for (const QString& name : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b"),
                              QStringLiteral("/abs"), QStringLiteral("..\\up"), QStringLiteral("a\\b"),
                              QStringLiteral("nul") + QChar(0) + QStringLiteral("tail")})
    EXPECT_FALSE(platform::isPlainName(name)) << name.toStdString();
}
