// The stored form of mail passwords.
#include <gtest/gtest.h>

#include "maildir/scrambler.h"
#include "platform/settings.h"
#include "testsupport/testenv.h"

namespace maildir {
namespace {

TEST(MailPasswordScrambler, RoundTripsAndCuts) {
  const MailPasswordScrambler s(MailPasswordScrambler::defaultSeed(), MailPasswordScrambler::defaultTable());
  for (const QByteArray& password : {QByteArray("a"), QByteArray("secret"), QByteArray("p\xe4ss w\xf6rd #1"),
                                     QByteArray(32, 'z'), QByteArray("\x01\xff\x80")}) {
    const QString stored = s.scramble(password);
    EXPECT_TRUE(stored.startsWith('#'));
    EXPECT_EQ(stored.count('#'), 32);
    EXPECT_FALSE(stored.contains(QString::fromLatin1(password))) << "not in clear";
    EXPECT_EQ(s.unscramble(stored), password);
  }
  const QByteArray forty = "0123456789012345678901234567890123456789";
  EXPECT_EQ(s.unscramble(s.scramble(forty)), forty.left(32));
  EXPECT_EQ(s.scramble({}), QString());
  EXPECT_EQ(s.unscramble({}), QByteArray());
  EXPECT_EQ(s.unscramble("12#3#4"), QByteArray()) << "no leading #";
  // Fewer numbers than 32: the missing ones read as 0, which still decodes to something
  // but never crashes or reads past the text.
  EXPECT_LE(s.unscramble("#1#2").size(), 32);
}

TEST(MailPasswordScrambler, TheGeneratorIsOurOwnAndStable) {
  // The stored form must not change with the C library: these values are the documented
  // generator's first draws for seed 1.
  MailScrambleGenerator g(1);
  EXPECT_EQ(g.next(), 16838u);
  EXPECT_EQ(g.next(), 5758u);
  EXPECT_EQ(g.next(), 10113u);
}

TEST(MailPasswordScrambler, SeedAndTableComeFromTheSettings) {
  testsupport::TestEnvironment env;
  platform::SettingsStore settings(env.root() + "/s.ini");
  const MailPasswordScrambler defaults(settings);
  const QString stored = defaults.scramble("secret");
  const QString key = "Software\\Tredmark\\Skiff Desktop\\Mail";
  ASSERT_TRUE(settings.writeInt(key, "ScrambleSeed", 12345));
  QStringList reversed;
  for (int i = 31; i >= 0; --i) reversed << QString::number(i);
  ASSERT_TRUE(settings.writeString(key, "ScrambleTable", reversed.join(',')));
  const MailPasswordScrambler own(settings);
  EXPECT_NE(own.scramble("secret"), stored);
  EXPECT_EQ(own.unscramble(own.scramble("secret")), "secret");
  // A table that is not 32 distinct positions is not used.
  ASSERT_TRUE(settings.writeString(key, "ScrambleTable", "1,1,2"));
  ASSERT_TRUE(settings.writeInt(key, "ScrambleSeed", int32_t(MailPasswordScrambler::defaultSeed())));
  EXPECT_EQ(MailPasswordScrambler(settings).scramble("secret"), stored);
}

}  // namespace
}  // namespace maildir
