#pragma once
// The universal thunk as the mail conduit reaches 16-bit MAPI: the system thunk library
// (libutthunk.so, found by the loader) exports UTRegister and UTUnRegister; a successful
// registration gives the thunk procedure, which takes a command's parameter block, its
// number and the list of the block's pointer fields (ended by null), and answers the
// 16-bit side's code.
#include <cstdint>

#include "mapi32/mapi.h"

namespace mailconduit::thunk {

inline constexpr char kSystemLibrary[] = "libutthunk.so";
inline constexpr char kRegisterExport[] = "UTRegister";
inline constexpr char kUnregisterExport[] = "UTUnRegister";
inline constexpr char kBridgeLibrary[] = "MAPIBRIDGE16.DLL";
inline constexpr char kInitName[] = "UTInit";
inline constexpr char kProcName[] = "UTProc";

extern "C" {
using ThunkProc = uint32_t (*)(void* block, uint32_t command, void** translationList);
using UTRegisterFn = int32_t (*)(void* module, const char* library16, const char* initName,
                                 const char* procName, ThunkProc* thunk, void* callback32, void* initBuffer);
using UTUnRegisterFn = void (*)(void* module);
}

// The commands and their blocks (fields in order; pointer fields are translated).
enum Command : uint32_t {
  kLogon = 0,
  kLogoff = 1,
  kSendMail = 2,
  kFindNext = 3,
  kDelete = 4,
  kReadMail = 5,
  kResolveName = 6,
  kFree = 7,
  kConstruct = 8,
  kDestruct = 9,
  kForward = 10,
};

struct LogonBlock {
  const char* userAccount;
  const char* password;
};
struct SendMailBlock {
  mapi32::MapiMessage* message;
};
struct FindNextBlock {
  const char* seed;
  char* result;  // kMessageIdBufferSize bytes
  uint32_t flags;
};
struct DeleteBlock {
  const char* id;
};
struct ReadMailBlock {
  const char* id;
  mapi32::MapiMessage** message;
  uint32_t flags;
};
struct ResolveNameBlock {
  const char* name;
  mapi32::MapiRecipDesc** recipient;
};
struct FreeBlock {
  void** pointer;
  uint32_t kind;  // 0 a read message, 1 a recipient
};
struct ConstructBlock {
  uint32_t one;
};
struct ForwardBlock {
  uintptr_t first;
  uint32_t second;
};

}  // namespace mailconduit::thunk
