#include "platform/cmdline.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLineSwitch, OnlyAWholeArgumentCounts) {
  struct Case {
    QStringList arguments;
    bool found;
  };
  const Case cases[] = {
      {{"-r"}, true},
      {{"/R"}, true},
      {{"\\r"}, true},
      {{"file.txt", "-R", "more"}, true},
      {{}, false},
      {{"-d"}, false},
      {{"/home/reports"}, false},  // a path with "/r" inside
      {{"c:\\reports"}, false},    // and one with "\r" inside
      {{"-rx"}, false},            // another switch that begins with r
      {{"r"}, false},              // the letter without its lead
      {{"--r"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    EXPECT_EQ(platform::hasCommandLineSwitch(c.arguments, u'r'), c.found);
  }
  EXPECT_TRUE(platform::hasCommandLineSwitch({"-V"}, u'v'));
}

}  // namespace

namespace {

TEST(CommandLineSwitch, ThePrefixFormCarriesTheRestOfTheLine) {
  struct Case {
    QStringList arguments;
    std::optional<QString> value;
  };
  const Case cases[] = {
      {{"/uBob"}, "Bob"},
      {{"/u\"Bob Smith\""}, "Bob Smith"},     // quoted in one argument
      {{"/u\"Bob", "Smith\" extra"}, "Bob Smith"},  // quotes across arguments, the rest cut
      {{"/uBob", "Smith"}, "Bob Smith"},      // the value runs to the end of the line
      {{"/u", "Bob"}, " Bob"},                // the blank after the switch belongs to it
      {{"/u"}, ""},                           // alone
      {{"/home/a.hrc", "/u"}, ""},            // at the end
      {{"/home/a.hrc", "/uAnn"}, "Ann"},      // anywhere in the line
      {{"/u\"Ann"}, "Ann"},                   // an opening quote without its closing one
      {{"-uBob"}, "Bob"},
      {{"\\uBob"}, "Bob"},
      {{"/usr/share/a.hrc"}, std::nullopt},   // a path, never the user "sr/share/a.hrc"
      {{"/u/x"}, std::nullopt},
      {{"/home/u b.hrc", "/tmp/c.hdb"}, std::nullopt},
      {{"uBob"}, std::nullopt},
      {{}, std::nullopt},
      {{"/UAnn"}, "Ann"},                     // the other case when the given one is absent
      {{"/UAnn", "/uBob"}, "Bob"},            // the case given is looked for first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    EXPECT_EQ(platform::commandLineSwitchValue(c.arguments, u'u'), c.value);
  }
  EXPECT_EQ(platform::commandLineSwitchValue({"/uAnn", "/UBob"}, u'U'), QString("Bob"));
}

}  // namespace
