#pragma once
// The page script reader. A script is Windows-1252 text: statements begin with ">" and a
// keyword, followed by the keyword's arguments; anything between statements is ignored.
// Arguments are read one after another (word, number, name, text, rectangle); a number
// that cannot be read leaves 0 and puts the reader in a failed state, which ends the
// reading of that script.
#include <QByteArray>
#include <QByteArrayView>
#include <QRect>
#include <cstdint>

#include "regwizard/enginecore/regwizard_enginecore_export.h"

namespace regwizard::engine {

// The keywords in the order of the script language's table; the numbers are their
// indexes there.
enum class Keyword : int {
  Unknown = -1,
  List = 0,
  Font,
  Wind,
  Page,
  MethodPage,
  ModemPage,
  UseFont,
  Caption,
  CheckBox,
  RadioButton,
  PushButton,
  Graphic,
  HoverButton,
  ToggleButton,
  BasicGroup,
  Group,
  MultiGroup,
  EndGroup,
  Edit,
  Popup,
  SetField,
  SetHeader,
  Rule,
  SerNumCreate,
  SetPhones,
  Constraint,
  SetConstraint,
  WebRegSite,
  UseList,
  Combo,
  CountryDialer,
  DataHolder,
  StringTable,
  DefaultFlag,
  Skip,
  EndSkip,
  RemindId,
  ClearButton,
  HorizRule,
  SetMail,
  Cmnt,
  Box,
  GetCommandLineHeaders,
  RegSuccessPage,
  SetFontColor,
  FtpRedirectLoc,
  DefaultCancelCmd,
  Include,
  End,
};
inline constexpr int kKeywordCount = 49;

// The keyword written exactly so (case included), or Unknown.
REGWIZARD_ENGINECORE_EXPORT Keyword keywordFromWord(QByteArrayView word);
// The keyword as scripts write it; empty for Unknown.
REGWIZARD_ENGINECORE_EXPORT QByteArrayView keywordName(Keyword keyword);

// Value flags of the script's statements (each means something only for the controls
// the language names).
namespace flag {
inline constexpr uint32_t kFirstChecked = 0x1;                 // GROUP; COMBO editable; TOGGLEBUTTON one-way
inline constexpr uint32_t kCaptionValue = 0x2;                 // CHECKBOX, RADIOBUTTON; COMBO: no placeholder
inline constexpr uint32_t kHideFirstEntry = 0x4;               // POPUP
inline constexpr uint32_t kDefaultButton = 0x8;                // PUSHBUTTON
inline constexpr uint32_t kOneField = 0x100;                   // groups: collected and filled as one field
inline constexpr uint32_t kNoFirstFill = 0x200;                // not filled on its page's first showing
inline constexpr uint32_t kNoClientEdge = 0x2000;              // EDIT; MULTIGROUP: no border
inline constexpr uint32_t kNoFirstFillUnlessChecked = 0x8000;  // as 0x200 unless the data file check passed
inline constexpr uint32_t kTopmost = 0x10000;                  // WIND
inline constexpr uint32_t kHidden = 0x20000;                   // WIND
}  // namespace flag

// How a name takes part in the record, decided by its first character.
enum class NameRole {
  Decoration,  // "-": never collected or filled
  Internal,    // ";", "_" or "a".."z": collected, but left out of the texts sent
  Tag,         // anything else: a record tag, collected and sent
};
REGWIZARD_ENGINECORE_EXPORT NameRole nameRole(QByteArrayView name);

// The rectangle reader's state, shared by every reading of the program: the rectangle
// built last, and whether signed numbers are relative to it.
struct RectState {
  QRect last;
  bool relative = false;
};

class REGWIZARD_ENGINECORE_EXPORT ScriptReader {
 public:
  static constexpr int kMaxWord = 255;         // longer words are cut
  static constexpr int kMaxNumberLength = 15;  // longer numbers fail the reader
  static constexpr int kStatementSearch = 1000;

  ScriptReader(QByteArray text, RectState& rects);

  bool atEnd() const { return pos_ >= text_.size(); }
  bool failed() const { return failed_; }

  // Searches the next ">" (at most kStatementSearch characters; when none comes within
  // them the search stops there) and reads the next word as a keyword. Empty at the end.
  QByteArray nextKeywordWord();

  // A run of non-blank characters after blanks and line ends.
  QByteArray word();
  // A signed decimal, "0x" hexadecimal or leading-"0" octal number: the whole word must
  // be the number. Otherwise 0, and the reader fails.
  qint64 number();
  // Like number(), but only within the current line: an empty rest of line fails.
  qint64 numberOnLine();
  // Exactly the next four characters after blanks and line ends (fewer at the end of the
  // text); blanks after them are skipped.
  QByteArray name();
  // The rest of the current line after leading blanks, at most maxLength characters,
  // without its line end and trailing blanks.
  QByteArray text(int maxLength = kMaxWord);
  // The rest of the current line as it stands (line end removed, a carriage return
  // kept), at most maxLength characters; the rest of a longer line is passed over.
  QByteArray restOfLine(int maxLength);
  // Passes over the rest of the current line.
  void skipLine();
  // The next character, or -1 at the end.
  int peek() const { return atEnd() ? -1 : static_cast<unsigned char>(text_[pos_]); }

  // x y w h. A number written with "+" or "-" is relative to the last rectangle (when
  // relative coordinates are on): x and y move from its edges, w and h keep its size.
  // The result becomes the last rectangle.
  QRect rect();
  // x y w h as plain numbers; the last rectangle stays.
  QRect plainRect();

 private:
  void skipBlanksAndLineEnds();
  void skipBlanks();
  QByteArray numberToken(bool sameLine);
  qint64 parseNumber(const QByteArray& token);

  QByteArray text_;
  qsizetype pos_ = 0;
  bool failed_ = false;
  RectState& rects_;
};

// The arguments of a statement that builds a window, read in the order the language
// gives for its keyword. Factories call readArguments so that every window class reads
// the same grammar. Fields a keyword does not have keep their defaults.
struct StatementArguments {
  QByteArray name;     // four characters
  QRect rect;          // in the parent's client area
  qint64 id = -1;      // the control id (PAGE: the unused number)
  qint64 command = 0;  // the command sent when used
  uint32_t flags = 0;
  QByteArray text;    // caption, title, initial text or value
  QByteArray bitmap;  // GRAPHIC: bitmap name; HOVERBUTTON, TOGGLEBUTTON: bitmap base
};
// Reads the arguments of WIND, the page keywords, the groups and every control keyword
// (COMBO and POPUP: after the list name, which the builder reads). Other keywords read
// nothing.
REGWIZARD_ENGINECORE_EXPORT StatementArguments readArguments(Keyword keyword, ScriptReader& reader);

}  // namespace regwizard::engine
