// The choice of sync type, as one table: conduit kind x where the choice comes from x
// the situation of the operation.
#include <gtest/gtest.h>

#include "conduitreg/conduitreg.h"
#include "deskcore/user.h"
#include "fixture.h"
#include "vexlink/conduitdll.h"
#include "vexlink/handhelduser.h"

using namespace vexlink;

namespace {

enum class Kind { Record, Install, Backup };
enum class Source { Temporary, Permanent, Default };
// The loop below turns each value into a handheld block and a user. Two pairs are close: Profile
// differs from SamePc just by the user's id, 100 instead of 1000, and CreatedNow differs from
// OtherPc just by the account-created flag.
enum class Situation { SamePc, OtherPc, Profile, CreatedNow, NoUserLastPc, NoUserNew };

// Default rows ignore action, as no preference is set for them. A type of -1 means the output
// value is not compared. chosen is the return value and is independent of type: some Install and
// Backup rows expect type 6 together with false.
struct Row {
  Kind kind;
  Source source;
  uint32_t action;
  Situation situation;
  int32_t type;
  bool chosen;
};

constexpr uint32_t kThisPc = 77;
constexpr uint32_t kCreator = 0x6D656D6F;

std::unique_ptr<CConduitDLL> makeConduit(Kind kind) {
  CConduitDLL::Entry e;
  e.creator = kCreator;
  e.library = vxtest::conduitLibrary("vxtest_v101");  // gives no default: 0, 4 and 5 apply
  if (kind == Kind::Install) return std::make_unique<CInstallConduitDLL>(e, 1);
  if (kind == Kind::Backup) return std::make_unique<CBackupConduitDLL>(e);
  return std::make_unique<CConduitDLL>(e);
}

}  // namespace

TEST(ChooseSyncType, Table) {
  vxtest::World world;
  // Makes 77 the id of this PC, so a block with last PC 77 counts as the same PC and one with 55
  // as another.
  CondRegWritePcId(int32_t(kThisPc));
  using K = Kind;
  using S = Source;
  using W = Situation;
  // Example: Record, Default, CreatedNow gives user id 1000, last PC 55 and the created flag, and
  // expects type 2; the same block without the flag is the OtherPc row and expects 1.
  const Row rows[] = {
      {K::Record, S::Temporary, 0, W::SamePc, 0, true},
      {K::Record, S::Temporary, 0, W::OtherPc, 1, true},
      {K::Record, S::Temporary, 0, W::Profile, 0, true},
      {K::Record, S::Temporary, 0, W::CreatedNow, 1, true},
      {K::Record, S::Temporary, 2, W::OtherPc, 2, true},
      {K::Record, S::Temporary, 7, W::SamePc, -1, false},
      {K::Record, S::Permanent, 0, W::SamePc, 0, true},
      {K::Record, S::Permanent, 0, W::OtherPc, 1, true},
      {K::Record, S::Permanent, 1, W::CreatedNow, 3, true},
      {K::Record, S::Permanent, 3, W::SamePc, 6, true},
      {K::Record, S::Default, 0, W::SamePc, 0, true},
      {K::Record, S::Default, 0, W::OtherPc, 1, true},
      {K::Record, S::Default, 0, W::Profile, 3, true},
      {K::Record, S::Default, 0, W::CreatedNow, 2, true},
      {K::Record, S::Default, 0, W::NoUserLastPc, 1, true},
      {K::Record, S::Default, 0, W::NoUserNew, 0, true},
      {K::Install, S::Temporary, 0, W::SamePc, 4, true},
      {K::Install, S::Temporary, 0, W::Profile, 7, true},
      {K::Install, S::Temporary, 3, W::SamePc, 6, false},
      {K::Install, S::Permanent, 1, W::OtherPc, 4, true},
      {K::Install, S::Permanent, 3, W::OtherPc, 6, false},
      {K::Install, S::Default, 0, W::SamePc, 4, true},
      {K::Install, S::Default, 0, W::Profile, 7, true},
      {K::Install, S::Default, 0, W::CreatedNow, 4, true},
      {K::Backup, S::Temporary, 1, W::SamePc, 4, true},
      {K::Backup, S::Temporary, 2, W::OtherPc, 5, true},
      {K::Backup, S::Temporary, 3, W::SamePc, 6, false},
      {K::Backup, S::Temporary, 0, W::SamePc, -1, false},
      {K::Backup, S::Permanent, 2, W::Profile, 5, true},
      {K::Backup, S::Permanent, 0, W::SamePc, -1, false},
      {K::Backup, S::Default, 0, W::SamePc, 5, true},
      {K::Backup, S::Default, 0, W::CreatedNow, 5, true},
  };
  int index = 0;
  for (const Row& row : rows) {
    // A failed check names its row, counted from 0 in table order.
    SCOPED_TRACE(testing::Message() << "row " << index++);
    CUser user;
    const bool profile = row.situation == W::Profile;
    user.SetID(profile ? 100 : 1000);
    user.SetInstall(1);
    SyncUserBlock block{};
    block.userId = user.GetID();
    block.lastPcId =
        row.situation == W::OtherPc || row.situation == W::CreatedNow || row.situation == W::NoUserLastPc
            ? 55
            : (row.situation == W::NoUserNew ? 0 : kThisPc);
    // Overrides the id copied above: both NoUser situations have user id 0 and are told apart by
    // the last PC, 55 or 0.
    if (row.situation == W::NoUserLastPc || row.situation == W::NoUserNew) block.userId = 0;
    CHandheldUser handheld(nullptr);
    handheld.SetBlock(block);
    handheld.SetAccountCreated(row.situation == W::CreatedNow);
    if (row.source == S::Temporary) user.SetTempSyncPreference(kCreator, UserSyncAction(row.action));
    if (row.source == S::Permanent) user.SetPermSyncPreference(kCreator, UserSyncAction(row.action));
    auto conduit = makeConduit(row.kind);
    // Reset for each row, so a result left by the row before cannot satisfy the check.
    int32_t type = -1;
    const bool chosen = conduit->ChooseSyncType(handheld, user, nullptr, type);
    EXPECT_EQ(chosen, row.chosen);
    if (row.type >= 0) {
      EXPECT_EQ(type, row.type);
    }
    // A temporary preference serves exactly one operation.
    UserSyncAction left{};
    EXPECT_EQ(user.FindTempSyncPreference(kCreator, left), -1);
    // Using up a temporary preference marks the list as changed, even in rows where no type is
    // chosen; permanent and default choices leave it unmarked.
    EXPECT_EQ(handheld.ListChanged(), row.source == S::Temporary);
  }
}
