#pragma once
// Handheld texts for the desktop's tables: the handheld's Windows-1252 bytes, each text
// ended by a NUL, read straight into UTF-8 (the tables' own form), without a string made
// for each: a sync reads every text of thousands of records.
#include <QByteArray>
#include <QByteArrayView>

namespace conduitmonitor {

// What becomes of a line feed: kept, or carriage return and line feed (the desktop's
// line end where the conduit's desktop texts use it).
enum class LineFeeds { Kept, ToCarriageReturnLineFeed };

// The text at the start of `size` bytes, up to its NUL (or the end of the bytes), in
// UTF-8. `taken` is set to the bytes the text used, its NUL included. A text of plain
// ASCII (without line feeds, when they change) is the handheld's bytes as they lie; any
// other is written into `buffer`, which the caller keeps from text to text.
QByteArrayView handheldTextUtf8(const char* data, qsizetype size, LineFeeds lineFeeds, QByteArray& buffer,
                                qsizetype& taken);

}  // namespace conduitmonitor
