#include "platform/settings.h"

#include "platform/atomicfile.h"
#include "platform/paths.h"

#include <sys/stat.h>
#include <QFile>
#include <QLockFile>
#include <QStringDecoder>
#include <mutex>
#include <vector>

// File format, one value per line, keys as INI sections:
//   [Software\Tredmark\Skiff Desktop\Core]
//   Path=s:/home/ann/.local/share/orvo
//   WakeUpPoll=n:100
// "s:" marks a string and "n:" a 32-bit number, so the type survives a round trip.
// Backslash, newline, carriage return, '=' and '[' are escaped in names and values.
// Every change is a read-modify-write under a lock file, so two programs never lose
// each other's values.

namespace platform {
namespace {

struct Value {
  QString name;
  bool isNumber = false;
  QString text;
  int32_t number = 0;
};

struct Key {
  QString path;
  std::vector<Value> values;
};

QString normaliseKey(const QString& key) {
  QString k = key;
  k.replace('/', '\\');
  while (k.endsWith('\\')) k.chop(1);
  while (k.startsWith('\\')) k.remove(0, 1);
  return k;
}

bool sameName(const QString& a, const QString& b) {
  // Registry names are not case-sensitive.
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString escape(const QString& s) {
  QString out;
  out.reserve(s.size());
  for (QChar c : s) {
    switch (c.unicode()) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '=':
        out += "\\e";
        break;
      case '[':
        out += "\\b";
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool unescape(QStringView s, QString* out) {
  out->clear();
  for (qsizetype i = 0; i < s.size(); ++i) {
    QChar c = s[i];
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
      default:
        return false;
    }
  }
  return true;
}

}  // namespace

struct SettingsStore::Impl {
  QString path;
  QString error;
  std::vector<Key> keys;
  // Identity of the file as last read: a rename by another writer changes the inode.
  struct Stamp {
    ino_t inode = 0;
    time_t sec = 0;
    long nsec = 0;
    off_t size = -1;
    bool operator==(const Stamp&) const = default;
  } loaded;
  bool loadedOnce = false;

  static bool stampOf(const QString& file, Stamp* out) {
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) return false;
    *out = Stamp{st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_size};
    return true;
  }
  mutable std::recursive_mutex mutex;

  Key* findKey(const QString& key) {
    const QString k = normaliseKey(key);
    for (Key& entry : keys)
      if (sameName(entry.path, k)) return &entry;
    return nullptr;
  }

  Value* findValue(const QString& key, const QString& name) {
    Key* k = findKey(key);
    if (!k) return nullptr;
    for (Value& v : k->values)
      if (sameName(v.name, name)) return &v;
    return nullptr;
  }

  // The value, made (with its key) when it is not there yet.
  Value* findOrAddValue(const QString& key, const QString& name) {
    if (Value* v = findValue(key, name)) return v;
    Key* k = findKey(key);
    if (!k) {
      keys.push_back(Key{normaliseKey(key), {}});
      k = &keys.back();
    }
    k->values.push_back(Value{name, false, {}, 0});
    return &k->values.back();
  }

  // Reloads the file when another program changed it since the last look.
  void refresh() {
    Stamp now;
    if (!stampOf(path, &now)) {
      keys.clear();
      error.clear();
      loadedOnce = true;
      loaded = Stamp{};
      return;
    }
    if (loadedOnce && now == loaded) return;
    loadedOnce = true;
    loaded = now;
    QString problem;
    std::vector<Key> parsed;
    if (!parse(&parsed, &problem)) {
      keys.clear();
      error = QStringLiteral("The settings file %1 is damaged: %2").arg(path, problem);
      return;
    }
    keys = std::move(parsed);
    error.clear();
  }

  bool parse(std::vector<Key>* out, QString* problem) const {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
      *problem = f.errorString();
      return false;
    }
    const QByteArray bytes = f.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError()) {
      *problem = QStringLiteral("it is not UTF-8 text");
      return false;
    }
    Key* current = nullptr;
    int lineNo = 0;
    for (QStringView line : QStringView(text).split('\n')) {
      ++lineNo;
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
        out->push_back(Key{normaliseKey(name), {}});
        current = &out->back();
        continue;
      }
      const qsizetype eq = line.indexOf('=');
      if (!current || eq < 0 || line.size() < eq + 3 || line[eq + 2] != ':') {
        *problem = QStringLiteral("line %1 is not a value").arg(lineNo);
        return false;
      }
      Value v;
      QString body;
      if (!unescape(line.left(eq), &v.name) || !unescape(line.mid(eq + 3), &body)) {
        *problem = QStringLiteral("line %1 has a bad escape").arg(lineNo);
        return false;
      }
      const QChar type = line[eq + 1];
      if (type == 'n') {
        bool ok = false;
        const qlonglong n = body.toLongLong(&ok);
        if (!ok || n < INT32_MIN || n > UINT32_MAX) {
          *problem = QStringLiteral("line %1 holds a bad number").arg(lineNo);
          return false;
        }
        v.isNumber = true;
        v.number = static_cast<int32_t>(static_cast<uint32_t>(n));
      } else if (type == 's') {
        v.text = body;
      } else {
        *problem = QStringLiteral("line %1 has an unknown value type").arg(lineNo);
        return false;
      }
      current->values.push_back(std::move(v));
    }
    return true;
  }

  QByteArray serialise() const {
    QString out;
    for (const Key& k : keys) {
      out += '[' + escape(k.path) + "]\n";
      for (const Value& v : k.values) {
        out += escape(v.name);
        out += v.isNumber ? QStringLiteral("=n:%1").arg(v.number) : "=s:" + escape(v.text);
        out += '\n';
      }
      out += '\n';
    }
    return out.toUtf8();
  }

  // Runs one change as read-modify-write under the lock file.
  template <typename Change>
  bool modify(Change change) {
    std::lock_guard guard(mutex);
    QLockFile lock(path + ".lock");
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(5000)) {
      error = QStringLiteral("The settings file %1 is locked by another program").arg(path);
      return false;
    }
    loadedOnce = false;
    refresh();
    if (!error.isEmpty()) return false;  // never write over a damaged file
    if (!change()) return true;
    QString writeError;
    if (!writeFileAtomically(path, serialise(), &writeError)) {
      error = writeError;
      return false;
    }
    stampOf(path, &loaded);
    return true;
  }
};

namespace {
std::mutex g_instanceMutex;
std::unique_ptr<SettingsStore> g_instance;
}  // namespace

SettingsStore& SettingsStore::instance() {
  std::lock_guard guard(g_instanceMutex);
  if (!g_instance) g_instance = std::make_unique<SettingsStore>(settingsFilePath());
  return *g_instance;
}

void SettingsStore::resetInstance() {
  std::lock_guard guard(g_instanceMutex);
  g_instance.reset();
}

SettingsStore::SettingsStore(const QString& filePath) : d(std::make_unique<Impl>()) {
  d->path = filePath;
  d->refresh();
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::filePath() const { return d->path; }

QString SettingsStore::error() const {
  std::lock_guard guard(d->mutex);
  d->refresh();
  return d->error;
}

SettingsStore::ValueType SettingsStore::valueType(const QString& key, const QString& name) const {
  std::lock_guard guard(d->mutex);
  d->refresh();
  const Value* v = d->findValue(key, name);
  if (!v) return ValueType::Absent;
  return v->isNumber ? ValueType::Number : ValueType::String;
}

bool SettingsStore::contains(const QString& key, const QString& name) const {
  std::lock_guard guard(d->mutex);
  d->refresh();
  return d->findValue(key, name) != nullptr;
}

QString SettingsStore::readString(const QString& key, const QString& name, const QString& def) const {
  std::lock_guard guard(d->mutex);
  d->refresh();
  const Value* v = d->findValue(key, name);
  if (!v) return def;
  return v->isNumber ? QString::number(v->number) : v->text;
}

std::optional<int32_t> SettingsStore::readIntIfPresent(const QString& key, const QString& name) const {
  std::lock_guard guard(d->mutex);
  d->refresh();
  const Value* v = d->findValue(key, name);
  if (!v) return std::nullopt;
  if (v->isNumber) return v->number;
  bool ok = false;
  const int n = v->text.trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return n;
}

int32_t SettingsStore::readInt(const QString& key, const QString& name, int32_t def) const {
  return readIntIfPresent(key, name).value_or(def);
}

bool SettingsStore::writeString(const QString& key, const QString& name, const QString& value) {
  return d->modify([&] {
    Value* v = d->findOrAddValue(key, name);
    v->isNumber = false;
    v->text = value;
    return true;
  });
}

bool SettingsStore::writeInt(const QString& key, const QString& name, int32_t value) {
  return d->modify([&] {
    Value* v = d->findOrAddValue(key, name);
    v->isNumber = true;
    v->text.clear();
    v->number = value;
    return true;
  });
}

bool SettingsStore::deleteValue(const QString& key, const QString& name) {
  bool found = false;
  const bool ok = d->modify([&] {
    Key* k = d->findKey(key);
    if (!k) return false;
    const auto before = k->values.size();
    std::erase_if(k->values, [&](const Value& v) { return sameName(v.name, name); });
    found = k->values.size() != before;
    return found;
  });
  return ok && found;
}

bool SettingsStore::deleteKey(const QString& key) {
  bool found = false;
  const bool ok = d->modify([&] {
    const QString k = normaliseKey(key);
    const QString prefix = k + '\\';
    const auto before = d->keys.size();
    std::erase_if(d->keys, [&](const Key& e) {
      return sameName(e.path, k) || e.path.startsWith(prefix, Qt::CaseInsensitive);
    });
    found = d->keys.size() != before;
    return found;
  });
  return ok && found;
}

QStringList SettingsStore::valueNames(const QString& key) const {
  std::lock_guard guard(d->mutex);
  d->refresh();
  QStringList names;
  if (const Key* k = d->findKey(key))
    for (const Value& v : k->values) names << v.name;
  return names;
}

QStringList SettingsStore::subKeys(const QString& key) const {
  std::lock_guard guard(d->mutex);
  d->refresh();
  const QString prefix = normaliseKey(key).isEmpty() ? QString() : normaliseKey(key) + '\\';
  QStringList names;
  for (const Key& k : d->keys) {
    if (!k.path.startsWith(prefix, Qt::CaseInsensitive)) continue;
    const QString child = k.path.mid(prefix.size()).section('\\', 0, 0);
    if (child.isEmpty()) continue;
    bool seen = false;
    for (const QString& n : names) seen = seen || sameName(n, child);
    if (!seen) names << child;
  }
  return names;
}

bool SettingsStore::keyExists(const QString& key) const {
  std::lock_guard guard(d->mutex);
  d->refresh();
  const QString k = normaliseKey(key);
  for (const Key& e : d->keys)
    if (sameName(e.path, k) || e.path.startsWith(k + '\\', Qt::CaseInsensitive)) return true;
  return false;
}

}  // namespace platform
