#pragma once
// Simple MAPI as the suite's mail-store adapter offers it: the message structures, codes
// and flags, and the exports' types and names. A program loads libmapi32.so by path and
// looks the entry points up by name. The mail system behind them is a Maildir store
// (maker/maildir): MAPILogon's profile names it (Software\Orvo Mail\Profiles\<profile>);
// a call without a session uses the default profile, or $ORVO_DATA_HOME/Mail when none is
// set up. Message ids are the Maildir unique names of the inbox ("incoming").
//
// Texts are UTF-8; a text that is not valid UTF-8 is read as Windows-1252.
#include <cstdint>

namespace mapi32 {

using ULONG = uint32_t;
using FLAGS = uint32_t;
using LHANDLE = uintptr_t;
using ULONG_PTR = uintptr_t;

struct MapiFileDesc {
  ULONG ulReserved;
  FLAGS flFlags;
  ULONG nPosition;
  char* lpszPathName;
  char* lpszFileName;
  void* lpFileType;
};

struct MapiRecipDesc {
  ULONG ulReserved;
  ULONG ulRecipClass;  // MAPI_ORIG, MAPI_TO, MAPI_CC, MAPI_BCC
  char* lpszName;
  char* lpszAddress;  // "SMTP:" and the address
  ULONG ulEIDSize;
  void* lpEntryID;
};

struct MapiMessage {
  ULONG ulReserved;
  char* lpszSubject;
  char* lpszNoteText;
  char* lpszMessageType;
  char* lpszDateReceived;  // "YYYY/MM/DD HH:MM"
  char* lpszConversationID;
  FLAGS flFlags;
  MapiRecipDesc* lpOriginator;
  ULONG nRecipCount;
  MapiRecipDesc* lpRecips;
  ULONG nFileCount;
  MapiFileDesc* lpFiles;
};

inline constexpr ULONG MAPI_ORIG = 0;
inline constexpr ULONG MAPI_TO = 1;
inline constexpr ULONG MAPI_CC = 2;
inline constexpr ULONG MAPI_BCC = 3;

inline constexpr FLAGS MAPI_LOGON_UI = 0x1;
inline constexpr FLAGS MAPI_NEW_SESSION = 0x2;
inline constexpr FLAGS MAPI_DIALOG = 0x8;
inline constexpr FLAGS MAPI_UNREAD_ONLY = 0x20;
inline constexpr FLAGS MAPI_ENVELOPE_ONLY = 0x40;
inline constexpr FLAGS MAPI_PEEK = 0x80;
inline constexpr FLAGS MAPI_GUARANTEE_FIFO = 0x100;
inline constexpr FLAGS MAPI_BODY_AS_FILE = 0x200;
inline constexpr FLAGS MAPI_AB_NOMODIFY = 0x400;
inline constexpr FLAGS MAPI_SUPPRESS_ATTACH = 0x800;
inline constexpr FLAGS MAPI_FORCE_DOWNLOAD = 0x1000;
inline constexpr FLAGS MAPI_LONG_MSGID = 0x4000;

// MapiMessage::flFlags.
inline constexpr FLAGS MAPI_UNREAD = 0x1;
inline constexpr FLAGS MAPI_RECEIPT_REQUESTED = 0x2;
inline constexpr FLAGS MAPI_SENT = 0x4;

inline constexpr ULONG SUCCESS_SUCCESS = 0;
inline constexpr ULONG MAPI_USER_ABORT = 1;
inline constexpr ULONG MAPI_E_FAILURE = 2;
inline constexpr ULONG MAPI_E_LOGIN_FAILURE = 3;
inline constexpr ULONG MAPI_E_DISK_FULL = 4;
inline constexpr ULONG MAPI_E_INSUFFICIENT_MEMORY = 5;
inline constexpr ULONG MAPI_E_ACCESS_DENIED = 6;
inline constexpr ULONG MAPI_E_TOO_MANY_SESSIONS = 8;
inline constexpr ULONG MAPI_E_TOO_MANY_FILES = 9;
inline constexpr ULONG MAPI_E_TOO_MANY_RECIPIENTS = 10;
inline constexpr ULONG MAPI_E_ATTACHMENT_NOT_FOUND = 11;
inline constexpr ULONG MAPI_E_ATTACHMENT_OPEN_FAILURE = 12;
inline constexpr ULONG MAPI_E_ATTACHMENT_WRITE_FAILURE = 13;
inline constexpr ULONG MAPI_E_UNKNOWN_RECIPIENT = 14;
inline constexpr ULONG MAPI_E_BAD_RECIPTYPE = 15;
inline constexpr ULONG MAPI_E_NO_MESSAGES = 16;
inline constexpr ULONG MAPI_E_INVALID_MESSAGE = 17;
inline constexpr ULONG MAPI_E_TEXT_TOO_LARGE = 18;
inline constexpr ULONG MAPI_E_INVALID_SESSION = 19;
inline constexpr ULONG MAPI_E_TYPE_NOT_SUPPORTED = 20;
inline constexpr ULONG MAPI_E_AMBIGUOUS_RECIPIENT = 21;
inline constexpr ULONG MAPI_E_MESSAGE_IN_USE = 22;
inline constexpr ULONG MAPI_E_NETWORK_FAILURE = 23;
inline constexpr ULONG MAPI_E_INVALID_EDITFIELDS = 24;
inline constexpr ULONG MAPI_E_INVALID_RECIPS = 25;
inline constexpr ULONG MAPI_E_NOT_SUPPORTED = 26;

// The size of the buffer MAPIFindNext writes a message id into.
inline constexpr int kMessageIdBufferSize = 512;
// Attachments of a read message are written into a folder of the session's own below
// the runtime folder, whose name starts with this; MAPILogoff removes it.
inline constexpr char kAttachmentFolderPrefix[] = "mapi32-";

using MAPILogonFn = ULONG (*)(ULONG_PTR uiParam, char* profileName, char* password, FLAGS flags,
                              ULONG reserved, LHANDLE* session);
using MAPILogoffFn = ULONG (*)(LHANDLE session, ULONG_PTR uiParam, FLAGS flags, ULONG reserved);
using MAPISendMailFn = ULONG (*)(LHANDLE session, ULONG_PTR uiParam, MapiMessage* message, FLAGS flags,
                                 ULONG reserved);
// messageId receives at most kMessageIdBufferSize bytes with the terminator.
using MAPIFindNextFn = ULONG (*)(LHANDLE session, ULONG_PTR uiParam, char* messageType, char* seedMessageId,
                                 FLAGS flags, ULONG reserved, char* messageId);
using MAPIReadMailFn = ULONG (*)(LHANDLE session, ULONG_PTR uiParam, char* messageId, FLAGS flags,
                                 ULONG reserved, MapiMessage** message);
using MAPIDeleteMailFn = ULONG (*)(LHANDLE session, ULONG_PTR uiParam, char* messageId, FLAGS flags,
                                   ULONG reserved);
using MAPIFreeBufferFn = ULONG (*)(void* buffer);
using MAPIResolveNameFn = ULONG (*)(LHANDLE session, ULONG_PTR uiParam, char* name, FLAGS flags,
                                    ULONG reserved, MapiRecipDesc** recipient);

inline constexpr char kLogonExport[] = "MAPILogon";
inline constexpr char kLogoffExport[] = "MAPILogoff";
inline constexpr char kSendMailExport[] = "MAPISendMail";
inline constexpr char kFindNextExport[] = "MAPIFindNext";
inline constexpr char kReadMailExport[] = "MAPIReadMail";
inline constexpr char kDeleteMailExport[] = "MAPIDeleteMail";
inline constexpr char kFreeBufferExport[] = "MAPIFreeBuffer";
inline constexpr char kResolveNameExport[] = "MAPIResolveName";
inline constexpr char kLibraryName[] = "libmapi32.so";

}  // namespace mapi32
