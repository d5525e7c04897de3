/*
 * Reads and sends mail through a VIM library loaded at run time, each call being looked up by
 * export name where it is used. Logon loads the library, opens a session and then the inbox;
 * FindNext walks the inbox in batches and leaves the current message in reference_, on which
 * ReadCurrent, MarkCurrentRead and DeleteCurrent then act. SendMail builds and sends a message in
 * the same session and asks the address books about its recipients. Reading and sending share the
 * one handle message_, so one must finish before the other starts. release undoes the logon in
 * reverse order.
 */
#include "mailconduit/vimmailsync.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <vector>

#include "mailconduit/addresstext.h"
#include "mailconduit/mailsettings.h"
#include "mailconduit/mailtexts.h"
#include "mailconduit/openconduit.h"
#include "platform/codepage.h"
#include "platform/localtime.h"
#include "platform/paths.h"
#include "platform/profilefile.h"

namespace mailconduit {

using namespace vim32;

namespace {

constexpr int kMaxSubject = 256;
constexpr int kProfileValueSize = 260;
constexpr int kDefaultInfoSize = 1024;
constexpr int kAddressBookNames = 10;
constexpr int kBookNameSize = 256;

QByteArray vimText(const QString& text) { return platform::toCp1252(text); }
// The length is searched only within the field, so a text that fills it with no terminator is read
// to its end and not past it.
QString fromVim(const char* text, size_t size) {
  return platform::fromCp1252(text, qsizetype(strnlen(text, size)));
}
template <size_t N>
QString fromVim(const char (&text)[N]) {
  return fromVim(text, N);
}

// The text is encoded first and cut afterwards, since the field's limit is in bytes: a 256-byte
// field takes at most 255 bytes and the terminator. size must be at least 1.
void put(char* field, size_t size, const QString& text) {
  const QByteArray bytes = vimText(text).left(qsizetype(size) - 1);
  std::memcpy(field, bytes.constData(), size_t(bytes.size()));
  field[bytes.size()] = '\0';
}

// The name and address texts of a person record as the handheld keeps them.
void takePerson(const VimName& record, QString* name, QString* address) {
  const QString nameText = fromVim(record.name);
  const QString addressText = fromVim(record.address.text);
  *address = AddressPart(addressText);
  *name = NamePart(nameText);
  // A record without a usable name still gets one where the address text holds it; otherwise the
  // name stays empty.
  if (name->isEmpty()) *name = NameFromAddress(addressText);
}

}  // namespace

// ---------------------------------------------------------------- dates

CVimMailBase::CVimMailBase(vexlink::ProgressCallback callback, const vexlink::SyncProperties& properties,
                           CMailSettings& settings)
    : CMailSync(callback, properties, settings) {}

// Unpacks packedDate and packedTime, which the caller must set first. The year is in the upper 16
// bits, then a byte each for month and day: 131009567 is 1999 * 65536 + 12 * 256 + 31, so 31
// December 1999. A packedDate of -1 means no date and gives 0.
void CVimMailBase::ParseDate(uint32_t* time) {
  if (packedDate == -1) {
    *time = 0;
    return;
  }
  const int year = packedDate >> 16 & 0xFFFF;
  const int month = packedDate >> 8 & 0xFF;
  const int day = packedDate & 0xFF;
  int hour = 0, minute = 0, second = 0;
  // A date without a time counts as midnight of that day.
  if (packedTime != -1) {
    hour = packedTime >> 24 & 0xFF;
    minute = packedTime >> 16 & 0xFF;
    second = packedTime >> 8 & 0xFF;
  }
  // A time that 32 bits cannot hold, or one at or before zero, becomes 0, the same value as for a
  // missing date, rather than wrapping to a wrong date.
  const platform::TimeValue v = platform::makeLocal(year, month, day, hour, minute, second);
  *time = v > 0 && v <= platform::TimeValue(UINT32_MAX) ? uint32_t(v) : 0;
}

// Packs a time into the layout ParseDate reads, in local time. The lowest byte of packedTime stays
// zero: 17:30:05 gives 17 * 16777216 + 30 * 65536 + 5 * 256 = 287180032. A time of 0 means no date
// and sets both fields to 0.
void CVimMailBase::FormatDate(uint32_t time) {
  if (time == 0) {
    packedDate = packedTime = 0;
    return;
  }
  const platform::LocalParts p = platform::splitLocal(platform::TimeValue(time));
  packedDate = p.year * 65536 + p.month * 256 + p.day;
  packedTime = p.hour * 16777216 + p.minute * 65536 + p.second * 256;
}

// ---------------------------------------------------------------- logon and logoff

CVimMailSync::~CVimMailSync() {
  // A run that ends without Logoff (a failed logon) leaves nothing open in the library.
  if (library_.isLoaded()) release();
}

// Decides three things here: which copy of the library is loaded, how the session is opened and
// how large the pieces of a message text are.
bool CVimMailSync::notes() const { return mailSystemFor(settings_.Interface) == MailSystem::NotesVim; }

bool CVimMailSync::loadLibrary() {
  if (!notes()) return library_.load(adapterLibraryPath(mailText(text::kVimLibrary)));
  // The Notes client's copy, from the folder of the program its ini file names; the library
  // may need that folder to be current while it loads.
  const QString program = platform::readPrivateProfileString(
      platform::dataHome() + QLatin1Char('/') + mailText(text::kNotesIniFile), mailText(text::kNotesSection),
      mailText(text::kNotesKey), QString(), kProfileValueSize);
  // With no program named in the ini file, the library is taken from the same place as for the
  // other mail systems.
  if (program.isEmpty()) return library_.load(adapterLibraryPath(mailText(text::kVimLibrary)));
  // A program of /opt/notes/client gives the folder /opt/notes; a value without a slash is taken
  // as the folder itself.
  const qsizetype cut = program.lastIndexOf(QLatin1Char('/'));
  const QString folder = cut < 0 ? program : program.left(cut);
  const QString previous = QDir::currentPath();
  QDir::setCurrent(folder);
  const bool loaded = library_.load(folder + QLatin1Char('/') + mailText(text::kVimLibrary));
  // The current folder belongs to the whole process, so it is put back whether or not the load
  // succeeded.
  QDir::setCurrent(previous);
  return loaded;
}

// Each step runs only if the one before it returned 0, and the first failure is logged once and
// returned. A failure after the load leaves the library loaded, with whatever was opened, for
// Logoff or the destructor to release. If the library is already loaded, nothing is done.
int32_t CVimMailSync::Logon() {
  if (library_.isLoaded()) return 0;
  if (!loadLibrary()) {
    LogMailError(text::kLogonFailed);
    return kEntryPointMissing;
  }
  auto initialize = entry<VIMInitializeFn>(kInitializeExport);
  // An export the library lacks is reported as kEntryPointMissing, so callers see it as they see
  // any other failing status.
  int32_t r = initialize ? int32_t(initialize()) : kEntryPointMissing;
  if (r == 0) r = openSession();
  if (r == 0) {
    auto openContainer = entry<VIMOpenMessageContainerFn>(kOpenMessageContainerExport);
    r = openContainer ? int32_t(openContainer(session_, nullptr, &inbox_)) : kEntryPointMissing;
  }
  if (r != 0) LogMailError(text::kLogonFailed);
  return r;
}

int32_t CVimMailSync::openSession() {
  auto query = entry<VIMQueryCapabilityFn>(kQueryCapabilityExport);
  auto open = entry<VIMOpenSessionFn>(kOpenSessionExport);
  if (!query || !open) return kEntryPointMissing;
  // The library is asked for its own version, and that same number is handed back to it when the
  // session opens.
  uint32_t version = 0;
  if (const VIMSTATUS r = query(VIM_VERSION, sizeof version, &version)) return r;
  QByteArray password = vimText(settings_.Password);
  int32_t r = 0;
  if (notes()) {
    auto defaults = entry<VIMGetDefaultSessionInfoFn>(kGetDefaultSessionInfoExport);
    if (!defaults) return kEntryPointMissing;
    // The Notes session is opened under the default name the library reports, with no post office
    // given; the account and post office in the settings are not used on this path.
    char storePath[kDefaultInfoSize] = {};
    char name[kDefaultInfoSize] = {};
    r = defaults(sizeof storePath, storePath, sizeof name, name);
    if (r == 0) {
      // Ends the name even if the library filled the whole buffer, because open reads it up to a
      // zero byte.
      name[sizeof name - 1] = '\0';
      r = open(nullptr, name, password.constData(), version, VIM_CHARSET_WINDOWS_1252, &session_);
    }
  } else {
    // The post office is a folder: a file name, not a text of the session's character set.
    const QByteArray postOffice = QFile::encodeName(settings_.PostOffice);
    const QByteArray account = vimText(settings_.UserAccount);
    r = open(postOffice.constData(), account.constData(), password.constData(), version,
             VIM_CHARSET_WINDOWS_1252, &session_);
  }
  // Overwrites the encoded password once the open call has used it, before the buffer is freed.
  password.fill('\0');
  return r;
}

// Closes in the reverse order of opening: message, inbox, session, then the library itself. Each
// handle is zeroed once dealt with, so a later call does not close it again. Results of the close
// calls are dropped; the returned status is that of terminate alone.
int32_t CVimMailSync::release() {
  if (message_) {
    if (auto close = entry<VIMCloseMessageFn>(kCloseMessageExport)) close(message_);
    message_ = 0;
  }
  if (inbox_) {
    if (auto close = entry<VIMCloseMessageContainerFn>(kCloseMessageContainerExport)) close(inbox_);
    inbox_ = 0;
  }
  if (session_) {
    if (auto close = entry<VIMCloseSessionFn>(kCloseSessionExport)) close(session_);
    session_ = 0;
  }
  auto terminate = entry<VIMTerminateFn>(kTerminateExport);
  const int32_t r = terminate ? int32_t(terminate()) : kEntryPointMissing;
  // Must come last, since the functions called above live in the library and cannot be called once
  // it is gone.
  library_.unload();
  return r;
}

int32_t CVimMailSync::Logoff() {
  const int32_t r = release();
  if (r != 0) LogMailError(text::kLogoffFailed);
  return r;
}

// ---------------------------------------------------------------- the inbox

int32_t CVimMailSync::FindNext() {
  // A reference of two zeros means there is no current message, so the walk starts at the top of
  // the inbox. The same value marks the end of the walk, and a call after the end therefore begins
  // again.
  if (reference_[0] == 0 && reference_[1] == 0) {
    position_ = {};
    batchCount_ = kBatchSize;
    index_ = 0;
    more_ = 1;
    // The descriptors point into the members references_ and unread_, so every later enumerate
    // call fills both arrays side by side: entry i of each belongs to the same message.
    descriptors_[0] = {VIM_REF, sizeof(VimRef), references_};
    descriptors_[1] = {VIM_UNREAD, sizeof(VIMBOOL), unread_};
  } else if (index_ < batchCount_ - 1) {
    // The next message is already in the batch and needs no library call. With three in the batch,
    // index_ goes 0, 1, 2, and the call after that fetches a new batch.
    ++index_;
    reference_[0] = references_[index_].value[0];
    reference_[1] = references_[index_].value[1];
    currentListed_ = nullptr;
    return 0;
  } else {
    index_ = 0;
  }
  // Cleared so that an error logged for the new message does not name the one before it.
  currentListed_ = nullptr;
  if (!more_) {
    // The library said the last batch was the final one. The caller sees a return of 0 with a zero
    // reference, which is the end and not an error.
    reference_[0] = reference_[1] = 0;
    return 0;
  }
  auto enumerate = entry<VIMEnumerateMessagesFn>(kEnumerateMessagesExport);
  if (!enumerate) {
    LogMailError(text::kCouldNotFindNext);
    return kEntryPointMissing;
  }
  // Goes in as the room in the arrays and comes back as the number of messages filled in.
  VIMWORD count = kBatchSize;
  const VIMSTATUS r =
      enumerate(inbox_, &position_, 1, 2, descriptors_, &count, VIM_NO_FILTER, nullptr, &more_);
  if (r != 0) {
    LogMailError(text::kCouldNotFindNext);
    return r;
  }
  // Keeps index_ inside the arrays even if the library reports more entries than it was given room
  // for.
  batchCount_ = std::min<int>(count, kBatchSize);
  if (batchCount_ > 0) {
    reference_[0] = references_[index_].value[0];
    reference_[1] = references_[index_].value[1];
  } else {
    // A batch without messages ends the walk, even if more_ is still set.
    reference_[0] = reference_[1] = 0;
  }
  return 0;
}

// The message is not removed but moved to the trash category, so its reference still stands.
// Without a current message there is nothing to do, and that counts as success.
int32_t CVimMailSync::DeleteCurrent() {
  if (reference_[0] == 0 && reference_[1] == 0) return 0;
  auto setCategory = entry<VIMSetMessageCategoryFn>(kSetMessageCategoryExport);
  const VimRef ref{{reference_[0], reference_[1]}};
  const QByteArray trash = vimText(mailText(text::kTrashCategory));
  const int32_t r = setCategory ? int32_t(setCategory(inbox_, &ref, trash.constData())) : kEntryPointMissing;
  if (r != 0) LogMailError(text::kCouldNotDelete, currentListed_);
  return r;
}

int32_t CVimMailSync::MarkCurrentRead() {
  if (reference_[0] == 0 && reference_[1] == 0) return 0;
  auto mark = entry<VIMMarkMessageAsReadFn>(kMarkMessageAsReadExport);
  const VimRef ref{{reference_[0], reference_[1]}};
  const int32_t r = mark ? int32_t(mark(inbox_, &ref)) : kEntryPointMissing;
  if (r != 0) LogMailError(text::kCouldNotMarkRead, currentListed_);
  return r;
}

// Needs a message found by FindNext. The handle is open only while ConvertIncoming runs, and the
// result is left in current_; if the open fails, current_ keeps what it had.
int32_t CVimMailSync::ReadCurrent() {
  auto open = entry<VIMOpenMessageFn>(kOpenMessageExport);
  const VimRef ref{{reference_[0], reference_[1]}};
  const int32_t r = open ? int32_t(open(inbox_, &ref, nullptr, &message_)) : kEntryPointMissing;
  if (r != 0) {
    // A failed open may have left something in the handle; zero keeps release from closing it.
    message_ = 0;
    LogMailError(text::kCouldNotReadMessage);
    return r;
  }
  current_ = std::make_unique<CMessage>();
  ConvertIncoming(*current_);
  if (auto close = entry<VIMCloseMessageFn>(kCloseMessageExport)) close(message_);
  message_ = 0;
  return 0;
}

void CVimMailSync::ConvertIncoming(CMessage& m) {
  m.handheldState = kUnchanged;
  m.recordId = 0;
  m.category = 0;
  m.onHandheld = 0;
  m.readOnHandheld = 0;
  m.dropped = 0;
  m.desktopId.clear();
  m.reference[0] = reference_[0];
  m.reference[1] = reference_[1];
  // The read state comes from the listing and not from the open message, so index_ must still
  // stand on the message in reference_.
  m.readOnDesktop = index_ < batchCount_ && unread_[index_] == 0 ? 1 : 0;

  auto header = entry<VIMGetMessageHeaderFn>(kGetMessageHeaderExport);
  VimName sender{};
  char subject[kMaxSubject] = {};
  // These starting values are what the message gets if the library does not fill them: -1 for date
  // and time makes ParseDate give 0, and priority 1 stays the middle value.
  VimDate date{0, -1, -1};
  VIMWORD priority = 1;
  VIMBOOL confirmRead = 0;
  if (header) {
    VimAttribDesc d[5] = {{VIM_FROM, sizeof sender, &sender},
                          {VIM_SUBJECT, sizeof subject, subject},
                          {VIM_DATE, sizeof date, &date},
                          {VIM_PRIORITY, sizeof priority, &priority},
                          {VIM_RETURN_RECEIPT, sizeof confirmRead, &confirmRead}};
    // The status is not looked at: whatever was not filled in keeps its starting value, and the
    // message is still converted.
    header(message_, 5, d);
  }
  takePerson(sender, &m.senderName, &m.senderAddress);
  packedDate = date.date;
  packedTime = date.time;
  ParseDate(&m.date);
  m.subject = fromVim(subject);
  // The two scales run in opposite directions: 2 becomes 0, 0 becomes 2 and anything else becomes
  // 1. BuildOutgoing turns them back in the same way.
  m.priority = priority == 2 ? 0 : priority == 0 ? 2 : 1;
  m.confirmRead = confirmRead;
  VIMBOOL confirmDelivery = 0;
  // Asked for in a call of its own, so a library that refuses this attribute does not spoil the
  // five read above.
  VimAttribDesc delivery{VIM_DELIVERY_REPORT, sizeof confirmDelivery, &confirmDelivery};
  m.confirmDelivery = header && header(message_, 1, &delivery) == 0 ? confirmDelivery : 0;
  m.signature = 0;
  m.conversationId.clear();
  readItems(m);
  readRecipients(m);
  m.spare[1] = 0;
}

// Gathers the texts and the list of attachments apart and joins them at the end, so the list
// stands above the body wherever the attachments came among the items. Only names and descriptions
// are kept, not the attached data.
void CVimMailSync::readItems(CMessage& m) {
  auto enumerate = entry<VIMEnumerateMessageItemsFn>(kEnumerateMessageItemsExport);
  auto open = entry<VIMOpenMessageItemFn>(kOpenMessageItemExport);
  auto read = entry<VIMReadMessageItemFn>(kReadMessageItemExport);
  auto close = entry<VIMCloseMessageItemFn>(kCloseMessageItemExport);
  QString body;
  QString attachments;
  if (enumerate) {
    // The Notes client's library reads whole 8 KB pieces; others one byte less.
    const uint32_t piece = notes() ? 8192 : 8191;
    std::vector<char> buffer(piece);
    VimRef position{};
    for (VIMBOOL more = 1; more;) {
      VimItemInfo item{};
      // One item is asked for at a time. An error or a count of 0 ends the walk with what was read
      // so far, which also prevents an endless loop if more stays set.
      VIMWORD count = 1;
      if (enumerate(message_, &position, &item, &count, VIM_NO_FILTER, nullptr, &more) != 0 || count == 0)
        break;
      if (item.itemClass == VIM_NOTE_PART && open && read && close) {
        VimItem handle = 0;
        // Skips this item alone; enumerate has already moved position on, so the walk goes on with
        // the next.
        if (open(message_, &item.ref, kTextItemType, &handle) != 0) continue;
        QByteArray text;
        for (;;) {
          // A long text takes many reads, and yielding before each one gives other work a turn.
          yield();
          uint32_t got = 0;
          if (read(handle, buffer.data(), piece, &got) != 0 || got == 0) break;
          // The reported length is held to the size of the buffer, so no bytes past its end are
          // taken.
          text.append(buffer.data(), std::min(got, piece));
        }
        close(handle);
        // Conversion and unwrapping wait until the item is complete, because a line or a line
        // break may be split between two pieces.
        body += UnwrapText(platform::fromCp1252(text));
      } else if (item.itemClass == VIM_ATTACH_FILE) {
        const QString name = fromVim(item.name);
        const QString fileName = fromVim(item.fileName);
        // An attachment is known by its name or, if that is empty, by its file name. One with this
        // particular name is left out of the list, compared without regard to case.
        if ((name.isEmpty() ? fileName : name)
                .compare(mailText(text::kRfc822Attachment), Qt::CaseInsensitive) == 0)
          continue;
        if (attachments.isEmpty()) attachments = mailText(text::kAttachmentListHead);
        attachments += QStringLiteral("\r\n\t") + (name.isEmpty() ? fileName : name);
        const QString description = fromVim(item.description);
        if (!description.isEmpty()) attachments += QStringLiteral(" (") + description + QLatin1Char(')');
      }
    }
  }
  m.body = attachments.isEmpty() ? body : attachments + QStringLiteral("\r\n\r\n") + body;
}

// Walks the recipients once for each class, each time from a fresh position, so they are added in
// the order To, Cc, Bcc with kinds 1, 2 and 3. Without the export the message simply has no
// recipients.
void CVimMailSync::readRecipients(CMessage& m) {
  auto enumerate = entry<VIMEnumerateMessageRecipientsFn>(kEnumerateMessageRecipientsExport);
  if (!enumerate) return;
  const struct {
    VIMWORD recipientClass;
    int32_t kind;
  } classes[] = {{VIM_TO, 1}, {VIM_CC, 2}, {VIM_BCC, 3}};
  for (const auto& c : classes) {
    VimRef position{};
    for (VIMBOOL more = 1; more;) {
      VimName who{};
      VimAttribDesc d{VIM_RECIPIENT, sizeof who, &who};
      VIMWORD count = 1;
      if (enumerate(message_, c.recipientClass, &position, 1, &d, &count, &more) != 0 || count == 0) break;
      QString name, address;
      takePerson(who, &name, &address);
      m.addRecipient(c.kind, name, address);
    }
  }
}

// ---------------------------------------------------------------- sending

int32_t CVimMailSync::SendMail(CMessage& message) {
  auto create = entry<VIMCreateMessageFn>(kCreateMessageExport);
  auto send = entry<VIMSendMessageFn>(kSendMessageExport);
  int32_t r = create && send ? int32_t(create(session_, kMailMessageType, &message_)) : kEntryPointMissing;
  if (r == 0) {
    BuildOutgoing(message);
    // A message missing a part it was given is not sent.
    r = buildFailure_ != 0 ? buildFailure_ : int32_t(send(message_, nullptr));
    if (r != 0) {
      // Only a message that was created but not sent is closed here; after a successful send the
      // handle is just dropped.
      if (auto close = entry<VIMCloseMessageFn>(kCloseMessageExport)) close(message_);
    }
  }
  message_ = 0;
  if (r != 0) LogMailError(text::kCouldNotSend, &message);
  return r;
}

// Fills the message open in message_ and returns nothing; SendMail reads the outcome from
// buildFailure_. Later parts are still set after a failure, but the message is then not sent.
void CVimMailSync::BuildOutgoing(const CMessage& m) {
  buildFailure_ = 0;
  auto setHeader = entry<VIMSetMessageHeaderFn>(kSetMessageHeaderExport);
  auto setRecipient = entry<VIMSetMessageRecipientFn>(kSetMessageRecipientExport);
  auto setItem = entry<VIMSetMessageItemFn>(kSetMessageItemExport);
  if (!setHeader || !setRecipient || !setItem) {
    buildFailure_ = kEntryPointMissing;
    return;
  }
  // Keeps the first failure, so the status reported is that of the part that went wrong first.
  auto note = [this](int32_t r) {
    if (buildFailure_ == 0) buildFailure_ = r;
  };
  auto text = [&](VIMWORD attribute, const QString& value) {
    // The length is passed along with the bytes, and the local array keeps them alive during the
    // call.
    const QByteArray bytes = vimText(value);
    note(setHeader(message_, attribute, uint32_t(bytes.size()), bytes.constData()));
  };
  auto flag = [&](VIMWORD attribute, int value) {
    const VIMWORD v = VIMWORD(value);
    note(setHeader(message_, attribute, sizeof v, &v));
  };
  text(VIM_SUBJECT, m.subject.left(kMaxSubject));
  text(VIM_CONVERSATION_ID, m.conversationId);
  flag(VIM_RETURN_RECEIPT, m.confirmRead);
  flag(VIM_DELIVERY_REPORT, m.confirmDelivery);
  flag(VIM_PRIORITY, m.priority == 0 ? 2 : m.priority == 2 ? 0 : 1);
  flag(VIM_NON_DELIVERY_REPORT, 1);
  flag(VIM_NON_RECEIPT_NOTIFICATION, 1);

  // Only the plain VIM system gets its Internet addresses rewritten to go through a gateway; the
  // Notes variant takes them as they are.
  const bool rewrite = mailSystemFor(settings_.Interface) == MailSystem::Vim;
  const QString at = mailText(text::kAt);
  const QString gateway = settings_.Gateway.isEmpty() ? mailText(text::kInternetMail) : settings_.Gateway;
  for (int i = 0; i < m.recipients.Count(); ++i) {
    const CRecipient* r = m.recipients.At(i);
    const VIMWORD recipientClass = r->kind == 1 ? VIM_TO : r->kind == 2 ? VIM_CC : r->kind == 3 ? VIM_BCC : 0;
    // A recipient of a kind other than 1, 2 or 3 is passed over without counting as a failure.
    if (recipientClass == 0) continue;
    QString address = r->address;
    const qsizetype gatewayAt = address.indexOf(at, 0, Qt::CaseInsensitive);
    // The separator counts only if something follows it. An address that ends right after it names
    // no gateway, so it is rebuilt with the one from the settings or the default.
    const bool hasGateway = gatewayAt >= 0 && gatewayAt + at.size() < address.size();
    if (rewrite && address.contains(QLatin1Char('@')) && !hasGateway)
      address = AddressPart(address) + at + gateway;
    VimName record{};
    record.type = VIM_NAME_AND_ADDRESS;
    QString foundName, foundAddress;
    // The search uses the address after any rewriting, since that is the text that will be sent.
    if (searchAddressBook(address, &foundName, &foundAddress) == 0) {
      // The mail system knows the person: it is named by the address text alone.
      put(record.name, sizeof record.name, address);
    } else {
      put(record.name, sizeof record.name, r->name);
      put(record.address.text, sizeof record.address.text, address);
    }
    note(setRecipient(message_, recipientClass, &record));
  }

  QString body = m.body;
  if (m.signature == 1) body += QStringLiteral("\r\n\r\n") + filter_.signature;
  const QByteArray bytes = vimText(body);
  // Points into bytes without copying, so bytes must live until setItem has returned.
  const VimContent content{uint32_t(bytes.size()), bytes.constData()};
  note(setItem(message_, VIM_NOTE_PART, kUnwrappedTextItemType, nullptr, &content));
}

// ---------------------------------------------------------------- the address book

int32_t CVimMailSync::ResolveName(const QString& name, QString* displayName, QString* address) {
  return searchAddressBook(name, displayName, address);
}

// Asks each address book in turn and stops at the first match. Returns 0 and fills both texts on a
// match, otherwise -1 with both left alone. A missing export also gives -1, so to BuildOutgoing
// the person is then simply unknown.
int32_t CVimMailSync::searchAddressBook(const QString& text, QString* name, QString* address) {
  auto enumerate = entry<VIMEnumerateAddressBooksFn>(kEnumerateAddressBooksExport);
  auto open = entry<VIMOpenAddressBookFn>(kOpenAddressBookExport);
  auto match = entry<VIMMatchAddressBookFn>(kMatchAddressBookExport);
  auto attributes = entry<VIMGetABEntryAttributesFn>(kGetABEntryAttributesExport);
  auto close = entry<VIMCloseAddressBookFn>(kCloseAddressBookExport);
  if (!enumerate || !open || !match || !attributes || !close) return -1;
  const QByteArray wanted = vimText(text);
  VimRef position{};
  for (VIMBOOL more = 1; more;) {
    // Up to ten names arrive in one call, laid end to end; the descriptor therefore gives the size
    // of one name and not of the whole block.
    char books[kAddressBookNames][kBookNameSize] = {};
    VimAttribDesc d{VIM_NAME, kBookNameSize, books};
    VIMWORD count = kAddressBookNames;
    // A call that gives no names ends the walk, whatever it says of more.
    if (enumerate(session_, &position, 1, &d, &count, &more) != 0 || count == 0) break;
    for (int i = 0; i < std::min<int>(count, kAddressBookNames); ++i) {
      books[i][kBookNameSize - 1] = '\0';
      VimAddressBook book = 0;
      // A book that cannot be opened is skipped, so it does not hide a match in a later one.
      if (open(session_, books[i], &book) != 0) continue;
      VimRef found{};
      bool matched = match(book, VIM_NAME_OR_ADDRESS, wanted.constData(), &found) == 0;
      if (matched) {
        char entryName[kTextLength] = {};
        VimAddress entryAddress{};
        VimAttribDesc a[2] = {{VIM_NAME, sizeof entryName, entryName},
                              {VIM_ADDRESS, sizeof entryAddress, &entryAddress}};
        matched = attributes(book, &found, 2, a) == 0;
        if (matched) {
          *name = fromVim(entryName);
          *address = fromVim(entryAddress.text);
        }
      }
      // Stands before the return, so every book that was opened is closed whether it matched or
      // not.
      close(book);
      if (matched) return 0;
    }
  }
  return -1;
}

}  // namespace mailconduit
