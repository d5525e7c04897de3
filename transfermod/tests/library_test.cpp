// The library entry: its language library is loaded once and let go by the last exit.
#include "transfertest.h"

#include "platform/resources.h"
#include "transfermod/transferstrings.h"

TEST(LibraryEntry, LoadsTheLanguageLibraryOnceAndFreesItAtTheLastExit) {
  const QByteArray previous = qgetenv("ORVO_LANG_PATH");
  qputenv("ORVO_LANG_PATH", TRANSFER_TEST_LANG_DIR);
  platform::ResourceModule& module = TransferResources();
  EXPECT_EQ(TransferString(IDS_EXPORT_COMPLETE), QString("Export complete."));
  EXPECT_FALSE(module.hasLanguageLibrary());

  EXPECT_EQ(InitImpExp5DLL(), &module);
  ASSERT_TRUE(module.hasLanguageLibrary()) << module.errorString().toStdString();
  const QString path = module.languageLibraryPath();
  EXPECT_EQ(InitImpExp5DLL(), &module);  // a second caller
  EXPECT_EQ(module.languageLibraryPath(), path);
  EXPECT_EQ(TransferString(IDS_EXPORT_COMPLETE), QString::fromUtf8("Exportación completa."));
  EXPECT_EQ(TransferString(IDS_EXPORT_OPEN_ERROR), QString("Export Error: Unable to open file for export."));

  TermImpExp5DLL();
  EXPECT_TRUE(module.hasLanguageLibrary());  // the first caller still holds it
  TermImpExp5DLL();
  EXPECT_FALSE(module.hasLanguageLibrary());
  EXPECT_EQ(TransferString(IDS_EXPORT_COMPLETE), QString("Export complete."));
  TermImpExp5DLL();  // one exit too many does no harm
  EXPECT_FALSE(module.hasLanguageLibrary());

  if (previous.isNull())
    qunsetenv("ORVO_LANG_PATH");
  else
    qputenv("ORVO_LANG_PATH", previous);
}
