#include "deskcore/textutil.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");

bool isWordChar(QChar c) { return c.isLetterOrNumber(); }
}  // namespace

int IsMultiline(const QString& text) { return text.contains(kCrLf) ? 1 : 0; }

void GetFirstLine(QString& text, QString& line) {
  const qsizetype at = text.indexOf(kCrLf);
  if (at < 0) {
    line = text;
    text.clear();
    return;
  }
  line = text.left(at);
  text = text.mid(at + 2);
}

void GetLastWord(QString& text, QString& word) {
  const qsizetype at = text.lastIndexOf(u' ');
  if (at < 0) {
    word = text;
    text.clear();
    return;
  }
  word = text.mid(at);
  text.truncate(at);
}

int CompareStrings(const QString& whatIn, const QString& textIn, int matchCase, int wholeWords,
                   int notAtStart) {
  const QString what = matchCase ? whatIn : whatIn.toUpper();
  const QString text = matchCase ? textIn : textIn.toUpper();
  qsizetype from = 0;  // start of the part still searched
  for (;;) {
    const qsizetype pos = text.indexOf(what, from);
    if (pos < 0) return -1;
    if (!wholeWords) return static_cast<int>(pos);
    // Before the match: at the start of the searched part, only notAtStart decides.
    const bool startOk = pos == from ? !notAtStart : !isWordChar(text[pos - 1]);
    const qsizetype after = pos + what.size();
    const bool endOk = after >= text.size() || !isWordChar(text[after]);
    if (startOk && endOk) return static_cast<int>(pos);
    from = pos + 1;
    notAtStart = 1;
  }
}

int IncrDate(platform::TimeValue& date, int days) {
  // By calendar days, so that the step lands on the intended date even where a day
  // starts at 01:00 because the clocks change at midnight.
  const platform::TimeValue r = days == 0 ? date : platform::addDays(date, days);
  if (r < 0) {
    date = 0;
    return 0;
  }
  if (r > kIncrDateLimit) {
    date = kIncrDateLimit;
    return 0;
  }
  date = r;
  return 1;
}
