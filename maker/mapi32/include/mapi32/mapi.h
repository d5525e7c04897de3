#pragma once
// Simple MAPI as the suite's mail-store adapter offers it: the message structures and
// the exports' types and names. A program loads libmapi32.so by path and looks
// "MAPISendMail" up by name; the adapter puts the message into the local mail folder.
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
inline constexpr FLAGS MAPI_DIALOG = 0x8;

inline constexpr ULONG SUCCESS_SUCCESS = 0;
inline constexpr ULONG MAPI_USER_ABORT = 1;
inline constexpr ULONG MAPI_E_FAILURE = 2;
inline constexpr ULONG MAPI_E_LOGIN_FAILURE = 3;
inline constexpr ULONG MAPI_E_INSUFFICIENT_MEMORY = 5;
inline constexpr ULONG MAPI_E_ATTACHMENT_NOT_FOUND = 11;
inline constexpr ULONG MAPI_E_UNKNOWN_RECIPIENT = 14;
inline constexpr ULONG MAPI_E_BAD_RECIPTYPE = 15;
inline constexpr ULONG MAPI_E_INVALID_MESSAGE = 17;
inline constexpr ULONG MAPI_E_INVALID_RECIPS = 25;

using MAPISendMailFn = ULONG (*)(LHANDLE session, ULONG_PTR uiParam, MapiMessage* message, FLAGS flags,
                                 ULONG reserved);
inline constexpr char kSendMailExport[] = "MAPISendMail";
inline constexpr char kLibraryName[] = "libmapi32.so";

}  // namespace mapi32
