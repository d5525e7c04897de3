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
