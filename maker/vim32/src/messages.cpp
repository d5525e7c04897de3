// libvim32.so: messages written and sent, messages opened from the inbox and read.
#include <QDateTime>
#include <cstring>

#include "objects.h"
#include "platform/codepage.h"
#include "texts.h"

using namespace vim32;

namespace {

const QString kIncoming = QLatin1String(maildir::kIncoming);

Objects& objects() { return Objects::instance(); }

// The library's state is checked before the handle, so a call made before initialisation gives
// VIMSTS_FAILURE even with a bad handle. The pointer handed back still belongs to the objects'
// table, so it must not be used once the message is closed.
VIMSTATUS findMessage(VimMessage handle, Message** message) {
  if (!objects().initialized) return VIMSTS_FAILURE;
  *message = objects().message(handle);
  return *message ? VIMSTS_SUCCESS : VIMSTS_INVALID_OBJECT;
}

// The pointer leads into the mail itself, so appending through it changes the message. Null means
// a class other than the three, which the callers report as VIMSTS_BAD_PARAM.
QList<maildir::MailAddress>* recipientsOf(maildir::MailMessage& mail, VIMWORD recipientClass) {
  switch (recipientClass) {
    case VIM_TO:
      return &mail.to;
    case VIM_CC:
      return &mail.cc;
    case VIM_BCC:
      return &mail.bcc;
    default:
      return nullptr;
  }
}

// Reads a 16-bit value, the priority included. The caller's bytes are copied rather than cast, so
// they need no alignment. Bytes not given stay 0, which is why callers check the size first.
VIMBOOL flagFrom(uint32_t size, const void* value) {
  VIMBOOL flag = 0;
  std::memcpy(&flag, value, std::min<size_t>(size, sizeof flag));
  return flag;
}

// Both fields stay -1 unless the date can be packed. Local 5 March 2024, 14:30:15 gives date 2024
// × 65536 + 3 × 256 + 5 = 132,645,637 and time 14 × 16,777,216 + 30 × 65,536 + 15 × 256 =
// 236,850,944.
VimDate packedDate(const QDateTime& date) {
  VimDate d{0, -1, -1};
  if (!date.isValid()) return d;
  const QDateTime local = date.toLocalTime();
  const int year = local.date().year();
  // The year sits in the upper half of a signed 32-bit number: 32767 is the largest that fits, and
  // 32768 × 65536 would overflow. It is tested after the change to local time, which can move a
  // date into another year.
  if (year < 1 || year > 32767) return d;
  d.date = year * 65536 + local.date().month() * 256 + local.date().day();
  d.time = local.time().hour() * 16777216 + local.time().minute() * 65536 + local.time().second() * 256;
  return d;
}

// The priority as a header value: 2 high, 1 normal, 0 low.
VIMWORD priorityValue(int priority) { return priority == 0 ? 2 : priority == 2 ? 0 : 1; }

// For values of fixed size. A buffer that is too small is left untouched, and in a larger one the
// bytes after the value are not written.
VIMSTATUS putValue(VimAttribDesc& desc, const void* value, size_t size) {
  if (desc.size < size) return VIMSTS_BUF_TOO_SMALL;
  std::memcpy(desc.buffer, value, size);
  return VIMSTS_SUCCESS;
}

VIMSTATUS getHeader(const Message& m, VimAttribDesc& desc) {
  if (!desc.buffer) return VIMSTS_BAD_PARAM;
  switch (desc.attribute) {
    case VIM_SUBJECT:
      return putText(desc.buffer, desc.size, m.mail.subject) ? VIMSTS_SUCCESS : VIMSTS_BUF_TOO_SMALL;
    case VIM_CONVERSATION_ID:
      return putText(desc.buffer, desc.size, m.conversationId) ? VIMSTS_SUCCESS : VIMSTS_BUF_TOO_SMALL;
    case VIM_FROM: {
      VimName from;
      fillName(&from, m.mail.from);
      return putValue(desc, &from, sizeof from);
    }
    case VIM_DATE: {
      const VimDate date = packedDate(m.mail.date);
      return putValue(desc, &date, sizeof date);
    }
    case VIM_PRIORITY: {
      // The mail's own scale runs the other way: 0 is high and 2 is low. A stored 0 is therefore
      // reported as 2, and VIMSetMessageHeader makes the opposite change.
      const VIMWORD priority = priorityValue(m.mail.priority);
      return putValue(desc, &priority, sizeof priority);
    }
    case VIM_RETURN_RECEIPT:
    case VIM_DELIVERY_REPORT:
    case VIM_NON_DELIVERY_REPORT:
    case VIM_NON_RECEIPT_NOTIFICATION:
    case VIM_UNREAD: {
      // The last branch stands for VIM_NON_RECEIPT_NOTIFICATION, the one label left over. A new
      // case label needs its own branch here, or it would report that flag.
      const bool set = desc.attribute == VIM_RETURN_RECEIPT        ? m.mail.readReceipt
                       : desc.attribute == VIM_DELIVERY_REPORT     ? m.mail.deliveryReceipt
                       : desc.attribute == VIM_NON_DELIVERY_REPORT ? m.nonDeliveryReport
                       : desc.attribute == VIM_UNREAD              ? m.unread
                                                                   : m.nonReceiptNotification;
      // The caller expects a two-byte VIMBOOL, so the bool is widened before its bytes are copied.
      const VIMBOOL flag = set ? 1 : 0;
      return putValue(desc, &flag, sizeof flag);
    }
    default:
      return VIMSTS_NOT_SUPPORTED;
  }
}

// The items of a message: the text, then each attachment.
QList<VimItemInfo> itemsOf(const Message& m, VimMessage handle) {
  // The list is built anew for each call, so the references hold between calls only because the
  // order is fixed. VIMOpenMessageItem counts on the text being number 1.
  QList<VimItemInfo> items;
  VimItemInfo text{};
  text.itemClass = VIM_NOTE_PART;
  std::strcpy(text.type, kTextItemType);
  // Counts bytes after conversion to the session's character set, not characters of the body.
  // VIMOpenMessageItem converts the same way, so this is the length a reader gets while the body
  // is unchanged.
  text.size = uint32_t(platform::toCp1252(m.mail.body).size());
  // Numbers start at 1, so that no item's reference looks like the 0, 0 of an empty position. The
  // message's handle in the second value lets a reference from another message be refused.
  text.ref = VimRef{{1, handle}};
  items.append(text);
  for (const maildir::MailAttachment& a : m.mail.attachments) {
    VimItemInfo file{};
    file.itemClass = VIM_ATTACH_FILE;
    putText(file.name, sizeof file.name, a.partName);
    putText(file.fileName, sizeof file.fileName, a.name);
    putText(file.description, sizeof file.description, a.description);
    file.size = uint32_t(std::min<qsizetype>(a.data.size(), UINT32_MAX));
    // Taken before the append: with just the text in the list the size is 1, so the first
    // attachment becomes number 2.
    file.ref = VimRef{{uint32_t(items.size() + 1), handle}};
    items.append(file);
  }
  return items;
}

// Where an enumeration of a message's list goes on: after the entry a position names.
bool startOf(const VimRef* position, VimMessage handle, qsizetype size, qsizetype* start) {
  if (position->value[0] == 0 && position->value[1] == 0) {
    *start = 0;
    return true;
  }
  // A number equal to the size is accepted: it names the last entry, and the enumeration then
  // delivers nothing and reports no more. Because numbers count from 1, the number of the last
  // entry delivered is also the index of the next: after entry 3 of 5, index 3 is the fourth.
  if (position->value[1] != handle || position->value[0] > uint32_t(size)) return false;
  *start = qsizetype(position->value[0]);
  return true;
}

}  // namespace

VIM32_EXPORT VIMSTATUS VIMCreateMessage(VimSession session, const char* type, VimMessage* message) {
  if (!objects().initialized) return VIMSTS_FAILURE;
  if (!message) return VIMSTS_BAD_PARAM;
  *message = 0;
  // The handle was set to 0 just before, so a failure from here on leaves the caller with 0 rather
  // than an old value.
  if (!objects().session(session)) return VIMSTS_INVALID_OBJECT;
  if (textFrom(type) != QLatin1String(kMailMessageType)) return VIMSTS_UNSUP_TYPE;
  auto m = std::make_unique<Message>();
  m->session = session;
  // Marks the message as one being written; the setters and VIMSendMessage refuse a message
  // without it.
  m->created = true;
  *message = objects().nextHandle();
  objects().messages[*message] = std::move(m);
  return VIMSTS_SUCCESS;
}

VIM32_EXPORT VIMSTATUS VIMSetMessageHeader(VimMessage message, VIMWORD attribute, uint32_t size,
                                           const void* value) {
  Message* m = nullptr;
  if (const VIMSTATUS r = findMessage(message, &m)) return r;
  if (!m->created) return VIMSTS_NOT_SUPPORTED;  // a message from the inbox is read only
  // A null value gets through only with size 0. The number attributes then refuse it by their own
  // size checks.
  if (!value && size > 0) return VIMSTS_BAD_PARAM;
  const char* text = static_cast<const char*>(value);
  switch (attribute) {
    case VIM_SUBJECT:
      m->mail.subject = textFrom(text, size);
      return VIMSTS_SUCCESS;
    case VIM_CONVERSATION_ID:
      m->conversationId = textFrom(text, size);
      return VIMSTS_SUCCESS;
    case VIM_PRIORITY: {
      // Without this check an empty value would be read as 0 and silently set low priority.
      if (size < sizeof(VIMWORD)) return VIMSTS_BAD_PARAM;
      const VIMWORD priority = flagFrom(size, value);
      if (priority > 2) return VIMSTS_BAD_PARAM;
      // Turns the caller's scale into the mail's: 2 (high) is stored as 0, 0 (low) as 2, and 1
      // stays 1.
      m->mail.priority = priority == 2 ? 0 : priority == 0 ? 2 : 1;
      return VIMSTS_SUCCESS;
    }
    case VIM_RETURN_RECEIPT:
    case VIM_DELIVERY_REPORT:
    case VIM_NON_DELIVERY_REPORT:
    case VIM_NON_RECEIPT_NOTIFICATION: {
      if (size < sizeof(VIMBOOL)) return VIMSTS_BAD_PARAM;
      const bool set = flagFrom(size, value) != 0;
      if (attribute == VIM_RETURN_RECEIPT) m->mail.readReceipt = set;
      if (attribute == VIM_DELIVERY_REPORT) m->mail.deliveryReceipt = set;
      if (attribute == VIM_NON_DELIVERY_REPORT) m->nonDeliveryReport = set;
      if (attribute == VIM_NON_RECEIPT_NOTIFICATION) m->nonReceiptNotification = set;
      return VIMSTS_SUCCESS;
    }
    default:
      return VIMSTS_NOT_SUPPORTED;
  }
}

VIM32_EXPORT VIMSTATUS VIMSetMessageRecipient(VimMessage message, VIMWORD recipientClass,
                                              const VimName* recipient) {
  Message* m = nullptr;
  if (const VIMSTATUS r = findMessage(message, &m)) return r;
  if (!m->created) return VIMSTS_NOT_SUPPORTED;
  if (!recipient) return VIMSTS_BAD_PARAM;
  QList<maildir::MailAddress>* list = recipientsOf(m->mail, recipientClass);
  if (!list) return VIMSTS_BAD_PARAM;
  if (recipient->type != VIM_NAME_AND_ADDRESS) return VIMSTS_UNSUP_TYPE;
  maildir::MailAddress who = personOf(*recipient);
  // An entry found by name replaces the whole person, so the recipient gets the name and address
  // as the owner has them.
  if (who.address.isEmpty()) {
    // A name alone: the address book's entry of that name.
    const maildir::MailAddress& owner = objects().session(m->session)->owner;
    // The empty name is ruled out first, since it would otherwise match an owner who has no name.
    // The text may also be the owner's address.
    const bool named = !who.name.isEmpty() && (who.name.compare(owner.name, Qt::CaseInsensitive) == 0 ||
                                               who.name.compare(owner.address, Qt::CaseInsensitive) == 0);
    if (!named || owner.address.isEmpty()) return VIMSTS_NAME_NOT_FOUND;
    who = owner;
  }
  who.address = sendingAddress(who.address);
  // Recipients add up over the calls in the order given, and one given twice is listed twice.
  list->append(who);
  return VIMSTS_SUCCESS;
}

VIM32_EXPORT VIMSTATUS VIMSetMessageItem(VimMessage message, VIMWORD itemClass, const char* type, const char*,
                                         const VimContent* content) {
  Message* m = nullptr;
  if (const VIMSTATUS r = findMessage(message, &m)) return r;
  if (!m->created || itemClass != VIM_NOTE_PART) return VIMSTS_NOT_SUPPORTED;
  const QString given = textFrom(type);
  if (given != QLatin1String(kUnwrappedTextItemType) && given != QLatin1String(kTextItemType))
    return VIMSTS_UNSUP_TYPE;
  if (!content || (content->size > 0 && !content->buffer)) return VIMSTS_BAD_PARAM;
  // Each call adds to the end of the body with nothing put between the pieces, so the caller
  // supplies its own line breaks. The length comes from the size, not from a terminator.
  m->mail.body += platform::fromCp1252(static_cast<const char*>(content->buffer), qsizetype(content->size));
  return VIMSTS_SUCCESS;
}

VIM32_EXPORT VIMSTATUS VIMSendMessage(VimMessage message, const void* options) {
  Message* m = nullptr;
  if (const VIMSTATUS r = findMessage(message, &m)) return r;
  if (!m->created || options) return VIMSTS_NOT_SUPPORTED;
  // One recipient of any class is enough, a blind copy alone included.
  if (m->mail.to.isEmpty() && m->mail.cc.isEmpty() && m->mail.bcc.isEmpty())
    return VIMSTS_ALL_PARAMS_REQUIRED;
  // The session is used without a null check, so a message must not stay in the table after its
  // session has gone.
  Session& s = *objects().session(m->session);
  // The sender is always the store's owner and is filled in only now; VIMSetMessageHeader does not
  // take VIM_FROM.
  m->mail.from = s.owner;
  const QByteArray file = maildir::composeMessage(m->mail, QDateTime::currentDateTime());
  // An empty result means the file was not delivered. The message is still open then, so the
  // caller can try again or close it.
  if (s.store.deliver(QLatin1String(maildir::kOutgoing), file).isEmpty()) return VIMSTS_WRITE_FAILURE;
  objects().closeMessage(message);
  return VIMSTS_SUCCESS;
}

VIM32_EXPORT VIMSTATUS VIMOpenMessage(VimContainer container, const VimRef* ref, const char*,
                                      VimMessage* message) {
  if (!objects().initialized) return VIMSTS_FAILURE;
  if (!message) return VIMSTS_BAD_PARAM;
  *message = 0;
  const auto it = objects().containers.find(container);
  if (it == objects().containers.end()) return VIMSTS_INVALID_OBJECT;
  Session& s = *objects().session(it->second.session);
  // A message reference is a number from 1 in the session's inbox list and the session's handle.
  // With three messages, number 3 is index 2 and number 4 is refused.
  if (!ref || ref->value[1] != it->second.session || ref->value[0] < 1 ||
      ref->value[0] > uint32_t(s.inbox.size()))
    return VIMSTS_BAD_PARAM;
  const QString name = s.inbox[qsizetype(ref->value[0]) - 1];
  QByteArray bytes;
  maildir::MaildirStore::Entry entry;
  // Looked up before reading, so that a message no longer in the folder gives
  // VIMSTS_NAME_NOT_FOUND and one that is there but cannot be read gives VIMSTS_READ_FAILURE.
  if (!s.store.locate(kIncoming, name)) return VIMSTS_NAME_NOT_FOUND;
  if (!s.store.read(kIncoming, name, &bytes, &entry)) return VIMSTS_READ_FAILURE;
  auto m = std::make_unique<Message>();
  m->session = it->second.session;
  m->mail = maildir::parseMessage(bytes);
  // A copy of the state at opening; a later change in the store does not reach this open message.
  m->unread = !entry.seen();
  *message = objects().nextHandle();
  objects().messages[*message] = std::move(m);
  return VIMSTS_SUCCESS;
}

VIM32_EXPORT VIMSTATUS VIMCloseMessage(VimMessage message) {
  Message* m = nullptr;
  if (const VIMSTATUS r = findMessage(message, &m)) return r;
  objects().closeMessage(message);
  return VIMSTS_SUCCESS;
}

VIM32_EXPORT VIMSTATUS VIMGetMessageHeader(VimMessage message, VIMWORD descriptorCount,
                                           VimAttribDesc* descriptors) {
  Message* m = nullptr;
  if (const VIMSTATUS r = findMessage(message, &m)) return r;
  if (descriptorCount > 0 && !descriptors) return VIMSTS_BAD_PARAM;
  // Filled in order up to the first failure. The buffers before the failing one have already been
  // written, so on an error the caller should not rely on the set as a whole.
  for (VIMWORD d = 0; d < descriptorCount; ++d) {
    if (const VIMSTATUS r = getHeader(*m, descriptors[d])) return r;
  }
  return VIMSTS_SUCCESS;
}

VIM32_EXPORT VIMSTATUS VIMEnumerateMessageRecipients(VimMessage message, VIMWORD recipientClass,
                                                     VimRef* position, VIMWORD descriptorCount,
                                                     VimAttribDesc* descriptors, VIMWORD* count,
                                                     VIMBOOL* more) {
  Message* m = nullptr;
  if (const VIMSTATUS r = findMessage(message, &m)) return r;
  if (!position || !count || !more || (descriptorCount > 0 && !descriptors)) return VIMSTS_BAD_PARAM;
  const QList<maildir::MailAddress>* list = recipientsOf(m->mail, recipientClass);
  if (!list) return VIMSTS_BAD_PARAM;
  // The descriptors are all checked before the first copy, so a bad one leaves every buffer, the
  // position and the count as they were.
  for (VIMWORD d = 0; d < descriptorCount; ++d) {
    if (descriptors[d].attribute != VIM_RECIPIENT) return VIMSTS_NOT_SUPPORTED;
    if (!descriptors[d].buffer) return VIMSTS_BAD_PARAM;
    if (descriptors[d].size < sizeof(VimName)) return VIMSTS_BUF_TOO_SMALL;
  }
  qsizetype i = 0;
  if (!startOf(position, message, list->size(), &i)) return VIMSTS_BAD_PARAM;
  VIMWORD delivered = 0;
  // With 5 recipients and *count 2, successive calls deliver 2, 2 and 1, leave the position at 2,
  // 4 and 5, and set *more to 1, 1 and 0. With *count 0 the position stays and *more tells whether
  // entries remain.
  for (; i < list->size() && delivered < *count; ++i, ++delivered) {
    VimName who;
    fillName(&who, list->at(i));
    // Entries lie descriptor.size bytes apart, not sizeof(VimName), so a caller may use larger
    // slots; the extra bytes are not written.
    for (VIMWORD d = 0; d < descriptorCount; ++d)
      std::memcpy(static_cast<char*>(descriptors[d].buffer) + size_t(delivered) * descriptors[d].size, &who,
                  sizeof who);
    *position = VimRef{{uint32_t(i + 1), message}};
  }
  *count = delivered;
  *more = i < list->size() ? 1 : 0;
  return VIMSTS_SUCCESS;
}

VIM32_EXPORT VIMSTATUS VIMEnumerateMessageItems(VimMessage message, VimRef* position, VimItemInfo* items,
                                                VIMWORD* count, VIMWORD filter, const void*, VIMBOOL* more) {
  Message* m = nullptr;
  if (const VIMSTATUS r = findMessage(message, &m)) return r;
  if (!position || !count || !more || (*count > 0 && !items)) return VIMSTS_BAD_PARAM;
  if (filter != VIM_NO_FILTER) return VIMSTS_NOT_SUPPORTED;
  const QList<VimItemInfo> all = itemsOf(*m, message);
  qsizetype i = 0;
  if (!startOf(position, message, all.size(), &i)) return VIMSTS_BAD_PARAM;
  VIMWORD delivered = 0;
  for (; i < all.size() && delivered < *count; ++i, ++delivered) {
    items[delivered] = all[i];
    *position = all[i].ref;
  }
  *count = delivered;
  *more = i < all.size() ? 1 : 0;
  return VIMSTS_SUCCESS;
}

VIM32_EXPORT VIMSTATUS VIMOpenMessageItem(VimMessage message, const VimRef* item, const char* type,
                                          VimItem* handle) {
  Message* m = nullptr;
  if (const VIMSTATUS r = findMessage(message, &m)) return r;
  if (!item || !handle) return VIMSTS_BAD_PARAM;
  *handle = 0;
  // The range follows the numbering of itemsOf: 1 is the text and 2 onwards the attachments. It is
  // checked first so that a false reference gives VIMSTS_BAD_PARAM and a real attachment
  // VIMSTS_NOT_SUPPORTED.
  if (item->value[1] != message || item->value[0] < 1 ||
      item->value[0] > uint32_t(m->mail.attachments.size()) + 1)
    return VIMSTS_BAD_PARAM;
  if (item->value[0] != 1) return VIMSTS_NOT_SUPPORTED;  // attachments are only listed
  const QString given = textFrom(type);
  if (given != QLatin1String(kTextItemType) && given != QLatin1String(kUnwrappedTextItemType))
    return VIMSTS_UNSUP_TYPE;
  *handle = objects().nextHandle();
  // The reader keeps its own converted copy of the text, so body text added afterwards does not
  // show up in it. Both text types get the same bytes.
  objects().items[*handle] = ItemReader{message, platform::toCp1252(m->mail.body), 0};
  return VIMSTS_SUCCESS;
}

VIM32_EXPORT VIMSTATUS VIMReadMessageItem(VimItem item, void* buffer, uint32_t size, uint32_t* read) {
  if (!objects().initialized) return VIMSTS_FAILURE;
  const auto it = objects().items.find(item);
  if (it == objects().items.end()) return VIMSTS_INVALID_OBJECT;
  if (!read || (size > 0 && !buffer)) return VIMSTS_BAD_PARAM;
  // A reference, not a copy: the offset moved below must last until the next call.
  ItemReader& reader = it->second;
  // A text of 10 bytes read with size 4 gives 4, 4, 2 and then 0. A call with size 0 also reads 0
  // without being at the end.
  const qsizetype n = std::min<qsizetype>(qsizetype(size), reader.bytes.size() - reader.offset);
  // Skipped when nothing is to be copied, since the buffer may be null for size 0.
  if (n > 0) std::memcpy(buffer, reader.bytes.constData() + reader.offset, size_t(n));
  reader.offset += n;
  *read = uint32_t(n);
  return VIMSTS_SUCCESS;
}

VIM32_EXPORT VIMSTATUS VIMCloseMessageItem(VimItem item) {
  if (!objects().initialized) return VIMSTS_FAILURE;
  // The number of entries erased tells whether the handle was open, so closing it a second time
  // gives VIMSTS_INVALID_OBJECT.
  return objects().items.erase(item) == 1 ? VIMSTS_SUCCESS : VIMSTS_INVALID_OBJECT;
}
