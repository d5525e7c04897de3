// Handles, the table file's header and directories, the translation table cache and
// damaged or foreign table files.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "handle.h"
#include "lxtest.h"
#include "platform/byteorder.h"
#include "tablefile.h"
#include "testsupport/testenv.h"

namespace {

using lxgen::Bytes;
using lxtest::Handle;

// The count includes the dot entries and the descriptor that opendir itself holds, so only the
// difference between two calls means anything. It answers 0 when the folder cannot be opened.
int openFileCount() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

// An existing file is replaced, which lets one test write several tables under the same name. The
// stream closes on return, so the bytes are on file before the library opens it and no descriptor
// of it disturbs openFileCount.
void writeBytes(const std::string& path, const Bytes& b) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// A single-byte set to Unicode table whose bytes stand for themselves.
lxgen::TranslationTable identityToUnicode(uint16_t set) {
  lxgen::TranslationTable t{set, LXINTL_SET_UNICODE, {}};
  // 256 two-byte units make 512 bytes, the size that the Shift-JIS test later overwrites in the
  // directory.
  for (unsigned b = 0; b < 256; ++b) lxgen::put16(t.data, uint16_t(b));
  return t;
}

// Every character below 128 weighs its own code except a, whose weight the caller picks. A test
// can thus tell which entry was used: with 'a' (97) the letter a sorts before b (98), with 'z' +
// 10 (132) after it.
lxgen::CollationTables collation(const char* language, uint8_t variant, uint16_t weightOfA) {
  lxgen::CollationTables c;
  c.language[0] = language[0];
  c.language[1] = language[1];
  c.variant = variant;
  for (unsigned ch = 0; ch < 128; ++ch) lxgen::put16(c.weights, ch == 'a' ? weightOfA : uint16_t(ch));
  return c;
}

// A build error is reported here but does not end the test, since a function that returns a value
// cannot use ASSERT.
Bytes build(const lxgen::TableFileWriter& w) {
  std::string error;
  Bytes b = w.build(&error);
  EXPECT_TRUE(error.empty()) << error;
  return b;
}

// GoogleTest makes a new fixture object for each test, so each has its own environment object and
// writes its own table file.
class HandleTest : public ::testing::Test {
 protected:
  testsupport::TestEnvironment env;
  std::string folder() const { return env.root().toStdString(); }
  std::string file(const char* name) const { return folder() + "/" + name; }
};

TEST_F(HandleTest, FolderGetsOneSeparatorAndTheLogGoesBesideTheTable) {
  lxgen::TableFileWriter w;
  w.addTranslation(identityToUnicode(1252));
  writeBytes(file("LXINTL.TB"), build(w));
  // Both spellings of the folder must lead to the same two paths: a separator is added when
  // missing and not doubled when present.
  for (const std::string& given : {folder(), folder() + "/"}) {
    Handle h;
    ASSERT_EQ(h.open(given, "en"), LXINTL_OK) << given;
    EXPECT_EQ(h.get()->tablePath, folder() + "/LXINTL.TB");
    EXPECT_EQ(h.get()->logPath, folder() + "/LXNFT.LG");
  }
  // A null folder names the bare files (here: none in the working folder).
  LXINTL_HANDLE none = nullptr;
  // The bare name is looked up in the working folder, so the folder holding the table becomes that
  // for one call. The old one is put back because it belongs to the whole process and later tests
  // would inherit the change.
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(folder());
  EXPECT_EQ(lxIntlInit(nullptr, 0, "en", &none), LXINTL_OK);
  EXPECT_EQ(none->logPath, "LXNFT.LG");
  lxIntlTerminate(none);
  std::filesystem::current_path(cwd);
}

TEST_F(HandleTest, LanguageIsStoredInLowerCaseAndFindsItsEntries) {
  lxgen::TableFileWriter w;
  for (uint8_t v = 0; v < 4; ++v) w.addCollation(collation("en", v, 'a'));
  writeBytes(file("LXINTL.TB"), build(w));
  Handle h;
  ASSERT_EQ(h.open(folder(), "EN"), LXINTL_OK);
  EXPECT_EQ(h.get()->language[0], 'e');
  EXPECT_EQ(h.get()->language[1], 'n');
  uint32_t code = 0;
  EXPECT_EQ(lxtest::compare(h, u"a", u"b", 0, &code), -1);
  EXPECT_EQ(code, LXINTL_OK);
  // A language without entries does not stop the handle from opening. The lack shows only when a
  // comparison looks for its collation.
  Handle other;
  ASSERT_EQ(other.open(folder(), "de"), LXINTL_OK);
  lxtest::compare(other, u"a", u"b", 0, &code);
  EXPECT_EQ(code, LXINTL_ERR_NO_COLLATION);
}

// loadedTranslations lists directory entry numbers, the latest used first, so the expected vectors
// check both what stayed in memory and the order in which it would be freed.
TEST_F(HandleTest, TranslationTablesUsedLongestAgoAreFreedFirst) {
  lxgen::TableFileWriter w;
  w.addTranslation(identityToUnicode(1252));  // A: entry 0
  w.addTranslation(identityToUnicode(1250));  // B: entry 1
  w.addTranslation(identityToUnicode(1251));  // C: entry 2
  writeBytes(file("LXINTL.TB"), build(w));
  // Translating to Unicode needs just the one table of that set, so each call touches exactly one
  // entry.
  auto use = [](LXINTL_HANDLE h, uint16_t set) {
    uint32_t code = 0;
    lxtest::translate(h, set, "x", LXINTL_SET_UNICODE, &code);
    EXPECT_EQ(code, LXINTL_OK);
  };
  Handle h;
  // With a limit of 2, loading entry 2 pushes out entry 0 and leaves {2, 1}. Using 1252 again
  // reads entry 0 back and pushes out entry 1, now the oldest, which leaves {0, 2}.
  ASSERT_EQ(h.open(folder(), "en", 2), LXINTL_OK);
  use(h, 1252);
  use(h, 1250);
  use(h, 1251);
  EXPECT_EQ(langtext::loadedTranslations(*h.get()), (std::vector<uint16_t>{2, 1}));
  use(h, 1252);
  EXPECT_EQ(langtext::loadedTranslations(*h.get()), (std::vector<uint16_t>{0, 2}));

  // K = 1 keeps two, since a translation needs two tables at once.
  Handle one;
  ASSERT_EQ(one.open(folder(), "en", 1), LXINTL_OK);
  use(one, 1252);
  use(one, 1250);
  EXPECT_EQ(langtext::loadedTranslations(*one.get()).size(), 2u);
  use(one, 1251);
  EXPECT_EQ(langtext::loadedTranslations(*one.get()), (std::vector<uint16_t>{2, 1}));

  // No limit keeps all three; unloading drops them and later calls read them again.
  Handle all;
  ASSERT_EQ(all.open(folder(), "en", 0), LXINTL_OK);
  use(all, 1252);
  use(all, 1250);
  use(all, 1251);
  EXPECT_EQ(langtext::loadedTranslations(*all.get()).size(), 3u);
  EXPECT_EQ(lxIntlUnloadTables(all), LXINTL_OK);
  EXPECT_TRUE(langtext::loadedTranslations(*all.get()).empty());
  // The directory entry itself survives unloading and only its data pointer is emptied, which is
  // what allows the table to be read again below.
  EXPECT_FALSE(all.get()->translations[0].table.data);
  use(all, 1250);
  EXPECT_EQ(langtext::loadedTranslations(*all.get()), (std::vector<uint16_t>{1}));
}

TEST_F(HandleTest, CollationScanSkipsWholeLanguagesAndRemembersTheLastEntry) {
  lxgen::TableFileWriter w;
  // de at 0 to 3, except that entry 2 wrongly claims en variant 2: a scan that walked
  // one by one through de would stop there.
  w.addCollation(collation("de", 0, 'a'));
  w.addCollation(collation("de", 1, 'a'));
  // Under this entry a weighs 132 against 98 for b, so a scan that stopped here would turn the
  // result around.
  w.addCollation(collation("en", 2, 'z' + 10));
  w.addCollation(collation("de", 3, 'a'));
  for (uint8_t v = 0; v < 4; ++v) w.addCollation(collation("en", v, 'a'));
  writeBytes(file("LXINTL.TB"), build(w));
  Handle h;
  ASSERT_EQ(h.open(folder(), "en"), LXINTL_OK);
  EXPECT_EQ(lxtest::compare(h, u"a", u"b", 2), -1);  // entry 2 would give +1
  // The en entries begin at 4 and the flags pick the variant, so variant 2 is entry 4 + 2 = 6.
  EXPECT_EQ(langtext::lastCollationIndex(*h.get()), 6);
  // Asking for a lower variant checks that the remembered entry 6 does not keep the search from
  // reaching entry 5 before it.
  lxtest::compare(h, u"a", u"b", 1);
  EXPECT_EQ(langtext::lastCollationIndex(*h.get()), 5);
  uint32_t code = 0;
  lxtest::compare(h, u"a", u"b", 3, &code);
  EXPECT_EQ(code, LXINTL_OK);
  EXPECT_EQ(langtext::lastCollationIndex(*h.get()), 7);
}

TEST_F(HandleTest, EntryOfAnotherTypeIsRefused) {
  lxgen::TableFileWriter w;
  for (uint8_t v = 0; v < 4; ++v) w.addCollation(collation("en", v, 'a'));
  Bytes b = build(w);
  // The header holds the offset of the collation directory at byte 12. Its first entry is en
  // variant 0, the one that flags 0 select, so spoiling that entry alone is enough.
  const uint32_t dir = platform::readLE<uint16_t>(b.data() + 12);
  b[dir] = 0x01;  // type 0x8001
  writeBytes(file("LXINTL.TB"), b);
  Handle h;
  // Opening still succeeds because the type of an entry is judged when it is used.
  ASSERT_EQ(h.open(folder(), "en"), LXINTL_OK);
  uint32_t code = 0;
  lxtest::compare(h, u"a", u"b", 0, &code);
  EXPECT_EQ(code, LXINTL_ERR_COLLATION_TYPE);
  // Starting from 0 shows that the call writes 255 even when it fails.
  uint8_t highest = 0;
  EXPECT_EQ(lxIntlHighestChar(h, 1252, 0, &highest), LXINTL_ERR_COLLATION_TYPE);
  EXPECT_EQ(highest, 255);
}

TEST_F(HandleTest, FailedStartsLeaveNoFileOpenAndGiveTheirCodes) {
  lxgen::TableFileWriter w;
  w.addTranslation(identityToUnicode(1252));
  const Bytes good = build(w);
  struct Case {
    const char* name;
    Bytes bytes;
    uint32_t code;
  };
  Bytes version2 = good;
  version2[0] = 2;
  Bytes shortHeader(good.begin(), good.begin() + 40);
  Bytes dirPastEnd = good;
  // Bytes 4 and 5 hold the offset low byte first, so this makes 0xFFF0 (65520), while the file is
  // little more than one table of 512 bytes.
  dirPastEnd[4] = 0xF0;  // translation directory far past the end
  dirPastEnd[5] = 0xFF;
  Bytes text = {'h', 'e', 'l', 'l', 'o'};
  // The five-byte text is shorter than the cut header and still answers the version error, so the
  // version is judged before the rest of the header is asked for. The single byte 3 is too short
  // to get that far.
  const std::vector<Case> cases = {
      {"version 2", version2, LXINTL_ERR_VERSION},
      {"short header", shortHeader, FW_ERR_END_OF_FILE},
      {"directory past the end", dirPastEnd, FW_ERR_END_OF_FILE},
      {"a text file", text, LXINTL_ERR_VERSION},
      {"one byte", Bytes{3}, FW_ERR_END_OF_FILE},
  };
  const int before = openFileCount();
  for (const auto& c : cases) {
    writeBytes(file("LXINTL.TB"), c.bytes);
    // The handle starts as a non-null value, so finding null afterwards proves that a failed start
    // clears it.
    LXINTL_HANDLE h = reinterpret_cast<LXINTL_HANDLE>(0x1);
    EXPECT_EQ(lxIntlInit(folder().c_str(), 0, "en", &h), c.code) << c.name;
    EXPECT_EQ(h, nullptr) << c.name;
  }
  LXINTL_HANDLE h = nullptr;
  EXPECT_EQ(lxIntlInit((folder() + "/missing").c_str(), 0, "en", &h), FW_ERR_NOT_FOUND);
  // One check after all the failures suffices: a file left open by even one of them would raise
  // the count.
  EXPECT_EQ(openFileCount(), before);
}

TEST_F(HandleTest, BadHandlesAreRefused) {
  LxIntlHandle fake;  // never opened: no magic
  uint32_t size = 8;
  char buf[8];
  int16_t result = 0;
  uint16_t len = 4;
  EXPECT_EQ(lxIntlTerminate(nullptr), LXINTL_ERR_HANDLE);
  EXPECT_EQ(lxIntlTerminate(&fake), LXINTL_ERR_HANDLE);
  // Unloading answers OK here, unlike the other calls, which refuse the handle.
  EXPECT_EQ(lxIntlUnloadTables(&fake), LXINTL_OK);
  // The two characters need 4 of the 8 bytes in buf, so the handle is the only thing left to
  // object to.
  EXPECT_EQ(lxIntlTranslateStr(&fake, 1252, "ab", 2, 1200, buf, &size, 0), LXINTL_ERR_HANDLE);
  EXPECT_EQ(lxIntlStrCmp(&fake, 1200, "a", 1, "b", 1, 0, &result), LXINTL_ERR_HANDLE);
  EXPECT_EQ(lxIntlSplitStr(&fake, 1200, "abcd", 2, &len), LXINTL_ERR_HANDLE);
  EXPECT_EQ(lxIntlNormalizeStr(&fake, 1200, buf, 1), LXINTL_ERR_HANDLE);
  uint8_t highest = 0;
  EXPECT_EQ(lxIntlHighestChar(&fake, 1252, 0, &highest), LXINTL_ERR_HANDLE);
  EXPECT_EQ(highest, 255);
}

TEST_F(HandleTest, TerminateAnswersTheCloseResultAndClearsTheHandle) {
  lxgen::TableFileWriter w;
  w.addTranslation(identityToUnicode(1252));
  writeBytes(file("LXINTL.TB"), build(w));
  const int before = openFileCount();
  LXINTL_HANDLE h = nullptr;
  ASSERT_EQ(lxIntlInit(folder().c_str(), 0, "en", &h), LXINTL_OK);
  // The table file stays open as long as the handle lives, because tables are read from it on
  // demand.
  EXPECT_EQ(openFileCount(), before + 1);
  EXPECT_EQ(lxIntlTerminate(h), FW_OK);
  EXPECT_EQ(openFileCount(), before);
}

TEST_F(HandleTest, DamagedTablesGiveCodesOrUnknownWeightsNeverReadsPastThem) {
  // Weights that point at expansion and contraction records that are not there.
  lxgen::TableFileWriter w;
  for (uint8_t v = 0; v < 4; ++v) {
    lxgen::CollationTables c = collation("en", v, 'a');
    // Weights are stored low byte first: x gets 0xC005 and y gets 0xA007.
    c.weights[2 * 'x'] = 0x05;
    c.weights[2 * 'x' + 1] = 0xC0;  // expansion 5, no expansion table
    c.weights[2 * 'y'] = 0x07;
    c.weights[2 * 'y' + 1] = 0xA0;  // contraction 7, no contraction table
    if (v == 1) {
      c.expansions = {0, 0, 'a', 0, 'b', 0};  // one record: expansion 5 is past it
      c.contractions = {'y', 0, 'y', 0, 5, 0};
    }
    w.addCollation(c);
  }
  writeBytes(file("LXINTL.TB"), build(w));
  Handle h;
  ASSERT_EQ(h.open(folder(), "en"), LXINTL_OK);
  // Flags 0 meet variant 0, which has neither table. Flags 1 meet variant 1, whose tables hold one
  // record each, too few for the numbers asked for.
  for (uint16_t flags : {0, 1}) {
    // Both weigh 0x0FFF: ordered by their codes, after every known weight.
    EXPECT_EQ(lxtest::compare(h, u"x", u"y", flags), -1) << flags;
    EXPECT_EQ(lxtest::compare(h, u"y", u"x", flags), 1) << flags;
    // z keeps its plain weight of 122, below 0x0FFF, so x sorts after it although its code is
    // lower.
    EXPECT_EQ(lxtest::compare(h, u"x", u"z", flags), 1) << flags;
    // len goes in as 4, the bytes of both units, and comes back as 2, so the cut stays between y
    // and a.
    uint16_t len = 4;
    EXPECT_EQ(lxIntlSplitStr(h, 1200, "y\0a\0", 2, &len), LXINTL_OK);
    EXPECT_EQ(len, 2);
  }

  // A weight table that claims more bytes than the file has.
  Bytes b = build(w);
  const uint32_t dir = platform::readLE<uint16_t>(b.data() + 12);
  // The weight table's size is a 32-bit value 6 bytes into the entry. The handle still opens, and
  // the first comparison, which has to read the table, reports the end of the file.
  platform::writeLE<uint32_t>(b.data() + dir + 6, 0x7FFFFFFF);
  writeBytes(file("LXINTL.TB"), b);
  Handle damaged;
  ASSERT_EQ(damaged.open(folder(), "en"), LXINTL_OK);
  uint32_t code = 0;
  lxtest::compare(damaged, u"a", u"b", 0, &code);
  EXPECT_EQ(code, FW_ERR_END_OF_FILE);
}

TEST_F(HandleTest, ShiftJisReadErrorsEndTheCallInsteadOfGuessing) {
  // A 932 table whose double-byte area is said to run past the end of the file: only
  // its head can be read.
  lxgen::TableFileWriter w;
  lxgen::TranslationTable t{932, LXINTL_SET_UNICODE, {}};
  for (unsigned b = 0; b < 256; ++b) lxgen::put16(t.data, uint16_t(b < 0x80 ? b : '?'));
  w.addTranslation(t);
  Bytes b = build(w);
  const uint32_t dir = platform::readLE<uint16_t>(b.data() + 4);
  platform::writeLE<uint16_t>(b.data() + dir + 6, 0x4000);  // size 0x4000 instead of 512
  writeBytes(file("LXINTL.TB"), b);
  Handle h;
  ASSERT_EQ(h.open(folder(), "en"), LXINTL_OK);
  uint32_t code = 0;
  EXPECT_EQ(lxtest::unitsOf(lxtest::translate(h, 932, "AB", 1200, &code)), u"AB");
  EXPECT_EQ(code, LXINTL_OK);
  char out[16];
  uint32_t size = sizeof out;
  // The library is called directly because lxtest::translate empties its result on failure and
  // would hide the partial size. A comes from the head and gives 2 bytes; the pair 0x82 0xA0 then
  // needs the area that cannot be read.
  EXPECT_EQ(lxIntlTranslateStr(h, 932, "A\x82\xA0", 3, 1200, out, &size, 0), FW_ERR_END_OF_FILE);
  EXPECT_EQ(size, 2u);  // what was written before the failure
}

}  // namespace
