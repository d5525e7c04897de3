#pragma once
// What an application conduit implements to take part in file links, and the buffer the
// link store and the conduit exchange. The store finds the entry points by name in the
// conduit's library at every call; each answers 0 for success.
//
// The subscription buffer is 1027 bytes, zeroed before each use, every text in it
// NUL-terminated UTF-8:
// - bytes 0..256, to the conduit: the application folder (the user's folder, "/", the
//   application's directory, "/"), empty when longer than 256 bytes;
// - bytes 257..513, from the conduit: the filter of the files it imports, as
//   "description|pattern|" pairs ("Comma Separated (*.csv)|*.csv|");
// - bytes 514..769, from the conduit: its categories, 16 slots of 16 bytes, a name of at
//   most 15 bytes in each, an empty slot being no category;
// - bytes 770..1026, to the conduit: the application's data file name.
#include <cstddef>
#include <cstdint>

class CSubInfo;

namespace filelinker {

inline constexpr size_t kSubscriptionBufferSize = 1027;
inline constexpr size_t kFolderOffset = 0;
inline constexpr size_t kFolderSize = 257;
inline constexpr size_t kFilterOffset = 257;
inline constexpr size_t kFilterSize = 257;
inline constexpr size_t kCategoryOffset = 514;
inline constexpr size_t kCategorySlotSize = 16;
inline constexpr size_t kCategorySlots = 16;
inline constexpr size_t kDataFileOffset = 770;
inline constexpr size_t kDataFileSize = 257;
// GetConduitName gets a buffer of this size, terminator included.
inline constexpr int kConduitNameSize = 256;

}  // namespace filelinker

extern "C" {
// 0: the application supports file links.
typedef int32_t (*SubscriptionSupportedFn)(void);
// 0: the display name is in the buffer.
typedef int32_t (*SubscriptionConduitNameFn)(char* buffer, int32_t size);
// Gets the address of the variable holding the buffer's address; 0: the filter and the
// categories are written.
typedef int32_t (*ConfigureSubscriptionFn)(char** buffer);
// Links of the application were saved: the conduit brings its tables in step.
typedef int32_t (*UpdateTablesFn)(char* buffer);
// Gets the address of the variable holding the link's address, for a comma-separated
// file; 0 accepts it (the conduit may have set m_strFieldMapping).
typedef int32_t (*ImportDataFn)(CSubInfo** link);
}
