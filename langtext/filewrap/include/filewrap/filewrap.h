#pragma once
/* filewrap: the small file-access library of the international text library. Files are
   named by 32-bit handles; every operation answers 0 on success or one of the FW_ERR_
   codes below, which callers pass on unchanged. */
#include <stdint.h>

#include "filewrap/filewrap_export.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t FWHANDLE;

/* Mode bits of cFileOpen. */
enum {
  FW_MODE_READ = 0x01,  /* read access */
  FW_MODE_WRITE = 0x02, /* write access; the file is created when missing */
  FW_MODE_SHARED = 0x40 /* others may read the file while it is open */
};

/* Origins of cFileSeek. */
enum { FW_SEEK_SET = 0, FW_SEEK_CUR = 1, FW_SEEK_END = 2 };

/* Results. Chosen apart from the text library's own codes. */
enum {
  FW_OK = 0,
  FW_ERR_NOT_FOUND = 2817,   /* no such file or folder */
  FW_ERR_ACCESS = 2818,      /* the file may not be opened that way */
  FW_ERR_BAD_HANDLE = 2819,  /* not a handle of an open file */
  FW_ERR_READ = 2820,        /* the system failed to read */
  FW_ERR_END_OF_FILE = 2821, /* fewer bytes than asked were left in the file */
  FW_ERR_SEEK = 2822,        /* the position is outside the file or cannot be reached */
  FW_ERR_WRITE = 2823,       /* the system failed to write */
  FW_ERR_ARGUMENT = 2824,    /* a null pointer or an unknown mode or origin */
  FW_ERR_OPEN = 2825         /* any other failure to open */
};

/* Size of the buffer that cFileBuildNftBuffer fills: one log line with its zero. */
#define FW_NFT_BUFFER_SIZE 200

FILEWRAP_EXPORT uint32_t cFileOpen(const char* path, uint32_t mode, FWHANDLE* handle);
/* Reads up to length bytes; *countRead receives the number read. Fewer bytes than asked
   give FW_ERR_END_OF_FILE (with the count of those that were read). */
FILEWRAP_EXPORT uint32_t cFileRead(FWHANDLE handle, void* buffer, uint32_t length, uint32_t* countRead);
/* Moves to offset from the origin; *newPosition (may be null) receives the position. */
FILEWRAP_EXPORT uint32_t cFileSeek(FWHANDLE handle, int64_t offset, uint32_t origin, uint32_t* newPosition);
FILEWRAP_EXPORT uint32_t cFileClose(FWHANDLE handle);

/* Builds one log line of the given kind from a message and the writer's short tag into
   buffer (FW_NFT_BUFFER_SIZE bytes, always zero-terminated, cut when longer). */
FILEWRAP_EXPORT uint32_t cFileBuildNftBuffer(uint32_t kind, const char* message, const char* tag,
                                             char* buffer);
/* Appends a line built by cFileBuildNftBuffer to the log file at path. */
FILEWRAP_EXPORT uint32_t cFileWriteToFile(const char* path, const char* buffer);

#ifdef __cplusplus
}
#endif
