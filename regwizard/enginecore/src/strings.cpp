/*
 * Reads string lists and string tables out of a script and answers text lookups. Tables go from
 * WzStringTable::read into a StringTableMgr, where lookupText finds them by tag and number or
 * falls back to a default. Both block readers expect the reader just behind the keyword and stop
 * before a line that begins with '>'.
 */
#include "regwizard/enginecore/strings.h"

#include <platform/codepage.h>
#include <platform/messagebox.h>
#include <QFile>

#include "regwizard/enginecore/logging.h"
#include "regwizard/enginecore/script.h"

namespace regwizard::engine {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

QByteArray textResource(QByteArrayView name) {
  QFile file(QStringLiteral(":/regwizard/text/") + QString::fromLatin1(name));
  if (!file.open(QIODevice::ReadOnly)) {
    qCWarning(lcEngine) << "No text resource" << name;
    return {};
  }
  return file.readAll();
}

// Works in one pass, so decoded bytes are not looked at again. "a\X4ab" gives 4 * 16 + 10 = 74,
// 'J', hence "aJb"; an incomplete or non-hex escape is copied as it stands.
QByteArray decodeEscapes(QByteArrayView text) {
  QByteArray out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
      const int high = hexDigit(text[i + 2]);
      const int low = hexDigit(text[i + 3]);
      if (high >= 0 && low >= 0) {
        out.append(static_cast<char>(high * 16 + low));
        i += 3;
        continue;
      }
    }
    out.append(text[i]);
  }
  return out;
}

WzStringList::WzStringList(QByteArray name) : name_(std::move(name)) {}

std::unique_ptr<WzStringList> WzStringList::read(ScriptReader& reader) {
  auto list = std::make_unique<WzStringList>(reader.word());
  reader.restOfLine(kMaxLine);
  while (!reader.atEnd() && reader.peek() != '>') {
    QByteArray line = reader.restOfLine(kMaxLine);
    if (line.endsWith('\r')) line.chop(1);
    line = decodeEscapes(line);
    // This test must come before the one for "_", or the deliberately empty entry would be skipped
    // like a blank line.
    if (line.isEmpty()) continue;
    if (line == "_") line.clear();
    list->append(std::move(line));
  }
  return list;
}

// An index out of range gives the same empty value as an entry written "_", so callers that must
// tell them apart compare with count().
QByteArray WzStringList::entry(int i) const {
  return i >= 0 && i < count() ? entries_[static_cast<std::size_t>(i)] : QByteArray();
}

int WzStringList::find(QByteArrayView text) const {
  for (int i = 0; i < count(); ++i)
    if (entries_[static_cast<std::size_t>(i)] == text) return i;
  return -1;
}

WzStringTable::WzStringTable(QByteArray tableTag, QByteArray languageTag)
    : tableTag_(std::move(tableTag)), languageTag_(std::move(languageTag)) {}

WzStringTable& WzStringTable::read(ScriptReader& reader, StringTableMgr& registry) {
  QByteArray tableTag = reader.word().left(4);
  QByteArray languageTag = reader.word().left(4);
  // The table is registered before its lines are read, so lines read before a failure stay
  // available. The registry owns it; the reference stays good while the registry keeps the table.
  WzStringTable& table = registry.add(std::make_unique<WzStringTable>(tableTag, languageTag));
  reader.restOfLine(kMaxLine);
  while (!reader.atEnd() && reader.peek() != '>') {
    const int number = static_cast<int>(reader.numberOnLine());
    if (reader.failed()) {
      qCInfo(lcEngine) << "String table" << table.tableTag() << "ends at a line without a number";
      break;
    }
    // The blank after the number is kept: "7 word" stores " word".
    QByteArray text = reader.restOfLine(kMaxLine);
    if (text.endsWith('\r')) text.chop(1);
    if (!text.isEmpty()) table.add(number, std::move(text));
  }
  return table;
}

int WzStringTable::find(int number) const {
  // Searching from the back lets the later of two lines with the same number win.
  for (int i = static_cast<int>(texts_.size()) - 1; i >= 0; --i)
    if (texts_[static_cast<std::size_t>(i)].first == number) return i;
  return -1;
}

const QByteArray* WzStringTable::text(int number) const {
  const int i = find(number);
  return i < 0 ? nullptr : &texts_[static_cast<std::size_t>(i)].second;
}

WzStringTable& StringTableMgr::add(std::unique_ptr<WzStringTable> table) {
  tables_.push_back(std::move(table));
  return *tables_.back();
}

const QByteArray* StringTableMgr::find(QByteArrayView tableTag, int number) const {
  // The first table with the right tag and language decides, even when it lacks the number; a
  // later table with the same tag is not asked.
  for (const auto& table : tables_)
    if (table->tableTag() == tableTag && table->languageTag() == kLanguageTag) return table->text(number);
  return nullptr;
}

QString lookupText(const StringTableMgr& tables, const QString& defaultText, int number,
                   QByteArrayView tableTag) {
  const QByteArray* text = tables.find(tableTag, number);
  return text ? platform::fromCp1252(*text) : defaultText;
}

QString lookupText(const StringTableMgr& tables, const WizardText& text) {
  return lookupText(tables, QString::fromUtf8(text.english), text.number, text.tableTag);
}

void readStringTables(const QByteArray& script, StringTableMgr& tables) {
  RectState rects;
  ScriptReader reader(script, rects);
  // A table that fails the reader also ends this scan, so tables behind it are not read.
  while (!reader.atEnd() && !reader.failed()) {
    const Keyword keyword = keywordFromWord(reader.nextKeywordWord());
    if (keyword == Keyword::End) break;
    if (keyword == Keyword::StringTable) WzStringTable::read(reader, tables);
  }
}

QByteArray ResourceTexts::line(uint32_t id, int n, int maxLength) const {
  const auto found = texts_.find(id);
  if (found == texts_.end()) {
    platform::MessageBox(nullptr, QString::fromLatin1(fixedText::kMissingResources),
                         QString::fromLatin1(fixedText::kMissingResourcesCaption),
                         platform::MB_OK | platform::MB_TOPMOST);
    return {};
  }
  const QList<QByteArray> lines = found->second.split('\n');
  // Lines count from 1. A line number out of range gives an empty result silently, unlike a
  // missing id, which shows the message box.
  if (n < 1 || n > lines.size()) return {};
  return lines[n - 1].left(maxLength);
}

}  // namespace regwizard::engine
