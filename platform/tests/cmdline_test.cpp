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

namespace {

TEST(CommandLineSplit, QuotesGroupAndBackslashKeepsOnlyTheQuotingCharacters) {
  struct Case {
    QString line;
    QStringList arguments;
  };
  const Case cases[] = {
      {"/usr/bin/lowriter --writer %U", {"/usr/bin/lowriter", "--writer", "%U"}},
      {"  prog \t a   b ", {"prog", "a", "b"}},
      {R"("/opt/My Tools/run" "two words" x)", {"/opt/My Tools/run", "two words", "x"}},
      {R"(prog "")", {"prog", ""}},  // an empty quoted argument is one
      {R"(prog "say \"hi\" \$HOME \\ \n")", {"prog", R"(say "hi" $HOME \ \n)"}},
      {R"(prog a\b)", {"prog", R"(a\b)"}},  // outside quotes a backslash is kept
      {R"(prog pre"mid dle"post)", {"prog", "premid dlepost"}},
      {"prog %USERNAME% %USERPATH%", {"prog", "%USERNAME%", "%USERPATH%"}},
      {"", {}},
      {R"(prog "unclosed arg)", {"prog", "unclosed arg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.toStdString());
    EXPECT_EQ(platform::splitCommandLine(c.line), c.arguments);
  }
}

TEST(CommandLineSplit, FileCodesBecomeTheFileAndAFileIsAlwaysHandedOver) {
  const QString file = "/home/u/Transfer/Document 1.fodt";
  struct Case {
    QString line;
    QString file;
    QStringList arguments;
  };
  const Case cases[] = {
      {"/usr/bin/lowriter --writer %U", file, {"/usr/bin/lowriter", "--writer", file}},
      {"viewer %f", file, {"viewer", file}},
      {"viewer --open=%F --ratio 50%%", file, {"viewer", "--open=" + file, "--ratio", "50%"}},
      {"viewer %i %c --x %k%u", file, {"viewer", "", "", "--x", file}},
      {"viewer --new", file, {"viewer", "--new", file}},  // no code: the file comes last
      {"/usr/bin/lowriter --writer %U", "", {"/usr/bin/lowriter", "--writer"}},
      {R"("/opt/a b/edit" "%U")", file, {"/opt/a b/edit", file}},
      {"", file, {file}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.toStdString());
    EXPECT_EQ(platform::fillFileCodes(platform::splitCommandLine(c.line), c.file), c.arguments);
  }
}

TEST(CommandLineSwitch, ThePrefixFormCarriesTheRestOfTheLine) {
  struct Case {
    QStringList arguments;
    std::optional<QString> value;
  };
  const Case cases[] = {
      {{"/uBob"}, "Bob"},
      {{"/u\"Bob Smith\""}, "Bob Smith"},           // quoted in one argument
      {{"/u\"Bob", "Smith\" extra"}, "Bob Smith"},  // quotes across arguments, the rest cut
      {{"/uBob", "Smith"}, "Bob Smith"},            // the value runs to the end of the line
      {{"/u", "Bob"}, " Bob"},                      // the blank after the switch belongs to it
      {{"/u"}, ""},                                 // alone
      {{"/home/a.hrc", "/u"}, ""},                  // at the end
      {{"/home/a.hrc", "/uAnn"}, "Ann"},            // anywhere in the line
      {{"/u\"Ann"}, "Ann"},                         // an opening quote without its closing one
      {{"-uBob"}, "Bob"},
      {{"\\uBob"}, "Bob"},
      {{"/usr/share/a.hrc"}, std::nullopt},  // a path, never the user "sr/share/a.hrc"
      {{"/u/x"}, std::nullopt},
      {{"/home/u b.hrc", "/tmp/c.hdb"}, std::nullopt},
      {{"uBob"}, std::nullopt},
      {{}, std::nullopt},
      {{"/UAnn"}, "Ann"},           // the other case when the given one is absent
      {{"/UAnn", "/uBob"}, "Bob"},  // the case given is looked for first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    EXPECT_EQ(platform::commandLineSwitchValue(c.arguments, u'u'), c.value);
  }
  EXPECT_EQ(platform::commandLineSwitchValue({"/uAnn", "/UBob"}, u'U'), QString("Bob"));
}

}  // namespace
