/*
 * Exercises CComponentDoc and the device-name check: which export paths are accepted, when the
 * revert command is enabled, and how the undo buffer and the archive state behave. Questions to
 * the user go to a MessageBoxScript, so the expected boxes and their answers are queued before the
 * call that shows them. The revert test supplies its own change count by overriding
 * GetModifyCount.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "deskcore/componentdoc.h"
#include "platform/atomicfile.h"
#include "platform/messagebox.h"
#include "rectables/memo.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/testenv.h"

TEST(ComponentDoc, DeviceNamesAreRefusedAsExportFiles) {
  const struct {
    const char* path;
    bool device;
  } cases[] = {
      {"/home/ann/CON.csv", true},
      {"CON.csv", true},
      {"lpt1", true},
      {"a:nul.txt", true},
      {"C:\\out\\Aux.txt", true},
      {"clock$.dat", true},
      {"com4.x.y", false},
      {"com4.txt", true},
      {"console.csv", false},
      {"com5.txt", false},
      {"/tmp/prn/data.csv", false},
      {"nul.", true},
      {"lpt4", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsDeviceFileName(c.path), c.device) << c.path;
}

TEST(ComponentDoc, CheckExportFileSaysWhyAndAsksBeforeReplacing) {
  testsupport::TestEnvironment env;
  CComponentDoc doc;
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect("Export failed: /tmp/x/CON.csv is an invalid filename.");
    EXPECT_FALSE(doc.CheckExportFile("/tmp/x/CON.csv"));
  }
  const QString path = env.path("out/records.csv");
  EXPECT_TRUE(doc.CheckExportFile(path)) << "a new file needs no question";
  ASSERT_TRUE(platform::writeFileAtomically(path, "old"));
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect(path + "\nThis file already exists.\nDo you want to replace it?", platform::IDNO);
    // Boxes are answered in the order queued: IDNO makes the first call below refuse the path,
    // IDYES makes the second accept it.
    boxes.expect("already exists", platform::IDYES);
    EXPECT_FALSE(doc.CheckExportFile(path));
    EXPECT_TRUE(doc.CheckExportFile(path));
    EXPECT_EQ(boxes.shown()[0].type & platform::MB_TYPEMASK, platform::MB_YESNO);
    EXPECT_EQ(boxes.shown()[0].type & platform::MB_ICONMASK, platform::MB_ICONWARNING);
  }
}

namespace {
class CountingDoc : public CComponentDoc {
 public:
  int changes = 0;
  int GetModifyCount() override { return changes; }
};
}  // namespace

TEST(ComponentDoc, RevertIsEnabledOnlyWithUnsavedChanges) {
  CountingDoc doc;
  platform::CommandUI ui(ID_FILE_REVERT);
  ASSERT_TRUE(doc.OnCmdMsg(ID_FILE_REVERT, platform::CmdMsg::Update, &ui));
  EXPECT_EQ(ui.enabled(), false);
  doc.changes = 2;
  // A fresh CommandUI, so that the enabled state cannot be left over from the first update.
  platform::CommandUI again(ID_FILE_REVERT);
  doc.OnCmdMsg(ID_FILE_REVERT, platform::CmdMsg::Update, &again);
  EXPECT_EQ(again.enabled(), true);
  EXPECT_EQ(CComponentDoc().GetModifyCount(), 0);
}

TEST(ComponentDoc, UndoBufferIsMadeOnceAndArchiveFollowsThePath) {
  CComponentDoc doc;
  CUndoDeleteInfo* undo = doc.GetUndoObject();
  ASSERT_NE(undo, nullptr);
  EXPECT_EQ(doc.GetUndoObject(), undo);
  rectables::CMemoTable table;
  auto* memo = new rectables::CMemoRecord(table);
  table.AppendBlankRecord(*memo);
  undo->Add(memo, 0);  // the document's buffer frees it with the document
  EXPECT_FALSE(doc.IsArchive());
  // The assignment has to reach the document's own path, so GetArchiveFile must hand out a
  // reference, not a copy.
  doc.GetArchiveFile() = "/data/old.dba";
  EXPECT_TRUE(doc.IsArchive());
}
