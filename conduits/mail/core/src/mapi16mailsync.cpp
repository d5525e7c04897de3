/*
 * Runs a mail transport that is reached through one thunk procedure: an operation fills a small
 * block, and call passes it on with a command number. ThunkRegistration loads the system library
 * and obtains such a procedure, while the sync object is simply given one. FindNext leaves the id
 * of a message in currentId_, and reading, marking and deleting then work on that id. read_ holds
 * the message from a read until FreeReadMessage gives it back.
 */
#include "mailconduit/mapi16mailsync.h"

#include <dlfcn.h>

#include <vector>

#include "mailconduit/mailsettings.h"
#include "mailconduit/mailtexts.h"

namespace mailconduit {

ThunkRegistration& ThunkRegistration::instance() {
  static ThunkRegistration registration;
  return registration;
}

ThunkRegistration::~ThunkRegistration() { release(); }

// Without the register function there is nothing to set up, which counts as success; procedure_
// then stays null, so true alone does not mean that a procedure exists.
bool ThunkRegistration::setUp(void* module) {
  attempted_ = true;
  if (!systemLibrary_) {
    systemLibrary_ = ::dlopen(thunk::kSystemLibrary, RTLD_NOW | RTLD_LOCAL);
    if (systemLibrary_) {
      register_ = reinterpret_cast<thunk::UTRegisterFn>(::dlsym(systemLibrary_, thunk::kRegisterExport));
      unregister_ =
          reinterpret_cast<thunk::UTUnRegisterFn>(::dlsym(systemLibrary_, thunk::kUnregisterExport));
    }
  }
  if (!register_) return true;  // no universal thunk on this system
  module_ = module;
  return register_(module, thunk::kBridgeLibrary, thunk::kInitName, thunk::kProcName, &procedure_, nullptr,
                   nullptr) != 0;
}

void ThunkRegistration::release() {
  // Unregistering must come before dlclose, since the function lives in that library. Everything
  // is reset afterwards, so a second release does nothing and setUp can start again.
  if (procedure_ && unregister_) unregister_(module_);
  procedure_ = nullptr;
  if (systemLibrary_) ::dlclose(systemLibrary_);
  systemLibrary_ = nullptr;
  register_ = nullptr;
  unregister_ = nullptr;
  attempted_ = false;
}

CMapi16MailSync::CMapi16MailSync(vexlink::ProgressCallback callback,
                                 const vexlink::SyncProperties& properties, CMailSettings& settings,
                                 thunk::ThunkProc procedure)
    : CMapiMailSync(callback, properties, settings), procedure_(procedure) {
  if (procedure_) {
    thunk::ConstructBlock block{1};
    call(&block, thunk::kConstruct, {});
  }
}

CMapi16MailSync::~CMapi16MailSync() {
  if (procedure_) call(nullptr, thunk::kDestruct, {});
}

int32_t CMapi16MailSync::call(void* block, thunk::Command command,
                              std::initializer_list<void*> pointerFields) {
  if (!procedure_) return kEntryPointMissing;
  // Lists the addresses of the block's pointer fields, closed by a null, so that the thunk can
  // translate them for the other side. A block without pointers gets no list at all.
  std::vector<void*> list(pointerFields);
  list.push_back(nullptr);
  return int32_t(procedure_(block, command, pointerFields.size() ? list.data() : nullptr));
}

int32_t CMapi16MailSync::Logon() {
  const QByteArray account = settings_.UserAccount.toUtf8();
  QByteArray password = settings_.Password.toUtf8();
  thunk::LogonBlock block{account.constData(), password.constData()};
  const int32_t r = call(&block, thunk::kLogon, {&block.userAccount, &block.password});
  // Wiped once the call no longer needs this copy, whether or not the logon worked.
  password.fill('\0');
  if (r != 0) LogMailError(text::kLogonFailed);
  return r;
}

int32_t CMapi16MailSync::Logoff() {
  const int32_t r = call(nullptr, thunk::kLogoff, {});
  if (r != 0) LogMailError(text::kLogoffFailed);
  return r;
}

int32_t CMapi16MailSync::SendMail(CMessage& message) {
  int32_t r = kEntryPointMissing;
  if (procedure_) {
    BuildOutgoing(message);
    thunk::SendMailBlock block{&outgoing_};
    r = call(&block, thunk::kSendMail, {&block.message});
    // Pairs with BuildOutgoing and runs on failure too.
    ReleaseOutgoing();
  }
  if (r != 0) LogMailError(text::kCouldNotSend, &message);
  return r;
}

int32_t CMapi16MailSync::FindNext() {
  const QByteArray seed = currentId_.toUtf8();
  char found[mapi32::kMessageIdBufferSize] = {};
  thunk::FindNextBlock block{seed.constData(), found, mapi32::MAPI_LONG_MSGID};
  const int32_t r = call(&block, thunk::kFindNext, {&block.seed, &block.result});
  // Running out of messages is no error: the empty id with a zero result is what ends the loop in
  // fetchInbox.
  if (r == int32_t(mapi32::MAPI_E_NO_MESSAGES)) {
    currentId_.clear();
    return 0;
  }
  if (r != 0) {
    LogMailError(text::kCouldNotFindNext);
    return r;
  }
  // Makes sure the id ends within the buffer even if it was filled completely.
  found[sizeof found - 1] = '\0';
  currentId_ = QString::fromUtf8(found);
  // The message found has no list entry yet, so a log line must not describe the previous one.
  currentListed_ = nullptr;
  return 0;
}

int32_t CMapi16MailSync::DeleteCurrent() {
  const QByteArray id = currentId_.toUtf8();
  thunk::DeleteBlock block{id.constData()};
  const int32_t r = call(&block, thunk::kDelete, {&block.id});
  if (r != 0) LogMailError(text::kCouldNotDelete, currentListed_);
  return r;
}

int32_t CMapi16MailSync::MarkCurrentRead() {
  const QByteArray id = currentId_.toUtf8();
  // In MAPI, reading without the peek flag marks a message as read, so fetching just the envelope
  // is enough here.
  thunk::ReadMailBlock block{id.constData(), &read_, mapi32::MAPI_ENVELOPE_ONLY};
  const int32_t r = call(&block, thunk::kReadMail, {&block.id, &block.message});
  if (r != 0) {
    LogMailError(text::kCouldNotMarkRead, currentListed_);
    return r;
  }
  FreeReadMessage();
  return 0;
}

int32_t CMapi16MailSync::ReadCurrent() {
  const QByteArray id = currentId_.toUtf8();
  // Peeking leaves the message unread on the desktop until the handheld reports it as read.
  thunk::ReadMailBlock block{id.constData(), &read_, mapi32::MAPI_PEEK};
  return TakeReadMessage(call(&block, thunk::kReadMail, {&block.id, &block.message}));
}

int32_t CMapi16MailSync::FreeReadMessage() {
  deleteAttachmentFiles();
  void* message = read_;
  thunk::FreeBlock block{&message, 0};
  const int32_t r = call(&block, thunk::kFree, {&block.pointer});
  // Cleared whatever the result, so the same message is not freed twice.
  read_ = nullptr;
  if (r != 0) LogMailError(text::kCouldNotFree);
  return r;
}

int32_t CMapi16MailSync::ResolveName(const QString& name, QString* displayName, QString* address) {
  const QByteArray text = resolvableName(name).toUtf8();
  thunk::ResolveNameBlock block{text.constData(), &resolved_};
  const int32_t r = call(&block, thunk::kResolveName, {&block.name, &block.recipient});
  // With no recipient found, both output strings stay untouched.
  if (r != 0 || !resolved_) return r;
  if (resolved_->lpszName) *displayName = unquotedName(QString::fromUtf8(resolved_->lpszName));
  if (resolved_->lpszAddress) *address = QString::fromUtf8(resolved_->lpszAddress);
  // The strings have been copied by now, so the recipient can be freed; the result of that call is
  // what the caller gets.
  void* recipient = resolved_;
  thunk::FreeBlock freeBlock{&recipient, 1};
  resolved_ = nullptr;
  return call(&freeBlock, thunk::kFree, {&freeBlock.pointer});
}

int32_t CMapi16MailSync::ForwardCommand(uint32_t first, uint32_t second) {
  thunk::ForwardBlock block{first, second};
  return call(&block, thunk::kForward, {&block.first});
}

}  // namespace mailconduit
