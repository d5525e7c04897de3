/*
 * Keeps a registry-like tree of keys and typed values in memory and turns it into text and back.
 * parseSettings fills a SettingsTree line by line and serialiseSettings writes one out, with
 * escapeInto and unescape as opposite directions of one escape table. The tree is a flat list of
 * full paths, not nested nodes, so parents and children are worked out by comparing paths. The
 * write methods look a value up first, so that they can tell whether anything changed.
 */
#include "settingsformat.h"

#include <QStringDecoder>
#include <algorithm>

// File format, one value per line, keys as INI sections:
//   [Software\Tredmark\Skiff Desktop\Core]
//   Path=s:/home/ann/.local/share/orvo
//   WakeUpPoll=n:100
//   Schedules=b:dc000000524d4431
// "s:" marks a string, "n:" a 32-bit number and "b:" bytes in hexadecimal, so the type
// survives a round trip.
// Backslash, newline, carriage return, '=' and '[' are escaped in names and values, and
// a ';' that begins a name (it would read as a comment line).

namespace platform::detail {
namespace {

// Gives the one form that paths are stored and compared in: "/Software/Core/" becomes
// "Software\Core", and a key of slashes alone becomes empty, which stands for the root. Letter
// case is kept.
QString normaliseKey(const QString& key) {
  QString k = key;
  k.replace('/', '\\');
  while (k.endsWith('\\')) k.chop(1);
  while (k.startsWith('\\')) k.remove(0, 1);
  return k;
}

// Registry names are not case-sensitive.
bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The separator test keeps siblings with a common start apart: "Skiff\Core" has a backslash at
// index 5 and is under "Skiff", while "SkiffPro" is not. The size test must come first, as it
// guards the index.
bool isUnder(const QString& path, const QString& key) {
  return path.size() > key.size() && path[key.size()] == '\\' && path.startsWith(key, Qt::CaseInsensitive);
}

// A line break in a value must not end its line, so it becomes a backslash and a letter that
// unescape maps back; "a=b" becomes "a\eb". A ']' can stay, because the parser takes only the last
// character of a key line as the bracket.
void escapeInto(QString& out, QStringView s) {
  for (QChar c : s) {
    switch (c.unicode()) {
      case '\\':
        out += u"\\\\";
        break;
      case '\n':
        out += u"\\n";
        break;
      case '\r':
        out += u"\\r";
        break;
      case '=':
        out += u"\\e";
        break;
      case '[':
        out += u"\\b";
        break;
      default:
        out += c;
    }
  }
}

void escapeNameInto(QString& out, const QString& name) {
  if (name.startsWith(';')) {
    out += u"\\s";
    escapeInto(out, QStringView(name).mid(1));
  } else {
    escapeInto(out, name);
  }
}

// Undoes both escape functions in one pass. A backslash at the end or before an unknown letter
// gives false, and *out then holds only the part read so far.
bool unescape(QStringView s, QString* out) {
  out->clear();
  out->reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (c != '\\') {
      *out += c;
      continue;
    }
    if (++i >= s.size()) return false;
    switch (s[i].unicode()) {
      case '\\':
        *out += '\\';
        break;
      case 'n':
        *out += '\n';
        break;
      case 'r':
        *out += '\r';
        break;
      case 'e':
        *out += '=';
        break;
      case 'b':
        *out += '[';
        break;
      case 's':
        *out += ';';
        break;
      default:
        return false;
    }
  }
  return true;
}

// An even number of hexadecimal digits and nothing else.
bool isHexText(const QString& text) {
  if (text.size() % 2 != 0) return false;
  return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
}

}  // namespace

const SettingsKey* SettingsTree::findKey(const QString& key) const {
  const QString k = normaliseKey(key);
  for (const SettingsKey& entry : keys)
    if (sameName(entry.path, k)) return &entry;
  return nullptr;
}

const SettingsValue* SettingsTree::findValue(const QString& key, const QString& name) const {
  const SettingsKey* k = findKey(key);
  if (!k) return nullptr;
  for (const SettingsValue& v : k->values)
    if (sameName(v.name, name)) return &v;
  return nullptr;
}

// Gives the write methods a slot, adding the key and the value where they are missing. The pointer
// goes into a vector, so it holds only until the next value or key is added or removed.
SettingsValue* SettingsTree::findOrAddValue(const QString& key, const QString& name) {
  if (const SettingsValue* v = findValue(key, name)) return const_cast<SettingsValue*>(v);
  auto* k = const_cast<SettingsKey*>(findKey(key));
  if (!k) {
    keys.push_back(SettingsKey{normaliseKey(key), {}});
    k = &keys.back();
  }
  k->values.push_back(SettingsValue{name, SettingsValueType::String, {}, 0, {}});
  return &k->values.back();
}

SettingsValueType SettingsTree::valueType(const QString& key, const QString& name) const {
  const SettingsValue* v = findValue(key, name);
  return v ? v->type : SettingsValueType::Absent;
}

std::optional<QString> SettingsTree::readString(const QString& key, const QString& name) const {
  const SettingsValue* v = findValue(key, name);
  if (!v || v->type == SettingsValueType::Binary) return std::nullopt;
  return v->type == SettingsValueType::Number ? QString::number(v->number) : v->text;
}

std::optional<int32_t> SettingsTree::readIntIfPresent(const QString& key, const QString& name) const {
  const SettingsValue* v = findValue(key, name);
  if (!v || v->type == SettingsValueType::Binary) return std::nullopt;
  if (v->type == SettingsValueType::Number) return v->number;
  bool ok = false;
  // Text is accepted when all of it is a decimal number that fits an int: " 42 " gives 42, while
  // "42px" and "3000000000" give nothing.
  const int n = v->text.trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return n;
}

std::optional<QByteArray> SettingsTree::readBinary(const QString& key, const QString& name) const {
  const SettingsValue* v = findValue(key, name);
  if (!v || v->type != SettingsValueType::Binary) return std::nullopt;
  return v->bytes;
}

QStringList SettingsTree::valueNames(const QString& key) const {
  QStringList names;
  if (const SettingsKey* k = findKey(key))
    for (const SettingsValue& v : k->values) names << v.name;
  return names;
}

// Children are derived from the paths, so a parent without an entry of its own is still listed.
// With "A\B\C" and "A\D" stored, "A" gives B and D, and an empty key gives A.
QStringList SettingsTree::subKeys(const QString& key) const {
  const QString k = normaliseKey(key);
  const QString prefix = k.isEmpty() ? QString() : k + '\\';
  QStringList names;
  for (const SettingsKey& entry : keys) {
    if (!entry.path.startsWith(prefix, Qt::CaseInsensitive)) continue;
    const QString child = entry.path.mid(prefix.size()).section('\\', 0, 0);
    if (child.isEmpty()) continue;
    if (std::none_of(names.cbegin(), names.cend(), [&](const QString& n) { return sameName(n, child); }))
      names << child;
  }
  return names;
}

bool SettingsTree::keyExists(const QString& key) const {
  const QString k = normaliseKey(key);
  return std::any_of(keys.cbegin(), keys.cend(),
                     [&](const SettingsKey& e) { return sameName(e.path, k) || isUnder(e.path, k); });
}

bool SettingsTree::writeString(const QString& key, const QString& name, const QString& value) {
  if (const SettingsValue* v = findValue(key, name);
      v && v->type == SettingsValueType::String && v->text == value)
    return false;
  // The slot keeps its stored name, so a write that spells it in another case changes the value
  // only. The fields of the other types are reset.
  SettingsValue* v = findOrAddValue(key, name);
  *v = SettingsValue{v->name, SettingsValueType::String, value, 0, {}};
  return true;
}

bool SettingsTree::writeInt(const QString& key, const QString& name, int32_t value) {
  if (const SettingsValue* v = findValue(key, name);
      v && v->type == SettingsValueType::Number && v->number == value)
    return false;
  SettingsValue* v = findOrAddValue(key, name);
  *v = SettingsValue{v->name, SettingsValueType::Number, {}, value, {}};
  return true;
}

bool SettingsTree::writeBinary(const QString& key, const QString& name, const QByteArray& value) {
  if (const SettingsValue* v = findValue(key, name);
      v && v->type == SettingsValueType::Binary && v->bytes == value)
    return false;
  SettingsValue* v = findOrAddValue(key, name);
  *v = SettingsValue{v->name, SettingsValueType::Binary, {}, 0, value};
  return true;
}

bool SettingsTree::deleteValue(const QString& key, const QString& name) {
  auto* k = const_cast<SettingsKey*>(findKey(key));
  if (!k) return false;
  return std::erase_if(k->values, [&](const SettingsValue& v) { return sameName(v.name, name); }) > 0;
}

// Takes everything below the key as well. An empty key does not clear the tree, because a
// normalised path has no leading backslash and isUnder then fails.
bool SettingsTree::deleteKey(const QString& key) {
  const QString k = normaliseKey(key);
  return std::erase_if(keys,
                       [&](const SettingsKey& e) { return sameName(e.path, k) || isUnder(e.path, k); }) > 0;
}

bool SettingsTree::createKey(const QString& key) {
  const QString k = normaliseKey(key);
  // A parent implied by a longer path exists already, so nothing is added for it; the root cannot
  // be made.
  if (k.isEmpty() || keyExists(k)) return false;
  keys.push_back(SettingsKey{k, {}});
  return true;
}

bool parseSettings(QByteArrayView bytes, SettingsTree* tree, QString* problem) {
  tree->keys.clear();
  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString text = decoder(bytes);
  // The decoder replaces bad bytes and goes on, so without this test damaged text would enter the
  // tree.
  if (decoder.hasError()) {
    *problem = QStringLiteral("it is not UTF-8 text");
    return false;
  }
  SettingsKey* current = nullptr;
  int lineNo = 0;
  for (QStringView line : QStringView(text).split('\n')) {
    ++lineNo;
    // Accepts lines that end in CR LF. A carriage return that belongs to a value is escaped in the
    // file, so this cannot cut it off.
    if (line.endsWith('\r')) line.chop(1);
    if (line.trimmed().isEmpty() || line.startsWith(';')) continue;
    if (line.startsWith('[')) {
      if (!line.endsWith(']')) {
        *problem = QStringLiteral("line %1 has no closing bracket").arg(lineNo);
        return false;
      }
      QString name;
      if (!unescape(line.mid(1, line.size() - 2), &name)) {
        *problem = QStringLiteral("line %1 has a bad escape").arg(lineNo);
        return false;
      }
      tree->keys.push_back(SettingsKey{normaliseKey(name), {}});
      // push_back may move the entries, so the pointer is taken again after it; until the next key
      // line the vector does not grow.
      current = &tree->keys.back();
      continue;
    }
    // The first '=' ends the name, as one inside a name is escaped. In "Path=s:x" it is at 4, the
    // type at 5, the colon at 6 and the text from 7. "Path=s:" has just the eq + 3 characters
    // needed and holds an empty text.
    const qsizetype eq = line.indexOf('=');
    if (!current || eq < 0 || line.size() < eq + 3 || line[eq + 2] != ':') {
      *problem = QStringLiteral("line %1 is not a value").arg(lineNo);
      return false;
    }
    SettingsValue v;
    QString body;
    if (!unescape(line.left(eq), &v.name) || !unescape(line.mid(eq + 3), &body)) {
      *problem = QStringLiteral("line %1 has a bad escape").arg(lineNo);
      return false;
    }
    const QChar type = line[eq + 1];
    if (type == 'n') {
      bool ok = false;
      const qlonglong n = body.toLongLong(&ok);
      // Signed and unsigned 32-bit spellings are both accepted and keep their bits: 4294967295 is
      // stored as -1 and written back as -1.
      if (!ok || n < INT32_MIN || n > UINT32_MAX) {
        *problem = QStringLiteral("line %1 holds a bad number").arg(lineNo);
        return false;
      }
      v.type = SettingsValueType::Number;
      v.number = static_cast<int32_t>(static_cast<uint32_t>(n));
    } else if (type == 's') {
      v.text = std::move(body);
    } else if (type == 'b') {
      // fromHex skips characters that are not hexadecimal digits, so without this test a damaged
      // value would be read as other bytes.
      if (!isHexText(body)) {
        *problem = QStringLiteral("line %1 holds bad hexadecimal bytes").arg(lineNo);
        return false;
      }
      v.type = SettingsValueType::Binary;
      v.bytes = QByteArray::fromHex(body.toLatin1());
    } else {
      *problem = QStringLiteral("line %1 has an unknown value type").arg(lineNo);
      return false;
    }
    current->values.push_back(std::move(v));
  }
  return true;
}

QByteArray serialiseSettings(const SettingsTree& tree) {
  QString out;
  for (const SettingsKey& k : tree.keys) {
    // A key without values still gets its line, which is how one made by createKey lasts through a
    // save.
    out += u'[';
    escapeInto(out, k.path);
    out += u"]\n";
    for (const SettingsValue& v : k.values) {
      escapeNameInto(out, v.name);
      switch (v.type) {
        case SettingsValueType::Number:
          out += u"=n:";
          out += QString::number(v.number);
          break;
        case SettingsValueType::Binary:
          out += u"=b:";
          out += QString::fromLatin1(v.bytes.toHex());
          break;
        default:
          out += u"=s:";
          escapeInto(out, v.text);
          break;
      }
      out += u'\n';
    }
    out += u'\n';
  }
  return out.toUtf8();
}

}  // namespace platform::detail
