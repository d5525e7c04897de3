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
