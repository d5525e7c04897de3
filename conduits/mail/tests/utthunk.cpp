// A stand-in for the system thunk library, for the 16-bit MAPI tests: UTRegister hands out
// a thunk procedure that records every call (command, the block's bytes and which of its
// fields the translation list names) and answers from a script the test sets.
#include <cstdint>
#include <cstring>
#include <vector>

#include "mailconduit/thunk.h"

namespace {

struct Call {
  uint32_t command;
  std::vector<uint32_t> translatedOffsets;  // of each listed field within the block
};

std::vector<Call> g_calls;
std::vector<uint32_t> g_answers;  // in turn; 0 once they run out
int g_registered = 0;
int g_unregistered = 0;
bool g_refuse = false;
// A read message the 16-bit side hands out, with one attachment at a path of its choosing.
mapi32::MapiMessage g_message{};
mapi32::MapiFileDesc g_file{};
char g_path[512];

uint32_t thunkProc(void* block, uint32_t command, void** list) {
  Call call{command, {}};
  for (void** field = list; field && *field; ++field)
    call.translatedOffsets.push_back(uint32_t(static_cast<char*>(*field) - static_cast<char*>(block)));
  if (block && command == mailconduit::thunk::kReadMail && g_path[0]) {
    g_message = {};
    g_message.lpszSubject = const_cast<char*>("with a file");
    g_file = {};
    g_file.lpszPathName = g_path;
    g_message.nFileCount = 1;
    g_message.lpFiles = &g_file;
    *static_cast<mailconduit::thunk::ReadMailBlock*>(block)->message = &g_message;
  }
  if (block && command == mailconduit::thunk::kFindNext) {
    // A found message id, as the 16-bit side would write it.
    auto* b = static_cast<mailconduit::thunk::FindNextBlock*>(block);
    std::strcpy(b->result, "16bit-id");
  }
  g_calls.push_back(call);
  if (g_answers.empty()) return 0;
  const uint32_t answer = g_answers.front();
  g_answers.erase(g_answers.begin());
  return answer;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t UTRegister(void*, const char* library16,
                                                                     const char* init, const char* proc,
                                                                     mailconduit::thunk::ThunkProc* thunk,
                                                                     void*, void*) {
  ++g_registered;
  if (g_refuse) return 0;
  if (std::strcmp(library16, "MAPIBRIDGE16.DLL") != 0 || std::strcmp(init, "UTInit") != 0 ||
      std::strcmp(proc, "UTProc") != 0)
    return 0;
  *thunk = thunkProc;
  return 1;
}

extern "C" __attribute__((visibility("default"))) void UTUnRegister(void*) { ++g_unregistered; }

// For the test: the script of answers, and what was called.
extern "C" __attribute__((visibility("default"))) void ThunkScript(const uint32_t* answers, int count) {
  g_answers.assign(answers, answers + count);
  g_calls.clear();
}
extern "C" __attribute__((visibility("default"))) void ThunkRefuseRegistration(int refuse) {
  g_refuse = refuse;
}
extern "C" __attribute__((visibility("default"))) void ThunkAttachment(const char* path) {
  std::strncpy(g_path, path, sizeof g_path - 1);
}
extern "C" __attribute__((visibility("default"))) int ThunkCallCount() { return int(g_calls.size()); }
extern "C" __attribute__((visibility("default"))) uint32_t ThunkCall(int i, uint32_t* offsets, int* count) {
  const Call& c = g_calls.at(size_t(i));
  *count = int(c.translatedOffsets.size());
  for (size_t k = 0; k < c.translatedOffsets.size(); ++k) offsets[k] = c.translatedOffsets[k];
  return c.command;
}
