// The shared library as a caller sees it: loaded by path, its C exports found by name,
// and the generated table file found next to it.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "langtext/lxintl.h"
#include "platform/library.h"
#include "testsupport/testenv.h"

namespace {

TEST(LangtextLibrary, ExportsWorkWithTheTableFileBesideTheLibrary) {
  platform::Library lib(testsupport::builtLibrary("liblangtext.so"));
  ASSERT_TRUE(lib.isLoaded()) << lib.errorString().toStdString();
  for (const char* name :
       {"lxIntlInit", "lxIntlTerminate", "lxIntlTranslateStr", "lxIntlStrCmp", "lxIntlSplitStr",
        "lxIntlHighestChar", "lxIntlNormalizeStr", "lxIntlCompressUnicode", "lxIntlDecompressUnicode",
        "lxIntlGetCompUnicodeNoOfBytes", "lxIntlUnloadTables"}) {
    EXPECT_NE(lib.symbol(name), nullptr) << name;
  }
  // Nothing but the C interface is exported.
  EXPECT_EQ(lib.symbol("_ZN8langtext11validHandleEPK12LxIntlHandle"), nullptr);

  auto init = lib.function<decltype(&lxIntlInit)>("lxIntlInit");
  auto terminate = lib.function<decltype(&lxIntlTerminate)>("lxIntlTerminate");
  auto translate = lib.function<decltype(&lxIntlTranslateStr)>("lxIntlTranslateStr");
  auto strcmp16 = lib.function<decltype(&lxIntlStrCmp)>("lxIntlStrCmp");
  ASSERT_TRUE(init && terminate && translate && strcmp16);
  const QString folder = QFileInfo(lib.path()).absolutePath();
  LXINTL_HANDLE h = nullptr;
  ASSERT_EQ(init(folder.toUtf8().constData(), 0, "de", &h), LXINTL_OK);
  char out[16];
  uint32_t size = sizeof out;
  ASSERT_EQ(translate(h, 1252, "\xC4pfel", 5, 1200, out, &size, 0), LXINTL_OK);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(uint8_t(out[0]), 0xC4);
  int16_t result = 0;
  EXPECT_EQ(strcmp16(h, 1252, "\xC4pfel", 5, "Birne", 5, 0, &result), LXINTL_OK);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(terminate(h), 0u);
}

}  // namespace
