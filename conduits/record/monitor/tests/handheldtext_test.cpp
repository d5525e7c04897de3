// Handheld texts read into UTF-8: every byte as its character, where a text ends, and the
// line feeds kept or made the desktop's line end.
#include <gtest/gtest.h>

#include "conduitmonitor/handheldtext.h"
#include "platform/codepage.h"

using conduitmonitor::LineFeeds;

TEST(HandheldText, EveryByteReadsAsItsCharacterUpToTheTextsEnd) {
  QByteArray all;
  for (int b = 1; b <= 0xFF; ++b) all += char(b);
  struct Case {
    const char* what;
    QByteArray bytes;  // the text, then what follows it in the record
    qsizetype length;  // the text's bytes before its NUL (or the end)
  } cases[] = {
      {"every byte, no NUL", all, all.size()},
      {"empty, NUL first", QByteArray("\0rest", 5), 0},
      {"no bytes", QByteArray(), 0},
      {"plain, ended in the first word", QByteArray("12.34\0Caf\xe9", 10), 5},
      {"plain over two words, ended in the third", QByteArray("0123456789abcdefgh\0x", 20), 18},
      {"plain to the end, no NUL", "0123456789abcdef", 16},
      {"a high byte in the second word", QByteArray("01234567ab\xe9\0zz", 14), 11},
      {"line feeds", QByteArray("\nline\none\n\0\n", 12), 10},
      {"a line feed past two words", QByteArray("0123456789abcdef\nk\0", 19), 18},
      {"high bytes at both ends", QByteArray("\x80 middle \xff\0", 11), 10},
  };
  for (const LineFeeds lineFeeds : {LineFeeds::Kept, LineFeeds::ToCarriageReturnLineFeed}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (lineFeeds == LineFeeds::Kept ? ", kept" : ", CR LF"));
      QString expected = platform::fromCp1252(c.bytes.left(c.length));
      if (lineFeeds == LineFeeds::ToCarriageReturnLineFeed)
        expected.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
      QByteArray buffer("left over from a text before");
      qsizetype taken = -1;
      const QByteArrayView utf8 =
          conduitmonitor::handheldTextUtf8(c.bytes.constData(), c.bytes.size(), lineFeeds, buffer, taken);
      EXPECT_EQ(QString::fromUtf8(utf8), expected);
      EXPECT_TRUE(utf8.isValidUtf8());
      EXPECT_EQ(taken, c.length < c.bytes.size() ? c.length + 1 : c.length);
    }
  }
}
