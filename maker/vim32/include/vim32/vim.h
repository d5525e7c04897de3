#pragma once
// VIM (Vendor Independent Messaging) as the suite's mail-store adapter offers it: the
// handles, records, attribute and class numbers, codes, and the exports' types and names.
// A program loads libvim32.so by path and looks the entry points up by name. The mail
// system behind them is a Maildir store (maker/maildir): a session's store path names
// the store's folder (no store path: the default mail profile's store, else
// $ORVO_DATA_HOME/Mail) and its name the owner, as "Name <address>", an address or a name.
// The inbox is the store's "incoming" Maildir, fixed at the session's start; the one
// category a message can be moved to is "Trash". Sending writes the message into the
// store's "outgoing" Maildir, where the user's mail program sends it.
//
// Store paths are file names in the system's encoding; every other text is in the
// session's character set (Windows-1252, the one offered). Handles are numbers the
// library checks: one of another kind, or of a closed object, gives VIMSTS_INVALID_OBJECT.
#include <cstddef>
#include <cstdint>

namespace vim32 {

using VIMSTATUS = uint16_t;
using VIMWORD = uint16_t;
using VIMBOOL = uint16_t;

using VimSession = uint32_t;
using VimContainer = uint32_t;
using VimMessage = uint32_t;
using VimItem = uint32_t;
using VimAddressBook = uint32_t;

// A message reference, an enumeration position or an address-book entry: two values the
// library hands out. 0, 0 is none (a position before the first entry).
struct VimRef {
  uint32_t value[2];
};
static_assert(sizeof(VimRef) == 8);

// One attribute asked for or given: for an enumeration the buffer holds one value of
// `size` bytes per entry.
struct VimAttribDesc {
  VIMWORD attribute;
  uint32_t size;
  void* buffer;
};

inline constexpr int kTextLength = 1024;

// An address: its type (0, an address text) and the text.
struct VimAddress {
  uint32_t type;
  char text[kTextLength];
};
static_assert(sizeof(VimAddress) == 1028);

// A person (sender, recipient): the name at byte 264, the address text at byte 1,292.
struct VimName {
  VIMWORD type;  // VIM_NAME_AND_ADDRESS
  char reserved[262];
  char name[kTextLength];
  VimAddress address;
};
static_assert(sizeof(VimName) == 2316);
static_assert(offsetof(VimName, name) == 264 && offsetof(VimName, address.text) == 1292);

// A date: packed date (year × 65536 + month × 256 + day) and packed time (hour × 16,777,216
// + minute × 65,536 + second × 256), local time; -1 is none.
struct VimDate {
  int32_t reserved;
  int32_t date;
  int32_t time;
};
static_assert(sizeof(VimDate) == 12);

// One item of a message as an enumeration gives it.
struct VimItemInfo {
  VIMWORD itemClass;  // VIM_NOTE_PART or VIM_ATTACH_FILE
  char type[32];
  char name[256];         // the part's own name
  char fileName[256];     // the file name it came with
  char description[256];  // its description
  uint32_t size;          // bytes of its content
  VimRef ref;             // for VIMOpenMessageItem
};

// Content given to VIMSetMessageItem: bytes in memory.
struct VimContent {
  uint32_t size;
  const void* buffer;
};

// Attributes: of a message header, of an enumeration, of a recipient and of an address-book
// entry.
inline constexpr VIMWORD VIM_ADDRESS = 1;                    // VimAddress
inline constexpr VIMWORD VIM_CONVERSATION_ID = 15;           // text
inline constexpr VIMWORD VIM_DATE = 19;                      // VimDate
inline constexpr VIMWORD VIM_DELIVERY_REPORT = 21;           // VIMBOOL: confirm delivery
inline constexpr VIMWORD VIM_FROM = 34;                      // VimName
inline constexpr VIMWORD VIM_NAME = 53;                      // text
inline constexpr VIMWORD VIM_NON_DELIVERY_REPORT = 59;       // VIMBOOL
inline constexpr VIMWORD VIM_NON_RECEIPT_NOTIFICATION = 60;  // VIMBOOL
inline constexpr VIMWORD VIM_PRIORITY = 71;                  // VIMWORD: 2 high, 1 normal, 0 low
inline constexpr VIMWORD VIM_NAME_OR_ADDRESS = 73;           // text a match looks for
inline constexpr VIMWORD VIM_RECIPIENT = 75;                 // VimName
inline constexpr VIMWORD VIM_REF = 76;                       // VimRef
inline constexpr VIMWORD VIM_RETURN_RECEIPT = 79;            // VIMBOOL: confirm read
inline constexpr VIMWORD VIM_SUBJECT = 91;                   // text
inline constexpr VIMWORD VIM_UNREAD = 103;                   // VIMBOOL

// Recipient classes.
inline constexpr VIMWORD VIM_BCC = 9;
inline constexpr VIMWORD VIM_CC = 10;
inline constexpr VIMWORD VIM_TO = 97;

// Item classes.
inline constexpr VIMWORD VIM_ATTACH_FILE = 6;
inline constexpr VIMWORD VIM_NOTE_PART = 62;

// Enumeration filters.
inline constexpr VIMWORD VIM_NO_FILTER = 58;

// Character sets.
inline constexpr VIMWORD VIM_CHARSET_WINDOWS_1252 = 16;

// VimName types.
inline constexpr VIMWORD VIM_NAME_AND_ADDRESS = 101;

// Capabilities.
inline constexpr VIMWORD VIM_VERSION = 106;  // uint32_t
inline constexpr uint32_t kVimVersion = 0x0100;

inline constexpr char kMailMessageType[] = "VIM_MAIL";
inline constexpr char kTextItemType[] = "VIM_TEXT";
inline constexpr char kUnwrappedTextItemType[] = "VIM_UNWRAPPED_TEXT";
inline constexpr char kTrashCategory[] = "Trash";

inline constexpr VIMSTATUS VIMSTS_SUCCESS = 0;
inline constexpr VIMSTATUS VIMSTS_FAILURE = 1;
inline constexpr VIMSTATUS VIMSTS_ALL_PARAMS_REQUIRED = 3;
inline constexpr VIMSTATUS VIMSTS_BAD_PARAM = 5;
inline constexpr VIMSTATUS VIMSTS_BUF_TOO_SMALL = 6;
inline constexpr VIMSTATUS VIMSTS_CONV_NOT_SUPPORTED = 7;
inline constexpr VIMSTATUS VIMSTS_INVALID_OBJECT = 10;
inline constexpr VIMSTATUS VIMSTS_NAME_NOT_FOUND = 15;
inline constexpr VIMSTATUS VIMSTS_NOT_SUPPORTED = 16;
inline constexpr VIMSTATUS VIMSTS_NO_MATCH = 19;
inline constexpr VIMSTATUS VIMSTS_OPEN_FAILURE = 21;
inline constexpr VIMSTATUS VIMSTS_READ_FAILURE = 23;
inline constexpr VIMSTATUS VIMSTS_UNSUP_TYPE = 24;
inline constexpr VIMSTATUS VIMSTS_UNSUP_VERSION = 25;
inline constexpr VIMSTATUS VIMSTS_WRITE_FAILURE = 26;

// Every call but VIMInitialize and VIMQueryCapability needs the library initialised
// (VIMSTS_FAILURE otherwise); VIMTerminate closes whatever is still open.
using VIMInitializeFn = VIMSTATUS (*)();
using VIMTerminateFn = VIMSTATUS (*)();
// VIM_VERSION into a 4-byte value.
using VIMQueryCapabilityFn = VIMSTATUS (*)(VIMWORD capability, uint32_t size, void* value);
// The default store's folder and its owner.
using VIMGetDefaultSessionInfoFn = VIMSTATUS (*)(uint32_t storePathSize, char* storePath, uint32_t nameSize,
                                                 char* name);
// The password is not checked: the store is local. VIMSTS_NAME_NOT_FOUND when the store's
// folder does not exist.
using VIMOpenSessionFn = VIMSTATUS (*)(const char* storePath, const char* name, const char* password,
                                       uint32_t version, VIMWORD charset, VimSession* session);
using VIMCloseSessionFn = VIMSTATUS (*)(VimSession session);
// No name: the inbox (the only container).
using VIMOpenMessageContainerFn = VIMSTATUS (*)(VimSession session, const char* name,
                                                VimContainer* container);
using VIMCloseMessageContainerFn = VIMSTATUS (*)(VimContainer container);
// From the entry after *position (skip 1; skip n passes n - 1 more), at most *count
// entries; each descriptor (VIM_REF, VIM_UNREAD) gets one value per entry. *count becomes
// the number delivered, *position the last one delivered, *more whether any follow.
// Messages removed since the session began are passed over.
using VIMEnumerateMessagesFn = VIMSTATUS (*)(VimContainer container, VimRef* position, int32_t skip,
                                             VIMWORD descriptorCount, VimAttribDesc* descriptors,
                                             VIMWORD* count, VIMWORD filter, const void* filterData,
                                             VIMBOOL* more);
using VIMCreateMessageFn = VIMSTATUS (*)(VimSession session, const char* type, VimMessage* message);
// A text value is `size` bytes (a terminator within them ends it early).
using VIMSetMessageHeaderFn = VIMSTATUS (*)(VimMessage message, VIMWORD attribute, uint32_t size,
                                            const void* value);
// A recipient with an empty address is looked up by its name in the address book; an
// address holding "@" and " at " and a gateway is sent to the address before " at ".
using VIMSetMessageRecipientFn = VIMSTATUS (*)(VimMessage message, VIMWORD recipientClass,
                                               const VimName* recipient);
// Text items only (VIM_NOTE_PART as VIM_UNWRAPPED_TEXT or VIM_TEXT): they make the body.
using VIMSetMessageItemFn = VIMSTATUS (*)(VimMessage message, VIMWORD itemClass, const char* type,
                                          const char* name, const VimContent* content);
// Options: none are offered (null). A message sent is closed; one that could not be sent
// stays open for VIMCloseMessage.
using VIMSendMessageFn = VIMSTATUS (*)(VimMessage message, const void* options);
// Opening leaves the message unread.
using VIMOpenMessageFn = VIMSTATUS (*)(VimContainer container, const VimRef* ref, const char* password,
                                       VimMessage* message);
using VIMCloseMessageFn = VIMSTATUS (*)(VimMessage message);
// Texts are cut to their buffers (terminator included); a record or number whose buffer is
// too small gives VIMSTS_BUF_TOO_SMALL.
using VIMGetMessageHeaderFn = VIMSTATUS (*)(VimMessage message, VIMWORD descriptorCount,
                                            VimAttribDesc* descriptors);
// The recipients of one class after *position, VIM_RECIPIENT values, as messages are
// enumerated.
using VIMEnumerateMessageRecipientsFn = VIMSTATUS (*)(VimMessage message, VIMWORD recipientClass,
                                                      VimRef* position, VIMWORD descriptorCount,
                                                      VimAttribDesc* descriptors, VIMWORD* count,
                                                      VIMBOOL* more);
// The items after *position: the text first, then each attachment.
using VIMEnumerateMessageItemsFn = VIMSTATUS (*)(VimMessage message, VimRef* position, VimItemInfo* items,
                                                 VIMWORD* count, VIMWORD filter, const void* filterData,
                                                 VIMBOOL* more);
// A text item as VIM_TEXT or VIM_UNWRAPPED_TEXT (CR LF lines); attachments are only listed.
using VIMOpenMessageItemFn = VIMSTATUS (*)(VimMessage message, const VimRef* item, const char* type,
                                           VimItem* handle);
// At most `size` bytes; *read 0 at the end.
using VIMReadMessageItemFn = VIMSTATUS (*)(VimItem item, void* buffer, uint32_t size, uint32_t* read);
using VIMCloseMessageItemFn = VIMSTATUS (*)(VimItem item);
using VIMMarkMessageAsReadFn = VIMSTATUS (*)(VimContainer container, const VimRef* ref);
// Moves the message out of the inbox into the category (kTrashCategory).
using VIMSetMessageCategoryFn = VIMSTATUS (*)(VimContainer container, const VimRef* ref,
                                              const char* category);
// The address books' names (VIM_NAME), as messages are enumerated: the store has one,
// holding its owner.
using VIMEnumerateAddressBooksFn = VIMSTATUS (*)(VimSession session, VimRef* position,
                                                 VIMWORD descriptorCount, VimAttribDesc* descriptors,
                                                 VIMWORD* count, VIMBOOL* more);
using VIMOpenAddressBookFn = VIMSTATUS (*)(VimSession session, const char* name, VimAddressBook* book);
// The first entry whose name or address is the value (case ignored); VIMSTS_NO_MATCH.
using VIMMatchAddressBookFn = VIMSTATUS (*)(VimAddressBook book, VIMWORD attribute, const char* value,
                                            VimRef* entry);
// VIM_NAME (text) and VIM_ADDRESS (VimAddress) of an entry.
using VIMGetABEntryAttributesFn = VIMSTATUS (*)(VimAddressBook book, const VimRef* entry,
                                                VIMWORD descriptorCount, VimAttribDesc* descriptors);
using VIMCloseAddressBookFn = VIMSTATUS (*)(VimAddressBook book);

inline constexpr char kInitializeExport[] = "VIMInitialize";
inline constexpr char kTerminateExport[] = "VIMTerminate";
inline constexpr char kQueryCapabilityExport[] = "VIMQueryCapability";
inline constexpr char kGetDefaultSessionInfoExport[] = "VIMGetDefaultSessionInfo";
inline constexpr char kOpenSessionExport[] = "VIMOpenSession";
inline constexpr char kCloseSessionExport[] = "VIMCloseSession";
inline constexpr char kOpenMessageContainerExport[] = "VIMOpenMessageContainer";
inline constexpr char kCloseMessageContainerExport[] = "VIMCloseMessageContainer";
inline constexpr char kEnumerateMessagesExport[] = "VIMEnumerateMessages";
inline constexpr char kCreateMessageExport[] = "VIMCreateMessage";
inline constexpr char kSetMessageHeaderExport[] = "VIMSetMessageHeader";
inline constexpr char kSetMessageRecipientExport[] = "VIMSetMessageRecipient";
inline constexpr char kSetMessageItemExport[] = "VIMSetMessageItem";
inline constexpr char kSendMessageExport[] = "VIMSendMessage";
inline constexpr char kOpenMessageExport[] = "VIMOpenMessage";
inline constexpr char kCloseMessageExport[] = "VIMCloseMessage";
inline constexpr char kGetMessageHeaderExport[] = "VIMGetMessageHeader";
inline constexpr char kEnumerateMessageRecipientsExport[] = "VIMEnumerateMessageRecipients";
inline constexpr char kEnumerateMessageItemsExport[] = "VIMEnumerateMessageItems";
inline constexpr char kOpenMessageItemExport[] = "VIMOpenMessageItem";
inline constexpr char kReadMessageItemExport[] = "VIMReadMessageItem";
inline constexpr char kCloseMessageItemExport[] = "VIMCloseMessageItem";
inline constexpr char kMarkMessageAsReadExport[] = "VIMMarkMessageAsRead";
inline constexpr char kSetMessageCategoryExport[] = "VIMSetMessageCategory";
inline constexpr char kEnumerateAddressBooksExport[] = "VIMEnumerateAddressBooks";
inline constexpr char kOpenAddressBookExport[] = "VIMOpenAddressBook";
inline constexpr char kMatchAddressBookExport[] = "VIMMatchAddressBook";
inline constexpr char kGetABEntryAttributesExport[] = "VIMGetABEntryAttributes";
inline constexpr char kCloseAddressBookExport[] = "VIMCloseAddressBook";
inline constexpr char kLibraryName[] = "libvim32.so";

}  // namespace vim32
