/*
 * Opens the shared library, then resolves the exports one after another into the typed pointers of
 * VimLibrary. A single generic lambda does each lookup and folds its outcome into one flag, which
 * becomes the result.
 */
#include "vimlibrary.h"

namespace vimtest {

bool VimLibrary::load(const QString& path) {
  // Nothing is looked up when the library does not open, so every pointer keeps its earlier value,
  // null on a fresh object.
  if (!library.load(path)) return false;
  bool all = true;
  // The name is plain text to the compiler: pairing a member with another function's export still
  // compiles and gives a pointer of the wrong type.
  auto find = [&](auto& fn, const char* name) {
    // fn is a reference, so decltype yields a reference type, which must be stripped to get the
    // pointer type.
    fn = library.function<std::remove_reference_t<decltype(fn)>>(name);
    // A miss does not stop the search: if only terminate is absent, the later pointers are still
    // filled but the result stays false.
    all = all && fn;
  };
  using namespace vim32;
  find(initialize, kInitializeExport);
  find(terminate, kTerminateExport);
  find(queryCapability, kQueryCapabilityExport);
  find(getDefaultSessionInfo, kGetDefaultSessionInfoExport);
  find(openSession, kOpenSessionExport);
  find(closeSession, kCloseSessionExport);
  find(openMessageContainer, kOpenMessageContainerExport);
  find(closeMessageContainer, kCloseMessageContainerExport);
  find(enumerateMessages, kEnumerateMessagesExport);
  find(createMessage, kCreateMessageExport);
  find(setMessageHeader, kSetMessageHeaderExport);
  find(setMessageRecipient, kSetMessageRecipientExport);
  find(setMessageItem, kSetMessageItemExport);
  find(sendMessage, kSendMessageExport);
  find(openMessage, kOpenMessageExport);
  find(closeMessage, kCloseMessageExport);
  find(getMessageHeader, kGetMessageHeaderExport);
  find(enumerateMessageRecipients, kEnumerateMessageRecipientsExport);
  find(enumerateMessageItems, kEnumerateMessageItemsExport);
  find(openMessageItem, kOpenMessageItemExport);
  find(readMessageItem, kReadMessageItemExport);
  find(closeMessageItem, kCloseMessageItemExport);
  find(markMessageAsRead, kMarkMessageAsReadExport);
  find(setMessageCategory, kSetMessageCategoryExport);
  find(enumerateAddressBooks, kEnumerateAddressBooksExport);
  find(openAddressBook, kOpenAddressBookExport);
  find(matchAddressBook, kMatchAddressBookExport);
  find(getABEntryAttributes, kGetABEntryAttributesExport);
  find(closeAddressBook, kCloseAddressBookExport);
  return all;
}

}  // namespace vimtest
