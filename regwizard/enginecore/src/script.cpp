/*
 * Turns script text into keywords and typed arguments with one cursor that only moves forward.
 * nextKeywordWord finds a statement, keywordFromWord maps its word to an enumerator, and
 * readArguments then takes the arguments from the same reader in that keyword's order. Nothing
 * here resets failed_: after a bad number, later numbers give 0 while names and texts are still
 * read, so a caller has to check failed() before it uses the results. The rectangle state is held
 * by reference and carries over between readers that share it.
 */
#include "regwizard/enginecore/script.h"

#include <array>

#include "regwizard/enginecore/strings.h"

namespace regwizard::engine {
namespace {

// Indexed by the Keyword values, so the order must match the enum. A string left out would still
// compile: the later ones would shift and the last slot would be null.
constexpr std::array<const char*, kKeywordCount> kKeywords = {
    "LIST",
    "FONT",
    "WIND",
    "PAGE",
    "METHODPAGE",
    "MODEMPAGE",
    "USEFONT",
    "CAPTION",
    "CHECKBOX",
    "RADIOBUTTON",
    "PUSHBUTTON",
    "GRAPHIC",
    "HOVERBUTTON",
    "TOGGLEBUTTON",
    "BASICGROUP",
    "GROUP",
    "MULTIGROUP",
    "ENDGROUP",
    "EDIT",
    "POPUP",
    "SETFIELD",
    "SETHEADER",
    "RULE",
    "SERNUMCREATE",
    "SETPHONES",
    "CONSTRAINT",
    "SETCONSTRAINT",
    "WEBREGSITE",
    "USELIST",
    "COMBO",
    "COUNTRYDIALER",
    "DATAHOLDER",
    "STRINGTABLE",
    "DEFAULTFLAG",
    "SKIP",
    "ENDSKIP",
    "REMINDID",
    "CLEARBUTTON",
    "HORIZRULE",
    "SETMAIL",
    "CMNT",
    "BOX",
    "GETCOMMANDLINEHEADERS",
    "REGSUCCESSPAGE",
    "SETFONTCOLOR",
    "FTPREDIRECTLOC",
    "DEFAULTCANCELCMD",
    "INCLUDE",
    "END",
};

// The C library's white space: the characters that end a word.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
// Leaves out line ends, which is what keeps the line-bound readers on their line.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// 99 is above every base used here, so one "digit >= base" test rejects both foreign characters
// and digits too large for the base.
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// Also removes the carriage return of a CR LF ending, since restOfLine drops only the line feed.
void cutTrailingSpace(QByteArray& text) {
  qsizetype n = text.size();
  while (n > 0 && isSpace(text[n - 1])) --n;
  text.truncate(n);
}

}  // namespace

Keyword keywordFromWord(QByteArrayView word) {
  for (int i = 0; i < kKeywordCount; ++i)
    if (word == QByteArrayView(kKeywords[i])) return static_cast<Keyword>(i);
  return Keyword::Unknown;
}

QByteArrayView keywordName(Keyword keyword) {
  const int index = static_cast<int>(keyword);
  return index >= 0 && index < kKeywordCount ? QByteArrayView(kKeywords[index]) : QByteArrayView();
}

// The empty test must come first, because front() needs at least one character.
NameRole nameRole(QByteArrayView name) {
  if (name.isEmpty()) return NameRole::Tag;
  const char first = name.front();
  if (first == '-') return NameRole::Decoration;
  if (first == ';' || first == '_' || (first >= 'a' && first <= 'z')) return NameRole::Internal;
  return NameRole::Tag;
}

ScriptReader::ScriptReader(QByteArray text, RectState& rects) : text_(std::move(text)), rects_(rects) {}

void ScriptReader::skipBlanksAndLineEnds() {
  while (!atEnd() && isSpace(text_[pos_])) ++pos_;
}

void ScriptReader::skipBlanks() {
  while (!atEnd() && isBlank(text_[pos_])) ++pos_;
}

// When the search limit stops the loop short of a ">", the word at that place is still read and
// returned. The final skip makes atEnd() true when only white space is left.
QByteArray ScriptReader::nextKeywordWord() {
  for (int skipped = 0; !atEnd() && text_[pos_] != '>' && skipped < kStatementSearch; ++skipped) ++pos_;
  if (!atEnd() && text_[pos_] == '>') ++pos_;
  QByteArray keyword = word();
  skipBlanksAndLineEnds();
  return keyword;
}

QByteArray ScriptReader::word() {
  skipBlanksAndLineEnds();
  const qsizetype start = pos_;
  while (!atEnd() && !isSpace(text_[pos_])) ++pos_;
  // The cursor has already passed the whole run, so the part cut off is not read as the next word.
  return text_.mid(start, std::min<qsizetype>(pos_ - start, kMaxWord));
}

QByteArray ScriptReader::numberToken(bool sameLine) {
  if (sameLine)
    skipBlanks();
  else
    skipBlanksAndLineEnds();
  const qsizetype start = pos_;
  while (!atEnd() && !isSpace(text_[pos_])) ++pos_;
  // Not shortened as in word(): a cut token could pass for a valid number, while the full one lets
  // parseNumber reject it by length.
  return text_.mid(start, pos_ - start);
}

// The caller has already consumed the token, so the cursor advances even when the result is 0.
// Examples: "-0x1F" gives -31, "010" gives 8, and "08" fails because 8 is no octal digit.
qint64 ScriptReader::parseNumber(const QByteArray& token) {
  if (failed_) return 0;
  qsizetype i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  int base = 10;
  // Both prefix tests need a character after the "0", so a lone "0" stays decimal and gives 0.
  if (i + 1 < token.size() && token[i] == '0' && (token[i + 1] == 'x' || token[i + 1] == 'X')) {
    base = 16;
    i += 2;
  } else if (i + 1 < token.size() && token[i] == '0') {
    base = 8;
    ++i;
  }
  // The length is checked first: fifteen characters cannot overflow the value.
  if (token.size() > kMaxNumberLength) {
    failed_ = true;
    return 0;
  }
  qint64 value = 0;
  const qsizetype firstDigit = i;
  for (; i < token.size(); ++i) {
    const int digit = digitValue(token[i]);
    if (digit >= base) break;
    value = value * base + digit;
  }
  // The first test catches a token without digits, such as "+" or "0x"; the second catches
  // trailing characters, as in "12a".
  if (i == firstDigit || i != token.size()) {
    failed_ = true;
    return 0;
  }
  return negative ? -value : value;
}

qint64 ScriptReader::number() { return parseNumber(numberToken(false)); }

qint64 ScriptReader::numberOnLine() { return parseNumber(numberToken(true)); }

QByteArray ScriptReader::name() {
  skipBlanksAndLineEnds();
  QByteArray result = text_.mid(pos_, 4);
  pos_ += result.size();
  // Stops at a line end, so that a text() call after a name with nothing behind it gives the empty
  // text and not the next line.
  skipBlanks();
  return result;
}

QByteArray ScriptReader::restOfLine(int maxLength) {
  const qsizetype start = pos_;
  while (!atEnd() && text_[pos_] != '\n') ++pos_;
  QByteArray line = text_.mid(start, std::min<qsizetype>(pos_ - start, maxLength));
  if (!atEnd()) ++pos_;  // the line feed
  return line;
}

void ScriptReader::skipLine() { restOfLine(0); }

// The length limit applies before the trailing blanks are cut, so they count towards it.
QByteArray ScriptReader::text(int maxLength) {
  skipBlanks();
  QByteArray line = restOfLine(maxLength);
  cutTrailingSpace(line);
  return line;
}

// With relative on and a last rectangle of 10 20 100 50, "+5 -3 +0 80" gives 15 17 100 80. With
// relative off, "-3" is simply the coordinate -3.
QRect ScriptReader::rect() {
  const QRect last = rects_.last;
  int values[4] = {};
  bool signedValue[4] = {};
  for (int k = 0; k < 4; ++k) {
    const QByteArray token = numberToken(false);
    // The sign is noted from the token itself, because the parsed value no longer shows whether a
    // "+" was written.
    signedValue[k] = rects_.relative && !token.isEmpty() && (token[0] == '+' || token[0] == '-');
    values[k] = static_cast<int>(parseNumber(token));
  }
  const int x = signedValue[0] ? last.x() + values[0] : values[0];
  const int y = signedValue[1] ? last.y() + values[1] : values[1];
  // A signed size takes the last one whatever its value, but the token must still parse or the
  // reader fails.
  const int w = signedValue[2] ? last.width() : values[2];
  const int h = signedValue[3] ? last.height() : values[3];
  rects_.last = QRect(x, y, w, h);
  return rects_.last;
}

QRect ScriptReader::plainRect() {
  const int x = static_cast<int>(number());
  const int y = static_cast<int>(number());
  const int w = static_cast<int>(number());
  const int h = static_cast<int>(number());
  return QRect(x, y, w, h);
}

StatementArguments readArguments(Keyword keyword, ScriptReader& reader) {
  // Texts that read to the end of the line: the longest each keeps, whether "_" alone
  // is the empty text, and whether "\xHH" escapes are decoded.
  struct TextRule {
    int maxLength;
    bool underscoreEmpty;
    bool escapes;
  };
  StatementArguments a;
  // The order matters. The length limit and the trimming work on the text as written, so "\x41"
  // counts as four characters and a final "\x20" survives as a blank. "_" is tested before
  // decoding, so "\x5F" still gives a real underscore.
  auto text = [&](TextRule rule) {
    QByteArray value = reader.text(rule.maxLength);
    if (rule.underscoreEmpty && value == "_") value.clear();
    if (rule.escapes) value = decodeEscapes(value);
    a.text = value;
  };
  auto flags = [&] { a.flags = static_cast<uint32_t>(reader.number()); };
  switch (keyword) {
    case Keyword::Wind:
      a.name = reader.name();
      // Uses plainRect so that the window's own rectangle does not become the base for relative
      // ones that follow.
      a.rect = reader.plainRect();
      flags();
      text({99, false, false});
      break;
    case Keyword::Page:
    case Keyword::MethodPage:
    case Keyword::ModemPage:
      a.name = reader.name();
      a.rect = reader.rect();
      a.id = reader.number();
      text({ScriptReader::kMaxWord, false, false});
      break;
    case Keyword::BasicGroup:
    case Keyword::Group:
    case Keyword::MultiGroup:
      a.name = reader.name();
      a.rect = reader.rect();
      a.id = reader.number();
      flags();
      // Drops whatever follows the flags; a ">" left there would be taken by nextKeywordWord as
      // the start of a statement.
      reader.skipLine();
      break;
    case Keyword::HorizRule:
      a.name = reader.name();
      a.rect = reader.rect();
      a.id = reader.number();
      break;
    case Keyword::Caption:
      a.name = reader.name();
      a.rect = reader.rect();
      text({ScriptReader::kMaxWord, false, true});
      break;
    case Keyword::Edit:
      a.name = reader.name();
      a.rect = reader.rect();
      text({98, true, false});
      break;
    case Keyword::PushButton:
    case Keyword::CheckBox:
    case Keyword::RadioButton:
    case Keyword::Popup:
    case Keyword::Combo:
    case Keyword::ClearButton:
      a.name = reader.name();
      a.rect = reader.rect();
      a.id = reader.number();
      a.command = reader.number();
      flags();
      // These six share their arguments and differ only in the text rule. A lone "_" is the empty
      // text for POPUP and CLEARBUTTON but a literal underscore for the other four.
      if (keyword == Keyword::PushButton)
        text({98, false, true});
      else if (keyword == Keyword::CheckBox || keyword == Keyword::RadioButton)
        text({510, false, false});
      else if (keyword == Keyword::Popup)
        text({98, true, false});
      else if (keyword == Keyword::ClearButton)
        text({ScriptReader::kMaxWord, true, true});
      else
        text({ScriptReader::kMaxWord, false, false});
      break;
    case Keyword::Box:
      a.name = reader.name();
      a.rect = reader.rect();
      flags();
      text({98, true, true});
      break;
    case Keyword::Graphic: {
      a.name = reader.name();
      const int x = static_cast<int>(reader.number());
      const int y = static_cast<int>(reader.number());
      // Read with number() and not rect(), so the last rectangle stays that of an earlier
      // statement.
      a.rect = QRect(x, y, 0, 0);  // the bitmap gives the size
      flags();
      a.bitmap = reader.word();
      break;
    }
    case Keyword::HoverButton:
      a.name = reader.name();
      a.rect = reader.rect();
      a.id = reader.number();
      a.command = reader.number();
      a.bitmap = reader.word();
      break;
    case Keyword::ToggleButton:
      a.name = reader.name();
      // Signs here are plain negative numbers, and a later relative rectangle is not measured from
      // this button.
      a.rect = reader.plainRect();
      a.id = reader.number();
      a.command = reader.number();
      flags();
      // The bitmap name is a single word, which leaves the rest of the line, blanks included, for
      // the text.
      a.bitmap = reader.word();
      text({ScriptReader::kMaxWord, false, false});
      break;
    case Keyword::DataHolder:
      a.name = reader.name();
      text({ScriptReader::kMaxWord, true, false});
      break;
    case Keyword::CountryDialer:
      a.name = reader.name();
      a.rect = reader.rect();
      a.id = reader.number();
      flags();
      break;
    // The reader has not moved, so the statement's arguments are still there to be read.
    default:
      break;
  }
  return a;
}

}  // namespace regwizard::engine
