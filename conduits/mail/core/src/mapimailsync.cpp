/*
 * Exchanges mail with a Simple MAPI library loaded at run time, turning CMessage objects into MAPI
 * structures and back. For sending, BuildOutgoing fills outgoing_ with pointers to member data
 * that stay valid until ReleaseOutgoing. For reading, the library fills read_, ConvertIncoming
 * copies it into current_, and FreeReadMessage then gives the buffer back. currentId_ names the
 * message that the find, read, mark and delete calls act on, and Logon must have loaded the
 * library and set session_ before them.
 */
#include "mailconduit/mapimailsync.h"

#include <sys/stat.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "mailconduit/addresstext.h"
#include "mailconduit/mailsettings.h"
#include "mailconduit/mailtexts.h"
#include "platform/localtime.h"
#include "platform/paths.h"
#include "platform/resources.h"

namespace mailconduit {

namespace {

constexpr int kMaxSubject = 256;

QString fromMapi(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

}  // namespace

CMapiMailSync::CMapiMailSync(vexlink::ProgressCallback callback, const vexlink::SyncProperties& properties,
                             CMailSettings& settings)
    : CMailSync(callback, properties, settings) {}

// The pointer leads into the bytes held by texts_, so it ends with the next texts_.clear(). It is
// taken from the stored copy because the temporary from toUtf8 does not outlive the call.
char* CMapiMailSync::keep(const QString& text) {
  texts_.push_back(text.toUtf8());
  return texts_.back().data();
}

// Leaves the result in dateText_, with 0 standing for no date and giving an empty text. Local 5
// March 2024, 9:07 becomes "2024/03/05 09:07".
void CMapiMailSync::FormatDate(uint32_t time) {
  if (time == 0) {
    dateText_.clear();
    return;
  }
  const platform::LocalParts p = platform::splitLocal(platform::TimeValue(time));
  dateText_ = QString::asprintf("%04d/%02d/%02d %02d:%02d", p.year, p.month, p.day, p.hour, p.minute);
}

// Reads dateText_ by fixed position, in the layout FormatDate writes: year at 0, month at 5, day
// at 8, hour at 11, minute at 14. A piece that is missing or not a number counts as 0.
void CMapiMailSync::ParseDate(uint32_t* time) {
  const QString t = dateText_;
  const int year = t.mid(0, 4).toInt();
  int month = t.mid(5, 2).toInt();
  const int day = t.mid(8, 2).toInt();
  const int hour = t.mid(11, 2).toInt();
  const int minute = t.mid(14, 2).toInt();
  // Catches an unreadable month too, since toInt gives 0 for it: "2024/xx/05" is taken as 5
  // December 2024.
  if (month < 1 || month > 12) month = 12;
  // A result that is not positive or does not fit into 32 bits is stored as 0, which FormatDate
  // treats as no date.
  const platform::TimeValue v = platform::makeLocal(year, month, day, hour, minute, 0);
  *time = v > 0 && v <= platform::TimeValue(UINT32_MAX) ? uint32_t(v) : 0;
}

// Resolves recipients through the library while filling the structures, so it needs an open
// session. It also makes m the current message by setting currentId_.
void CMapiMailSync::BuildOutgoing(const CMessage& m) {
  ReleaseOutgoing();
  outgoing_.ulReserved = 0;
  outgoing_.lpszMessageType = nullptr;
  currentId_ = m.desktopId;
  // The priority text goes in front before the cut, so it uses up part of the 256 characters and a
  // long subject loses its end.
  const QString subject = (m.priority == 0 ? mailText(text::kHighPriority) : QString()) + m.subject;
  outgoing_.lpszSubject = keep(subject.left(kMaxSubject));
  FormatDate(m.date);
  outgoing_.lpszDateReceived = dateText_.isEmpty() ? nullptr : keep(dateText_);
  outgoing_.lpszConversationID = m.conversationId.isEmpty() ? nullptr : keep(m.conversationId);
  outgoing_.flFlags =
      (m.confirmRead == 1 ? mapi32::MAPI_RECEIPT_REQUESTED : 0) | (m.readOnDesktop ? 0 : mapi32::MAPI_UNREAD);
  originator_ = {};
  originator_.ulRecipClass = mapi32::MAPI_ORIG;
  originator_.lpszName = keep(m.senderName);
  originator_.lpszAddress = keep(m.senderAddress);
  outgoing_.lpOriginator = &originator_;
  // Bounded by the list length, so At(i) below cannot return null.
  const int count = std::min(m.recipients.Count(), m.toCount + m.copyCount + m.blindCopyCount);
  // A negative count has to become 0 before the cast to size_t, which would otherwise wrap to a
  // huge size.
  recipients_.assign(size_t(std::max(count, 0)), mapi32::MapiRecipDesc{});
  for (int i = 0; i < count; ++i) {
    const CRecipient* r = m.recipients.At(i);
    mapi32::MapiRecipDesc& d = recipients_[size_t(i)];
    d.ulRecipClass = mapi32::ULONG(r->kind);
    QString name, address;
    // The address is tried first, then the name. Both texts are tested for being empty because
    // ResolveName can return 0 without having found anything.
    if (ResolveName(r->address, &name, &address) != 0 || (name.isEmpty() && address.isEmpty())) {
      // ResolveName may have filled both texts and still return an error from freeing its buffer,
      // so leftovers are cleared before the next try.
      name.clear();
      address.clear();
      if (ResolveName(r->name, &name, &address) != 0) name.clear(), address.clear();
    }
    // Neither lookup helped: the recipient goes out as stored, with the address doubling as the
    // name when there is none.
    if (name.isEmpty() && address.isEmpty()) {
      address = r->address;
      name = r->name.isEmpty() ? r->address : r->name;
    }
    d.lpszName = keep(name);
    d.lpszAddress = keep(address);
  }
  outgoing_.nRecipCount = mapi32::ULONG(recipients_.size());
  outgoing_.lpRecips = recipients_.empty() ? nullptr : recipients_.data();
  QString body = m.body;
  if (m.signature) body += QStringLiteral("\r\n\r\n") + filter_.signature;
  outgoing_.lpszNoteText = keep(body);
  outgoing_.nFileCount = 0;
  outgoing_.lpFiles = nullptr;
}

// Clears the texts and the structures together, so that no structure keeps a pointer into bytes
// that are gone.
void CMapiMailSync::ReleaseOutgoing() {
  texts_.clear();
  recipients_.clear();
  outgoing_ = {};
  originator_ = {};
}

// Copies everything it needs out of read_, so the buffer can be freed right afterwards. Expects a
// new message, since addRecipient appends to the list and raises its counters.
void CMapiMailSync::ConvertIncoming(CMessage& m) {
  const mapi32::MapiMessage* r = read_;
  m.handheldState = kUnchanged;
  m.recordId = 0;
  m.category = 0;
  m.onHandheld = 0;
  m.readOnHandheld = 0;
  m.dropped = 0;
  m.desktopId = currentId_;
  if (!r) return;
  m.readOnDesktop = (r->flFlags & mapi32::MAPI_UNREAD) ? 0 : 1;
  if (r->lpszDateReceived) {
    dateText_ = fromMapi(r->lpszDateReceived);
    ParseDate(&m.date);
  }
  m.subject = fromMapi(r->lpszSubject);
  if (const mapi32::MapiRecipDesc* o = r->lpOriginator) {
    const QString address = fromMapi(o->lpszAddress);
    const QString name = fromMapi(o->lpszName);
    // Name and address stand in for each other: with only a name given, the address is taken from
    // it, and with only an address given, the name is derived from that.
    m.senderAddress = AddressPart(address.isEmpty() ? name : address);
    m.senderName = name.isEmpty() ? NameFromAddress(address) : name;
  }
  QString body;
  // The attachments themselves are not copied into the message; the body just opens with a line
  // giving their number.
  if (r->nFileCount > 0)
    body = platform::FormatString(mailText(text::kAttachmentCount), {QString::number(r->nFileCount)}) +
           QStringLiteral("\r\n\r\n");
  m.body = body + UnwrapText(fromMapi(r->lpszNoteText));
  // Incoming mail gets 1, so it does not count as high priority, for which BuildOutgoing and
  // PassesFilter test 0.
  m.priority = 1;
  m.confirmDelivery = 0;
  m.signature = 0;
  m.confirmRead = (r->flFlags & mapi32::MAPI_RECEIPT_REQUESTED) ? 1 : 0;
  m.conversationId = fromMapi(r->lpszConversationID);
  for (mapi32::ULONG i = 0; r->lpRecips && i < r->nRecipCount; ++i) {
    const mapi32::MapiRecipDesc& d = r->lpRecips[i];
    // A class outside 1 to 3 becomes kind 0: the recipient stays in the list, but addRecipient
    // counts it in none of its three counters.
    const int32_t kind = d.ulRecipClass >= 1 && d.ulRecipClass <= 3 ? int32_t(d.ulRecipClass) : 0;
    const QString address = fromMapi(d.lpszAddress);
    const QString name = fromMapi(d.lpszName);
    m.addRecipient(kind, name.isEmpty() ? NameFromAddress(address) : name,
                   AddressPart(address.isEmpty() ? name : address));
  }
  m.spare[0] = m.spare[1] = 0;
}

// Finishes a read once the library call has returned. Conversion must come before freeing, as it
// works on read_; the result of freeing does not change the answer, because the message is already
// copied.
int32_t CMapiMailSync::TakeReadMessage(int32_t result) {
  if (result != 0) {
    LogMailError(text::kCouldNotReadMessage);
    return result;
  }
  current_ = std::make_unique<CMessage>();
  ConvertIncoming(*current_);
  FreeReadMessage();
  return 0;
}

// Must run while read_ is still allocated, since the file paths are stored inside it.
void CMapiMailSync::deleteAttachmentFiles() {
  if (!read_ || !read_->lpFiles) return;
  const QString runtime = QFileInfo(platform::runtimeDir()).canonicalFilePath();
  for (mapi32::ULONG i = 0; i < read_->nFileCount; ++i) {
    const char* path = read_->lpFiles[i].lpszPathName;
    if (!path) continue;
    const QByteArray encoded(path);
    struct stat st;
    // lstat does not follow a link at the end of the path, so a symbolic link fails the regular
    // file test and is left alone.
    if (::lstat(encoded.constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const QFileInfo file(QFile::decodeName(encoded));
    // canonicalPath gives the parent of this folder with links resolved. With /run/user/1000 as
    // the runtime folder, /run/user/1000/x.txt fails the test, because the parent of its folder is
    // /run/user.
    const QFileInfo folder(file.absolutePath());
    // Only inside a folder of the adapter's own, right below the runtime folder.
    if (folder.isSymLink() || folder.canonicalPath() != runtime ||
        !folder.fileName().startsWith(QLatin1String(mapi32::kAttachmentFolderPrefix)))
      continue;
    QFile::remove(file.absoluteFilePath());
  }
}

// Lowers the whole name, then keeps what follows the first letter of the mark: "X NGW:Joe" becomes
// "gw:joe". Without the mark just the case changes.
QString CMapiMailSync::resolvableName(const QString& name) {
  const QString lower = name.toLower();
  const qsizetype at = lower.indexOf(QLatin1String("ngw:"));
  return at < 0 ? lower : lower.mid(at + 1);
}

// Takes off one pair of equal quotes, so 'Ann' becomes Ann while "Ann' stays. The size test keeps
// a lone quote from counting as both ends.
QString CMapiMailSync::unquotedName(QString name) {
  name = name.trimmed();
  if (name.size() >= 2 && ((name.startsWith(QLatin1Char('\'')) && name.endsWith(QLatin1Char('\''))) ||
                           (name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))))
    name = name.mid(1, name.size() - 2);
  return name;
}

// ---------------------------------------------------------------- Simple MAPI

CSimpleMapiMailSync::~CSimpleMapiMailSync() = default;

// The library has to be loaded before entry can look up an export. Each failure is logged here, so
// a caller needs just the result.
int32_t CSimpleMapiMailSync::Logon() {
  if (library_.isLoaded()) return 0;
  if (!library_.load(adapterLibraryPath(QLatin1String(mapi32::kLibraryName)))) {
    LogMailError(text::kLogonFailed);
    return kEntryPointMissing;
  }
  yield();
  auto logon = entry<mapi32::MAPILogonFn>(mapi32::kLogonExport);
  if (!logon) {
    LogMailError(text::kLogonFailed);
    return kEntryPointMissing;
  }
  QByteArray profile = settings_.Profile.toUtf8();
  QByteArray password = settings_.Password.toUtf8();
  const mapi32::ULONG r = logon(0, profile.data(), password.data(), 0x1002, 0, &session_);
  // Overwrites this copy of the password as soon as the library is done with it;
  // settings_.Password is not touched.
  password.fill('\0');
  yield();
  if (r != 0) {
    LogMailError(text::kLogonFailed);
    return int32_t(r);
  }
  return 0;
}

// Looks up the export while the library is still loaded. The session is forgotten and the library
// unloaded whatever the call returns.
int32_t CSimpleMapiMailSync::Logoff() {
  auto logoff = entry<mapi32::MAPILogoffFn>(mapi32::kLogoffExport);
  int32_t r = kEntryPointMissing;
  if (logoff && session_) r = int32_t(logoff(session_, 0, 0, 0));
  session_ = 0;
  library_.unload();
  if (r != 0) LogMailError(text::kLogoffFailed);
  return r;
}

// The structures are built just before the call and released just after it, because outgoing_
// points into texts_ and recipients_.
int32_t CSimpleMapiMailSync::SendMail(CMessage& message) {
  auto send = entry<mapi32::MAPISendMailFn>(mapi32::kSendMailExport);
  int32_t r = kEntryPointMissing;
  if (send) {
    BuildOutgoing(message);
    r = int32_t(send(session_, 0, &outgoing_, 0, 0));
    ReleaseOutgoing();
  }
  if (r != 0) LogMailError(text::kCouldNotSend, &message);
  return r;
}

// Uses currentId_ as the starting point and replaces it with the id found. Running out of messages
// is no error: it returns 0 with an empty currentId_, so the end shows in the id and not in the
// result.
int32_t CSimpleMapiMailSync::FindNext() {
  auto findNext = entry<mapi32::MAPIFindNextFn>(mapi32::kFindNextExport);
  if (!findNext) {
    LogMailError(text::kCouldNotFindNext);
    return kEntryPointMissing;
  }
  QByteArray seed = currentId_.toUtf8();
  char found[mapi32::kMessageIdBufferSize] = {};
  const mapi32::ULONG r = findNext(session_, 0, nullptr, seed.data(), mapi32::MAPI_LONG_MSGID, 0, found);
  if (r == mapi32::MAPI_E_NO_MESSAGES) {
    currentId_.clear();
    return 0;
  }
  if (r != 0) {
    LogMailError(text::kCouldNotFindNext);
    return int32_t(r);
  }
  // Guarantees an end zero, so that fromUtf8 cannot read past the buffer.
  found[sizeof found - 1] = '\0';
  currentId_ = QString::fromUtf8(found);
  // The listed message belonged to the previous id; left in place, it would be named in log
  // entries about this one.
  currentListed_ = nullptr;
  return 0;
}

int32_t CSimpleMapiMailSync::DeleteCurrent() {
  auto deleteMail = entry<mapi32::MAPIDeleteMailFn>(mapi32::kDeleteMailExport);
  int32_t r = kEntryPointMissing;
  if (deleteMail) {
    QByteArray id = currentId_.toUtf8();
    r = int32_t(deleteMail(session_, 0, id.data(), 0, 0));
  }
  if (r != 0) LogMailError(text::kCouldNotDelete, currentListed_);
  return r;
}

// Reading without MAPI_PEEK is what marks the message as read. The envelope alone is enough for
// that, and it is freed unused.
int32_t CSimpleMapiMailSync::MarkCurrentRead() {
  if (currentId_.isEmpty()) return 0;
  auto readMail = entry<mapi32::MAPIReadMailFn>(mapi32::kReadMailExport);
  int32_t r = kEntryPointMissing;
  if (readMail) {
    QByteArray id = currentId_.toUtf8();
    r = int32_t(readMail(session_, 0, id.data(), mapi32::MAPI_ENVELOPE_ONLY, 0, &read_));
  }
  if (r != 0) {
    LogMailError(text::kCouldNotMarkRead, currentListed_);
    return r;
  }
  FreeReadMessage();
  return 0;
}

// MAPI_PEEK keeps the message unread in the mail system; marking is left to MarkCurrentRead.
int32_t CSimpleMapiMailSync::ReadCurrent() {
  auto readMail = entry<mapi32::MAPIReadMailFn>(mapi32::kReadMailExport);
  int32_t r = kEntryPointMissing;
  if (readMail) {
    QByteArray id = currentId_.toUtf8();
    r = int32_t(readMail(session_, 0, id.data(), mapi32::MAPI_PEEK, 0, &read_));
  }
  return TakeReadMessage(r);
}

// The files go first because their paths lie in the buffer. read_ is cleared even when freeing
// fails, so that it is not used or freed again.
int32_t CSimpleMapiMailSync::FreeReadMessage() {
  deleteAttachmentFiles();
  auto freeBuffer = entry<mapi32::MAPIFreeBufferFn>(mapi32::kFreeBufferExport);
  int32_t r = kEntryPointMissing;
  if (freeBuffer) r = int32_t(freeBuffer(read_));
  read_ = nullptr;
  if (r != 0) LogMailError(text::kCouldNotFree);
  return r;
}

// Returns 0 with both outputs untouched when the library reports success but hands back no entry,
// so callers should pass empty texts and test them.
int32_t CSimpleMapiMailSync::ResolveName(const QString& name, QString* displayName, QString* address) {
  auto resolve = entry<mapi32::MAPIResolveNameFn>(mapi32::kResolveNameExport);
  auto freeBuffer = entry<mapi32::MAPIFreeBufferFn>(mapi32::kFreeBufferExport);
  // Both exports are required up front: without freeBuffer an entry found could not be given back.
  if (!resolve || !freeBuffer) return kEntryPointMissing;
  QByteArray text = resolvableName(name).toUtf8();
  const mapi32::ULONG r = resolve(session_, 0, text.data(), 0, 0, &resolved_);
  if (r != 0 || !resolved_) return int32_t(r);
  *address = fromMapi(resolved_->lpszAddress);
  *displayName = unquotedName(fromMapi(resolved_->lpszName));
  const mapi32::ULONG freed = freeBuffer(resolved_);
  resolved_ = nullptr;
  return int32_t(freed);
}

}  // namespace mailconduit
