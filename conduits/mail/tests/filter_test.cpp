// Which messages the handheld's mail preferences let through.
#include <gtest/gtest.h>

#include "mailconduit/message.h"

namespace mailconduit {
namespace {

// Raises counts[kind] with each word appended, so that the totals per kind agree with the list.
// Kind 0 is compared with the recipients, 1 with the sender and 2 with the subject, as the words
// used below show.
void addWord(CFilter& f, int kind, const QString& word) {
  auto w = std::make_unique<CFilterType>();
  w->kind = kind;
  w->word = word;
  f.words.Append(std::move(w));
  ++f.counts[kind];
}

// The matching words below differ from these texts in letter case, so a match also shows that case
// is ignored. Priority 0 is the high one in the table, 1 an ordinary one.
CMessage message(int priority, bool read = false) {
  CMessage m;
  m.subject = "Quarterly Report";
  m.senderName = "Ann Smith";
  m.senderAddress = "ann@example.org";
  m.priority = priority;
  m.readOnDesktop = read;
  m.addRecipient(1, "Pat", "pat@example.org");
  return m;
}

TEST(PassesFilter, ModesWordsAndHighPriority) {
  CFilter noWords;
  CFilter subjectWord;
  addWord(subjectWord, 2, "REPORT");
  CFilter allKinds;
  addWord(allKinds, 0, "pat");
  addWord(allKinds, 1, "smith");
  addWord(allKinds, 2, "quarterly");
  // Half a match: the subject holds "report", but the sender is not "carl". Mode 101 wants each
  // kind that has words to match and refuses; mode 100 refuses on a full match and so lets this
  // one through.
  CFilter missingFrom;
  addWord(missingFrom, 1, "carl");
  addWord(missingFrom, 2, "report");
  struct Case {
    const char* what;
    int mode;
    const CFilter* words;
    int highPriority;
    int priority;
    bool read;
    bool passes;
  } cases[] = {
      {"mode 0 passes all", 0, &subjectWord, 0, 1, true, true},
      {"mode 3 refuses read", 3, &noWords, 1, 1, true, false},
      {"mode 3 passes unread", 3, &noWords, 1, 1, false, true},
      {"100 without words passes", 100, &noWords, 1, 1, false, true},
      {"101 without words refuses", 101, &noWords, 1, 1, false, false},
      {"101 with a matching word", 101, &subjectWord, 0, 1, false, true},
      {"100 with a matching word", 100, &subjectWord, 0, 1, false, false},
      {"101 needs every kind to match", 101, &missingFrom, 0, 1, false, false},
      {"100 passes when a kind stays unmatched", 100, &missingFrom, 0, 1, false, true},
      {"all three kinds matched", 101, &allKinds, 0, 1, false, true},
      {"high priority passes with the flag", 100, &subjectWord, 1, 0, false, true},
      {"high priority without the flag follows the words", 100, &subjectWord, 0, 0, false, false},
      {"mode 1 follows the words as any other", 1, &noWords, 1, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row gets a fresh filter, filled through addWord so that its counts are right. The
    // shared word lists are read through a const pointer and stay unchanged for the rows after.
    CFilter f;
    f.mode = c.mode;
    f.highPriority = c.highPriority;
    for (int i = 0; i < c.words->words.Count(); ++i)
      addWord(f, c.words->words.At(i)->kind, c.words->words.At(i)->word);
    EXPECT_EQ(PassesFilter(f, message(c.priority, c.read)), c.passes);
  }
}

}  // namespace
}  // namespace mailconduit
