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

// Forms stored by earlier versions must keep matching: known answers of PBKDF2-HMAC-SHA256
// (100,000 rounds, 16 bytes) over the lower-cased UTF-8 text, from another implementation.
TEST(PasswordScramble, TheFormIsPbkdf2HmacSha256OfTheLowerCasedText) {
  const struct {
    QString text;
    QByteArray salt;
    const char* form;
  } cases[] = {
      {QStringLiteral("Secret7"), "0123456789abcdef",
       "30313233343536373839616263646566dc4b809f561b437c03ee699d20bdd09c"},
      {QStringLiteral("P\u00e4ssw\u00f6rd \u00c6\u00d8\u00c5"),
       QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"),
       "000102030405060708090a0b0c0d0e0fde41f4c02982cf13a4542bba8bfda171"},
      {QString(kMaxTypedLength, u'A'), QByteArray(kSaltSize, '\xff'),
       "fffffffffffffffffffffffffffffffff6a89c546421fd75315b7b303e7bcc40"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scrambleWithSalt(c.text, c.salt).toHex(), QByteArray(c.form)) << c.text.toStdString();
    EXPECT_TRUE(scrambledEquals(QByteArray::fromHex(c.form), c.text)) << c.text.toStdString();
  }
}
