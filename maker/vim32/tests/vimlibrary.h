/*
 * Bundles the loaded library with a typed pointer for each entry point, so that tests call through
 * members instead of linking to the functions. Call load first and use the pointers only once it
 * has returned true. After a false return some may be set and others null.
 */
#pragma once
// libvim32.so loaded as a program loads it, every entry point looked up by name.
#include "platform/library.h"
#include "vim32/vim.h"

namespace vimtest {

struct VimLibrary {
  // False (with the loader's message in library.errorString()) when the library or an entry
  // point is missing.
  bool load(const QString& path);

  // The pointers below lead into the code this object loaded, so they may be called only while
  // that library stays loaded.
  platform::Library library;
  // Starts null, like the pointers after it, so an entry point that was not resolved can be told
  // from one that was.
  vim32::VIMInitializeFn initialize = nullptr;
  vim32::VIMTerminateFn terminate = nullptr;
  vim32::VIMQueryCapabilityFn queryCapability = nullptr;
  vim32::VIMGetDefaultSessionInfoFn getDefaultSessionInfo = nullptr;
  vim32::VIMOpenSessionFn openSession = nullptr;
  vim32::VIMCloseSessionFn closeSession = nullptr;
  vim32::VIMOpenMessageContainerFn openMessageContainer = nullptr;
  vim32::VIMCloseMessageContainerFn closeMessageContainer = nullptr;
  vim32::VIMEnumerateMessagesFn enumerateMessages = nullptr;
  vim32::VIMCreateMessageFn createMessage = nullptr;
  vim32::VIMSetMessageHeaderFn setMessageHeader = nullptr;
  vim32::VIMSetMessageRecipientFn setMessageRecipient = nullptr;
  vim32::VIMSetMessageItemFn setMessageItem = nullptr;
  vim32::VIMSendMessageFn sendMessage = nullptr;
  vim32::VIMOpenMessageFn openMessage = nullptr;
  vim32::VIMCloseMessageFn closeMessage = nullptr;
  vim32::VIMGetMessageHeaderFn getMessageHeader = nullptr;
  vim32::VIMEnumerateMessageRecipientsFn enumerateMessageRecipients = nullptr;
  vim32::VIMEnumerateMessageItemsFn enumerateMessageItems = nullptr;
  vim32::VIMOpenMessageItemFn openMessageItem = nullptr;
  vim32::VIMReadMessageItemFn readMessageItem = nullptr;
  vim32::VIMCloseMessageItemFn closeMessageItem = nullptr;
  vim32::VIMMarkMessageAsReadFn markMessageAsRead = nullptr;
  vim32::VIMSetMessageCategoryFn setMessageCategory = nullptr;
  vim32::VIMEnumerateAddressBooksFn enumerateAddressBooks = nullptr;
  vim32::VIMOpenAddressBookFn openAddressBook = nullptr;
  vim32::VIMMatchAddressBookFn matchAddressBook = nullptr;
  vim32::VIMGetABEntryAttributesFn getABEntryAttributes = nullptr;
  // A pointer added to this list also needs a find line in load: without one it stays null while
  // load can still return true.
  vim32::VIMCloseAddressBookFn closeAddressBook = nullptr;
};

}  // namespace vimtest
