/*
 * Carries out one mail synchronization between a desktop mail system and the mail database on the
 * handheld. RunSync loads the settings, logs on, reads the saved message list, opens the database,
 * sends the outbox and then runs either a two-way exchange or a replacement; the list is saved
 * before logging off. The steps talk to each other through flags on the entries of list_, mainly
 * onHandheld, dropped and the two read marks, so their order matters. Transport operations are
 * virtual hooks that act on the current message, which makeCurrent or FindNext selects. A failing
 * step returns its code, and RunSync decides from that code what may still be closed.
 */
#include "mailconduit/mailsync.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>
#include <climits>
#include <cstring>

#include "mailconduit/maildat.h"
#include "mailconduit/mailsettings.h"
#include "mailconduit/mailtexts.h"
#include "platform/byteorder.h"
#include "platform/codepage.h"
#include "platform/localtime.h"
#include "platform/resources.h"
#include "syncapi/syncapi.h"
#include "synclog/synclog.h"

namespace mailconduit {

namespace {

constexpr int kMaxDescription = 128;
constexpr int kMaxNameInDescription = 20;

// What the handheld takes at most before it said no room: lives with the library.
int64_t g_roomBudget = INT64_MAX;

}  // namespace

// Tests a single bit: 0x2000 gives true, while 0x4013 has that bit clear and gives false. RunSync
// uses the answer to decide whether the handheld may still be called.
bool IsCommsError(int32_t code) { return (code & 0x2000) != 0; }

QString adapterLibraryPath(const QString& fileName) {
  // A variable that is set but empty counts as unset. Otherwise the folder is taken relative to
  // the program, and cleanPath folds the dots: a program in /opt/x/bin gives /opt/x/lib.
  QString folder = qEnvironmentVariable("ORVO_LIB_DIR");
  if (folder.isEmpty())
    folder = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib"));
  return folder + QLatin1Char('/') + fileName;
}

// The budget belongs to the file and not to an object, so a limit learned in one run stays in
// force for later CMailSync objects until this is called.
void CMailSync::resetRoomBudget() { g_roomBudget = INT64_MAX; }

// The account lambda reads settings_ at the moment it is called, so a call made after RunSync has
// loaded the settings gets the loaded name.
CMailSync::CMailSync(vexlink::ProgressCallback callback, const vexlink::SyncProperties& properties,
                     CMailSettings& settings)
    // Every transport stores mail in the standard handheld record.
    : recordFormat_(std::make_unique<CStdMailRecordFormat>([this] { return settings_.UserAccount; },
                                                           [this] { yield(); })),
      callback_(callback),
      properties_(properties),
      settings_(settings) {
  // Keeps at most 31 bytes, which bounds the copy into the creation block in RunSync.
  if (const char* name = vexlink::RemoteNameAt(&properties, 0)) databaseName_ = QByteArray(name).left(31);
  // The copy keeps no pointer into the manager's call.
  std::memset(properties_.remoteNames, 0, sizeof properties_.remoteNames);
  properties_.databaseList = nullptr;
}

CMailSync::~CMailSync() = default;

// Called between items in the long loops and handed to the list's load and save as a callback, so
// that lengthy desktop work is broken up by calls to SyncYieldCycles.
void CMailSync::yield() { SyncYieldCycles(100); }

QString CMailSync::conduitFolder() const {
  // strnlen stops at the end of the array, so a folder that fills the field without a closing zero
  // is still read within bounds.
  return QFile::decodeName(QByteArray(
      properties_.localFolder, qsizetype(strnlen(properties_.localFolder, sizeof properties_.localFolder))));
}

QString CMailSync::mailDatPath() const {
  const QByteArray file(properties_.localFile,
                        qsizetype(strnlen(properties_.localFile, sizeof properties_.localFile)));
  // The slash is added only where it is needed: "/home/u" and "/home/u/" both lead to
  // "/home/u/mail.dat" when no file name is given. An empty folder leaves a bare, relative file
  // name.
  QString folder = conduitFolder();
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder + (file.isEmpty() ? QStringLiteral("mail.dat") : QFile::decodeName(file));
}

// ---------------------------------------------------------------- log lines

void CMailSync::logError(uint32_t textId, int kind, const CMessage* message) {
  // The heading goes out only while the log counts no errors yet, so later errors line up under
  // the first one.
  if (LogErrorCount() == 0) LogWriteEntry(QStringLiteral("-- ") + mailText(text::kMail), synclog::kPlain, 0);
  LogWriteEntry(mailText(textId), kind, 0);
  if (message) LogWriteEntry(DescribeMessage(*message), synclog::kPlain, 0);
}

// For events that do not make the run fail: a message cut short or a recipient list left out. It
// writes no heading and uses the plain kind throughout.
void CMailSync::logNote(uint32_t textId, const CMessage& message) {
  LogWriteEntry(mailText(textId), synclog::kPlain, 0);
  LogWriteEntry(DescribeMessage(message), synclog::kPlain, 0);
}

// Takes only the settings, so it can be used where no CMailSync object exists. The heading is
// written without looking at the error count.
void LogSettingsFailure(const CMailSettings& settings) {
  LogWriteEntry(QStringLiteral("-- ") + mailText(text::kMail), synclog::kPlain, 0);
  LogWriteEntry(platform::FormatString(mailText(text::kSettingsUnreadable), {settings.storeError()}), 13, 0);
}

// Transport operations report through this with one fixed kind, while database and file errors
// call logError with a kind of their own.
void CMailSync::LogMailError(uint32_t textId, const CMessage* message) { logError(textId, 13, message); }

QString CMailSync::DescribeMessage(const CMessage& m) {
  // Builds one indented line: sender or, without a sender, the first recipient of kind 1, then
  // date and subject. Sender "Ann", month 3, day 5, year 99 and subject "Lunch" give "From: Ann,
  // 3/5/0099, Lunch" after the tab. The name is preferred to the address and cut to 20 characters.
  QString text = QStringLiteral("\t");
  if (!m.senderName.isEmpty() || !m.senderAddress.isEmpty()) {
    text += mailText(text::kFromLabel) +
            (m.senderName.isEmpty() ? m.senderAddress : m.senderName).left(kMaxNameInDescription);
  } else {
    int position = 0;
    if (const CRecipient* to = m.recipients.NextOfKind(&position, 1))
      text += mailText(text::kToLabel) +
              (to->name.isEmpty() ? to->address : to->name).left(kMaxNameInDescription);
  }
  // Zero means no date, and the part is then left out instead of showing the start of the time
  // scale.
  if (m.date != 0) {
    const platform::LocalParts p = platform::splitLocal(platform::TimeValue(m.date));
    text += QStringLiteral(", %1/%2/%3").arg(p.month).arg(p.day).arg(p.year, 4, 10, QLatin1Char('0'));
  }
  text += QStringLiteral(", ") + m.subject;
  // The limit of 128 counts the tab and the labels too, so it is the end of a long subject that
  // gets lost.
  return text.left(kMaxDescription);
}

// ---------------------------------------------------------------- base operations

int32_t CMailSync::SendMail(CMessage& message) {
  // The base operations that cannot work without a transport log their text and return that text's
  // id as the error code.
  LogMailError(text::kCouldNotSend, &message);
  return text::kCouldNotSend;
}
int32_t CMailSync::FindNext() {
  LogMailError(text::kCouldNotFindNext);
  return text::kCouldNotFindNext;
}
int32_t CMailSync::DeleteCurrent() {
  // currentListed_ may be null here; the log then gets the error text without a line describing
  // the message.
  LogMailError(text::kCouldNotDelete, currentListed_);
  return text::kCouldNotDelete;
}
int32_t CMailSync::MarkCurrentRead() {
  LogMailError(text::kCouldNotMarkRead, currentListed_);
  return text::kCouldNotMarkRead;
}
int32_t CMailSync::ReadCurrent() {
  LogMailError(text::kCouldNotReadMessage);
  return text::kCouldNotReadMessage;
}
int32_t CMailSync::FreeReadMessage() {
  LogMailError(text::kCouldNotFree);
  return text::kCouldNotFree;
}
// The hooks from here to ReleaseOutgoing do nothing and, where they return a code, report success.
// ResolveName leaves both output strings as they were.
int32_t CMailSync::ResolveName(const QString&, QString*, QString*) { return 0; }
int32_t CMailSync::ForwardCommand(uint32_t, uint32_t) { return 0; }
void CMailSync::BuildOutgoing(const CMessage&) {}
void CMailSync::ConvertIncoming(CMessage&) {}
void CMailSync::ParseDate(uint32_t*) {}
void CMailSync::FormatDate(uint32_t) {}
void CMailSync::ReleaseOutgoing() {}
int32_t CMailSync::Logon() {
  LogMailError(text::kLogonFailed);
  return text::kLogonFailed;
}
int32_t CMailSync::Logoff() {
  LogMailError(text::kLogoffFailed);
  return text::kLogoffFailed;
}

// ---------------------------------------------------------------- the run

int32_t CMailSync::RunSync() {
  // The type is checked before the session begins, so a refused type leaves nothing to undo. Type
  // 3 chooses the replacement, 0 and 1 the two-way exchange.
  const int32_t type = properties_.syncType;
  if (type != 0 && type != 1 && type != 3) return kUnknownSyncType;
  uint32_t session = 0;
  if (const int32_t begun = SyncConduitBegin(&session)) return begun;
  LogWriteEntry("", synclog::kStarted, 0);
  yield();

  // A nonzero result has two meanings. If the store itself is readable, mail is just not set up
  // and the run ends as a success with 0; if the store failed, control goes on to the common end,
  // which logs a failure and closes the session.
  const int loaded = settings_.Load(conduitFolder());
  if (loaded != 0 && !settings_.storeFailed()) {
    // Not set up: the loader has warned when it was due.
    LogWriteEntry(mailText(text::kMail), synclog::kSuccess, 0);
    SyncConduitEnd(session);
    return 0;
  }
  int32_t code = 0;
  bool loggedOn = false;
  bool databaseOpen = false;
  if (loaded != 0) {
    // The settings store cannot be read: told apart from "not set up", and a failure.
    LogSettingsFailure(settings_);
    code = loaded;
  } else {
    code = Logon();
    loggedOn = code == 0;
  }
  // Without a logon the list is neither loaded nor saved, so the file on disk stays as it was.
  if (loggedOn) {
    loadMailDat();
    int32_t opened = SyncOpenRemoteDb(databaseName_.constData(), 0, &database_, 0xE0);
    // On opening, kNoMore is taken to mean that the database does not exist yet. It is then
    // created, and the handle from the creation block is used without a second open.
    if (opened == kNoMore) {
      SyncCreateDbBlock create{};
      create.creator = properties_.creator;
      create.type = properties_.databaseType;
      create.flags = 0;
      create.cardNumber = uint8_t(properties_.cardNumber);
      std::memcpy(create.name, databaseName_.constData(), size_t(databaseName_.size()));
      opened = SyncCreateRemoteDb(&create);
      if (opened == 0) database_ = create.handle;
    }
    if (opened != 0) {
      logError(text::kCouldNotOpenDatabase, 8);
      code = opened;
    } else {
      databaseOpen = true;
      readPreferences();
      // The outbox goes first for both kinds of run, and an error there keeps the exchange from
      // starting.
      code = sendOutbox();
      if (code == 0) code = type == 3 ? replacement() : twoWayExchange();
      if (type == 3 && code == 0) settings_.Save();
    }
  }
  // After a communications error no further call goes to the handheld: neither the database nor
  // the session is closed. Saving the list and logging off still happen, since they concern the
  // desktop.
  if (databaseOpen && !IsCommsError(code)) SyncCloseRemoteDb(database_);
  if (loggedOn) {
    yield();
    // The list is saved even after a failed exchange, because it records what was already done,
    // such as ids the handheld gave out. Errors from here on reach the caller only if no earlier
    // one is pending.
    saveMailDat(&code);
    yield();
    const int32_t off = Logoff();
    if (code == 0) code = off;
  }
  LogWriteEntry(mailText(text::kMail), code ? synclog::kFailure : synclog::kSuccess, 0);
  if (!IsCommsError(code)) SyncConduitEnd(session);
  return code;
}

void CMailSync::loadMailDat() {
  QString why;
  const int r = mailconduit::loadMailDat(
      mailDatPath(), list_, [this] { yield(); }, &why);
  // A missing file is a first run; a damaged one is kept aside before the save.
  if (r != 0 && r != kMailDatMissing) {
    // Damage does not stop the run. It is only remembered here, with its reason, and saveMailDat
    // acts on it.
    mailDatDamaged_ = true;
    mailDatDamage_ = why;
  }
}

void CMailSync::saveMailDat(int32_t* code) {
  const QString path = mailDatPath();
  // The damaged file must be moved away before a new one is written to the same path. The time in
  // the new name keeps files set aside in different runs apart.
  if (mailDatDamaged_) {
    const QString aside = path + QStringLiteral(".damaged-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (QFile::rename(path, aside)) {
      LogWriteEntry(platform::FormatString(mailText(text::kMailDatDamaged), {path, aside, mailDatDamage_}),
                    synclog::kPlain, 0);
      // The path is free now, so another save by this object must not try to rename the new file.
      mailDatDamaged_ = false;
    } else {
      // Never written over before the user could know: the damaged file stays.
      logError(text::kCouldNotSaveDesktopFile, 17);
      LogWriteEntry(mailText(text::kDiskFull), synclog::kPlain, 0);
      // An earlier error is the cause worth reporting, so the code is replaced only while it is
      // still zero.
      if (*code == 0) *code = kMailDatUnreadable;
      return;
    }
  }
  QString why;
  const int r = mailconduit::saveMailDat(
      path, list_, [this] { yield(); }, &why);
  if (r != 0) {
    logError(text::kCouldNotSaveDesktopFile, 17);
    LogWriteEntry(mailText(text::kDiskFull), synclog::kPlain, 0);
    if (*code == 0) *code = r;
  }
}

void CMailSync::readPreferences() {
  // Starts from default values, which stay in force if the handheld has no readable preferences;
  // that case is not logged, whereas preferences that were read but cannot be converted are.
  filter_ = CFilter{};
  std::vector<uint8_t> buffer(kRecordBufferSize);
  SyncAppPrefBlock block{};
  block.creator = properties_.creator;
  // Two sets of preferences exist, chosen by whether the connection value is zero. The signature
  // read further down has id 3 for both.
  block.prefId = properties_.connection != 0 ? 2 : 1;
  // The size field has 16 bits, so kRecordBufferSize must not exceed 65535 or the length given
  // here would wrap.
  block.bufferSize = uint16_t(buffer.size());
  block.buffer = buffer.data();
  if (SyncReadAppPreference(&block) == 0) {
    const QByteArray data(reinterpret_cast<const char*>(buffer.data()),
                          std::min<int>(block.dataSize, block.bufferSize));
    if (recordFormat_->PreferencesToFilter(filter_, data) != 0) logError(text::kCouldNotReadPreferences, 8);
  }
  // Cleared so that a short signature cannot be followed by bytes left from the first read.
  std::fill(buffer.begin(), buffer.end(), 0);
  block = SyncAppPrefBlock{};
  block.creator = properties_.creator;
  block.prefId = 3;
  block.bufferSize = uint16_t(buffer.size());
  block.buffer = buffer.data();
  if (SyncReadAppPreference(&block) == 0) {
    const QByteArray data(reinterpret_cast<const char*>(buffer.data()),
                          std::min<int>(block.dataSize, block.bufferSize));
    const QString signature = recordFormat_->SignatureText(data);
    // An empty signature does not replace one that the preferences already supplied.
    if (!signature.isEmpty()) filter_.signature = signature;
  }
}

bool CMailSync::readRecord(int32_t code, const SyncRecordBlock& block, MailRecord* record) const {
  // False covers both the end of the records and a failure, so the loops must look at the code
  // afterwards to tell them apart.
  if (code != 0) return false;
  record->id = block.recordId;
  record->category = block.category;
  record->attributes = block.attributes;
  // Only the bytes the handheld filled, never past the buffer.
  record->data = QByteArray(reinterpret_cast<const char*>(block.buffer),
                            std::min<qsizetype>(block.dataSize, block.bufferSize));
  return true;
}

namespace {

// Prepares a zeroed block that points into the caller's buffer. The next call with the same buffer
// wipes the contents, so a record has to be copied out first, which readRecord does.
SyncRecordBlock recordBlock(uint8_t database, std::vector<uint8_t>& buffer) {
  std::fill(buffer.begin(), buffer.end(), 0);
  SyncRecordBlock block{};
  block.handle = database;
  block.bufferSize = uint16_t(buffer.size());
  block.buffer = buffer.data();
  return block;
}

}  // namespace

int32_t CMailSync::sendOutbox() {
  buffer_.assign(kRecordBufferSize, 0);
  // Reading goes on from the database's own position, so it is put back to the start before the
  // loop.
  SyncResetRecordIndex(database_);
  int unsent = 0;
  int32_t code = 0;
  int32_t read = 0;
  for (;;) {
    SyncRecordBlock block = recordBlock(database_, buffer_);
    block.category = 1;
    read = SyncReadNextRecInCategory(&block);
    MailRecord record;
    if (!readRecord(read, block, &record)) break;
    yield();
    // A message deleted in the outbox is not sent: the exchange deals with its record.
    if (record.attributes & 0x80) continue;
    auto message = std::make_unique<CMessage>();
    if (recordFormat_->RecordToMessage(filter_, *message, record) != 0) {
      code = kRecordToMessageFailed;
      break;
    }
    // A message that cannot be sent is counted and left in the outbox, where the next run finds it
    // again; the others still get their turn.
    if (SendMail(*message) != 0) {
      ++unsent;
      continue;
    }
    // Marks the list entry so that copyNewMessages does not write the message back to the
    // handheld.
    if (CMessage* listed = list_.FindById(record.id)) listed->dropped = 1;
    // The record must go once its message is sent, or the next run would send it a second time. A
    // failure here therefore ends the loop.
    if (const int32_t deleted = SyncDeleteRemoteRecord(database_, record.id)) {
      code = deleted;
      break;
    }
  }
  // With code still zero, the loop can only have ended on a read that gave no record. Anything but
  // kNoMore is then a real read error.
  if (code == 0 && read != kNoMore) {
    logError(text::kCouldNotReadNext, 8);
    LogWriteEntry(mailText(text::kCheckConnections), synclog::kPlain, 0);
    code = read;
  }
  // Unsent messages do not make the run fail; the user is told through the handheld's own log.
  if (unsent > 0) {
    const QString text = platform::FormatString(mailText(text::kUnsentMessages), {QString::number(unsent)});
    SyncWriteHandheldLog(platform::toCp1252(text).constData());
  }
  return code;
}

int32_t CMailSync::twoWayExchange() {
  // The outbox has already been dealt with by RunSync, so this mode has nothing left to do.
  if (filter_.mode == kModeSendOnly) return 0;
  // Each step relies on the one before: presence corrects onHandheld, fetchInbox finds out what
  // the desktop still has, handheld changes are then applied to the desktop, and only after that
  // are records deleted, updated and added.
  if (int32_t code = presence()) return code;
  if (int32_t code = fetchInbox()) return code;
  if (int32_t code = applyHandheldChanges()) return code;
  if (int32_t code = deleteOnHandheld()) return code;
  if (int32_t code = readMarks()) return code;
  const int32_t code = copyNewMessages();
  // Cleared even if copying failed, since the handheld's changes have been applied by now. An
  // earlier return leaves the flags set, so the changed records are offered again next time.
  SyncClearSyncFlags(database_);
  return code;
}

int32_t CMailSync::replacement() {
  if (filter_.mode == kModeSendOnly) return 0;
  int32_t purged = 0;
  // Category 1 is not in the list: it is the outbox, and messages that could not be sent must
  // survive a replacement.
  for (uint8_t category : {0, 2, 3, 4}) purged = SyncPurgeAllRecsInCategory(database_, category);
  if (purged) return purged;
  if (int32_t code = fetchInbox()) return code;
  // Has to come after the purge. It clears onHandheld for entries whose records are gone, and
  // without that copyNewMessages would skip them as already present.
  if (int32_t code = presence()) return code;
  return copyNewMessages();
}

bool CMailSync::recordIds(std::vector<uint32_t>* ids, int32_t* code) {
  uint16_t count = 0;
  *code = SyncGetDBRecordCount(database_, &count);
  if (*code) return false;
  // Four bytes per id. The count has 16 bits, so at most 262140 bytes are needed.
  std::vector<uint8_t> raw(size_t(count) * 4);
  if (count > 0) {
    *code = SyncReadPositionXMap(database_, count, raw.data());
    if (*code) return false;
  }
  ids->resize(count);
  // Ids arrive with the high byte first: the bytes 0, 1, 0, 2 make 65538.
  for (size_t i = 0; i < count; ++i) (*ids)[i] = platform::readBE<uint32_t>(raw.data() + i * 4);
  return true;
}

int32_t CMailSync::presence() {
  std::vector<uint32_t> ids;
  int32_t code = 0;
  if (!recordIds(&ids, &code)) return code;
  const QSet<uint32_t> present(ids.begin(), ids.end());
  for (int i = 0; i < list_.Count(); ++i) {
    CMessage* m = list_.At(i);
    // Only ever clears the flag. Records that the list does not know are taken up later by
    // applyHandheldChanges.
    if (m->onHandheld && !present.contains(m->recordId)) m->onHandheld = 0;
  }
  return 0;
}

int32_t CMailSync::fetchInbox() {
  for (int i = 0; i < list_.Count(); ++i) {
    CMessage* m = list_.At(i);
    // Assumes that inbox and category 2 entries are gone from the desktop until the loop below
    // finds them again and clears the mark. Entries of other categories are not expected there and
    // keep their state.
    if (m->category == 0 || m->category == 2) m->dropped = 1;
    m->desktopId.clear();
    m->reference[0] = m->reference[1] = 0;
  }
  // Empty values make FindNext start with the first message; the same empty values after a call
  // mean that there are no more.
  currentId_.clear();
  reference_[0] = reference_[1] = 0;
  currentListed_ = nullptr;
  // Messages waiting for their desktop copy, by date and subject, in list order: the
  // first one still unlinked is the one the search gives.
  QHash<QPair<uint32_t, QString>, std::vector<CMessage*>> unlinked;
  for (int i = 0; i < list_.Count(); ++i)
    unlinked[{list_.At(i)->date, list_.At(i)->subject}].push_back(list_.At(i));
  for (;;) {
    yield();
    if (const int32_t r = FindNext()) return r;
    if (currentId_.isEmpty() && reference_[0] == 0 && reference_[1] == 0) return 0;
    // A message that cannot be read is passed over, and the search goes on from its id.
    if (ReadCurrent() != 0 || !current_) continue;
    CMessage* found = nullptr;
    auto it = unlinked.find({current_->date, current_->subject});
    if (it != unlinked.end()) {
      for (CMessage* candidate : *it) {
        // Two messages may share date and subject. The first takes the first entry and gives it an
        // id or reference, so the second passes over that entry and takes the next.
        if (candidate->desktopId.isEmpty() && !candidate->hasReference()) {
          found = candidate;
          break;
        }
      }
    }
    if (found) {
      found->desktopId = currentId_;
      found->reference[0] = reference_[0];
      found->reference[1] = reference_[1];
      found->dropped = 0;
      found->readOnDesktop = current_->readOnDesktop;
      current_.reset();
    } else {
      // New on the desktop: with onHandheld at zero the entry is picked up by copyNewMessages,
      // which also applies the filter.
      current_->onHandheld = 0;
      current_->category = 0;
      // The address is taken before the move, because current_ is empty afterwards.
      CMessage* added = current_.get();
      list_.Append(std::move(current_));
      unlinked[{added->date, added->subject}].push_back(added);
    }
  }
}

// Points the transport at the desktop copy of a list entry; call it before MarkCurrentRead or
// DeleteCurrent. currentListed_ serves the log text and must not outlive the entry.
void CMailSync::makeCurrent(const CMessage& listed) {
  currentId_ = listed.desktopId;
  reference_[0] = listed.reference[0];
  reference_[1] = listed.reference[1];
  currentListed_ = &listed;
}

int32_t CMailSync::applyHandheldChanges() {
  // Works in two passes: first the records flagged as changed, then those that neither the first
  // pass nor any list entry accounts for. A record that cannot be converted ends the whole step.
  std::vector<uint32_t> ids;
  int32_t code = 0;
  if (!recordIds(&ids, &code)) return code;
  QHash<uint32_t, size_t> indexOf;
  for (size_t i = 0; i < ids.size(); ++i) indexOf.insert(ids[i], i);
  std::vector<bool> seen(ids.size(), false);
  buffer_.assign(kRecordBufferSize, 0);
  SyncResetRecordIndex(database_);
  int32_t read = 0;
  for (;;) {
    SyncRecordBlock block = recordBlock(database_, buffer_);
    read = SyncReadNextChanged(&block);
    MailRecord record;
    if (!readRecord(read, block, &record)) break;
    yield();
    auto message = std::make_unique<CMessage>();
    if (recordFormat_->RecordToMessage(filter_, *message, record) != 0) return kRecordToMessageFailed;
    message->onHandheld = 1;
    const bool deleted = message->handheldState == kDeletedOnHandheld;
    CMessage* found = list_.FindById(record.id);
    if (!found) {
      // An unknown id may still be a known message, so sender, date and the like are not compared
      // here but left to the list's envelope search. A match takes over the record's id.
      found = list_.FindByEnvelope(*message);
      if (found) found->recordId = record.id;
    }
    if (found) {
      found->onHandheld = 1;
      if (message->readOnHandheld) found->readOnHandheld = 1;
      // Reading, deleting or filing a message on the handheld all count as having read it. If the
      // desktop refuses the mark, the run goes on and the entry stays unread.
      if (!found->dropped && !found->readOnDesktop &&
          (message->readOnHandheld || deleted || record.category == 2 || record.category == 3)) {
        makeCurrent(*found);
        if (MarkCurrentRead() == 0) {
          found->readOnDesktop = 1;
          message->readOnDesktop = 1;
        }
      }
      if (!found->dropped && indexOf.contains(record.id)) seen[indexOf.value(record.id)] = true;
    }
    // Uses the record's new category. A record still in category 0 that was merely changed needs
    // nothing beyond the read marks above.
    if (deleted || record.category == 2) {
      handheldDeletion(*message);
    } else if (record.category == 1 || record.category == 3 || record.category == 4) {
      // The list may replace the entry behind found in this call, so neither found nor message may
      // be used after it.
      if (const int32_t r = handheldChange(std::move(message))) return r;
    }
  }
  if (read != kNoMore) {
    logError(text::kCouldNotReadNext, 8);
    LogWriteEntry(mailText(text::kCheckConnections), synclog::kPlain, 0);
    return read;
  }
  // Collected after the first pass, so that records it has just added to the list are not handled
  // again.
  QSet<uint32_t> held;
  for (int i = 0; i < list_.Count(); ++i) held.insert(list_.At(i)->recordId);
  for (size_t i = 0; i < ids.size(); ++i) {
    if (seen[i] || held.contains(ids[i])) continue;
    SyncRecordBlock block = recordBlock(database_, buffer_);
    block.recordId = ids[i];
    const int32_t r = SyncReadRecordById(&block);
    MailRecord record;
    if (!readRecord(r, block, &record)) return r;
    yield();
    auto message = std::make_unique<CMessage>();
    if (recordFormat_->RecordToMessage(filter_, *message, record) != 0) return kRecordToMessageFailed;
    // Links messages just fetched from the desktop to records already on the handheld, for
    // instance when the list file was missing. Without the link copyNewMessages would write them a
    // second time.
    if (CMessage* found = list_.FindByEnvelope(*message)) {
      found->recordId = record.id;
      found->onHandheld = 1;
    } else if (message->handheldState != kDeletedOnHandheld &&
               (record.category == 1 || record.category == 3 || record.category == 4)) {
      message->onHandheld = 1;
      list_.Append(std::move(message));
    } else if (record.category == 0 || record.category == 2) {
      // An inbox or category 2 record with no counterpart in the list is removed from the
      // handheld.
      SyncDeleteRemoteRecord(database_, record.id);
    }
  }
  // Both purges run before the loop looks at either result, so the second is tried even if the
  // first fails.
  for (const int32_t r : {SyncPurgeDeleted(database_), SyncPurgeAllRecsInCategory(database_, 2)}) {
    if (r) {
      logError(text::kCouldNotPurge, 10);
      LogWriteEntry(mailText(text::kCheckConnections), synclog::kPlain, 0);
      return r;
    }
  }
  return 0;
}

void CMailSync::handheldDeletion(CMessage& record) {
  CMessage* listed = list_.FindById(record.recordId);
  if (!listed || listed->dropped) return;
  listed->dropped = 1;
  makeCurrent(*listed);
  if (!listed->readOnDesktop && MarkCurrentRead() == 0) {
    listed->readOnDesktop = 1;
    record.readOnDesktop = 1;
  }
  // The list still holds the category from before the change: a record moved from 0 to 2 has 0
  // here, so its desktop copy is deleted. Entries listed elsewhere have no inbox copy to remove.
  if (listed->category == 0) DeleteCurrent();
}

int32_t CMailSync::handheldChange(std::unique_ptr<CMessage> record) {
  int position = -1;
  CMessage* listed = list_.FindById(record->recordId, &position);
  if (!listed) {
    // Not known to the desktop side, so it is adopted as already read.
    record->readOnDesktop = 1;
    list_.Append(std::move(record));
    return 0;
  }
  if (listed->dropped || listed->readOnDesktop) {
    record->readOnDesktop = 1;
  } else {
    makeCurrent(*listed);
    if (MarkCurrentRead() == 0) {
      listed->readOnDesktop = 1;
      record->readOnDesktop = 1;
    }
  }
  // The message has left the inbox on the handheld, so its desktop copy goes as well. If that
  // fails, the old entry stays in the list.
  if (listed->category == 0 && !listed->dropped) {
    // The message in hand is the listed one, whichever branch ran above.
    makeCurrent(*listed);
    if (const int32_t r = DeleteCurrent()) return r;
  }
  // ReplaceAt puts another message in this place, so the pointer to the old entry is given up
  // first.
  currentListed_ = nullptr;
  list_.ReplaceAt(position, std::move(record));
  return 0;
}

int32_t CMailSync::deleteOnHandheld() {
  for (int i = 0; i < list_.Count(); ++i) {
    CMessage* m = list_.At(i);
    if (!m->onHandheld) continue;
    // In unread-only mode an inbox message leaves the handheld once either side has read it.
    const bool unreadOnly =
        filter_.mode == kModeUnreadOnly && m->category == 0 && (m->readOnHandheld || m->readOnDesktop);
    if (m->dropped || unreadOnly) {
      SyncDeleteRemoteRecord(database_, m->recordId);
      // Keeps readMarks from writing the record just deleted back to the handheld.
      m->dropped = 1;
    }
  }
  if (const int32_t r = SyncPurgeDeleted(database_)) {
    logError(text::kCouldNotPurge, 10);
    LogWriteEntry(mailText(text::kCheckConnections), synclog::kPlain, 0);
    return r;
  }
  return 0;
}

int32_t CMailSync::readMarks() {
  for (int i = 0; i < list_.Count(); ++i) {
    CMessage* m = list_.At(i);
    // Where the marks differ, the desktop's wins: writeToHandheld copies it over and rewrites the
    // whole record.
    if (m->onHandheld && !m->dropped && m->readOnDesktop != m->readOnHandheld) {
      if (const int32_t r = writeToHandheld(*m)) return r;
    }
  }
  return 0;
}

int32_t CMailSync::copyNewMessages() {
  int32_t code = 0;
  for (int i = 0; i < list_.Count(); ++i) {
    CMessage* m = list_.At(i);
    if (m->onHandheld || m->dropped) continue;
    yield();
    if (m->subject.isEmpty() && m->body.isEmpty() && m->recipients.Count() == 0) continue;
    if (!PassesFilter(filter_, *m)) {
      // Remembered as dropped, so a message the filter refuses is treated like one that is not
      // wanted on the handheld.
      m->dropped = 1;
      continue;
    }
    const int32_t r = writeToHandheld(*m);
    // A record the handheld has no room for does not stop the smaller ones after it.
    if (r != 0) {
      // The first failure is the one returned, even if later messages are copied.
      if (code == 0) code = r;
      continue;
    }
    if (m->cutOnHandheld) logNote(text::kTruncatedOnHandheld, *m);
  }
  return code;
}

int32_t CMailSync::writeToHandheld(CMessage& m) {
  // Set before the conversion so that the new record carries the desktop's read mark.
  m.readOnHandheld = m.readOnDesktop;
  MailRecord record;
  const int answer = recordFormat_->MessageToRecord(filter_, m, &record);
  if (answer < 0) return kMessageToRecordFailed;
  const bool hadId = m.recordId != 0;
  int32_t r = -1;
  // Skips records known to be too large. If 3000 bytes were refused for lack of room, 3500 are not
  // tried, but 1200 are, and their success lowers the budget to 1800. A skipped record keeps r at
  // -1.
  if (record.data.size() <= g_roomBudget) {
    std::vector<uint8_t> data(record.data.begin(), record.data.end());
    SyncRecordBlock block{};
    block.handle = database_;
    block.recordId = m.recordId;
    block.category = uint16_t(m.category);
    block.dataSize = uint32_t(data.size());
    block.bufferSize = uint16_t(data.size());
    block.buffer = data.data();
    r = SyncWriteRemoteRecord(&block);
    if (r == 0) {
      m.onHandheld = 1;
      // The block comes back with the id in use, which a new record has only from now on.
      m.recordId = block.recordId;
      g_roomBudget -= record.data.size();
      if (answer == 1) logNote(text::kListOmitted, m);
      return 0;
    }
    if (r == 0x4013 || r == 0x4014) g_roomBudget = record.data.size();
  }
  // An entry that already had an id was being changed, one without was being added, and the log
  // text follows that.
  logError(hadId ? text::kCouldNotModifyRecord : text::kCouldNotCopyRecord, 9);
  LogWriteEntry(DescribeMessage(m), synclog::kPlain, 0);
  LogWriteEntry(mailText(text::kHandheldMemoryFull), synclog::kPlain, 0);
  return r;
}

}  // namespace mailconduit
