#include <gtest/gtest.h>

#include "password/scramble.h"

using namespace password;

TEST(PasswordScramble, MatchesTheSamePasswordWhateverItsCaseAndNothingElse) {
  const QByteArray stored = scramble("Secret7");
  ASSERT_EQ(stored.size(), kStoredSize);
  EXPECT_FALSE(isNoPassword(stored));
  EXPECT_TRUE(scrambledEquals(stored, "Secret7"));
  EXPECT_TRUE(scrambledEquals(stored, "secret7"));
  EXPECT_TRUE(scrambledEquals(stored, "SECRET7"));
  EXPECT_FALSE(scrambledEquals(stored, "Secret8"));
  EXPECT_FALSE(scrambledEquals(stored, "Secret"));
  EXPECT_FALSE(scrambledEquals(stored, ""));
  EXPECT_EQ(PasswordMatches(stored, "secret7"), 1);
  EXPECT_EQ(PasswordMatches(stored, "other"), 0);
}

TEST(PasswordScramble, TwoSaltsGiveDifferentBytesForOnePassword) {
  const QByteArray a = scramble("same");
  const QByteArray b = scramble("same");
  EXPECT_NE(a, b);
  EXPECT_NE(a.left(kSaltSize), b.left(kSaltSize));
  EXPECT_TRUE(scrambledEquals(a, "same"));
  EXPECT_TRUE(scrambledEquals(b, "same"));
  // With a fixed salt the form is repeatable.
  const QByteArray salt(kSaltSize, 'x');
  EXPECT_EQ(scrambleWithSalt("Same", salt), scrambleWithSalt("same", salt));
}

TEST(PasswordScramble, NoPasswordAndMissingArguments) {
  const QByteArray none = scramble("");
  EXPECT_EQ(none, QByteArray(kStoredSize, '\0'));
  EXPECT_TRUE(isNoPassword(none));
  EXPECT_TRUE(scrambledEquals(none, ""));
  EXPECT_FALSE(scrambledEquals(none, "anything"));
  EXPECT_FALSE(scrambledEquals(QByteArray(), "anything"));
  EXPECT_FALSE(scrambledEquals(scramble("x").left(31), "x"));
}
