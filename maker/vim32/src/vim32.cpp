// libvim32.so: VIM over a Maildir store (see vim32/vim.h). This file holds the library's
// life, sessions, the inbox and its enumeration, categories and the address book;
// messages.cpp holds the messages themselves.
#include <QDir>
#include <QFile>
#include <cstring>

#include "maildir/profiles.h"
#include "objects.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "texts.h"

using namespace vim32;

namespace {

const QString kIncoming = QLatin1String(maildir::kIncoming);
// The store's one address book: its post office's list of users, which is its owner.
const QString kPostOfficeBook = QStringLiteral("Post Office");

Objects& objects() { return Objects::instance(); }

// The owner of a profile's store as a session names it.
QString ownerOf(const maildir::MailProfile& profile) {
  // With one part empty the sum is simply the other part, so no stray "<>" appears; with both
  // empty the owner is empty.
  if (profile.ownerName.isEmpty() || profile.ownerAddress.isEmpty())
    return profile.ownerName + profile.ownerAddress;
  return QStringLiteral("%1 <%2>").arg(profile.ownerName, profile.ownerAddress);
}

// The store a session's store path names: the folder named, or without one the default
// profile's store, else the default store (made when missing).
VIMSTATUS openStore(const char* storePath, std::unique_ptr<Session>* session, QString* defaultOwner) {
  // A path is in the file system's encoding, not in Windows-1252, so it does not go through
  // textFrom. Null and "" both lead to the default.
  QString folder = storePath ? QFile::decodeName(QByteArray(storePath)) : QString();
  if (folder.isEmpty()) {
    const std::optional<maildir::MailProfile> profile =
        maildir::findProfile(platform::SettingsStore::instance(), QString());
    if (profile) {
      folder = profile->maildir;
      *defaultOwner = ownerOf(*profile);
    } else {
      folder = maildir::defaultMailRoot();
      platform::makePrivateFolder(folder);
    }
  }
  // Of the three sources just the default root was made above. A folder that was named, or that a
  // profile names, must exist already, so a mistyped path fails instead of giving an empty store.
  if (folder.isEmpty() || !QDir(folder).exists()) return VIMSTS_NAME_NOT_FOUND;
  *session = std::make_unique<Session>(folder);
  return VIMSTS_SUCCESS;
}

// A reference is {place in the inbox counted from 1, session handle}. With 25 names the places 1
// to 25 pass and 26 is refused, as is any reference carrying another session's handle. Check this
// before using value[0] as an index.
bool refersToInbox(const Session& s, VimSession handle, const VimRef* ref) {
  return ref && ref->value[1] == handle && ref->value[0] >= 1 && ref->value[0] <= uint32_t(s.inbox.size());
}

// The session of a container and the inbox name a reference gives.
VIMSTATUS inboxMessage(VimContainer container, const VimRef* ref, Session** session, QString* name) {
  if (!objects().initialized) return VIMSTS_FAILURE;
  const auto it = objects().containers.find(container);
  if (it == objects().containers.end()) return VIMSTS_INVALID_OBJECT;
  // Not null: closeSession erases a session's containers before the session itself, so a container
  // in the table has a living session. The lookups through books below rest on the same rule.
  Session* s = objects().session(it->second.session);
  if (!refersToInbox(*s, it->second.session, ref)) return VIMSTS_BAD_PARAM;
  *session = s;
  *name = s->inbox[qsizetype(ref->value[0]) - 1];
  return VIMSTS_SUCCESS;
}

// Whether the owner is the person a text names.
bool isOwner(const maildir::MailAddress& owner, const QString& text) {
  const QString wanted = text.trimmed();
  // An owner may lack a name or an address, and an empty text would then match the missing half.
  if (wanted.isEmpty()) return false;
  return wanted.compare(owner.name, Qt::CaseInsensitive) == 0 ||
         wanted.compare(owner.address, Qt::CaseInsensitive) == 0;
}

}  // namespace

VIM32_EXPORT VIMSTATUS VIMInitialize() {
  // A second call changes nothing: the flag is already set and open sessions stay.
  objects().initialized = true;
  return VIMSTS_SUCCESS;
}

VIM32_EXPORT VIMSTATUS VIMTerminate() {
  if (!objects().initialized) return VIMSTS_FAILURE;
  // The handle counter is not reset, so handles from before do not come back for new objects after
  // the next VIMInitialize, short of the counter wrapping round.
  objects().closeAll();
  objects().initialized = false;
  return VIMSTS_SUCCESS;
}

// Unlike the session calls this one does not ask for VIMInitialize, so a caller can learn the
// version first.
VIM32_EXPORT VIMSTATUS VIMQueryCapability(VIMWORD capability, uint32_t size, void* value) {
  if (!value) return VIMSTS_BAD_PARAM;
  if (capability != VIM_VERSION) return VIMSTS_NOT_SUPPORTED;
  if (size < sizeof(uint32_t)) return VIMSTS_BUF_TOO_SMALL;
  std::memcpy(value, &kVimVersion, sizeof kVimVersion);
  return VIMSTS_SUCCESS;
}

VIM32_EXPORT VIMSTATUS VIMGetDefaultSessionInfo(uint32_t storePathSize, char* storePath, uint32_t nameSize,
                                                char* name) {
  if (!objects().initialized) return VIMSTS_FAILURE;
  if (!storePath || !name) return VIMSTS_BAD_PARAM;
  const std::optional<maildir::MailProfile> profile =
      maildir::findProfile(platform::SettingsStore::instance(), QString());
  const QByteArray folder = QFile::encodeName(profile ? profile->maildir : maildir::defaultMailRoot());
  // A folder or name cut short would name another: neither is cut.
  const QByteArray ownerText = platform::toCp1252(profile ? ownerOf(*profile) : QString());
  // ">=" counts the terminator: a 7 byte folder needs a buffer of 8. Both sizes are tested before
  // either copy, so a refusal leaves both buffers as they were.
  if (uint32_t(folder.size()) >= storePathSize || uint32_t(ownerText.size()) >= nameSize)
    return VIMSTS_BUF_TOO_SMALL;
  // The extra byte is the terminator that QByteArray keeps behind its data.
  std::memcpy(storePath, folder.constData(), size_t(folder.size()) + 1);
  std::memcpy(name, ownerText.constData(), size_t(ownerText.size()) + 1);
  return VIMSTS_SUCCESS;
}

VIM32_EXPORT VIMSTATUS VIMOpenSession(const char* storePath, const char* name, const char*, uint32_t version,
                                      VIMWORD charset, VimSession* session) {
  if (!objects().initialized) return VIMSTS_FAILURE;
  if (!session) return VIMSTS_BAD_PARAM;
  *session = 0;
  // Every version from 1 up to the library's own is accepted; a newer caller is turned away before
  // the store is touched.
  if (version == 0 || version > kVimVersion) return VIMSTS_UNSUP_VERSION;
  if (charset != VIM_CHARSET_WINDOWS_1252) return VIMSTS_CONV_NOT_SUPPORTED;
  std::unique_ptr<Session> s;
  QString defaultOwner;
  // The store is local: there is no password to check.
  if (const VIMSTATUS r = openStore(storePath, &s, &defaultOwner)) return r;
  const QString given = textFrom(name);
  // A blank name falls back to the profile's owner. That is set just when no path was given and a
  // profile was found; otherwise the session has an empty owner.
  s->owner = ownerFrom(given.trimmed().isEmpty() ? defaultOwner : given);
  // A store that cannot take new folders (read-only) can still be read.
  s->store.prepare();
  // This list is not refreshed while the session lives. Names removed later keep their place, so
  // references stay valid as numbers, and users of a name must locate it again to learn whether
  // the message is still there.
  s->inbox = s->store.list(kIncoming);
  *session = objects().nextHandle();
  // The session enters the table last, so the failures above leave no handle behind: the caller
  // sees 0 and the unique_ptr frees what was built.
  objects().sessions[*session] = std::move(s);
  return VIMSTS_SUCCESS;
}

VIM32_EXPORT VIMSTATUS VIMCloseSession(VimSession session) {
  if (!objects().initialized) return VIMSTS_FAILURE;
  if (!objects().session(session)) return VIMSTS_INVALID_OBJECT;
  objects().closeSession(session);
  return VIMSTS_SUCCESS;
}

VIM32_EXPORT VIMSTATUS VIMOpenMessageContainer(VimSession session, const char* name,
                                               VimContainer* container) {
  if (!objects().initialized) return VIMSTS_FAILURE;
  if (!container) return VIMSTS_BAD_PARAM;
  *container = 0;
  if (!objects().session(session)) return VIMSTS_INVALID_OBJECT;
  if (name && *name) return VIMSTS_NAME_NOT_FOUND;  // the inbox is the only container
  *container = objects().nextHandle();
  objects().containers[*container] = Container{session};
  return VIMSTS_SUCCESS;
}

VIM32_EXPORT VIMSTATUS VIMCloseMessageContainer(VimContainer container) {
  if (!objects().initialized) return VIMSTS_FAILURE;
  return objects().containers.erase(container) == 1 ? VIMSTS_SUCCESS : VIMSTS_INVALID_OBJECT;
}

// Position, count and more carry the enumeration from call to call: the caller passes the position
// of the last message it got, and the room it has in count. On success count is what was delivered
// and more tells whether another call would find something.
VIM32_EXPORT VIMSTATUS VIMEnumerateMessages(VimContainer container, VimRef* position, int32_t skip,
                                            VIMWORD descriptorCount, VimAttribDesc* descriptors,
                                            VIMWORD* count, VIMWORD filter, const void*, VIMBOOL* more) {
  if (!objects().initialized) return VIMSTS_FAILURE;
  const auto it = objects().containers.find(container);
  if (it == objects().containers.end()) return VIMSTS_INVALID_OBJECT;
  if (!position || !count || !more || (descriptorCount > 0 && !descriptors)) return VIMSTS_BAD_PARAM;
  // A skip of 1 means the next message, so smaller values have no meaning here.
  if (filter != VIM_NO_FILTER || skip < 1) return VIMSTS_NOT_SUPPORTED;
  const VimSession handle = it->second.session;
  Session& s = *objects().session(handle);
  // A zeroed position asks for the beginning; anything else must be a reference into this
  // session's list.
  const bool start = position->value[0] == 0 && position->value[1] == 0;
  if (!start && !refersToInbox(s, handle, position)) return VIMSTS_BAD_PARAM;
  // All descriptors are checked before the first write, so a refused call leaves buffers, position
  // and count unchanged.
  for (VIMWORD d = 0; d < descriptorCount; ++d) {
    const VimAttribDesc& desc = descriptors[d];
    if (desc.attribute != VIM_REF && desc.attribute != VIM_UNREAD) return VIMSTS_NOT_SUPPORTED;
    if (!desc.buffer) return VIMSTS_BAD_PARAM;
    if (desc.size < (desc.attribute == VIM_REF ? sizeof(VimRef) : sizeof(VIMBOOL)))
      return VIMSTS_BUF_TOO_SMALL;
  }
  const VIMWORD wanted = *count;
  VIMWORD delivered = 0;
  // Skip counts the step onto the next message, so skip 2 passes over one message. Messages no
  // longer present do not use it up.
  int32_t toPass = skip - 1;
  // Places count from 1 and the list from 0, so the last place is already the next index: after
  // place 10 the loop starts at index 10, the eleventh message.
  qsizetype i = start ? 0 : qsizetype(position->value[0]);
  for (; i < s.inbox.size(); ++i) {
    // Messages removed since the session began are passed over.
    const std::optional<maildir::MaildirStore::Entry> entry = s.store.locate(kIncoming, s.inbox[i]);
    if (!entry) continue;
    if (toPass > 0) {
      --toPass;
      continue;
    }
    // Tested after a further message has been found, so i stays on one not yet delivered and the
    // search for more starts with it. A count of 0 stops here at once, leaving the position alone
    // and setting more.
    if (delivered == wanted) break;
    const VimRef ref{{uint32_t(i + 1), handle}};
    const VIMBOOL unread = entry->seen() ? 0 : 1;
    for (VIMWORD d = 0; d < descriptorCount; ++d) {
      // Each buffer is an array whose stride is the size the caller declared, not the size of the
      // value: with size 16 the third entry starts at byte 32.
      char* slot = static_cast<char*>(descriptors[d].buffer) + size_t(delivered) * descriptors[d].size;
      if (descriptors[d].attribute == VIM_REF)
        std::memcpy(slot, &ref, sizeof ref);
      else
        std::memcpy(slot, &unread, sizeof unread);
    }
    *position = ref;
    ++delivered;
  }
  *count = delivered;
  *more = 0;
  // Being short of the list's end is not enough, since the remaining names may all be gone. The
  // scan stops at the first one still present.
  for (; i < s.inbox.size() && !*more; ++i) *more = s.store.locate(kIncoming, s.inbox[i]) ? 1 : 0;
  return VIMSTS_SUCCESS;
}

VIM32_EXPORT VIMSTATUS VIMMarkMessageAsRead(VimContainer container, const VimRef* ref) {
  Session* s = nullptr;
  QString name;
  if (const VIMSTATUS r = inboxMessage(container, ref, &s, &name)) return r;
  // Looking first tells a message that has gone from a folder that refuses the change.
  if (!s->store.locate(kIncoming, name)) return VIMSTS_NAME_NOT_FOUND;
  return s->store.markSeen(kIncoming, name) ? VIMSTS_SUCCESS : VIMSTS_WRITE_FAILURE;
}

VIM32_EXPORT VIMSTATUS VIMSetMessageCategory(VimContainer container, const VimRef* ref,
                                             const char* category) {
  Session* s = nullptr;
  QString name;
  if (const VIMSTATUS r = inboxMessage(container, ref, &s, &name)) return r;
  // The category is compared, not used as a folder name, so a text such as "../x" cannot reach a
  // path. The comparison is case-sensitive.
  if (textFrom(category) != QLatin1String(kTrashCategory)) return VIMSTS_NAME_NOT_FOUND;
  if (!s->store.locate(kIncoming, name)) return VIMSTS_NAME_NOT_FOUND;
  return s->store.moveTo(kIncoming, name, QLatin1String(maildir::kTrash)) ? VIMSTS_SUCCESS
                                                                          : VIMSTS_WRITE_FAILURE;
}

VIM32_EXPORT VIMSTATUS VIMEnumerateAddressBooks(VimSession session, VimRef* position, VIMWORD descriptorCount,
                                                VimAttribDesc* descriptors, VIMWORD* count, VIMBOOL* more) {
  if (!objects().initialized) return VIMSTS_FAILURE;
  if (!objects().session(session)) return VIMSTS_INVALID_OBJECT;
  if (!position || !count || !more || (descriptorCount > 0 && !descriptors)) return VIMSTS_BAD_PARAM;
  for (VIMWORD d = 0; d < descriptorCount; ++d) {
    if (descriptors[d].attribute != VIM_NAME) return VIMSTS_NOT_SUPPORTED;
    if (!descriptors[d].buffer || descriptors[d].size == 0) return VIMSTS_BAD_PARAM;
  }
  // With one book, any nonzero place means it was delivered. The first call with room gives count
  // 1 and position {1, 0}; the next gives count 0. A first call with count 0 delivers nothing but
  // sets more.
  const bool first = position->value[0] == 0;
  if (first && *count > 0) {
    for (VIMWORD d = 0; d < descriptorCount; ++d)
      putText(descriptors[d].buffer, descriptors[d].size, kPostOfficeBook);
    *position = VimRef{{1, 0}};
    *count = 1;
  } else {
    *count = 0;
  }
  *more = first && *count == 0 ? 1 : 0;
  return VIMSTS_SUCCESS;
}

VIM32_EXPORT VIMSTATUS VIMOpenAddressBook(VimSession session, const char* name, VimAddressBook* book) {
  if (!objects().initialized) return VIMSTS_FAILURE;
  if (!book) return VIMSTS_BAD_PARAM;
  *book = 0;
  if (!objects().session(session)) return VIMSTS_INVALID_OBJECT;
  // A null name reads as empty and is refused like any other unknown name; there is no default
  // book.
  if (textFrom(name).compare(kPostOfficeBook, Qt::CaseInsensitive) != 0) return VIMSTS_NAME_NOT_FOUND;
  *book = objects().nextHandle();
  objects().books[*book] = AddressBook{session};
  return VIMSTS_SUCCESS;
}

VIM32_EXPORT VIMSTATUS VIMMatchAddressBook(VimAddressBook book, VIMWORD attribute, const char* value,
                                           VimRef* entry) {
  if (!objects().initialized) return VIMSTS_FAILURE;
  const auto it = objects().books.find(book);
  if (it == objects().books.end()) return VIMSTS_INVALID_OBJECT;
  if (!entry) return VIMSTS_BAD_PARAM;
  if (attribute != VIM_NAME_OR_ADDRESS) return VIMSTS_NOT_SUPPORTED;
  // The text is matched whole, apart from case and outer spaces; parts of a name do not match.
  if (!isOwner(objects().session(it->second.session)->owner, textFrom(value))) return VIMSTS_NO_MATCH;
  *entry = VimRef{{1, book}};
  return VIMSTS_SUCCESS;
}

VIM32_EXPORT VIMSTATUS VIMGetABEntryAttributes(VimAddressBook book, const VimRef* entry,
                                               VIMWORD descriptorCount, VimAttribDesc* descriptors) {
  if (!objects().initialized) return VIMSTS_FAILURE;
  const auto it = objects().books.find(book);
  if (it == objects().books.end()) return VIMSTS_INVALID_OBJECT;
  // An entry is {1, book handle}, as VIMMatchAddressBook fills it, so an entry found through
  // another open book is refused even when both show the same owner.
  if (!entry || entry->value[0] != 1 || entry->value[1] != book || (descriptorCount > 0 && !descriptors))
    return VIMSTS_BAD_PARAM;
  const maildir::MailAddress& owner = objects().session(it->second.session)->owner;
  // Descriptors are checked and filled one by one, so an error at a later one leaves the earlier
  // buffers written.
  for (VIMWORD d = 0; d < descriptorCount; ++d) {
    VimAttribDesc& desc = descriptors[d];
    if (!desc.buffer) return VIMSTS_BAD_PARAM;
    if (desc.attribute == VIM_NAME) {
      // An owner known by address alone shows the address as the name. Long names are cut; the
      // call fails here just for a buffer of size 0.
      if (!putText(desc.buffer, desc.size, owner.name.isEmpty() ? owner.address : owner.name))
        return VIMSTS_BUF_TOO_SMALL;
    } else if (desc.attribute == VIM_ADDRESS) {
      // A record is not cut as a text is: it needs its full size.
      if (desc.size < sizeof(VimAddress)) return VIMSTS_BUF_TOO_SMALL;
      VimAddress address{};
      putText(address.text, sizeof address.text, owner.address);
      std::memcpy(desc.buffer, &address, sizeof address);
    } else {
      return VIMSTS_NOT_SUPPORTED;
    }
  }
  return VIMSTS_SUCCESS;
}

VIM32_EXPORT VIMSTATUS VIMCloseAddressBook(VimAddressBook book) {
  if (!objects().initialized) return VIMSTS_FAILURE;
  return objects().books.erase(book) == 1 ? VIMSTS_SUCCESS : VIMSTS_INVALID_OBJECT;
}
