#include <gtest/gtest.h>

#include "platform/codepage.h"

TEST(Codepage, EveryByteRoundTripsAndTheHighRangeMapsToItsCharacters) {
  QByteArray all;
  for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
  EXPECT_EQ(platform::toCp1252(platform::fromCp1252(all)), all);
  EXPECT_EQ(platform::fromCp1252(QByteArray("\x80\x99\xE9", 3)), QString::fromUtf8("€™é"));
  EXPECT_EQ(platform::toCp1252(QString::fromUtf8("Ça coûte 5 €")), QByteArray("\xC7"
                                                                              "a co\xFB"
                                                                              "te 5 \x80"));
  EXPECT_EQ(platform::toCp1252(QString::fromUtf8("日本")), QByteArray("??"));
}

// The bytes of the high range wherever they stand: among runs of plain bytes long enough
// to be passed over whole, at either end, and in a short tail.
TEST(Codepage, HighRangeBytesAmongPlainRuns) {
  struct Case {
    QByteArray bytes;
    QString text;
  } cases[] = {
      {"\x93quoted\x94", QString::fromUtf8("“quoted”")},
      {"eleven byte\x85", QString::fromUtf8("eleven byte…")},
      {"sixteen bytes ok\x80 and more plain text\x99",
       QString::fromUtf8("sixteen bytes ok€ and more plain text™")},
      {"12345678abcd\x80"
       "efgh and on",
       QString::fromUtf8("12345678abcd€efgh and on")},
      {"plain text of thirty-one bytes.", "plain text of thirty-one bytes."},
      {"Caf\xe9 \x96 na\xefve", QString::fromUtf8("Café – naïve")},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::fromCp1252(c.bytes), c.text) << c.bytes.constData();
}
