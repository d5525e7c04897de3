#pragma once
// 16-bit MAPI through the universal thunk: every mail-system call is one command to the
// thunk procedure with its parameter block. There is no 16-bit world on Linux and the
// suite ships no thunk library, so without one every operation answers 4352.
#include "mailconduit/mapimailsync.h"
#include "mailconduit/thunk.h"

namespace mailconduit {

// The thunk registration of the loaded library: made at most once, for "mapi", and
// undone when the library ends.
class ThunkRegistration {
 public:
  static ThunkRegistration& instance();
  ~ThunkRegistration();
  // Loads the system library and registers; true when done (with or without a thunk
  // procedure: a system without UTRegister has none). False when registration failed.
  bool setUp(void* module);
  thunk::ThunkProc procedure() const { return procedure_; }
  bool attempted() const { return attempted_; }
  // Undoes the registration and frees the system library.
  void release();

 private:
  void* systemLibrary_ = nullptr;
  thunk::UTRegisterFn register_ = nullptr;
  thunk::UTUnRegisterFn unregister_ = nullptr;
  thunk::ThunkProc procedure_ = nullptr;
  void* module_ = nullptr;
  bool attempted_ = false;
};

class CMapi16MailSync : public CMapiMailSync {
 public:
  CMapi16MailSync(vexlink::ProgressCallback callback, const vexlink::SyncProperties& properties,
                  CMailSettings& settings, thunk::ThunkProc procedure);
  ~CMapi16MailSync() override;

  int32_t SendMail(CMessage& message) override;
  int32_t FindNext() override;
  int32_t DeleteCurrent() override;
  int32_t MarkCurrentRead() override;
  int32_t ReadCurrent() override;
  int32_t FreeReadMessage() override;
  int32_t ResolveName(const QString& name, QString* displayName, QString* address) override;
  int32_t ForwardCommand(uint32_t first, uint32_t second) override;
  int32_t Logon() override;
  int32_t Logoff() override;

 private:
  int32_t call(void* block, thunk::Command command, std::initializer_list<void*> pointerFields);
  thunk::ThunkProc procedure_;
};

}  // namespace mailconduit
