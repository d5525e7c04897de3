// The field reader and writers, the text streams under them, and the character sets.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include "platform/codepage.h"
#include "testsupport/filesizelimit.h"
#include "testsupport/testenv.h"
#include "transfermod/fields.h"

using transfermod::TextReader;
using transfermod::TextWriter;

namespace {

// Every result of SVGetField until the end: a field as its text, "|" for a record end,
// "!<line>" for bad input (then the reading stops).
QStringList readAll(const QByteArray& bytes, char separator = ',') {
  TextReader reader;
  reader.setData(bytes, "in.csv");
  QStringList out;
  QByteArray field;
  // The limit of 100 results turns a reader that never reports the end into a failure instead of
  // an endless loop.
  for (int guard = 0; guard < 100; ++guard) {
    const int rc = SVGetField(reader, field, separator);
    if (rc == SV_FIELD) {
      // Latin-1 maps each byte to one character, so the expected lists compare byte for byte.
      out << QString::fromLatin1(field);
    } else if (rc == SV_END_OF_RECORD) {
      out << "|";
    } else if (rc == SV_BAD_INPUT) {
      out << "!" + reader.errorText().section(", line ", 1).section(':', 0, 0);
      return out;
    } else {
      return out;
    }
  }
  ADD_FAILURE() << "reader never ended";
  return out;
}

// A file that cannot be opened gives a marker text, so it cannot be mistaken for an empty one.
QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Opens a writer, lets fn fill it, commits and returns the file's bytes. The commit has to come
// before the read, and fn must leave it to this function.
template <typename Fn>
QByteArray written(const testsupport::TestEnvironment& env, Fn&& fn) {
  const QString path = env.path("out.txt");
  TextWriter writer;
  EXPECT_TRUE(writer.open(path));
  fn(writer);
  EXPECT_TRUE(writer.commit()) << writer.errorText().toStdString();
  return readFile(path);
}

}  // namespace

TEST(SVGetField, ReadsFieldsRecordEndsAndBadInput) {
  struct Case {
    const char* name;
    QByteArray input;
    char separator;
    QStringList expected;
  };
  // Some literals are split after a hex escape, because the escape would otherwise take a
  // following "b" or "d" as a further digit. Inputs with a NUL byte give their length, since a
  // plain C string would end there. The line reported differs by fault: an unclosed quote names
  // the line where it opened, a NUL byte the line it is on.
  const Case cases[] = {
      {"quoted field with doubled quotes and a blank after it",
       "a,\"b \"\"x\"\" c\" ,d\nnext",
       ',',
       {"a", "b \"x\" c", "d", "|", "next"}},
      {"text after a closing quote is dropped", "\"x\"junk,y", ',', {"x", "y"}},
      {"a trailing separator gives no empty field", "a,b,\nz", ',', {"a", "b", "|", "z"}},
      {"last record without a line end", "a,b", ',', {"a", "b"}},
      {"last record with a line end ends with the file, not a record end", "a,b\r\n", ',', {"a", "b"}},
      {"line ends and blanks in a row are one record end", "a\n\n \r\n  b", ',', {"a", "|", "b"}},
      {"a quoted field keeps its line break", "\"x\ny\",z", ',', {"x\ny", "z"}},
      {"CR LF inside quotes reaches the field as LF", "\"x\r\ny\"", ',', {"x\ny"}},
      {"ignored control bytes go, tab stays",
       QByteArray("a\x07"
                  "b,c\x0C"
                  "d,e\tf"),
       ',',
       {"ab", "cd", "e\tf"}},
      {"ignored control bytes go inside quotes too",
       QByteArray("\"a\x02"
                  "b\""),
       ',',
       {"ab"}},
      {"CR-only line ends", "a,b\rc,d\r", ',', {"a", "b", "|", "c", "d"}},
      {"LF-only line ends", "a\nb\n", ',', {"a", "|", "b"}},
      {"Ctrl-Z at the very end is padding", "a,b\r\n\x1A\x1A", ',', {"a", "b"}},
      {"Ctrl-Z inside is dropped and the rest still read",
       "a\x1A"
       "b,c\nd",
       ',',
       {"ab", "c", "|", "d"}},
      {"a byte order mark is dropped",
       "\xEF\xBB\xBF"
       "a,b",
       ',',
       {"a", "b"}},
      {"leading blanks are skipped, trailing ones kept", "  a b  ,c", ',', {"a b  ", "c"}},
      {"an empty field between separators", "a,,b", ',', {"a", "", "b"}},
      {"tab-separated", "a\tb c\t\"d\te\"", '\t', {"a", "b c", "d\te"}},
      {"a comma inside a tab-separated field", "a,b\tc", '\t', {"a,b", "c"}},
      {"an unclosed quote fails with the line where it opened",
       "a\n\"open\nmore\nstill",
       ',',
       {"a", "|", "!2"}},
      {"a NUL byte fails", QByteArray("a,b\0c", 5), ',', {"a", "!1"}},
      {"a NUL byte inside quotes fails on its line", QByteArray("x\n\"a\nb\0\"", 9), ',', {"x", "|", "!3"}},
      {"an empty file", "", ',', {}},
  };
  for (const Case& c : cases) EXPECT_EQ(readAll(c.input, c.separator), c.expected) << c.name;
}

TEST(TextReader, ReadsFilesAndLines) {
  testsupport::TestEnvironment env;
  TextReader reader;
  // A failed open leaves the reader usable: the same object then opens a file and later takes
  // bytes directly.
  EXPECT_FALSE(reader.open(env.path("missing.csv")));
  EXPECT_TRUE(reader.errorText().contains("missing.csv"));

  const QString path = env.path("lines.txt");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Every kind of line end once, CR LF, CR and LF, and a last line without any.
  f.write("one\r\ntwo\rthree\nfour");
  f.close();
  ASSERT_TRUE(reader.open(path));
  QByteArray line;
  QStringList lines;
  while (reader.readLine(line)) lines << QString::fromLatin1(line);
  EXPECT_EQ(lines, (QStringList{"one", "two", "three", "four"}));
  EXPECT_EQ(reader.line(), 4);

  // get/peek/unget see a CR LF pair as one line feed and count it once.
  reader.setData("a\r\nb");
  EXPECT_EQ(reader.get(), 'a');
  EXPECT_EQ(reader.peek(), '\n');
  EXPECT_EQ(reader.get(), '\n');
  // The count goes up when the line feed is read, not when it is peeked at, and unget takes it
  // back. Reading it again then counts it again.
  EXPECT_EQ(reader.line(), 2);
  reader.unget();
  EXPECT_EQ(reader.line(), 1);
  EXPECT_EQ(reader.get(), '\n');
  EXPECT_EQ(reader.get(), 'b');
  EXPECT_EQ(reader.get(), TextReader::kEnd);
}

TEST(CSVSetField, QuotesEveryFieldAndWritesLineBreaksAsCrLf) {
  testsupport::TestEnvironment env;
  const QByteArray out = written(env, [](TextWriter& w) {
    CSVSetField(w, "");
    w.put(',');
    CSVSetField(w, "say \"hi\"");
    w.put(',');
    // CR LF and a lone LF both come out as CR LF, so the writer adds a CR only where none stands
    // before the line feed. The put('\n') that ends the record goes through the same rule.
    CSVSetField(w, "two\r\nlines\nthree");
    w.put('\n');
  });
  EXPECT_EQ(out, QByteArray("\"\",\"say \"\"hi\"\"\",\"two\r\nlines\r\nthree\"\r\n"));
}

TEST(TSVSetField, EscapesTabsQuotesAndLineBreaks) {
  testsupport::TestEnvironment env;
  // These are named variables because TSVSetField escapes the text in place; the checks at the end
  // look at what it left in them.
  QByteArray empty;
  QByteArray text("a\tb\r\nc");
  QByteArray quoted("q\"\nz");
  const QByteArray out = written(env, [&](TextWriter& w) {
    // An empty field writes nothing at all, not even quotes, which is why the expected bytes begin
    // with the tab.
    TSVSetField(w, empty);
    w.put('\t');
    TSVSetField(w, text);
    w.put('\t');
    TSVSetField(w, quoted);
  });
  // The line breaks, CR LF in one text and LF in the other, both become a lone CR, and a quote is
  // doubled.
  EXPECT_EQ(out, QByteArray("\t\"a b\rc\"\t\"q\"\"\rz\""));
  EXPECT_EQ(text, QByteArray("a b\rc"));  // the caller's text is the escaped form
  EXPECT_EQ(quoted, QByteArray("q\"\"\rz"));
  EXPECT_TRUE(empty.isEmpty());
}

TEST(TextWriter, ReplacesTheTargetOnlyWhenEverythingWasWritten) {
  testsupport::TestEnvironment env;
  const QString path = env.path("target.csv");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old content");
  }
  {
    TextWriter w;
    ASSERT_TRUE(w.open(path));
    w.write("new\n");
    // Cancelling gives up the new text on purpose; the next block does the same by letting the
    // writer go without a commit.
    w.cancel();
  }
  EXPECT_EQ(readFile(path), QByteArray("old content"));
  {
    TextWriter w;
    ASSERT_TRUE(w.open(path));
    w.write("dropped when the writer goes");
  }
  EXPECT_EQ(readFile(path), QByteArray("old content"));

  // A full disk: the write fails, the commit says so, and the old file stays.
  {
    TextWriter w;
    ASSERT_TRUE(w.open(path));
    // Declared after the writer, so the limit is lifted before the writer is destroyed at the end
    // of the block.
    testsupport::FileSizeLimit limit(1000);
    ASSERT_TRUE(limit.active());
    const QByteArray line(100, 'x');
    // 200,000 bytes against a limit of 1000. The results of the single writes are not looked at:
    // an error on the way is kept and makes the commit fail.
    for (int i = 0; i < 2000; ++i) w.write(line);
    EXPECT_FALSE(w.commit());
    EXPECT_TRUE(w.errorText().contains(path)) << w.errorText().toStdString();
  }
  EXPECT_EQ(readFile(path), QByteArray("old content"));
  EXPECT_EQ(QDir(env.path("")).entryList(QDir::Files).size(), 1);  // no temporary left behind

  // A folder that does not exist.
  TextWriter w;
  EXPECT_FALSE(w.open(env.path("") + "/no/such/folder/x.csv"));
  EXPECT_TRUE(w.hasError());
  EXPECT_TRUE(w.errorText().contains("/no/such/folder/x.csv")) << w.errorText().toStdString();
}

// A CR that is the last byte of a full buffer still keeps the line feed after it from
// getting a CR of its own, wherever the buffer's end falls.
TEST(TextWriter, ALineFeedAfterACrStaysOneLineEndAcrossAFullBuffer) {
  testsupport::TestEnvironment env;
  // Pairs of two bytes put every CR at an even offset, and the total is 6,291,456 bytes.
  constexpr int kPairs = 3 * 1024 * 1024;  // 6 MiB: past the end of the writer's buffer
  const QByteArray out = written(env, [](TextWriter& w) {
    for (int i = 0; i < kPairs; ++i) {
      w.put('\r');
      w.put('\n');
    }
  });
  // If the writer forgot the CR when its buffer was emptied, the next line feed would get a second
  // one and the file would grow by a byte. Size and number of pairs together show that the file
  // holds nothing but pairs.
  ASSERT_EQ(out.size(), 2 * kPairs);
  EXPECT_EQ(out.count("\r\n"), kPairs);
}

TEST(TextWriter, TheFileIsPrivateAndWhatAKilledWriterLeftGoes) {
  testsupport::TestEnvironment env;
  const QString path = env.path("out.csv");
  {
    // A temporary of a writer that died part-way.
    QFile left(path + ".aB3xYz.tmp");
    // The leftover has the target's name, six characters and ".tmp". It must be gone by the end,
    // when the folder holds out.csv alone.
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("half");
  }
  TextWriter w;
  ASSERT_TRUE(w.open(path));
  w.write("a\n");
  ASSERT_TRUE(w.commit()) << w.errorText().toStdString();
  EXPECT_EQ(readFile(path), QByteArray("a\r\n"));
  // Only the owner may read and write the finished file.
  EXPECT_EQ(testsupport::permissionsOf(path), 0600);
  EXPECT_EQ(QDir(env.path("")).entryList(QDir::Files), QStringList{"out.csv"});
}

TEST(Charsets, WindowsTextOfAnyLengthReadsAsTheFullTableReadsIt) {
  // Lengths around the sixteen-byte steps; Latin-1 letters, and a byte of 0x80..0x9F (where
  // Windows-1252 differs from Latin-1) at each place in turn.
  const char kLetters[] = {'a', '\xE9', '\xFF', '\xA0', 'Z', ' '};
  // Lengths below, at and above 16 and 32 bytes, so that a text ends before, on and after the end
  // of a step.
  for (const int length : {1, 7, 15, 16, 17, 31, 32, 33}) {
    SCOPED_TRACE(length);
    QByteArray plain;
    for (int i = 0; i < length; ++i) plain += kLetters[i % 6];
    EXPECT_EQ(importText(CHARSET_ANSI, plain, false), platform::fromCp1252(plain));
    for (int at = 0; at < length; ++at) {
      QByteArray special = plain;
      // Goes through 0x80 to 0x9F with the position: at 17 gives 0x91, and at 32 starts again with
      // 0x80.
      special[at] = static_cast<char>(0x80 + at % 32);
      EXPECT_EQ(importText(CHARSET_ANSI, special, false), platform::fromCp1252(special)) << at;
    }
  }
  // A null view gives a null string. A view of length zero that is not null is only required to
  // give an empty one.
  EXPECT_TRUE(importText(CHARSET_ANSI, QByteArrayView(), false).isNull());
  EXPECT_TRUE(importText(CHARSET_ANSI, QByteArrayView("", 0), false).isEmpty());
}

TEST(Charsets, ConvertsMacintoshDosAndDetectsUtf8) {
  // The Macintosh table as stored.
  QByteArray mac("\x80\x8E\xFF\xD4 plain");
  EXPECT_EQ(ConvertToANSI(CHARSET_MACINTOSH, mac), 0);
  // The in-place form has one byte for each character, so a letter can lose its accent: 0x80
  // becomes a plain A, while 0x8E becomes the e with an acute accent, 0xE9.
  EXPECT_EQ(mac, QByteArray("A\xE9\x86\x92 plain"));
  // The last argument tells that the whole file is UTF-8. It counts for CHARSET_ANSI only; here it
  // is true and the Macintosh table is still used.
  EXPECT_EQ(importText(CHARSET_MACINTOSH, QByteArray("\x80\x8E"), true), QString::fromUtf8("Aé"));

  // Code page 437.
  EXPECT_EQ(importText(CHARSET_DOS, QByteArray("\x82\xE1"), true), QString::fromUtf8("éß"));
  EXPECT_EQ(importText(CHARSET_DOS, QByteArray("\xB0\xFB"), false), QString::fromUtf8("░√"));
  // importText goes straight to Unicode and keeps the shade block, but ConvertToANSI has to fit
  // the text into Windows-1252 and puts a question mark for it.
  QByteArray dos("\x82\xB0x");
  EXPECT_EQ(ConvertToANSI(CHARSET_DOS, dos), 0);
  EXPECT_EQ(dos, QByteArray("\xE9?x"));  // Windows-1252 has no shade block

  // The system code page: UTF-8 when the whole file is, else Windows-1252.
  const QByteArray utf8 = QString::fromUtf8("Café €").toUtf8();
  EXPECT_EQ(importText(CHARSET_ANSI, utf8, true), QString::fromUtf8("Café €"));
  EXPECT_EQ(importText(CHARSET_ANSI, QByteArray("Caf\xE9 \x80"), false), QString::fromUtf8("Café €"));
  TextReader reader;
  reader.setData(utf8);
  EXPECT_TRUE(reader.isUtf8());
  reader.setData("\xEF\xBB\xBF" + utf8);
  EXPECT_TRUE(reader.isUtf8());
  // One stray byte is enough: 0xE9 opens a three-byte sequence that never follows, so the whole
  // file no longer counts as UTF-8.
  reader.setData(utf8 + "\xE9");
  EXPECT_FALSE(reader.isUtf8());

  // Other codes change nothing.
  QByteArray other("\x80");
  // An unknown code is told by the result 1. CHARSET_ANSI leaves the bytes alone as well but
  // returns 0, as there is nothing to convert.
  EXPECT_EQ(ConvertToANSI(7, other), 1);
  EXPECT_EQ(other, QByteArray("\x80"));
  EXPECT_EQ(ConvertToANSI(CHARSET_ANSI, other), 0);
  EXPECT_EQ(other, QByteArray("\x80"));

  // These are the bytes the field reader drops. Tab has to stay out of the set, since it separates
  // the fields of tab-separated files.
  EXPECT_TRUE(IsIgnoredControlByte(0x01));
  EXPECT_TRUE(IsIgnoredControlByte(0x1A));
  EXPECT_FALSE(IsIgnoredControlByte('\t'));
  EXPECT_FALSE(IsIgnoredControlByte(0x0B));
  EXPECT_FALSE(IsIgnoredControlByte(0x1B));
}
