#pragma once
// The script's string lists (LIST) and string tables (STRINGTABLE), and the one way the
// wizard makes a user-visible text: lookupText, which takes the script's replacement for
// a numbered text of a table and falls back to the built-in English text.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "regwizard/enginecore/regwizard_enginecore_export.h"

namespace regwizard::engine {

class ScriptReader;

// The TEXT resource of that name, ":/regwizard/text/<name>"; empty when there is none.
REGWIZARD_ENGINECORE_EXPORT QByteArray textResource(QByteArrayView name);

// "\x" or "\X" with two hexadecimal digits becomes that byte; everything else, a "\x"
// without two hexadecimal digits included, is copied unchanged.
REGWIZARD_ENGINECORE_EXPORT QByteArray decodeEscapes(QByteArrayView text);

// A named list of texts: the entries of a drop-down list or pop-up menu, or a list the
// wizard consults by name.
class REGWIZARD_ENGINECORE_EXPORT WzStringList {
 public:
  static constexpr int kMaxLine = 999;

  explicit WzStringList(QByteArray name = {});
  // LIST: the name word, then one entry per line up to the next line that begins with
  // ">" or the end of the text. Escapes are decoded, empty lines give no entry and "_"
  // gives the empty entry.
  static std::unique_ptr<WzStringList> read(ScriptReader& reader);

  const QByteArray& name() const { return name_; }
  int count() const { return static_cast<int>(entries_.size()); }
  // Entry i, or the empty text when there is none.
  QByteArray entry(int i) const;
  // The index of the first entry equal to the text, or -1.
  int find(QByteArrayView text) const;
  void append(QByteArray entry) { entries_.push_back(std::move(entry)); }

 private:
  QByteArray name_;
  std::vector<QByteArray> entries_;
};

class StringTableMgr;

// Numbered replacement texts for one table tag in one language.
class REGWIZARD_ENGINECORE_EXPORT WzStringTable {
 public:
  static constexpr int kMaxLine = 199;

  WzStringTable(QByteArray tableTag, QByteArray languageTag);
  // STRINGTABLE: the table and language tags, then lines of a number and a text up to
  // the next ">" or the end. The text keeps the blank that follows the number. A line
  // that does not begin with a number (an empty one too) fails the reader. The table is
  // registered with the registry before its lines are read.
  static WzStringTable& read(ScriptReader& reader, StringTableMgr& registry);

  const QByteArray& tableTag() const { return tableTag_; }
  const QByteArray& languageTag() const { return languageTag_; }
  void add(int number, QByteArray text) { texts_.emplace_back(number, std::move(text)); }
  // The index of the last pair with that number, or -1.
  int find(int number) const;
  // That pair's text, or null.
  const QByteArray* text(int number) const;

 private:
  QByteArray tableTag_;
  QByteArray languageTag_;
  std::vector<std::pair<int, QByteArray>> texts_;
};

// The registry of string tables, in registration order.
class REGWIZARD_ENGINECORE_EXPORT StringTableMgr {
 public:
  static constexpr char kLanguageTag[] = "ENGL";  // every lookup's language

  WzStringTable& add(std::unique_ptr<WzStringTable> table);
  void clear() { tables_.clear(); }
  int count() const { return static_cast<int>(tables_.size()); }
  // The text of the first table with that tag and the language "ENGL", for the number;
  // null when there is no such table or number.
  const QByteArray* find(QByteArrayView tableTag, int number) const;

 private:
  std::vector<std::unique_ptr<WzStringTable>> tables_;
};

// A numbered text of one of the wizard's tables with its built-in English text. Each
// table tag has one set of these where its owner declares its texts.
struct WizardText {
  const char* tableTag;
  int number;
  const char* english;
};

// The script's replacement for the text, used as it stands (a leading blank included),
// or the default when the script gives none.
REGWIZARD_ENGINECORE_EXPORT QString lookupText(const StringTableMgr& tables, const QString& defaultText,
                                               int number, QByteArrayView tableTag);
REGWIZARD_ENGINECORE_EXPORT QString lookupText(const StringTableMgr& tables, const WizardText& text);

// The few texts the wizard shows that no table numbers: they stand as they are.
namespace fixedText {
inline constexpr char kOutOfMemory[] = "You are out of memory";
inline constexpr char kMissingResources[] = "GetCStringInd is missing resources";
inline constexpr char kMissingResourcesCaption[] = "uh-oh";
// The wizard window's and its program's.
inline constexpr char kMustPutDefine[] = "Must put define in Meta Program";
inline constexpr char kDeveloperWarning[] = "Developer Warning";
inline constexpr char kBadManipulate[] = "Bad Manipulate Command";
inline constexpr char kErrorOccurred[] = "An Error Occurred";
}  // namespace fixedText

// Reads only the STRINGTABLE blocks of a script into `tables` (for a text needed before,
// or without, building the script's pages).
REGWIZARD_ENGINECORE_EXPORT void readStringTables(const QByteArray& script, StringTableMgr& tables);

// Multi-line string resources, registered by their owners, read one line at a time.
class REGWIZARD_ENGINECORE_EXPORT ResourceTexts {
 public:
  void add(uint32_t id, QByteArray text) { texts_[id] = std::move(text); }
  // Line n (from 1; lines end at line feeds) of resource `id`, at most maxLength bytes;
  // empty when there is no such line. A missing resource shows the box
  // "GetCStringInd is missing resources" and gives the empty text.
  QByteArray line(uint32_t id, int n, int maxLength = 255) const;

 private:
  std::map<uint32_t, QByteArray> texts_;
};

}  // namespace regwizard::engine
