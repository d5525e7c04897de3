/*
 * Keeps two process-wide tables, open sessions by number and handed-out blocks by the address the
 * caller holds. openSession builds a session from a profile, and addSession gives it the handle
 * that findSession and closeSession look up. A reply is filled in a Block, its texts stored
 * through keep; handOut then owns it until freeBlock gets the same pointer back.
 */
#include "session.h"

#include <QDir>
#include <QStringDecoder>
#include <map>

#include "maildir/profiles.h"
#include "platform/codepage.h"
#include "platform/settings.h"

namespace mapi32 {

namespace {

std::map<LHANDLE, std::unique_ptr<Session>>& sessions() {
  static std::map<LHANDLE, std::unique_ptr<Session>> all;
  return all;
}

std::map<void*, std::unique_ptr<Block>>& blocks() {
  static std::map<void*, std::unique_ptr<Block>> all;
  return all;
}

}  // namespace

Session::~Session() {
  // QDir reads an empty path as the current directory, so without this test a session that never
  // wrote an attachment would delete the program's working folder.
  if (!attachmentFolder.isEmpty()) QDir(attachmentFolder).removeRecursively();
}

ULONG openSession(const QString& profile, bool logon, std::unique_ptr<Session>* session) {
  const platform::SettingsStore& settings = platform::SettingsStore::instance();
  const std::optional<maildir::MailProfile> found = maildir::findProfile(settings, profile);
  if (!found && !profile.isEmpty()) return MAPI_E_LOGIN_FAILURE;
  if (found && (found->maildir.isEmpty() || !QDir(found->maildir).exists())) return MAPI_E_LOGIN_FAILURE;
  auto s = std::make_unique<Session>(found ? found->maildir : maildir::defaultMailRoot());
  if (found) {
    s->ownerName = found->ownerName;
    s->ownerAddress = found->ownerAddress;
  }
  if (logon) {
    // A store that cannot take new folders (read-only) can still be read.
    s->store.prepare();
    s->inbox = s->store.list(QLatin1String(maildir::kIncoming));
  }
  *session = std::move(s);
  return SUCCESS_SUCCESS;
}

ULONG addSession(std::unique_ptr<Session> session, LHANDLE* handle) {
  // The first handle is 1, which leaves 0 for calls without a session. Numbers are not given out
  // again, so a closed handle finds nothing.
  static LHANDLE next = 0;
  if (sessions().size() >= 64) return MAPI_E_TOO_MANY_SESSIONS;
  *handle = ++next;
  sessions()[*handle] = std::move(session);
  return SUCCESS_SUCCESS;
}

Session* findSession(LHANDLE handle) {
  const auto it = sessions().find(handle);
  return it == sessions().end() ? nullptr : it->second.get();
}

void closeSession(LHANDLE handle) { sessions().erase(handle); }

char* Block::keep(const QString& text) {
  texts.append(text.toUtf8());
  return texts.last().data();
}

void* handOut(std::unique_ptr<Block> block, bool recipient) {
  // The key is the address of a member inside the heap-allocated Block, so it stays valid when the
  // unique_ptr moves into the table.
  void* pointer = recipient ? static_cast<void*>(&block->resolved) : static_cast<void*>(&block->message);
  blocks()[pointer] = std::move(block);
  return pointer;
}

// The pointer is only compared as a key, so a second free or a foreign pointer gives false without
// touching memory.
bool freeBlock(void* pointer) { return blocks().erase(pointer) == 1; }

QString callerText(const char* text) {
  if (!text) return {};
  const QByteArray bytes(text);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = utf8.decode(bytes);
  // hasError() means something only after decode() has run. The bytes 47 72 FC DF are not valid
  // UTF-8, so they are read as Windows-1252 and give "Grüß".
  return utf8.hasError() ? platform::fromCp1252(bytes) : decoded;
}

}  // namespace mapi32
