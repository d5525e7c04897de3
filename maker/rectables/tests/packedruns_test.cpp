// Packed texts at the level of their stored runs: setting a text from bytes handed in as
// UTF-8 over every kind of text a row can hold, a damaged one from a file included.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <vector>

#include "packedtext.h"

using namespace rectables::detail;

namespace {

// A text's stored form as a file holds it (a one-byte length, then the bytes), made by
// hand so that it can hold bytes that are not UTF-8.
QByteArray fileRun(const QByteArray& bytes) { return char(bytes.size()) + bytes; }

}  // namespace

// setUtf8 reports a change exactly when the text read back differs, keeps only UTF-8, and
// reads back as the bytes handed in read as UTF-8; before it, a row holds no text, a text
// set before (in the arena), or a text of a file whose bytes are not UTF-8.
TEST(PackedRuns, SettingFromUtf8ChangesTheTextOnlyWhenItDiffers) {
  const QByteArray damaged("a\xFF", 2);  // reads as "a" and a replacement character
  const std::vector<QByteArray> before{QByteArray(), "abc", "Caf\xC3\xA9", damaged};
  const std::vector<QByteArray> after{
      QByteArray(),
      "abc",
      "Caf\xC3\xA9",
      "a\xEF\xBF\xBD",  // the damaged text as it reads
      damaged,
      QByteArray("a\xFE", 2),  // not UTF-8 either, another text
      QByteArray("0123456789\xFF"
                 "bcdefgh",
                 18),                  // not UTF-8 in the second whole word
      "0123456789abc\xE2\x82\xAC 12",  // wide in the second whole word
  };
  for (size_t b = 0; b < before.size(); ++b) {
    for (const QByteArray& bytes : after) {
      SCOPED_TRACE(testing::Message() << "before #" << b << ", bytes " << bytes.toHex().constData());
      TextArena arena;
      PackedTexts<1> texts;
      const QByteArray file = fileRun(before[b]);
      if (before[b] == damaged)
        texts.setFileRun(0, file.constData());
      else
        texts.set(0, QString::fromUtf8(before[b]), &arena);
      const QString was = texts.get(0);
      ASSERT_EQ(was, QString::fromUtf8(before[b]));

      const bool changed = texts.setUtf8(0, bytes, &arena);
      EXPECT_EQ(changed, was != QString::fromUtf8(bytes));
      EXPECT_EQ(texts.get(0), QString::fromUtf8(bytes));
      if (changed && !texts.isEmpty(0)) {
        EXPECT_TRUE(runIsUtf8(texts.run(0)));
      }
    }
  }
}
