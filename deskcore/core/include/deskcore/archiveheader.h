#pragma once
// The check a module makes before it takes a file for one of its archives: the file
// exists, opens the way the module will use it, and begins with the module's header.
// Each module keeps its own magic and says what else its header must hold.
#include <QIODevice>
#include <QString>
#include <cstdint>
#include <functional>

#include "deskcore/deskcore_core_export.h"

namespace platform {
class ArchiveReader;
}  // namespace platform

namespace deskcore {

// What a module checks after its magic: reads on from the reader (placed just after
// the magic) and answers whether the rest of the header is the module's.
using ArchiveHeaderRest = std::function<bool(platform::ArchiveReader& afterMagic)>;

// True when the file at `path` exists, opens in `mode` (ReadOnly to look at it,
// ReadWrite when the module will write it: a file that cannot be written is then no
// archive of its), and its first `headSize` bytes (all of a shorter file) begin with
// `magic` as a little-endian 32-bit value and, when `rest` is given, are accepted by it.
// A missing file, a file shorter than the header and any read past the head answer
// false; nothing is created or changed.
DESKCORE_CORE_EXPORT bool HasArchiveHeader(const QString& path, QIODevice::OpenMode mode, uint32_t magic,
                                           qsizetype headSize = 4, const ArchiveHeaderRest& rest = {});

}  // namespace deskcore
