/*
 * Keeps a settings file and a tree of its contents in memory, and serves reads from the tree after
 * checking whether the file has changed. Single writes and larger edits alike go through one batch
 * routine: it takes the file lock, reads the file afresh, lets an editor change the tree and
 * writes the result only if something changed. The tree must match the recorded stamp of the file;
 * where a batch leaves them apart, loadedOnce is cleared so that the next look reads the file
 * again.
 */
#include "platform/settings.h"

#include <sys/stat.h>

#include <QFile>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/atomicfile.h"
#include "platform/filelock.h"
#include "platform/paths.h"
#include "platformlog.h"
#include "settingsformat.h"

// Every change is a read-modify-write under a lock file beside the settings file, so two
// programs never lose each other's values; the file itself is replaced atomically.

namespace platform {
namespace {

// The longest wait for another program's lock. The store's own mutex is held meanwhile, so reads
// on other threads wait too.
constexpr int kLockWaitMs = 5000;

// Identity of the file as last read: a rename by another writer changes the inode.
struct Stamp {
  ino_t inode = 0;
  time_t sec = 0;
  long nsec = 0;
  // No file has size -1, so a default stamp does not match one that exists.
  off_t size = -1;
  bool operator==(const Stamp&) const = default;
};

}  // namespace

struct SettingsStore::Impl {
  QString path;
  detail::SettingsTree tree;
  QString damage;       // why the file cannot be read; empty when it can
  QString changeError;  // why the last change failed; empty after one that worked
  Stamp loaded;
  bool loadedOnce = false;
  // Seen as true only by the thread running the batch, since other threads wait at the mutex.
  bool inBatch = false;
  // Recursive, so that a batch function calling back into the store reaches the inBatch check
  // instead of deadlocking on its own thread.
  mutable std::recursive_mutex mutex;

  // Reloads the file when it changed since the last look (or always, when forced).
  void refresh(bool force = false) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
      const int err = errno;
      tree.keys.clear();
      loadedOnce = true;
      loaded = Stamp{};
      // A missing file counts as empty settings, not as damage, so a first write can go ahead. Any
      // other error blocks writes.
      damage = err == ENOENT ? QString()
                             : QStringLiteral("The settings file %1 cannot be read: %2")
                                   .arg(path, QString::fromLocal8Bit(std::strerror(err)));
      return;
    }
    // The stamp is taken before the read: if the file is replaced in between, the old stamp will
    // not match at the next look and the file is read again.
    const Stamp now{st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_size};
    // An unchanged file keeps the last damage text as well as the tree, so a bad file is not
    // parsed again on each read.
    if (!force && loadedOnce && now == loaded) return;
    loadedOnce = true;
    loaded = now;
    QByteArray bytes;
    QString problem;
    if (!readWholeFile(path, &bytes, &problem)) {
      tree.keys.clear();
      damage = problem;
      return;
    }
    if (!detail::parseSettings(bytes, &tree, &problem)) {
      // With the tree emptied, readers get their defaults, and the damage text keeps runBatch from
      // overwriting the file.
      tree.keys.clear();
      damage = QStringLiteral("The settings file %1 is damaged: %2").arg(path, problem);
      return;
    }
    damage.clear();
  }

  // Records and logs the reason, and returns false so that a caller can fail in a single
  // statement.
  bool failChange(const QString& why) {
    changeError = why;
    qCWarning(lcPlatform, "%s", qPrintable(why));
    return false;
  }
};

namespace {
std::mutex g_instanceMutex;
std::unique_ptr<SettingsStore> g_instance;
}  // namespace

SettingsStore& SettingsStore::instance() {
  std::lock_guard guard(g_instanceMutex);
  if (!g_instance) g_instance = std::make_unique<SettingsStore>(settingsFilePath());
  // The mutex covers making the store, not its use: the reference outlives the guard.
  return *g_instance;
}

// References from instance() dangle after this, so none may still be in use. The next instance()
// call works out the path anew.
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

bool SettingsStore::isDamaged() const {
  std::lock_guard guard(d->mutex);
  d->refresh();
  return !d->damage.isEmpty();
}

QString SettingsStore::errorString() const {
  std::lock_guard guard(d->mutex);
  d->refresh();
  // Damage to the file comes before a failed change, and a later successful change clears the
  // latter.
  return d->damage.isEmpty() ? d->changeError : d->damage;
}

// Runs apply on the tree and saves the outcome as one write. Returns true if the file was written
// or there was nothing to write, a cancelled batch included; false leaves the reason in
// changeError.
bool SettingsStore::runBatch(void (*apply)(void*, SettingsEditor&), void* fn) {
  std::lock_guard guard(d->mutex);
  if (d->inBatch) {
    // The batch's changes are only in memory: a nested write would re-read the file
    // under them and lose them.
    return d->failChange(QStringLiteral("A change of %1 was made inside a batch of changes").arg(d->path));
  }
  // The lock is a separate file because an atomic replacement gives the settings file a new inode,
  // and a lock on the old one would no longer keep others out.
  FileLock lock(d->path + QStringLiteral(".lock"));
  if (!lock.tryLock(kLockWaitMs))
    return d->failChange(
        QStringLiteral("The settings file %1 cannot be changed: %2").arg(d->path, lock.errorString()));
  // Forced even if the stamp matches, so the batch starts from what is on disk now that the lock
  // is held.
  d->refresh(true);
  if (!d->damage.isEmpty()) return d->failChange(d->damage);  // never write over a damaged file

  SettingsEditor editor(d->tree);
  d->inBatch = true;
  // Clears inBatch on each way out, exceptions included; left set, it would make all later changes
  // fail.
  struct Reset {
    Impl* d;
    ~Reset() { d->inBatch = false; }
  } reset{d.get()};
  try {
    apply(fn, editor);
  } catch (...) {
    d->loadedOnce = false;  // the tree holds part of the batch: read the file again
    throw;
  }
  if (editor.cancelled_ || !editor.changed_) {
    // A cancelled batch may have altered the tree already; the next look at the file discards
    // that.
    if (editor.changed_) d->loadedOnce = false;
    d->changeError.clear();
    return true;
  }
  QString writeError;
  if (!writeFileAtomically(d->path, detail::serialiseSettings(d->tree), &writeError)) {
    // The tree now holds changes that the file lacks, so it must not be served to readers.
    d->loadedOnce = false;
    return d->failChange(writeError);
  }
  // Takes the stamp of the file just written, still under the lock, so the next read does not
  // parse again what the tree already holds.
  struct stat st {};
  if (::stat(QFile::encodeName(d->path).constData(), &st) == 0)
    d->loaded = Stamp{st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_size};
  else
    d->loadedOnce = false;
  d->changeError.clear();
  return true;
}

bool SettingsStore::writeString(const QString& key, const QString& name, const QString& value) {
  return edit([&](SettingsEditor& e) { e.writeString(key, name, value); });
}

bool SettingsStore::writeInt(const QString& key, const QString& name, int32_t value) {
  return edit([&](SettingsEditor& e) { e.writeInt(key, name, value); });
}

bool SettingsStore::writeBinary(const QString& key, const QString& name, const QByteArray& value) {
  return edit([&](SettingsEditor& e) { e.writeBinary(key, name, value); });
}

bool SettingsStore::deleteValue(const QString& key, const QString& name) {
  bool found = false;
  // The edit has to stand left of &&, as it sets found. False means either nothing to delete or a
  // failed change; errorString() is empty in the first case.
  return edit([&](SettingsEditor& e) { found = e.deleteValue(key, name); }) && found;
}

bool SettingsStore::deleteKey(const QString& key) {
  bool found = false;
  return edit([&](SettingsEditor& e) { found = e.deleteKey(key); }) && found;
}

// Returns true even if the editor made no key, unlike SettingsEditor::createKey.
bool SettingsStore::createKey(const QString& key) {
  return edit([&](SettingsEditor& e) { e.createKey(key); });
}

SettingsStore::ValueType SettingsStore::valueType(const QString& key, const QString& name) const {
  std::lock_guard guard(d->mutex);
  d->refresh();
  return d->tree.valueType(key, name);
}

bool SettingsStore::contains(const QString& key, const QString& name) const {
  return valueType(key, name) != ValueType::Absent;
}

QString SettingsStore::readString(const QString& key, const QString& name, const QString& def) const {
  std::lock_guard guard(d->mutex);
  d->refresh();
  return d->tree.readString(key, name).value_or(def);
}

// Lets a caller tell an absent value from a stored one: readInt with default 0 gives 0 for both.
std::optional<int32_t> SettingsStore::readIntIfPresent(const QString& key, const QString& name) const {
  std::lock_guard guard(d->mutex);
  d->refresh();
  return d->tree.readIntIfPresent(key, name);
}

int32_t SettingsStore::readInt(const QString& key, const QString& name, int32_t def) const {
  return readIntIfPresent(key, name).value_or(def);
}

QByteArray SettingsStore::readBinary(const QString& key, const QString& name, const QByteArray& def) const {
  std::lock_guard guard(d->mutex);
  d->refresh();
  return d->tree.readBinary(key, name).value_or(def);
}

QStringList SettingsStore::valueNames(const QString& key) const {
  std::lock_guard guard(d->mutex);
  d->refresh();
  return d->tree.valueNames(key);
}

QStringList SettingsStore::subKeys(const QString& key) const {
  std::lock_guard guard(d->mutex);
  d->refresh();
  return d->tree.subKeys(key);
}

bool SettingsStore::keyExists(const QString& key) const {
  std::lock_guard guard(d->mutex);
  d->refresh();
  return d->tree.keyExists(key);
}

// ---------------------------------------------------------------------------------------

SettingsEditor::ValueType SettingsEditor::valueType(const QString& key, const QString& name) const {
  // The editor goes straight to the tree, with no lock or refresh, because runBatch holds both
  // locks. It therefore sees the batch's own earlier changes.
  return tree_.valueType(key, name);
}

bool SettingsEditor::contains(const QString& key, const QString& name) const {
  return tree_.valueType(key, name) != ValueType::Absent;
}

QString SettingsEditor::readString(const QString& key, const QString& name, const QString& def) const {
  return tree_.readString(key, name).value_or(def);
}

int32_t SettingsEditor::readInt(const QString& key, const QString& name, int32_t def) const {
  return tree_.readIntIfPresent(key, name).value_or(def);
}

std::optional<int32_t> SettingsEditor::readIntIfPresent(const QString& key, const QString& name) const {
  return tree_.readIntIfPresent(key, name);
}

QByteArray SettingsEditor::readBinary(const QString& key, const QString& name, const QByteArray& def) const {
  return tree_.readBinary(key, name).value_or(def);
}

QStringList SettingsEditor::valueNames(const QString& key) const { return tree_.valueNames(key); }

QStringList SettingsEditor::subKeys(const QString& key) const { return tree_.subKeys(key); }

bool SettingsEditor::keyExists(const QString& key) const { return tree_.keyExists(key); }

void SettingsEditor::writeString(const QString& key, const QString& name, const QString& value) {
  // changed_ is set only when the tree reports a change and is not reset here; if it stays false,
  // runBatch leaves the file untouched.
  if (tree_.writeString(key, name, value)) changed_ = true;
}

void SettingsEditor::writeInt(const QString& key, const QString& name, int32_t value) {
  if (tree_.writeInt(key, name, value)) changed_ = true;
}

void SettingsEditor::writeBinary(const QString& key, const QString& name, const QByteArray& value) {
  if (tree_.writeBinary(key, name, value)) changed_ = true;
}

bool SettingsEditor::deleteValue(const QString& key, const QString& name) {
  const bool found = tree_.deleteValue(key, name);
  if (found) changed_ = true;
  return found;
}

bool SettingsEditor::deleteKey(const QString& key) {
  const bool found = tree_.deleteKey(key);
  if (found) changed_ = true;
  return found;
}

bool SettingsEditor::createKey(const QString& key) {
  // Unlike the store's createKey, this passes on whether the tree made the key.
  const bool made = tree_.createKey(key);
  if (made) changed_ = true;
  return made;
}

}  // namespace platform
