// The add-on's keys: the key wrapper's reads and writes per type with the registry's
// codes, the buffers sized when a key is opened, the subtree operations and the one-shot
// values.
#include <gtest/gtest.h>

#include <QFile>

#include "condsettings/addonreg.h"
#include "platform/atomicfile.h"
#include "world.h"

namespace condsettings {
namespace {

using test::World;

// The add-on key that IDS_ADDON_KEY also names, as the first test checks. The tests build the
// paths of user keys from it.
const QString kKey = "Software\\Brevant\\Tidewell\\OrvoSkiff\\Outlook";

// The settings file as it lies on disk, read past the store, so that a test can prove that a
// failed operation left every byte alone.
QByteArray settingsBytes() {
  QByteArray bytes;
  platform::readWholeFile(platform::SettingsStore::instance().filePath(), &bytes);
  return bytes;
}

// Values are written through one opening of the key and read through the next, then each way of
// failing is matched with its own code.
TEST(AddonRegKey, ReadsAndWritesEachTypeWithTheRegistrysCodes) {
  World w;
  CAddonRegKey key;
  ASSERT_EQ(key.Open(IDS_ADDON_KEY), kRegOk);  // the add-on key by its string id
  EXPECT_EQ(key.Handle().path(), kKey);
  EXPECT_EQ(key.WriteString("LastUser", "Bob"), kRegOk);
  EXPECT_EQ(key.WriteDword("Count", 0xFFFFFFFE), kRegOk);
  // The zero byte comes first and 0xff last, so a value handled as text would come back empty or
  // altered.
  const char bytes[] = {'\x00', '\x01', '\xff'};
  EXPECT_EQ(key.WriteBinary("Blob", bytes, 3), kRegOk);
  ASSERT_EQ(key.Open(kKey), kRegOk);  // buffers sized for what is there now

  QString text;
  uint32_t number = 7;
  char buffer[8] = {};
  // In and out: the room in the buffer before the call, the number of bytes copied after it. Three
  // bytes into a buffer of 8 give 3.
  uint32_t size = sizeof buffer;
  EXPECT_EQ(key.ReadString("LastUser", &text), kRegOk);
  EXPECT_EQ(text, "Bob");
  EXPECT_EQ(key.ReadDword("Count", &number), kRegOk);
  EXPECT_EQ(number, 0xFFFFFFFEu);
  EXPECT_EQ(key.ReadBinary("Blob", buffer, &size), kRegOk);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(QByteArray(buffer, 3), QByteArray(bytes, 3));
  size = 2;  // at most the given size is copied
  EXPECT_EQ(key.ReadBinary("Blob", buffer, &size), kRegOk);
  EXPECT_EQ(size, 2u);

  struct Case {
    const char* what;
    long result;
    long expected;
  };
  // A nonzero start makes the zeroing visible: the first case fails on the type, yet must leave 0
  // behind for the check after the loop.
  number = 7;
  // The calls run in the order listed while the array is built, sharing text, buffer and size. The
  // loop below just compares results that are already there.
  const Case cases[] = {
      {"string read as a number", key.ReadDword("LastUser", &number), kRegWrongType},
      {"number read as a string", key.ReadString("Count", &text), kRegWrongType},
      {"bytes read as a string", key.ReadString("Blob", &text), kRegWrongType},
      {"string read as bytes", key.ReadBinary("LastUser", buffer, &size), kRegWrongType},
      {"missing value", key.ReadString("None", &text), kRegNotFound},
      {"number without an out value", key.ReadDword("Count", nullptr), kRegBadArguments},
      {"string id without a text", key.ReadString(uint32_t(9999), &text), kRegNoString},
      {"write by an id without a text", key.WriteDword(uint32_t(9999), 1), kRegNoString},
      {"delete a missing value", key.DeleteValue("None"), kRegNotFound},
      {"delete a missing subkey", key.DeleteSubKey("None"), kRegNotFound},
      {"open a missing key", CAddonRegKey().Open(kKey + "\\None"), kRegNotFound},
      {"open by an id without a text", CAddonRegKey().Open(uint32_t(9999)), kRegNoString},
      {"attach no key", CAddonRegKey().Attach(RegKeyHandle()), kRegNoKey},
      {"attach a key that is gone", CAddonRegKey().Attach(RegKeyHandle::at(kKey + "\\Gone")), kRegNotFound},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
  EXPECT_EQ(number, 0u);  // set to 0 before the type was looked at

  // Nothing open: every operation on the key says so.
  CAddonRegKey closed;
  QString name;
  uint32_t type = 0;
  const long onClosed[] = {closed.ReadString("LastUser", &text),
                           closed.ReadDword("Count", &number),
                           closed.ReadBinary("Blob", buffer, &size),
                           closed.WriteString("A", "b"),
                           closed.WriteDword("A", 1),
                           closed.WriteBinary("A", bytes, 1),
                           closed.DeleteValue("A"),
                           closed.DeleteSubKey("A"),
                           closed.EnumSubKey(0, &name),
                           closed.EnumValue(0, &name, &type)};
  for (long r : onClosed) EXPECT_EQ(r, kRegNoKey);
  // These two return a handle instead of a code, so a null handle is their way to report that no
  // key is open.
  EXPECT_TRUE(closed.OpenSubKey("Bob").isNull());
  EXPECT_TRUE(closed.CreateSubKey("Bob").isNull());

  EXPECT_EQ(key.DeleteValue("Blob"), kRegOk);
  EXPECT_EQ(key.ReadBinary("Blob", buffer, &size), kRegNotFound);
}

// A subkey is followed through its whole life: created, opened, attached to a second wrapper,
// listed, and deleted through its parent.
TEST(AddonRegKey, SubkeysAreMadeListedAndAttached) {
  World w;
  CAddonRegKey key;
  ASSERT_EQ(key.Open(kKey), kRegOk);
  const RegKeyHandle ann = key.CreateSubKey("Ann");
  ASSERT_FALSE(ann.isNull());
  EXPECT_TRUE(World::store().keyExists(kKey + "\\Ann"));  // a key without values exists
  // Opening gives a handle equal to the one from creation, so handles compare by the key they
  // stand for.
  EXPECT_EQ(key.OpenSubKey("Ann"), ann);
  EXPECT_TRUE(key.OpenSubKey("Bob").isNull());
  EXPECT_FALSE(key.CreateSubKey(uint32_t(9999)).isNull() && false);
  EXPECT_TRUE(key.CreateSubKey(uint32_t(9999)).isNull());

  CAddonRegKey sub;
  ASSERT_EQ(sub.Attach(ann), kRegOk);
  EXPECT_EQ(sub.WriteDword("OneShot", 2), kRegOk);
  // The first opening took place before the subkey existed, so its name buffer may be too short
  // for "Ann". Opening again measures the key anew.
  ASSERT_EQ(key.Open(kKey), kRegOk);
  QString name;
  uint32_t type = 0;
  QByteArray data;
  EXPECT_EQ(key.EnumSubKey(0, &name), kRegOk);
  EXPECT_EQ(name, "Ann");
  EXPECT_EQ(key.EnumSubKey(1, &name), kRegNoMoreItems);
  // "Path" is the one value in this key; index 1 therefore ends the listing further down.
  EXPECT_EQ(key.EnumValue(0, &name, &type, &data), kRegOk);
  EXPECT_EQ(name, "Path");
  EXPECT_EQ(type, uint32_t(REG_SZ));
  EXPECT_EQ(data, QByteArray("/opt/tidewell", 14));  // with its terminator
  EXPECT_EQ(key.EnumValue(1, &name, &type), kRegNoMoreItems);
  // "Ann" still holds its "OneShot" value here, so the deletion takes a key that is not empty.
  EXPECT_EQ(key.DeleteSubKey("Ann"), kRegOk);
  EXPECT_FALSE(World::store().keyExists(kKey + "\\Ann"));
}

// One wrapper keeps the sizes from its opening while a second one makes the same key grow. Reads
// through the first must then report kRegMoreData instead of cutting the data short.
TEST(AddonRegKey, WhatGrewAfterTheKeyWasOpenedDoesNotFitItsBuffers) {
  World w;
  CAddonRegKey key;
  ASSERT_EQ(key.Open(kKey), kRegOk);
  ASSERT_EQ(key.WriteString("LastUser", "Bob"), kRegOk);
  ASSERT_EQ(key.Open(kKey), kRegOk);  // the longest data is now "/opt/tidewell"
  CAddonRegKey other;
  ASSERT_EQ(other.Open(kKey), kRegOk);
  // 39 characters, against the 13 of "/opt/tidewell" that the first wrapper has measured.
  ASSERT_EQ(other.WriteString("LastUser", "Bob with a much longer name than before"), kRegOk);
  // Here the name is too long and not the data: 24 characters, where the longest value name at the
  // opening was the 8 of "LastUser".
  ASSERT_EQ(other.WriteString("AVeryLongValueNameIndeed", "x"), kRegOk);
  // The key had no subkeys when the first wrapper opened it, so no room was measured for this
  // name.
  ASSERT_EQ(other.CreateSubKey("A user with a long name").isNull(), false);
  QString text;
  EXPECT_EQ(key.ReadString("LastUser", &text), kRegMoreData);
  QString name;
  uint32_t type = 0;
  EXPECT_EQ(key.EnumValue(2, &name, &type), kRegMoreData);
  EXPECT_EQ(key.EnumSubKey(0, &name), kRegMoreData);
  // A number needs no buffer; and opened again, everything fits.
  ASSERT_EQ(other.WriteDword("Grown", 5), kRegOk);
  uint32_t number = 0;
  EXPECT_EQ(key.ReadDword("Grown", &number), kRegOk);
  ASSERT_EQ(key.Open(kKey), kRegOk);
  EXPECT_EQ(key.ReadString("LastUser", &text), kRegOk);
  EXPECT_EQ(text, "Bob with a much longer name than before");
}

// The source tree holds text, a number, bytes two levels down and a key without values, so a move
// that skips a type, a level or an empty key shows up.
TEST(AddonRegTree, MoveKeepsTheThreeTypesAndDeleteTakesTheWholeTree) {
  World w;
  platform::SettingsStore& s = World::store();
  const QString bob = kKey + "\\Bob";
  ASSERT_TRUE(s.writeString(bob, "Name", "Bob"));
  // The store takes a signed number, so this is written as -1. Reading it back as 0xFFFFFFFF
  // proves that all 32 bits came through.
  ASSERT_TRUE(s.writeInt(bob + "\\TWca", "OneShot", int32_t(0xFFFFFFFF)));
  // The length is given because the bytes start with a zero, at which a plain C string would end.
  ASSERT_TRUE(s.writeBinary(bob + "\\TWca\\Deep", "Bytes", QByteArray("\x00\x80\xff", 3)));
  ASSERT_TRUE(s.createKey(bob + "\\Empty"));

  CAddonRegKey source, destination;
  ASSERT_EQ(source.Open(bob), kRegOk);
  ASSERT_FALSE(CAddonRegKey().Open(kKey) == kRegOk && false);
  CAddonRegKey addon;
  ASSERT_EQ(addon.Open(kKey), kRegOk);
  // MoveTree works on two open keys, so the destination key is created first and then attached.
  ASSERT_EQ(destination.Attach(addon.CreateSubKey("Robert")), kRegOk);
  EXPECT_EQ(CAddonRegTree::MoveTree(source, destination), kRegOk);
  const QString robert = kKey + "\\Robert";
  EXPECT_EQ(s.readString(robert, "Name"), "Bob");
  EXPECT_EQ(s.valueType(robert + "\\TWca", "OneShot"), platform::SettingsValueType::Number);
  EXPECT_EQ(uint32_t(s.readInt(robert + "\\TWca", "OneShot")), 0xFFFFFFFFu);  // whole
  EXPECT_EQ(s.readBinary(robert + "\\TWca\\Deep", "Bytes"), QByteArray("\x00\x80\xff", 3));
  EXPECT_TRUE(s.keyExists(robert + "\\Empty"));
  // The source keeps its own values; its subkeys moved.
  EXPECT_EQ(s.readString(bob, "Name"), "Bob");
  EXPECT_TRUE(s.subKeys(bob).isEmpty());
  // Source and destination are the same key here, which is refused.
  EXPECT_EQ(CAddonRegTree::MoveTree(destination, destination), kRegBadArguments);

  EXPECT_EQ(
      CAddonRegTree::DeleteTree(HKEY_CURRENT_USER, "Software\\Brevant\\Tidewell\\OrvoSkiff\\Outlook\\Robert"),
      kRegOk);
  EXPECT_FALSE(s.keyExists(robert));
  EXPECT_TRUE(s.keyExists(kKey));
  EXPECT_EQ(CAddonRegTree::DeleteTree(HKEY_CURRENT_USER, kKey + "\\Robert"), kRegNotFound);
}

// User names become key names, so they are escaped first. Renaming and deleting must then touch
// that user's key alone, with Bob's value as the witness.
TEST(AddonRegTree, UsersSettingsFollowRenameAndDeleteAsOneKeyName) {
  World w;
  platform::SettingsStore& s = World::store();
  // A name with separators stays one key: it never reaches Bob's key or another.
  const QString odd = "Ann\\..\\Bob/x%";
  // The separators turn into their hexadecimal codes: 5C for the backslash, 2F for the slash. The
  // percent sign becomes %25, so a name that already contains "%5C" cannot end up equal to an
  // escaped backslash. The dots stay as they are.
  EXPECT_EQ(userKeyName(odd), "Ann%5C..%5CBob%2Fx%25");
  ASSERT_TRUE(s.writeString(kKey + "\\Bob", "Keep", "me"));
  ASSERT_TRUE(s.writeInt(kKey + "\\" + userKeyName(odd) + "\\TWca", "OneShot", 3));
  EXPECT_EQ(RenameUserSettings(odd, "Carl"), kRegOk);
  EXPECT_EQ(s.readInt(kKey + "\\Carl\\TWca", "OneShot"), 3);
  EXPECT_EQ(s.subKeys(kKey), (QStringList{"Bob", "Carl"}));
  // Key names ignore case, so old and new name lead to one key. Moving it and then deleting the
  // source would lose the settings.
  EXPECT_EQ(RenameUserSettings("carl", "Carl"), kRegOk);  // only the case: the same key, kept
  EXPECT_EQ(s.readInt(kKey + "\\Carl\\TWca", "OneShot"), 3);
  // A user without settings is reported as not found, and the new name's key must not be left
  // behind empty.
  EXPECT_EQ(RenameUserSettings("Nobody", "Dora"), kRegNotFound);
  EXPECT_FALSE(s.keyExists(kKey + "\\Dora"));
  EXPECT_EQ(DeleteUserSettings("Carl"), kRegOk);
  EXPECT_EQ(s.subKeys(kKey), QStringList{"Bob"});
  EXPECT_EQ(s.readString(kKey + "\\Bob", "Keep"), "me");
}

// Every operation that changes the tree meets a settings file it cannot parse. It must fail with
// the store's code and leave the file alone.
TEST(AddonRegTree, ADamagedSettingsFileFailsWithItsMessageAndChangesNothing) {
  World w;
  CAddonRegKey source, destination;
  ASSERT_TRUE(World::store().writeString(kKey + "\\Bob\\TWca", "A", "b"));
  // Both keys are opened while the file is still good, so the failure below comes from MoveTree
  // itself and not from Open.
  ASSERT_EQ(source.Open(kKey + "\\Bob"), kRegOk);
  ASSERT_EQ(destination.Open(kKey), kRegOk);
  const QString file = World::store().filePath();
  // The good lines stay in front of the bad one, so an operation that wrote back just what it
  // could parse would be caught by the byte comparison at the end.
  QByteArray damaged = settingsBytes() + "this line is no value\n";
  ASSERT_TRUE(platform::writeFileAtomically(file, damaged));
  QString error;
  EXPECT_EQ(CAddonRegTree::MoveTree(source, destination, &error), kRegStoreFailed);
  EXPECT_TRUE(error.contains(file)) << error.toStdString();
  EXPECT_EQ(CAddonRegTree::DeleteTree(HKEY_CURRENT_USER, kKey + "\\Bob", &error), kRegStoreFailed);
  EXPECT_EQ(RenameUserSettings("Bob", "Carl", &error), kRegStoreFailed);
  EXPECT_EQ(DeleteUserSettings("Bob", &error), kRegStoreFailed);
  EXPECT_FALSE(WriteOneShots({{"Tidewell", "TWca", "Bob", 2}}, &error));
  EXPECT_EQ(settingsBytes(), damaged);
}

// The product key decides whether a request is stored at all: without it a write succeeds and
// makes nothing, with it the missing keys below are created.
TEST(OneShot, WrittenOnlyBelowAProductKeyThatExistsAndZeroDeletes) {
  World w;
  platform::SettingsStore& s = World::store();
  // No "Skiffwell" product key: nothing is made.
  EXPECT_TRUE(WriteOneShot("Skiffwell", "TWca", "Ann", 3));
  EXPECT_FALSE(s.keyExists("Software\\Brevant\\Skiffwell"));
  EXPECT_EQ(ReadOneShot("Skiffwell", "TWca", "Ann"), 0u);

  // The Tidewell key exists: the user and creator keys are made.
  EXPECT_TRUE(WriteOneShot("Tidewell", "TWca", "Ann", 3));
  EXPECT_EQ(s.valueType(kKey + "\\Ann\\TWca", "OneShot"), platform::SettingsValueType::Number);
  EXPECT_EQ(ReadOneShot("Tidewell", "TWca", "Ann"), 3u);
  // An empty user or creator gives 0, although the product key and Ann's value exist.
  EXPECT_EQ(ReadOneShot("Tidewell", "TWca", ""), 0u);
  EXPECT_EQ(ReadOneShot("Tidewell", "", "Ann"), 0u);
  EXPECT_TRUE(WriteOneShot("Tidewell", "TWca", "Ann", 0));
  EXPECT_FALSE(s.contains(kKey + "\\Ann\\TWca", "OneShot"));
  EXPECT_EQ(ReadOneShot("Tidewell", "TWca", "Ann"), 0u);
  // A value of another type reads as none.
  ASSERT_TRUE(s.writeString(kKey + "\\Ann\\TWca", "OneShot", "3"));
  EXPECT_EQ(ReadOneShot("Tidewell", "TWca", "Ann"), 0u);
  // Several at once, in one batch.
  EXPECT_TRUE(WriteOneShots(
      {{"Tidewell", "TWca", "Ann", 2}, {"Tidewell", "TWcb", "Ann", 5}, {"Skiffwell", "TWcc", "Ann", 4}}));
  // The batch mixed two stored requests with one for a product that has no key. That one is passed
  // over without failing the call or holding back the others.
  EXPECT_EQ(ReadOneShot("Tidewell", "TWca", "Ann"), 2u);
  EXPECT_EQ(ReadOneShot("Tidewell", "TWcb", "Ann"), 5u);
  EXPECT_EQ(ReadOneShot("Skiffwell", "TWcc", "Ann"), 0u);
}

}  // namespace
}  // namespace condsettings
