// The sync-action choice of the three conduits: the radio each dialog opens on, what OK
// and Cancel store, and CfgConduit's argument checks in their order.
#include <gtest/gtest.h>

#include "conduitui/entrypoints.h"

using conduitui::ActionChoice;
using conduitui::ActionDialog;

namespace {

// Plays a dialog: records what it was opened with, then answers as told.
struct ScriptedDialog {
  bool ok = true;
  int pick = -1;  // the radio clicked; -1 leaves the opening one
  bool makeDefault = false;
  int openedOn = -2;
  QString shownName;
  ActionDialog shownDialog = ActionDialog::Record;

  conduitui::ActionDialogRunner runner() {
    return [this](ActionDialog dialog, const QString& name, ActionChoice& choice) {
      shownDialog = dialog;
      shownName = name;
      openedOn = choice.radio;
      if (pick != -1) choice.radio = pick;
      choice.makeDefault = makeDefault;
      return ok;
    };
  }
};

}  // namespace

TEST(SyncAction, RadioOpenedAndTypeStoredPerDialog) {
  struct Case {
    ActionDialog dialog;
    int32_t type;
    int radio;
  } opened[] = {
      {ActionDialog::Record, 0, 0},  {ActionDialog::Record, 1, 0},  {ActionDialog::Record, 3, 1},
      {ActionDialog::Record, 2, 2},  {ActionDialog::Record, 5, 3},  {ActionDialog::Record, 6, 3},
      {ActionDialog::Record, -1, 3}, {ActionDialog::Backup, 2, 0},  {ActionDialog::Backup, 3, 1},
      {ActionDialog::Backup, 5, 2},  {ActionDialog::Backup, 0, 2},  {ActionDialog::Install, 3, 0},
      {ActionDialog::Install, 4, 1}, {ActionDialog::Install, 6, 1},
  };
  for (const Case& c : opened)
    EXPECT_EQ(conduitui::radioForSyncType(c.dialog, c.type), c.radio) << int(c.dialog) << "/" << c.type;

  const std::vector<int32_t> record = {0, 3, 2, 6, -1};
  const std::vector<int32_t> backup = {2, 3, 6, -1};
  const std::vector<int32_t> install = {3, 6, -1};
  for (int r = 0; r < 5; ++r) EXPECT_EQ(conduitui::syncTypeForRadio(ActionDialog::Record, r), record[r]) << r;
  for (int r = 0; r < 4; ++r) EXPECT_EQ(conduitui::syncTypeForRadio(ActionDialog::Backup, r), backup[r]) << r;
  for (int r = 0; r < 3; ++r)
    EXPECT_EQ(conduitui::syncTypeForRadio(ActionDialog::Install, r), install[r]) << r;
  EXPECT_EQ(conduitui::syncTypeForRadio(ActionDialog::Record, -1), -1);
}

// ConfigureConduit with sync type 5 opens on "Do nothing"; the second radio with "Set as
// default" stores 3 and scope 1.
TEST(SyncAction, ConfigureOnThePreferenceRecord) {
  vexlink::SyncPreferenceRecord record{};
  record.syncType = 5;
  record.scope = 2;
  ScriptedDialog dialog;
  dialog.pick = 1;
  dialog.makeDefault = true;
  EXPECT_EQ(conduitui::configure(ActionDialog::Record, &record, "Expense", dialog.runner()), 0);
  EXPECT_EQ(dialog.openedOn, 3);
  EXPECT_EQ(dialog.shownName, "Expense");
  EXPECT_EQ(record.syncType, 3);
  EXPECT_EQ(record.scope, 1);

  // Without "Set as default": this operation only.
  dialog.makeDefault = false;
  dialog.pick = 2;
  EXPECT_EQ(conduitui::configure(ActionDialog::Record, &record, "Expense", dialog.runner()), 0);
  EXPECT_EQ(dialog.openedOn, 1);
  EXPECT_EQ(record.syncType, 2);
  EXPECT_EQ(record.scope, 2);

  // Cancel: -1, the type as it was, the scope cleared first.
  dialog.ok = false;
  dialog.pick = 0;
  EXPECT_EQ(conduitui::configure(ActionDialog::Record, &record, "Expense", dialog.runner()), -1);
  EXPECT_EQ(record.syncType, 2);
  EXPECT_EQ(record.scope, 0);

  // OK with no radio chosen counts as Cancel.
  vexlink::SyncPreferenceRecord none{};
  none.syncType = 3;
  ScriptedDialog empty;
  empty.pick = -1;
  const auto clearRadio = [&](ActionDialog d, const QString& n, ActionChoice& c) {
    empty.runner()(d, n, c);
    c.radio = -1;
    return true;
  };
  EXPECT_EQ(conduitui::configure(ActionDialog::Install, &none, "Install", clearRadio), -1);
  EXPECT_EQ(none.syncType, 3);
}

TEST(SyncAction, ConfigureOnTheConfigurationRecord) {
  vexlink::ConduitConfigRecord record{};
  record.version = 1;
  record.size = 352;
  record.permanentPreference = 2;
  record.currentPreference = 3;  // the temporary one
  record.syncType = 3;
  record.scope = 2;
  ScriptedDialog dialog;
  dialog.pick = 0;
  EXPECT_EQ(conduitui::configure(ActionDialog::Backup, &record, "System", dialog.runner()), 0);
  EXPECT_EQ(dialog.shownDialog, ActionDialog::Backup);
  EXPECT_EQ(dialog.openedOn, 1);
  EXPECT_EQ(record.syncType, 2);
  EXPECT_EQ(record.scope, 2);
  EXPECT_EQ(record.currentPreference, 3);

  dialog.ok = false;
  EXPECT_EQ(conduitui::configure(ActionDialog::Install, &record, "Install", dialog.runner()), -1);
  EXPECT_EQ(record.syncType, 2);
  EXPECT_EQ(record.scope, 2);
}

TEST(SyncAction, ConfigurationRecordChecksInOrder) {
  vexlink::ConduitConfigRecord good{};
  good.version = 1;
  good.size = 352;
  vexlink::ConduitConfigRecord version2 = good;
  version2.version = 2;
  const int32_t size352 = 352;
  const int32_t size351 = 351;
  struct Case {
    int32_t request;
    const vexlink::ConduitConfigRecord* record;
    const int32_t* size;
    int32_t expected;
  } cases[] = {
      {1, nullptr, nullptr, 4212},     // no record comes first
      {1, &version2, nullptr, 4216},   // then the size pointer
      {1, &version2, &size351, 4218},  // then the size
      {1, &version2, &size352, 4217},  // then the request
      {0, &version2, &size352, 4219},  // then the version
      {0, &good, &size352, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(conduitui::checkConfigRecord(c.request, c.record, c.size), c.expected);
}
