#pragma once
// One Vexlink operation of the mail conduit: the handheld's outbox sent through the
// desktop mail system, the desktop inbox brought to the handheld, read and delete marks
// kept in step, and mail.dat remembering what went where. CMailSync is the base of every
// mail-system adapter; the adapters replace the mail-system operations.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "conduitapi/conduit_api.h"
#include "mailconduit/message.h"
#include "mailconduit/recordformat.h"

namespace mailconduit {

class CMailSettings;

// Codes of the conduit itself.
constexpr int32_t kNoRecordBuffer = 4104;
constexpr int32_t kMessageToRecordFailed = 4111;
constexpr int32_t kRecordToMessageFailed = 4112;
constexpr int32_t kUnknownSyncType = 4114;
constexpr int32_t kEntryPointMissing = 4352;

// The synchronisation API's "no such database / no more records".
constexpr int32_t kNoMore = 0x4003;

bool IsCommsError(int32_t code);

// An adapter library's path: in the program's library folder (ORVO_LIB_DIR, else the
// program's ../lib).
QString adapterLibraryPath(const QString& fileName);

// The settings store could not be read: "-- Mail", then the store's reason (naming
// sync.ini) as a desktop failure.
void LogSettingsFailure(const CMailSettings& settings);

class CMailSync {
 public:
  CMailSync(vexlink::ProgressCallback callback, const vexlink::SyncProperties& properties,
            CMailSettings& settings);
  virtual ~CMailSync();
  CMailSync(const CMailSync&) = delete;
  CMailSync& operator=(const CMailSync&) = delete;

  // The run: 0 after a run that ended well (log kind 20), the failing code otherwise.
  int32_t RunSync();

  // The mail-system operations. The base logs its line and fails.
  virtual int32_t SendMail(CMessage& message);
  // On 0 the current id or reference names the next inbox message, or is empty.
  virtual int32_t FindNext();
  virtual int32_t DeleteCurrent();
  virtual int32_t MarkCurrentRead();
  // On 0 current() holds a new message filled from the desktop message.
  virtual int32_t ReadCurrent();
  virtual int32_t FreeReadMessage();
  virtual int32_t ResolveName(const QString& name, QString* displayName, QString* address);
  virtual int32_t ForwardCommand(uint32_t first, uint32_t second);
  virtual bool KeepsMessageIds() const { return false; }
  virtual void BuildOutgoing(const CMessage& message);
  virtual void ConvertIncoming(CMessage& message);
  virtual void ParseDate(uint32_t* time);
  virtual void FormatDate(uint32_t time);
  virtual void ReleaseOutgoing();
  virtual int32_t Logon();
  virtual int32_t Logoff();

  // Writes a desktop mail system failure: the header once per operation, the text with
  // kind 13, then the message's description.
  void LogMailError(uint32_t textId, const CMessage* message = nullptr);
  // "\tFrom: name, m/d/yyyy, subject", at most 128 characters.
  static QString DescribeMessage(const CMessage& message);

  // For the adapters and tests.
  CMessageMgr& list() { return list_; }
  CFilter& filter() { return filter_; }
  const CMailSettings& settings() const { return settings_; }
  const QString& currentId() const { return currentId_; }
  std::unique_ptr<CMessage>& current() { return current_; }
  static void resetRoomBudget();

 protected:
  void yield();
  QString conduitFolder() const;
  QString mailDatPath() const;

  std::unique_ptr<CMailRecordFormat> recordFormat_;
  vexlink::ProgressCallback callback_;
  vexlink::SyncProperties properties_;
  QByteArray databaseName_;
  CMessageMgr list_;
  std::unique_ptr<CMessage> current_;
  CFilter filter_;
  uint8_t database_ = 0;
  // The desktop message in hand: its id (MAPI) or reference (VIM), and the listed
  // message it belongs to, for the log.
  QString currentId_;
  uint32_t reference_[2] = {0, 0};
  const CMessage* currentListed_ = nullptr;
  CMailSettings& settings_;

 private:
  void makeCurrent(const CMessage& listed);
  void logError(uint32_t textId, int kind, const CMessage* message = nullptr);
  void logNote(uint32_t textId, const CMessage& message);
  void loadMailDat();
  void saveMailDat(int32_t* code);
  void readPreferences();
  int32_t sendOutbox();
  int32_t twoWayExchange();
  int32_t replacement();
  int32_t presence();
  int32_t fetchInbox();
  int32_t applyHandheldChanges();
  int32_t deleteOnHandheld();
  int32_t readMarks();
  int32_t copyNewMessages();
  void handheldDeletion(CMessage& record);
  int32_t handheldChange(std::unique_ptr<CMessage> record);
  int32_t writeToHandheld(CMessage& message);
  bool recordIds(std::vector<uint32_t>* ids, int32_t* code);
  bool readRecord(int32_t code, const SyncRecordBlock& block, MailRecord* record) const;

  std::vector<uint8_t> buffer_;
  // mail.dat could not be read whole: moved aside before the save.
  bool mailDatDamaged_ = false;
  QString mailDatDamage_;
};

}  // namespace mailconduit
