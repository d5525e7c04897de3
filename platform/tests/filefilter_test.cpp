#include "platform/filefilter.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// The patterns Qt's file dialog takes from an entry: the last parenthesised group, split
// at blanks (the rule its dialog helper applies).
QStringList patternsQtReads(const QString& entry) {
  static const QRegularExpression group(
      QStringLiteral(R"(^(.*)\(([a-zA-Z0-9_.,*? +;#\-\[\]@\{\}/!<>\$%&=^~:\|]*)\)$)"));
  const QRegularExpressionMatch match = group.match(entry);
  return match.hasMatch() ? match.captured(2).split(u' ', Qt::SkipEmptyParts) : QStringList{entry};
}

TEST(FileFilter, PairsBecomeOneEntryEachWithTheirPatterns) {
  struct Case {
    QString filter;
    QStringList entries;
  };
  const Case cases[] = {
      {"Comma Separated|*.csv; *.txt|", {"Comma Separated (*.csv *.txt)"}},
      // The description already names its patterns: they are not repeated.
      {"Comma Separated (*.csv; *.txt)|*.csv;*.txt|Tab Separated (*.tab)|*.tab|",
       {"Comma Separated (*.csv *.txt)", "Tab Separated (*.tab)"}},
      {"Text (*.txt) |*.txt|All (*.*)|*.*||", {"Text (*.txt)", "All (*.*)"}},
      // A closing group of words is part of the description.
      {"Text (tab separated)|*.txt|", {"Text (tab separated) (*.txt)"}},
      {"Archives|  *.exa ;; *.EXA |", {"Archives (*.exa *.EXA)"}},
      {"|*.csv|Nothing|  |Expense|*.tpe|", {"Expense (*.tpe)"}},
      {"Text (*.txt);;All (*)", {"Text (*.txt)", "All (*)"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter.toStdString());
    EXPECT_EQ(platform::qtNameFilters(c.filter), c.entries);
  }
}

TEST(FileFilter, QtReadsEveryPatternWithoutSeparators) {
  const QStringList entries = platform::qtNameFilters("Comma Separated (*.csv; *.txt)|*.csv; *.txt|");
  ASSERT_EQ(entries.size(), 1);
  EXPECT_EQ(patternsQtReads(entries[0]), (QStringList{"*.csv", "*.txt"}));
}

}  // namespace
