// libmapi32.so: Simple MAPI over a Maildir store (see mapi32/mapi.h). Sending writes the
// message into the store's "outgoing" Maildir, where the user's mail program sends it;
// reading walks the inbox ("incoming") as it was at logon.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <cstring>

#include "maildir/mailmessage.h"
#include "maildir/store.h"
#include "mapi32/mapi.h"
#include "platform/atomicfile.h"
#include "platform/paths.h"
#include "session.h"

// C linkage keeps the export names unmangled, so a lookup by the names in mapi.h finds them;
// default visibility exports them even if the library is built with hidden symbols.
#define MAPI32_EXPORT extern "C" __attribute__((visibility("default")))

namespace mapi32 {
namespace {

const QString kIncoming = QLatin1String(maildir::kIncoming);

QString bareAddress(const char* address) {
  QString a = callerText(address).trimmed();
  if (a.startsWith(QLatin1String("SMTP:"), Qt::CaseInsensitive)) a.remove(0, 5);
  return a.trimmed();
}

// "YYYY/MM/DD HH:MM" in local time, as Simple MAPI gives dates.
QDateTime parseReceived(const char* text) {
  // A text that does not fit the pattern gives an invalid date, which sendOn hands to
  // composeMessage together with the current time.
  return QDateTime::fromString(callerText(text), QStringLiteral("yyyy/MM/dd HH:mm"));
}

// Checks all recipients before delivering, so one bad entry anywhere in the list means nothing is
// written to the outgoing folder.
ULONG sendOn(Session& session, const MapiMessage& message, const QDateTime& now) {
  if (message.nFileCount > 0) return MAPI_E_ATTACHMENT_NOT_FOUND;  // the adapter sends text only
  maildir::MailMessage mail;
  for (ULONG i = 0; i < message.nRecipCount; ++i) {
    if (!message.lpRecips) return MAPI_E_INVALID_RECIPS;
    const MapiRecipDesc& r = message.lpRecips[i];
    const maildir::MailAddress who{callerText(r.lpszName).trimmed(), bareAddress(r.lpszAddress)};
    if (who.address.isEmpty()) return MAPI_E_UNKNOWN_RECIPIENT;
    switch (r.ulRecipClass) {
      case MAPI_TO:
        mail.to.append(who);
        break;
      case MAPI_CC:
        mail.cc.append(who);
        break;
      case MAPI_BCC:
        mail.bcc.append(who);
        break;
      // MAPI_ORIG ends up here too: a sender belongs in lpOriginator, not in the recipient list.
      default:
        return MAPI_E_BAD_RECIPTYPE;
    }
  }
  if (mail.to.isEmpty() && mail.cc.isEmpty() && mail.bcc.isEmpty()) return MAPI_E_INVALID_RECIPS;
  if (message.lpOriginator) {
    mail.from = {callerText(message.lpOriginator->lpszName).trimmed(),
                 bareAddress(message.lpOriginator->lpszAddress)};
  }
  // The owner of the store stands in for what the message does not say.
  if (mail.from.address.isEmpty()) mail.from.address = session.ownerAddress;
  if (mail.from.name.isEmpty()) mail.from.name = session.ownerName;
  mail.subject = callerText(message.lpszSubject);
  mail.body = callerText(message.lpszNoteText);
  mail.messageType = callerText(message.lpszMessageType);
  mail.date = parseReceived(message.lpszDateReceived);
  mail.readReceipt = message.flFlags & MAPI_RECEIPT_REQUESTED;
  QString error;
  if (session.store.deliver(QLatin1String(maildir::kOutgoing), maildir::composeMessage(mail, now), &error)
          .isEmpty()) {
    return MAPI_E_FAILURE;
  }
  return SUCCESS_SUCCESS;
}

// A file name from a message, safe to make inside the attachment folder.
QString safeFileName(const QString& given) {
  // Keeps only what follows the last slash or backslash, so a name cannot lead out of the folder:
  // "../x/.profile" gives ".profile" here and "profile" once the leading dots are gone.
  QString name = given.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
  for (QChar& c : name) {
    if (!(c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u'_' || c == u' ')) c = u'_';
  }
  while (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
  // Trimming after the cut also removes a space left at the new end. A name of dots alone, or one
  // ending in a slash, is empty by now and becomes "attachment".
  name = name.left(100).trimmed();
  return name.isEmpty() ? QStringLiteral("attachment") : name;
}

// The session's folder is made when the first message with attachments is read, and later messages
// reuse it. False makes MAPIReadMail report MAPI_E_ATTACHMENT_WRITE_FAILURE.
bool writeAttachments(Session& session, const maildir::MailMessage& mail, Block& block) {
  if (mail.attachments.isEmpty()) return true;
  if (session.attachmentFolder.isEmpty()) {
    const QString base = platform::runtimeDir();
    // Mail content is about to be written below this folder, so nothing is made there unless the
    // privacy check passes.
    if (!platform::runtimeDirIsPrivate()) return false;
    QString folder;
    // mkdir fails when the name exists, so a taken name is never reused; the next round tries a
    // number based on the time plus i, for at most 100 tries.
    for (int i = 0; i < 100 && folder.isEmpty(); ++i) {
      const QString candidate = QStringLiteral("%1/%2%3-%4")
                                    .arg(base, QLatin1String(kAttachmentFolderPrefix))
                                    .arg(QCoreApplication::applicationPid())
                                    .arg(QDateTime::currentMSecsSinceEpoch() + i);
      if (QDir().mkdir(candidate, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        folder = candidate;
    }
    if (folder.isEmpty()) return false;
    session.attachmentFolder = folder;
  }
  // Sized once before the loop, so the reference f taken in each round stays valid while the entry
  // is filled.
  block.files.resize(mail.attachments.size());
  for (qsizetype i = 0; i < mail.attachments.size(); ++i) {
    const maildir::MailAttachment& a = mail.attachments[i];
    const QString name = safeFileName(a.name);
    // The count runs on through the session, so two attachments called "a.txt" get separate files,
    // such as "4-a.txt" and "5-a.txt".
    const QString path =
        QStringLiteral("%1/%2-%3").arg(session.attachmentFolder).arg(++session.attachmentCount).arg(name);
    if (!platform::writeFileAtomically(path, a.data)) return false;
    MapiFileDesc& f = block.files[size_t(i)];
    f.ulReserved = 0;
    f.flFlags = 0;
    // All bits set is Simple MAPI's way of saying that the attachment has no given position in the
    // note text.
    f.nPosition = ULONG(-1);
    f.lpszPathName = block.keep(path);
    // The caller is shown the name from the message, while the path carries the cleaned one:
    // "a:b.txt" is stored under a name ending in "a_b.txt".
    f.lpszFileName = block.keep(a.name.isEmpty() ? name : a.name);
    f.lpFileType = nullptr;
  }
  return true;
}

// Appends, so the calls for to, cc and bcc build one list in that order. Growing the vector can
// move its entries; take their address only after the last call.
void fillRecipients(const QList<maildir::MailAddress>& list, ULONG recipClass, Block& block) {
  for (const maildir::MailAddress& a : list) {
    MapiRecipDesc r{};
    r.ulRecipClass = recipClass;
    r.lpszName = block.keep(a.name);
    r.lpszAddress = block.keep(QStringLiteral("SMTP:") + a.address);
    block.recipients.push_back(r);
  }
}

}  // namespace
}  // namespace mapi32

using namespace mapi32;

// The session stays owned here until addSession takes it, so a failed open registers nothing and
// its code goes straight to the caller.
MAPI32_EXPORT ULONG MAPILogon(ULONG_PTR, char* profileName, char*, FLAGS, ULONG, LHANDLE* session) {
  if (!session) return MAPI_E_FAILURE;
  std::unique_ptr<Session> s;
  // The store is local: there is no password to check.
  if (const ULONG r = openSession(callerText(profileName), true, &s)) return r;
  return addSession(std::move(s), session);
}

MAPI32_EXPORT ULONG MAPILogoff(LHANDLE session, ULONG_PTR, FLAGS, ULONG) {
  // closeSession's outcome is not looked at, so an unknown handle has to be caught first.
  if (!findSession(session)) return MAPI_E_INVALID_SESSION;
  closeSession(session);
  return SUCCESS_SUCCESS;
}

MAPI32_EXPORT ULONG MAPISendMail(LHANDLE session, ULONG_PTR, MapiMessage* message, FLAGS, ULONG) {
  if (!message) return MAPI_E_INVALID_MESSAGE;
  const QDateTime now = QDateTime::currentDateTime();
  // Only handle 0 selects the default profile. A nonzero handle that is not found is an error, so
  // mail does not go out through another store by mistake.
  if (session != 0) {
    Session* s = findSession(session);
    return s ? sendOn(*s, *message, now) : MAPI_E_INVALID_SESSION;
  }
  // Without a session: the default profile for this call.
  std::unique_ptr<Session> own;
  if (const ULONG r = openSession({}, false, &own)) return r;
  return sendOn(*own, *message, now);
}

// Keeps no position between calls: the seed, normally the id returned last, says where to go on,
// and an empty one starts at the front. With inbox a, b, c and b removed since, seed a yields c,
// and seed c yields MAPI_E_NO_MESSAGES.
MAPI32_EXPORT ULONG MAPIFindNext(LHANDLE session, ULONG_PTR, char*, char* seedMessageId, FLAGS flags, ULONG,
                                 char* messageId) {
  Session* s = findSession(session);
  if (!s) return MAPI_E_INVALID_SESSION;
  if (!messageId) return MAPI_E_FAILURE;
  const QString seed = callerText(seedMessageId);
  qsizetype next = 0;
  if (!seed.isEmpty()) {
    const qsizetype at = s->inbox.indexOf(seed);
    // An unknown seed is refused instead of restarting the walk, which could make a caller loop
    // over the same messages.
    if (at < 0) return MAPI_E_INVALID_MESSAGE;
    next = at + 1;
  }
  for (; next < s->inbox.size(); ++next) {
    const std::optional<maildir::MaildirStore::Entry> e = s->store.locate(kIncoming, s->inbox[next]);
    if (!e) continue;  // removed since the logon
    // The mark comes from the store at this moment, not from the logon, so messages read meanwhile
    // are skipped.
    if ((flags & MAPI_UNREAD_ONLY) && e->seen()) continue;
    const QByteArray id = s->inbox[next].toUtf8();
    std::memcpy(messageId, id.constData(), size_t(id.size()) + 1);  // at most 511 bytes and the terminator
    return SUCCESS_SUCCESS;
  }
  messageId[0] = '\0';
  return MAPI_E_NO_MESSAGES;
}

// Collects the structures and their texts in one Block, which the unique_ptr frees on an early
// return. The caller receives it only in the last step and releases it with MAPIFreeBuffer.
MAPI32_EXPORT ULONG MAPIReadMail(LHANDLE session, ULONG_PTR, char* messageId, FLAGS flags, ULONG,
                                 MapiMessage** message) {
  Session* s = findSession(session);
  if (!s) return MAPI_E_INVALID_SESSION;
  if (!message) return MAPI_E_FAILURE;
  *message = nullptr;
  const QString id = callerText(messageId);
  QByteArray bytes;
  maildir::MaildirStore::Entry entry;
  if (!s->store.read(kIncoming, id, &bytes, &entry)) return MAPI_E_INVALID_MESSAGE;
  const maildir::MailMessage mail = maildir::parseMessage(bytes);
  auto block = std::make_unique<Block>();
  MapiMessage& m = block->message;
  m.lpszSubject = block->keep(mail.subject);
  if (!(flags & MAPI_ENVELOPE_ONLY)) m.lpszNoteText = block->keep(mail.body);
  m.lpszMessageType = mail.messageType.isEmpty() ? nullptr : block->keep(mail.messageType);
  if (mail.date.isValid())
    m.lpszDateReceived = block->keep(mail.date.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm")));
  // entry was read before markSeen runs below, so a first read still reports the message as
  // unread.
  m.flFlags = (entry.seen() ? 0 : MAPI_UNREAD) | (mail.readReceipt ? MAPI_RECEIPT_REQUESTED : 0);
  block->originator.ulRecipClass = MAPI_ORIG;
  block->originator.lpszName = block->keep(mail.from.name);
  block->originator.lpszAddress =
      mail.from.address.isEmpty() ? nullptr : block->keep(QStringLiteral("SMTP:") + mail.from.address);
  m.lpOriginator = &block->originator;
  fillRecipients(mail.to, MAPI_TO, *block);
  fillRecipients(mail.cc, MAPI_CC, *block);
  fillRecipients(mail.bcc, MAPI_BCC, *block);
  // Count and address are taken only now, when no further recipient can move the vector.
  m.nRecipCount = ULONG(block->recipients.size());
  m.lpRecips = block->recipients.empty() ? nullptr : block->recipients.data();
  // Either flag skips the writing and leaves block->files empty, so the message shows a count of 0
  // and a null lpFiles.
  if (!(flags & (MAPI_ENVELOPE_ONLY | MAPI_SUPPRESS_ATTACH)) && !writeAttachments(*s, mail, *block))
    return MAPI_E_ATTACHMENT_WRITE_FAILURE;
  m.nFileCount = ULONG(block->files.size());
  m.lpFiles = block->files.empty() ? nullptr : block->files.data();
  // Comes after the attachments, so a message whose files could not be written keeps its unread
  // mark. MAPI_PEEK leaves the mark alone.
  if (!(flags & MAPI_PEEK) && !s->store.markSeen(kIncoming, id)) return MAPI_E_FAILURE;
  *message = static_cast<MapiMessage*>(handOut(std::move(block), false));
  return SUCCESS_SUCCESS;
}

// Looking the id up first tells an unknown message from a failed removal. The session's inbox list
// keeps the id, so a caller can delete a message and still pass its id to MAPIFindNext as the
// seed.
MAPI32_EXPORT ULONG MAPIDeleteMail(LHANDLE session, ULONG_PTR, char* messageId, FLAGS, ULONG) {
  Session* s = findSession(session);
  if (!s) return MAPI_E_INVALID_SESSION;
  const QString id = callerText(messageId);
  if (!s->store.locate(kIncoming, id)) return MAPI_E_INVALID_MESSAGE;
  return s->store.remove(kIncoming, id) ? SUCCESS_SUCCESS : MAPI_E_FAILURE;
}

// Expects the pointer that MAPIReadMail or MAPIResolveName returned. Null counts as success; a
// pointer that freeBlock turns down gives MAPI_E_FAILURE.
MAPI32_EXPORT ULONG MAPIFreeBuffer(void* buffer) {
  if (!buffer) return SUCCESS_SUCCESS;
  return freeBlock(buffer) ? SUCCESS_SUCCESS : MAPI_E_FAILURE;
}

MAPI32_EXPORT ULONG MAPIResolveName(LHANDLE session, ULONG_PTR, char* name, FLAGS, ULONG,
                                    MapiRecipDesc** recipient) {
  Session* s = findSession(session);
  if (!s) return MAPI_E_INVALID_SESSION;
  if (!recipient) return MAPI_E_FAILURE;
  *recipient = nullptr;
  // The store's only known person is its owner.
  const QString wanted = bareAddress(name).toLower();
  if (wanted.isEmpty() || (wanted != s->ownerName.toLower() && wanted != s->ownerAddress.toLower()) ||
      s->ownerAddress.isEmpty())
    return MAPI_E_UNKNOWN_RECIPIENT;
  auto block = std::make_unique<Block>();
  block->resolved.ulRecipClass = MAPI_TO;
  // An owner without a name is shown by address, so the caller has a text to display.
  block->resolved.lpszName = block->keep(s->ownerName.isEmpty() ? s->ownerAddress : s->ownerName);
  block->resolved.lpszAddress = block->keep(QStringLiteral("SMTP:") + s->ownerAddress);
  *recipient = static_cast<MapiRecipDesc*>(handOut(std::move(block), true));
  return SUCCESS_SUCCESS;
}
