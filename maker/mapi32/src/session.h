#pragma once
// Private to the adapter: its sessions and the blocks it hands out.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "maildir/store.h"
#include "mapi32/mapi.h"

namespace mapi32 {

struct Session {
  explicit Session(const QString& root) : store(root) {}
  maildir::MaildirStore store;
  QString ownerName;
  QString ownerAddress;
  // The inbox as it was at logon: message ids in the order MAPIFindNext gives them.
  QStringList inbox;
  // Where read messages' attachments go; made at the first one, removed at logoff.
  QString attachmentFolder;
  int attachmentCount = 0;
  ~Session();
};

// The session for a logon: the named profile, else the default one, else the default
// store. MAPI_E_LOGIN_FAILURE for a profile that is not set up or whose folder is missing.
// A logon makes the store's missing folders and takes its inbox; a session for one call
// (sending without a logon) leaves the store as it is until it writes.
ULONG openSession(const QString& profile, bool logon, std::unique_ptr<Session>* session);
ULONG addSession(std::unique_ptr<Session> session, LHANDLE* handle);
Session* findSession(LHANDLE handle);
void closeSession(LHANDLE handle);

// A block handed to the caller, freed with MAPIFreeBuffer: a message read or a resolved
// recipient, with every text it points to.
struct Block {
  MapiMessage message{};
  MapiRecipDesc originator{};
  std::vector<MapiRecipDesc> recipients;
  std::vector<MapiFileDesc> files;
  MapiRecipDesc resolved{};
  QList<QByteArray> texts;  // their bytes stay put as the list grows
  char* keep(const QString& text);
};
// Registers the block; the pointer to hand out (its message or its resolved recipient).
void* handOut(std::unique_ptr<Block> block, bool recipient);
bool freeBlock(void* pointer);

// A text from the caller: UTF-8 when valid, else Windows-1252.
QString callerText(const char* text);

}  // namespace mapi32
