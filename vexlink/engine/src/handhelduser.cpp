/*
 * Holds the handheld's user block between reading and writing, and links it to the accounts on the
 * PC. Read fills the block, Match finds the account by name and then by id, and the setters change
 * only the copy held here. listChanged_ records that the user list needs saving.
 */
#include "vexlink/handhelduser.h"
#include "platform/paths.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cstring>

#include "conduitreg/conduitreg.h"
#include "deskcore/usermgr.h"
#include "synclog/synclog.h"
#include "userstore/userstore.h"
#include "vexlink/handheldtext.h"

namespace vexlink {

int32_t CHandheldUser::Read() {
  std::memset(block_.name, 0, sizeof block_.name);
  std::memset(block_.password, 0, sizeof block_.password);
  const int32_t result = SyncReadUserBlock(&block_);
  read_ = result == 0;
  return result;
}

void CHandheldUser::SetBlock(const SyncUserBlock& block, bool read) {
  block_ = block;
  read_ = read;
}

QString CHandheldUser::GetHandheldName() const { return fieldText(block_.name); }

QByteArray CHandheldUser::GetPassword() const {
  if (block_.passwordLength == 0) return {};
  return QByteArray(reinterpret_cast<const char*>(block_.password), 32);
}

// A null user with result 0 means no account was found. An account with result 0 is accepted, even
// one with another id as long as it is not installed; an installed one with another id can give
// kMatchInstalledOtherId.
int32_t CHandheldUser::Match(CUser*& user, bool verbose, const QString& root) {
  user = nullptr;
  const QString name = GetHandheldName();
  users_->FindName(name, user);
  if (user) {
    if (verbose) LogWriteEntry("Found user name", synclog::kPlain, 0);
    const QString folder = CUserMgr::SafeUserFolderPath(root, user->GetDirectory());
    if (folder.isEmpty() || (!QFileInfo(folder).isDir() && !platform::makePrivateFolder(folder))) {
      if (verbose) LogWriteEntry("   Failed to create user directory", synclog::kPlain, 0);
      return 0;
    }
    if (user->GetID() != block_.userId) {
      if (verbose) LogWriteEntry("User ID mismatch", synclog::kPlain, 0);
      return user->IsInstalled() ? kMatchInstalledOtherId : 0;
    }
    return 0;
  }
  users_->FindID(block_.userId, user);
  if (user) {
    // The id is known under another name, so the account takes the handheld's name, and
    // listChanged_ asks for a later save.
    user->SetName(name);
    listChanged_ = true;
    if (verbose) LogWriteEntry("   Renaming handheld user", synclog::kPlain, 0);
  }
  return 0;
}

bool CHandheldUser::IsSamePc() const {
  const int32_t pc = CondRegReadPcId();
  // Unknown counts as the same PC: either this PC has no id yet, or the block names no last PC.
  return pc == -1 || block_.lastPcId == 0 || uint32_t(pc) == block_.lastPcId;
}

uint32_t CHandheldUser::AssignPcId() {
  int32_t pc = CondRegReadPcId();
  if (pc == -1) {
    QRandomGenerator random(uint32_t(QDateTime::currentSecsSinceEpoch()));
    // The mask keeps the id non-negative, and 0 is drawn again because IsSamePc reads it as no PC.
    do {
      pc = int32_t(random.generate() & 0x7FFFFFFF);
    } while (pc == 0 || pc == -1);
    CondRegWritePcId(pc);
  }
  return uint32_t(pc);
}

void CHandheldUser::StampTime() { block_.lastSyncTime = uint32_t(QDateTime::currentSecsSinceEpoch()); }

void CHandheldUser::SetName(const QString& name) {
  if (name.isEmpty() || name.size() > 64) return;
  setFieldText(block_.name, sizeof block_.name, name);
  block_.nameLength = uint32_t(strnlen(block_.name, sizeof block_.name));
}

void CHandheldUser::SetUserId(uint32_t id) {
  if (id != 0) block_.userId = id;
}

void CHandheldUser::SetPasswordBytes(const QByteArray& stored) {
  std::memset(block_.password, 0, sizeof block_.password);
  std::memcpy(block_.password, stored.constData(),
              std::min<size_t>(sizeof block_.password, size_t(stored.size())));
  block_.passwordLength = uint32_t(std::min<qsizetype>(stored.size(), 32));
}

namespace {
constexpr char kSection[] = "Vexlink Manager";
constexpr char kPrimaryPc[] = "PrimaryPC";
}  // namespace

int ReadPrimaryStatus(const CUser& user) {
  int32_t value = 2;
  UserStoreReadInt(user.GetID(), kSection, kPrimaryPc, &value, 2);
  // A stored value outside 0 to 2 reads as 2, so callers can index with the result.
  return value >= 0 && value <= 2 ? value : 2;
}

void WritePrimaryStatus(const CUser& user, int value) {
  if (value < 0 || value > 2) value = 2;
  UserStoreWriteString(user.GetID(), kSection, kPrimaryPc, QByteArray::number(value).constData());
}

}  // namespace vexlink
