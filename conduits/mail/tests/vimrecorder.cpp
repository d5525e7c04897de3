// A libvim32.so for the tests: every call goes on to the suite's real library (whose path
// the build gives) and is written, with what matters of it, as a line to the file that
// ORVO_VIM_RECORD names. A call whose line holds the text ORVO_VIM_REFUSE names answers
// VIMSTS_FAILURE instead of going on. Built a second time without the address book's five
// entry points.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vim32/vim.h"

using namespace vim32;

// C linkage keeps the plain names that a lookup by dlsym needs, and default visibility exports
// them even where the build hides symbols.
#define RECORDER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The real library is opened at the first call and stays open for the life of the process. A
// failed open is remembered as null and not tried again. RTLD_LOCAL keeps its functions, which
// have the same names as those here, out of the global scope.
void* real() {
  static void* library = ::dlopen(VIM32_REAL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  return library;
}

template <typename Fn>
Fn target(const char* name) {
  // Looks in the real library's handle, so the name cannot resolve to the recorder's own function
  // and call itself. Null when the library or the function is missing; the callers turn that into
  // a failure status.
  return real() ? reinterpret_cast<Fn>(::dlsym(real(), name)) : nullptr;
}

// Writes the line; true when the call is to be refused.
bool record(const std::string& line) {
  // Opened for appending and closed on each call, so the line is complete when the test reads it
  // and later runs add to the same file. The line is written before the refusal is decided, so
  // refused calls appear too. Without the variable nothing is written, but refusing still works.
  if (const char* file = std::getenv("ORVO_VIM_RECORD")) {
    if (FILE* f = std::fopen(file, "a")) {
      std::fprintf(f, "%s\n", line.c_str());
      std::fclose(f);
    }
  }
  const char* refuse = std::getenv("ORVO_VIM_REFUSE");
  // An empty text is ruled out first, since it would be found in every line and refuse every call.
  // The match is a plain substring with case: "name=Bob " picks out one recipient, and a
  // function's name picks all its calls.
  return refuse && *refuse && line.find(refuse) != std::string::npos;
}

// A null pointer cannot be made into a string, and "(none)" keeps it apart from an empty text in
// the record.
std::string text(const char* t) { return t ? t : "(none)"; }

}  // namespace

// Calls passed on with their name alone.
#define FORWARD(Name, Fn, params, args)       \
  RECORDER_EXPORT VIMSTATUS Name params {     \
    if (record(#Name)) return VIMSTS_FAILURE; \
    auto fn = target<Fn>(#Name);              \
    return fn ? fn args : VIMSTS_FAILURE;     \
  }

// The one name given here is both the recorded line and the symbol looked up. The parameter and
// argument lists stand in parentheses so that their commas do not split the macro's arguments. A
// refused call returns before the real library is reached, so nothing is written through its
// output pointers.
FORWARD(VIMInitialize, VIMInitializeFn, (), ())
FORWARD(VIMTerminate, VIMTerminateFn, (), ())
FORWARD(VIMQueryCapability, VIMQueryCapabilityFn, (VIMWORD c, uint32_t s, void* v), (c, s, v))
FORWARD(VIMGetDefaultSessionInfo, VIMGetDefaultSessionInfoFn, (uint32_t ps, char* p, uint32_t ns, char* n),
        (ps, p, ns, n))
FORWARD(VIMCloseSession, VIMCloseSessionFn, (VimSession s), (s))
FORWARD(VIMOpenMessageContainer, VIMOpenMessageContainerFn, (VimSession s, const char* n, VimContainer* c),
        (s, n, c))
FORWARD(VIMCloseMessageContainer, VIMCloseMessageContainerFn, (VimContainer c), (c))
FORWARD(VIMCreateMessage, VIMCreateMessageFn, (VimSession s, const char* t, VimMessage* m), (s, t, m))
FORWARD(VIMSetMessageHeader, VIMSetMessageHeaderFn, (VimMessage m, VIMWORD a, uint32_t s, const void* v),
        (m, a, s, v))
FORWARD(VIMSendMessage, VIMSendMessageFn, (VimMessage m, const void* o), (m, o))
FORWARD(VIMOpenMessage, VIMOpenMessageFn, (VimContainer c, const VimRef* r, const char* p, VimMessage* m),
        (c, r, p, m))
FORWARD(VIMCloseMessage, VIMCloseMessageFn, (VimMessage m), (m))
FORWARD(VIMGetMessageHeader, VIMGetMessageHeaderFn, (VimMessage m, VIMWORD n, VimAttribDesc* d), (m, n, d))
FORWARD(VIMEnumerateMessageRecipients, VIMEnumerateMessageRecipientsFn,
        (VimMessage m, VIMWORD c, VimRef* p, VIMWORD n, VimAttribDesc* d, VIMWORD* k, VIMBOOL* more),
        (m, c, p, n, d, k, more))
FORWARD(VIMEnumerateMessageItems, VIMEnumerateMessageItemsFn,
        (VimMessage m, VimRef* p, VimItemInfo* i, VIMWORD* k, VIMWORD f, const void* fd, VIMBOOL* more),
        (m, p, i, k, f, fd, more))
FORWARD(VIMOpenMessageItem, VIMOpenMessageItemFn, (VimMessage m, const VimRef* i, const char* t, VimItem* h),
        (m, i, t, h))
FORWARD(VIMCloseMessageItem, VIMCloseMessageItemFn, (VimItem i), (i))
FORWARD(VIMMarkMessageAsRead, VIMMarkMessageAsReadFn, (VimContainer c, const VimRef* r), (c, r))

RECORDER_EXPORT VIMSTATUS VIMOpenSession(const char* storePath, const char* name, const char* password,
                                         uint32_t version, VIMWORD charset, VimSession* session) {
  // The password is passed on but not written to the record.
  if (record("VIMOpenSession path=" + text(storePath) + " name=" + text(name))) return VIMSTS_FAILURE;
  auto fn = target<VIMOpenSessionFn>("VIMOpenSession");
  return fn ? fn(storePath, name, password, version, charset, session) : VIMSTS_FAILURE;
}

RECORDER_EXPORT VIMSTATUS VIMEnumerateMessages(VimContainer container, VimRef* position, int32_t skip,
                                               VIMWORD descriptorCount, VimAttribDesc* descriptors,
                                               VIMWORD* count, VIMWORD filter, const void* filterData,
                                               VIMBOOL* more) {
  // The count goes in as the number asked for and comes back as the number delivered, so it must
  // be read before the call overwrites it.
  const VIMWORD asked = count ? *count : 0;
  auto fn = target<VIMEnumerateMessagesFn>("VIMEnumerateMessages");
  const VIMSTATUS r =
      fn ? fn(container, position, skip, descriptorCount, descriptors, count, filter, filterData, more) : 1;
  // Written after the call, since got and more are known only then. The answer of record() is not
  // used, so this function cannot be refused. For 25 messages read in tens, the last line has
  // asked=10 got=5 more=0.
  record("VIMEnumerateMessages skip=" + std::to_string(skip) + " asked=" + std::to_string(asked) +
         " got=" + std::to_string(count ? *count : 0) + " more=" + std::to_string(more ? *more : 0));
  return r;
}

RECORDER_EXPORT VIMSTATUS VIMSetMessageRecipient(VimMessage message, VIMWORD recipientClass,
                                                 const VimName* recipient) {
  // Name and address are arrays of fixed size, and strnlen stops at their end if no zero byte
  // comes first. The whole line is built before it is recorded, so a test can refuse one recipient
  // by name and let the others through. The recipient must not be null here.
  if (record("VIMSetMessageRecipient class=" + std::to_string(recipientClass) + " name=" +
             std::string(recipient->name, strnlen(recipient->name, sizeof recipient->name)) + " address=" +
             std::string(recipient->address.text,
                         strnlen(recipient->address.text, sizeof recipient->address.text))))
    return VIMSTS_FAILURE;
  auto fn = target<VIMSetMessageRecipientFn>("VIMSetMessageRecipient");
  return fn ? fn(message, recipientClass, recipient) : VIMSTS_FAILURE;
}

RECORDER_EXPORT VIMSTATUS VIMSetMessageItem(VimMessage message, VIMWORD itemClass, const char* type,
                                            const char* name, const VimContent* content) {
  // Only the class and the type are written; the item's name and content go on without a trace in
  // the record.
  if (record("VIMSetMessageItem class=" + std::to_string(itemClass) + " type=" + text(type)))
    return VIMSTS_FAILURE;
  auto fn = target<VIMSetMessageItemFn>("VIMSetMessageItem");
  return fn ? fn(message, itemClass, type, name, content) : VIMSTS_FAILURE;
}

RECORDER_EXPORT VIMSTATUS VIMReadMessageItem(VimItem item, void* buffer, uint32_t size, uint32_t* read) {
  auto fn = target<VIMReadMessageItemFn>("VIMReadMessageItem");
  // The call comes first because the line reports how many bytes it brought, so a read cannot be
  // refused either. The reader's last call shows as read=0; a null count pointer is written as 0
  // too.
  const VIMSTATUS r = fn ? fn(item, buffer, size, read) : VIMSTS_FAILURE;
  record("VIMReadMessageItem size=" + std::to_string(size) + " read=" + std::to_string(read ? *read : 0));
  return r;
}

RECORDER_EXPORT VIMSTATUS VIMSetMessageCategory(VimContainer container, const VimRef* ref,
                                                const char* category) {
  // The category is part of the line, so a refusal can name the function or a single category.
  if (record("VIMSetMessageCategory " + text(category))) return VIMSTS_FAILURE;
  auto fn = target<VIMSetMessageCategoryFn>("VIMSetMessageCategory");
  return fn ? fn(container, ref, category) : VIMSTS_FAILURE;
}

#ifndef VIM_RECORDER_WITHOUT_ADDRESS_BOOK
// These four and VIMMatchAddressBook are the five entry points left out of the second build. There
// a lookup by name finds none of them, as with a library that has no address book, whereas a
// refused call would still be found and then fail.
FORWARD(VIMEnumerateAddressBooks, VIMEnumerateAddressBooksFn,
        (VimSession s, VimRef* p, VIMWORD n, VimAttribDesc* d, VIMWORD* k, VIMBOOL* more),
        (s, p, n, d, k, more))
FORWARD(VIMOpenAddressBook, VIMOpenAddressBookFn, (VimSession s, const char* n, VimAddressBook* b), (s, n, b))
FORWARD(VIMGetABEntryAttributes, VIMGetABEntryAttributesFn,
        (VimAddressBook b, const VimRef* e, VIMWORD n, VimAttribDesc* d), (b, e, n, d))
FORWARD(VIMCloseAddressBook, VIMCloseAddressBookFn, (VimAddressBook b), (b))

RECORDER_EXPORT VIMSTATUS VIMMatchAddressBook(VimAddressBook book, VIMWORD attribute, const char* value,
                                              VimRef* entry) {
  auto fn = target<VIMMatchAddressBookFn>("VIMMatchAddressBook");
  // The match is made first because the line ends with its outcome, for example
  // "VIMMatchAddressBook pat found". Every status but 0 reads as "none", including a missing
  // function in the real library. The outcome goes back unchanged, even if the line holds the
  // refusal text.
  const VIMSTATUS r = fn ? fn(book, attribute, value, entry) : VIMSTS_FAILURE;
  record("VIMMatchAddressBook " + text(value) + (r == 0 ? " found" : " none"));
  return r;
}
#endif
