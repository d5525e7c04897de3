#include <gtest/gtest.h>

#include "password/scramble.h"

using namespace password;

TEST(PasswordScramble, MatchesTheSamePasswordWhateverItsCaseAndNothingElse) {
  const QByteArray stored = scramble("Secret7", 4711, "Pat Doe");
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

TEST(PasswordScramble, TheSaltIsTheUsersSoTheSamePasswordGivesTheSameForm) {
  // Set again for the same user: the same bytes, on whichever side they are made.
  EXPECT_EQ(scramble("same", 4711, "Pat Doe"), scramble("Same", 4711, "Pat Doe"));
  EXPECT_EQ(scramble("same", 4711, "Pat Doe").left(kSaltSize), userSalt(4711, "Pat Doe"));
  // Another user (id or name) has another salt, so one password gives other bytes.
  const QByteArray forms[] = {scramble("same", 4711, "Pat Doe"), scramble("same", 4712, "Pat Doe"),
                              scramble("same", 4711, "Pat Dow"), scramble("same", 0, "")};
  for (size_t i = 0; i < std::size(forms); ++i) {
    EXPECT_TRUE(scrambledEquals(forms[i], "same")) << i;
    for (size_t j = i + 1; j < std::size(forms); ++j)
      EXPECT_NE(forms[i].left(kSaltSize), forms[j].left(kSaltSize));
  }
  // A form made with any other salt (an older one) is still compared by its own salt.
  const QByteArray salt(kSaltSize, 'x');
  EXPECT_EQ(scrambleWithSalt("Same", salt), scrambleWithSalt("same", salt));
  EXPECT_TRUE(scrambledEquals(scrambleWithSalt("same", salt), "same"));
}

TEST(PasswordScramble, NoPasswordAndMissingArguments) {
  const QByteArray none = scramble("", 4711, "Pat Doe");
  EXPECT_EQ(none, QByteArray(kStoredSize, '\0'));
  EXPECT_TRUE(isNoPassword(none));
  EXPECT_TRUE(scrambledEquals(none, ""));
  EXPECT_FALSE(scrambledEquals(none, "anything"));
  EXPECT_FALSE(scrambledEquals(QByteArray(), "anything"));
  EXPECT_FALSE(scrambledEquals(scramble("x", 1, "A").left(31), "x"));
}
