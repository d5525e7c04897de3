#pragma once
// Handheld texts for the desktop's tables: the handheld's Windows-1252 bytes, each text
// ended by a NUL, read straight into UTF-8 (the tables' own form), without a string made
// for each: a sync reads every text of thousands of records.
#include <QtGlobal>

namespace conduitmonitor {

// What becomes of a line feed: kept, or carriage return and line feed (the desktop's
// line end where the conduit's desktop texts use it).
enum class LineFeeds { Kept, ToCarriageReturnLineFeed };

// Where a handheld text at the start of `size` bytes ends (at its NUL, or the end of the
// bytes) and how much of it is plain ASCII that needs no converting (line feeds count as
// plain only when they are kept).
struct HandheldTextSpan {
  qsizetype length = 0;  // the text's bytes
  qsizetype taken = 0;   // the bytes it uses, its NUL included
  qsizetype plain = 0;   // the plain bytes it begins with
  bool isPlain() const { return plain == length; }
  // The most bytes its UTF-8 form takes: a byte becomes three at most (a line feed two).
  qsizetype mostUtf8() const { return isPlain() ? length : plain + 3 * (length - plain); }
};
HandheldTextSpan measureHandheldText(const char* data, qsizetype size, LineFeeds lineFeeds);
// Writes the UTF-8 form of a measured text at out (room for span.mostUtf8() bytes);
// gives the bytes written.
qsizetype writeHandheldTextUtf8(const char* data, const HandheldTextSpan& span, LineFeeds lineFeeds,
                                char* out);

}  // namespace conduitmonitor
