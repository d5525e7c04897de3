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

TEST(CommandLineSwitch, ArgumentAfterTheSwitch) {
  struct Case {
    QStringList arguments;
    std::optional<QString> value;
  };
  const Case cases[] = {
      {{"/C", "/home/ann/data/Ann"}, QString("/home/ann/data/Ann")},
      {{"first", "-c", "a folder with blanks", "/C", "second"}, QString("a folder with blanks")},
      {{"/C", "-x"}, QString("-x")},  // whatever follows, even another switch
      {{"/C"}, std::nullopt},         // the switch last
      {{"/Cfolder"}, std::nullopt},   // joined to its value: not the switch
      {{"/home/C", "x"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    EXPECT_EQ(platform::commandLineSwitchArgument(c.arguments, u'C'), c.value);
  }
}

}  // namespace
