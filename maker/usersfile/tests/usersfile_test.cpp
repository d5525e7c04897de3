/*
 * Checks the users.dat codec against a fixture written out byte by byte, then the file functions
 * on top of it. threeUsersFixture and threeUsers describe the same three users as bytes and as
 * records, so encoding and decoding are each tested against a fixed layout and not only against
 * each other. The damage tests alter or shorten copies of that fixture and start from a list
 * holding the sentinel, which must come through alone and unchanged. The file tests work inside a
 * test environment and cover missing, unreadable and linked paths.
 */
#include <gtest/gtest.h>
#include <QFileInfo>

#include <QDir>
#include <QFile>

#include "platform/atomicfile.h"
#include "testsupport/testenv.h"
#include "usersfile/usersfile.h"

using usersfile::LoadResult;
using usersfile::SyncPreference;
using usersfile::UserRecord;

namespace {

// The spaces in the text only group the digits for the reader; they are taken out before decoding.
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// Three users as the desktop lays them out, byte by byte: the first user defines the
// class CUser (number 1, the user itself is 2), its first preference defines
// CUserSyncPreference (number 3); later users refer to class 1 (0x8001), later
// preferences to class 3 (0x8003).
QByteArray threeUsersFixture() {
  // Numbers are stored low byte first, so the digits read backwards from their values.
  QByteArray b;
  // The count of users, 3, in two bytes.
  b += hex("0300");
  // User 1: id 0x1234, "Al", folder "Al", installed, no password, perm {'exps', 0}.
  b += hex("FFFF 0100 0500") + "CUser";
  // In order: id, name and folder with a one-byte length each, the installed flag 1, and a
  // password length of 0 with no bytes after it.
  b += hex("34120000") + hex("02") + "Al" + hex("02") + "Al" + hex("0100") + hex("00000000");
  // One permanent preference. FFFF announces a new class, followed by schema 1 and the name length
  // 0x13, which is the 19 letters of the name; then come creator and action.
  b += hex("0100") + hex("FFFF 0100 1300") + "CUserSyncPreference" + hex("73707865 00000000");
  // User 1's temporary list is empty but still has its count.
  b += hex("0000");
  // User 2: id 300, "John Smith", folder "SmithJ", not installed, 3-byte password,
  // perm {'date', 1}, temp {'date', 3} and {'addr', 2}.
  b += hex("0180");
  // 2C010000 is 300, and 0A is the 10 letters of the name.
  b += hex("2C010000") + hex("0A") + "John Smith" + hex("06") + "SmithJ" + hex("0000");
  // The password has a zero in the middle, so code that treats it as a C string would lose its
  // last byte.
  b += hex("03000000") + hex("AA00BB");
  b += hex("0100") + hex("0380") + hex("65746164 01000000");
  // Count 2, and each preference carries its own class reference before its two numbers.
  b += hex("0200") + hex("0380") + hex("65746164 03000000") + hex("0380") + hex("72646461 02000000");
  // User 3: profile id 7, "Team", folder "Team", no preferences at all.
  b += hex("0180");
  b += hex("07000000") + hex("04") + "Team" + hex("04") + "Team" + hex("0000") + hex("00000000");
  b += hex("0000") + hex("0000");
  return b;
}

// The same users as the fixture, in the same order; a change to one needs the same change to the
// other.
std::vector<UserRecord> threeUsers() {
  UserRecord al;
  al.id = 0x1234;
  al.name = "Al";
  al.folder = "Al";
  al.installed = 1;
  // 0x65787073 is 'exps' read as four ASCII letters, high byte first; in the file it stands as 73
  // 70 78 65.
  al.permanent = {{0x65787073, 0}};
  UserRecord john;
  john.id = 300;
  john.name = "John Smith";
  john.folder = "SmithJ";
  john.password = hex("AA00BB");
  john.permanent = {{0x64617465, 1}};
  john.temporary = {{0x64617465, 3}, {0x61646472, 2}};
  UserRecord team;
  team.id = 7;
  team.name = "Team";
  team.folder = "Team";
  return {al, john, team};
}

void expectSame(const std::vector<UserRecord>& a, const std::vector<UserRecord>& b) {
  // Stops this helper on a size mismatch, before b is indexed past its end. The calling test
  // itself goes on.
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    // Adds the user's index to a failure message from the checks below.
    SCOPED_TRACE(i);
    EXPECT_EQ(a[i].id, b[i].id);
    EXPECT_EQ(a[i].name, b[i].name);
    EXPECT_EQ(a[i].folder, b[i].folder);
    EXPECT_EQ(a[i].installed, b[i].installed);
    EXPECT_EQ(a[i].password, b[i].password);
    // SyncPreference has no equality operator, so the lists are compared field by field.
    auto same = [](const std::vector<SyncPreference>& x, const std::vector<SyncPreference>& y) {
      if (x.size() != y.size()) return false;
      for (size_t k = 0; k < x.size(); ++k)
        if (x[k].creator != y[k].creator || x[k].action != y[k].action) return false;
      return true;
    };
    EXPECT_TRUE(same(a[i].permanent, b[i].permanent));
    EXPECT_TRUE(same(a[i].temporary, b[i].temporary));
  }
}

// A user put in the list before a call, to show that decoding appends on success and changes
// nothing on failure.
UserRecord sentinel() {
  UserRecord s;
  s.id = 99999;
  s.name = "already here";
  return s;
}

}  // namespace

TEST(UsersFile, EncodesThreeUsersByteForByteAsTheLayoutGivesThem) {
  // Compared as spaced hex so that a failure prints readable bytes.
  EXPECT_EQ(usersfile::encode(threeUsers()).toHex(' '), threeUsersFixture().toHex(' '));
}

TEST(UsersFile, DecodesTheFixtureAndAppendsToWhatIsThere) {
  std::vector<UserRecord> users{sentinel()};
  QString error;
  ASSERT_TRUE(usersfile::decode(threeUsersFixture(), &users, &error)) << error.toStdString();
  ASSERT_EQ(users.size(), 4u);
  EXPECT_EQ(users[0].name, "already here");
  // Skips the sentinel at index 0; the other three must be the fixture's users in file order.
  expectSame(std::vector<UserRecord>(users.begin() + 1, users.end()), threeUsers());
}

TEST(UsersFile, EmptyListIsTwoBytes) {
  EXPECT_EQ(usersfile::encode({}), hex("0000"));
  std::vector<UserRecord> users;
  QString error;
  EXPECT_TRUE(usersfile::decode(hex("0000"), &users, &error));
  EXPECT_TRUE(users.empty());
}

TEST(UsersFile, PasswordOfThirtyTwoBytesRoundTripsAndLongerIsCutOnWrite) {
  UserRecord u;
  u.id = 256;
  u.name = "P";
  u.folder = "P";
  // Gives 32 different bytes from 1 to 218, so values above 127 are covered too.
  for (int i = 0; i < 32; ++i) u.password.append(static_cast<char>(i * 7 + 1));
  u.password[5] = '\0';  // stored bytes may hold zeros
  const QByteArray bytes = usersfile::encode({u});
  std::vector<UserRecord> back;
  QString error;
  ASSERT_TRUE(usersfile::decode(bytes, &back, &error)) << error.toStdString();
  expectSame(back, {u});

  // 35 bytes: the last three must be dropped, which leaves exactly the password of u.
  UserRecord longer = u;
  longer.password.append("XYZ");
  // decode appends, so the first result has to go before the list is used again.
  back.clear();
  ASSERT_TRUE(usersfile::decode(usersfile::encode({longer}), &back, &error));
  expectSame(back, {u});
}

TEST(UsersFile, LongNamesUseTheLongerStringPrefix) {
  UserRecord u;
  u.id = 400;
  u.name = QByteArray(300, 'n');
  u.folder = "N";
  const QByteArray bytes = usersfile::encode({u});
  // The name starts after the count (2), the tag's marker, schema and name length (6), the class
  // name (5) and the id (4), at offset 17. Its 300 bytes need the marker FF and a two-byte length,
  // 0x012C stored as 2C 01.
  EXPECT_EQ(bytes.mid(2 + 6 + 5 + 4, 3), hex("FF 2C01"));
  std::vector<UserRecord> back;
  QString error;
  ASSERT_TRUE(usersfile::decode(bytes, &back, &error));
  expectSame(back, {u});
}

TEST(UsersFile, DamagedDataIsRefusedWithAReasonAndTheListLeftAsItWas) {
  const QByteArray good = threeUsersFixture();
  // Offset of user 2's password length (u32 3) in the fixture.
  const qsizetype passwordLengthAt = good.indexOf(hex("03000000AA00BB"));
  // indexOf gives -1 when nothing is found, and the edits below would then hit the wrong place.
  ASSERT_GT(passwordLengthAt, 0);
  QByteArray longPassword = good;
  longPassword.replace(passwordLengthAt, 4, hex("21000000"));  // 33
  // With 30 bytes added to the 3 present, the password really has the 33 bytes it claims. Only the
  // length limit can refuse it, not data that end early.
  longPassword.insert(passwordLengthAt + 4, QByteArray(30, 'x'));

  QByteArray wrongSchema = good;
  // Offset 4 is the low byte of the schema, after the count (2) and the FFFF marker (2).
  wrongSchema[4] = 2;  // CUser schema 2
  QByteArray wrongClass = good;
  // The new name has the same length, so nothing but the name is wrong.
  wrongClass.replace(good.indexOf("CUser"), 5, "CUsex");
  QByteArray wrongPreferenceSchema = good;
  // Two bytes of schema and two of name length stand before the class name, so four back is the
  // schema's low byte.
  wrongPreferenceSchema[good.indexOf("CUserSyncPreference") - 4] = 9;
  QByteArray unknownClassNumber = good;
  // The first 0180 is user 2's class reference. It becomes 0x8009, a class number that the file
  // never defines.
  unknownClassNumber.replace(good.indexOf(hex("0180")), 2, hex("0980"));
  QByteArray objectReference = good;
  // Without the high bit, 2 is the number of an object, here user 1 itself, and not of a class.
  objectReference.replace(good.indexOf(hex("0180")), 2, hex("0200"));
  QByteArray nullObject = good;
  nullObject.replace(good.indexOf(hex("0180")), 2, hex("0000"));
  // Replaces the two-byte count with FFFF and a four-byte count of 0x7FFFFFFF, far more users than
  // the remaining bytes could hold.
  QByteArray hugeCount = hex("FFFF FFFFFF7F") + good.mid(2);

  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"password longer than 32", longPassword},
      {"CUser schema 2", wrongSchema},
      {"unknown class name", wrongClass},
      {"preference schema 9", wrongPreferenceSchema},
      {"reference to an unknown class", unknownClassNumber},
      {"back reference to an object", objectReference},
      {"null object", nullObject},
      {"count larger than the data", hugeCount},
      {"bytes after the last user", good + hex("00")},
      {"empty file", QByteArray()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<UserRecord> users{sentinel()};
    QString error;
    EXPECT_FALSE(usersfile::decode(c.bytes, &users, &error));
    EXPECT_FALSE(error.isEmpty());
    // Must hold before users[0] is touched.
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].name, "already here");
  }
}

TEST(UsersFile, EveryTruncationOfAGoodFileIsRefused) {
  const QByteArray good = threeUsersFixture();
  // Runs from the empty file to one byte short. The count promises three users, so every cut
  // leaves something missing.
  for (qsizetype n = 0; n < good.size(); ++n) {
    SCOPED_TRACE(n);
    std::vector<UserRecord> users{sentinel()};
    QString error;
    EXPECT_FALSE(usersfile::decode(good.left(n), &users, &error));
    EXPECT_EQ(users.size(), 1u);
  }
}

TEST(UsersFile, ReadTellsAMissingFileFromADamagedOne) {
  testsupport::TestEnvironment env;
  const QString path = env.path("desktop/users.dat");
  std::vector<UserRecord> users{sentinel()};
  QString error;
  EXPECT_EQ(usersfile::readUsersFile(path, &users, &error), LoadResult::Missing);
  EXPECT_EQ(users.size(), 1u);

  // The first 20 bytes end just after user 1's name: 2 + 6 + 5 + 4 + 3.
  ASSERT_TRUE(platform::writeFileAtomically(path, threeUsersFixture().left(20)));
  EXPECT_EQ(usersfile::readUsersFile(path, &users, &error), LoadResult::Damaged);
  EXPECT_TRUE(error.contains(path)) << error.toStdString();
  EXPECT_EQ(users.size(), 1u);

  // A users.dat that exists but cannot be read is not "missing": nobody may write over it.
  const QString unreadable = env.path("other/users.dat");
  // A folder in the file's place exists but cannot be read as a file, which holds even for a user
  // whom permission bits do not stop.
  ASSERT_TRUE(QDir().mkpath(unreadable));
  // Cleared so that the message checked below comes from this call.
  error.clear();
  EXPECT_EQ(usersfile::readUsersFile(unreadable, &users, &error), LoadResult::Damaged);
  EXPECT_TRUE(error.contains(unreadable)) << error.toStdString();
  EXPECT_EQ(users.size(), 1u);
}

TEST(UsersFile, WriteThenReadGivesTheSameUsersAndExactBytes) {
  testsupport::TestEnvironment env;
  const QString path = env.path("desktop/users.dat");
  QString error;
  ASSERT_TRUE(usersfile::writeUsersFile(path, threeUsers(), &error)) << error.toStdString();
  QByteArray onDisk;
  ASSERT_TRUE(platform::readWholeFile(path, &onDisk));
  // The file holds the encoded bytes and nothing more.
  EXPECT_EQ(onDisk, threeUsersFixture());
  EXPECT_EQ(testsupport::permissionsOf(path), 0600);
  std::vector<UserRecord> users;
  ASSERT_EQ(usersfile::readUsersFile(path, &users, &error), LoadResult::Ok) << error.toStdString();
  expectSame(users, threeUsers());
}

TEST(UsersFile, WriteIntoAMissingFolderFailsNamingTheFile) {
  testsupport::TestEnvironment env;
  // The parent folders do not exist, and writing is expected to fail rather than create them.
  const QString path = env.root() + "/no/such/folder/users.dat";
  QString error;
  EXPECT_FALSE(usersfile::writeUsersFile(path, threeUsers(), &error));
  EXPECT_TRUE(error.contains("users.dat")) << error.toStdString();
}

TEST(UsersFile, ALinkAtTheFilesPlaceIsReplacedNotWrittenThrough) {
  testsupport::TestEnvironment env;
  const QString elsewhere = env.path("elsewhere/file");
  ASSERT_TRUE(platform::writeFileAtomically(elsewhere, "not users"));
  const QString path = env.path("desktop/users.dat");
  // Puts a link at path that points to the other file.
  ASSERT_TRUE(QFile::link(elsewhere, path));
  ASSERT_TRUE(usersfile::writeUsersFile(path, threeUsers()));
  EXPECT_FALSE(QFileInfo(path).isSymLink());
  EXPECT_EQ(testsupport::permissionsOf(path), 0600);
  QByteArray kept;
  ASSERT_TRUE(platform::readWholeFile(elsewhere, &kept));
  // The link's old target must keep its content, since the new file takes the place of the link
  // itself.
  EXPECT_EQ(kept, "not users");
}
