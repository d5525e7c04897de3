#pragma once
// The handheld's user block for one Vexlink operation and the tests the operation makes
// on it.
#include <QString>
#include <cstdint>

#include "syncapi/syncapi.h"
#include "vexlink/vexlink_engine_export.h"

class CUser;
class CUserMgr;

namespace vexlink {

// Result of Match when an installed user of that name has another id.
constexpr int32_t kMatchInstalledOtherId = 0x800D;

class VEXLINK_ENGINE_EXPORT CHandheldUser {
 public:
  explicit CHandheldUser(CUserMgr* users) : users_(users) {}

  // Zeroes name and password, reads the block and remembers whether that worked.
  int32_t Read();
  // For tests and the relay: a block as if read.
  void SetBlock(const SyncUserBlock& block, bool read = true);
  const SyncUserBlock& Block() const { return block_; }
  bool BlockRead() const { return read_; }

  // The handheld's user name: at most the field's width, from Windows-1252.
  QString GetHandheldName() const;
  uint32_t UserId() const { return block_.userId; }
  uint32_t LastPcId() const { return block_.lastPcId; }
  bool HasPassword() const { return block_.passwordLength > 0; }
  // The stored form the block carries (32 bytes), empty when it has none.
  QByteArray GetPassword() const;

  // Finds the desktop account: by name, else by id (the account then takes the
  // handheld's name). 0 with *user set or null; kMatchInstalledOtherId.
  int32_t Match(CUser*& user, bool verbose, const QString& root);
  bool HasNoUser() const { return read_ && block_.userId == 0; }
  bool HasProfileData() const { return block_.userId == 0 && block_.lastPcId != 0; }
  // This PC has no id yet, the handheld has none, or the two are equal.
  bool IsSamePc() const;
  // This PC's id, made and stored on first use.
  static uint32_t AssignPcId();
  void StampTime();

  bool AccountCreated() const { return accountCreated_; }
  void SetAccountCreated(bool created) { accountCreated_ = created; }
  bool ListChanged() const { return listChanged_; }
  void SetListChanged() { listChanged_ = true; }

  void SetName(const QString& name);
  void SetUserId(uint32_t id);
  void SetPasswordBytes(const QByteArray& stored);

  CUserMgr* Users() const { return users_; }

 private:
  CUserMgr* users_;
  SyncUserBlock block_{};
  bool read_ = false;
  bool accountCreated_ = false;
  bool listChanged_ = false;
};

// Primary status of a desktop user (0 not, 1 this PC, 2 undecided), in the user store.
VEXLINK_ENGINE_EXPORT int ReadPrimaryStatus(const CUser& user);
VEXLINK_ENGINE_EXPORT void WritePrimaryStatus(const CUser& user, int value);

}  // namespace vexlink
