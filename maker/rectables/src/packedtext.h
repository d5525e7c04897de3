#pragma once
// The texts of a row held as the table files hold a text: its length (the archive string
// form) and its UTF-8 bytes, decoded each time one is read. A row costs a pointer per
// text instead of a heap string: a table of a hundred thousand imported or loaded rows
// then holds its texts in about the room they take in its file.
//
// Where the bytes lie: a loaded row's texts in the loaded file, a text set on a row of a
// table in that table's arena (both kept alive by the row's block, see rowdata.h), and a
// text set on a row outside any table, or copied from another row, in bytes of its own.
//
// Thread rule: like its table, one thread at a time (setting a text writes the arena).
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace rectables::detail {

// Bytes for the texts set on the rows of one table. Bytes are only added: a text set
// again leaves its old bytes until the arena goes with the table's rows (a reload, a
// purge of every row, the table's end, and no row of it is held any more).
class TextArena {
 public:
  // Room for at least `bytes` bytes, valid until commit or the next room call.
  char* room(size_t bytes) {
    if (m_next && bytes <= static_cast<size_t>(m_end - m_next)) return m_next;
    return newChunk(bytes);
  }
  // Keeps the first `used` bytes of the last room handed out.
  void commit(size_t used) { m_next += used; }
  // A copy of a text's stored form (see viewRun) in the arena.
  const char* copyRun(const char* run);

 private:
  char* newChunk(size_t bytes);
  std::vector<std::unique_ptr<char[]>> m_chunks;
  char* m_next = nullptr;  // the free bytes of the last chunk
  char* m_end = nullptr;
  size_t m_nextChunk = 4096;
};

// A text's stored form at `run`: its length and where its UTF-8 bytes begin.
struct RunView {
  const char* bytes;
  size_t size;
};
RunView viewRun(const char* run);
// The longest stored form of a text of n UTF-16 units.
constexpr size_t maxRunSize(size_t units) { return 7 + 3 * units; }
// Writes the stored form of the text at out (room for maxRunSize); gives its size.
size_t writeRun(QStringView text, char* out);
// True when the run's bytes and the text's stored form are the same text.
bool runHolds(const char* run, QStringView text);
// The stored form of UTF-8 bytes at out (room for maxRunSize(0) more than the bytes).
size_t writeLongUtf8Run(QByteArrayView utf8, char* out);
inline size_t writeUtf8Run(QByteArrayView utf8, char* out) {
  const auto n = static_cast<size_t>(utf8.size());
  // The one-byte length form of nearly every text.
  if (n >= 0xFF) return writeLongUtf8Run(utf8, out);
  out[0] = static_cast<char>(n);
  if (n > 0) std::memcpy(out + 1, utf8.data(), n);
  return n + 1;
}
bool runIsUtf8(const char* run);
// What bytes handed in as UTF-8 hold: plain ASCII, other UTF-8, or bytes that are not
// UTF-8.
enum class Utf8Form { Ascii, Wide, Invalid };
Utf8Form utf8Form(QByteArrayView bytes);
// True when the run holds exactly these bytes.
bool sameLongRunBytes(const char* run, QByteArrayView utf8);
inline bool sameRunBytes(const char* run, QByteArrayView utf8) {
  const auto n = static_cast<unsigned char>(run[0]);
  if (n == 0xFF) return sameLongRunBytes(run, utf8);
  return n == utf8.size() && std::memcmp(run + 1, utf8.data(), n) == 0;
}
// True when both runs are stored alike, byte for byte.
bool sameRunForm(const char* a, const char* b);
// sameRunForm, with the one-byte length form of nearly every text compared in place.
inline bool sameStoredForm(const char* a, const char* b) {
  const auto n = static_cast<unsigned char>(a[0]);
  if (n < 0xFF) return n == static_cast<unsigned char>(b[0]) && std::memcmp(a + 1, b + 1, n) == 0;
  return sameRunForm(a, b);
}

template <size_t N>
class PackedTexts {
  static_assert(N <= 8, "one bit a text marks the texts with bytes of their own");

 public:
  PackedTexts() = default;
  ~PackedTexts() { release(); }
  // A copy holds bytes of its own: it never points into another row's block.
  PackedTexts(const PackedTexts& o) { copyFrom(o); }
  PackedTexts& operator=(const PackedTexts& o) {
    if (this != &o) {
      release();
      copyFrom(o);
    }
    return *this;
  }

  // Copies o's texts. With an arena (that of the table the row is in) the bytes go
  // there, else into bytes of the row's own; a text already equal stays where it is.
  void assign(const PackedTexts& o, TextArena* arena) {
    if (!arena) {
      *this = o;
      return;
    }
    if (this == &o) return;
    for (size_t i = 0; i < N; ++i) {
      const char* from = o.m_run[i];
      if (m_run[i] == from || (m_run[i] && from && sameStoredForm(m_run[i], from))) continue;
      dropOwn(i);
      m_run[i] = from ? arena->copyRun(from) : nullptr;
    }
  }

  QString get(size_t i) const {
    if (!m_run[i]) return {};
    const RunView v = viewRun(m_run[i]);
    return QString::fromUtf8(v.bytes, static_cast<qsizetype>(v.size));
  }
  bool isEmpty(size_t i) const { return !m_run[i]; }
  // The stored form of text i, or null for an empty text.
  const char* run(size_t i) const { return m_run[i]; }

  // Text i from a loaded file's bytes (the stored form at run, or null for none).
  void setFileRun(size_t i, const char* run) {
    dropOwn(i);
    m_run[i] = run;
  }
  // Sets text i; false when it held that text already. With an arena the bytes go there,
  // else into bytes of the row's own.
  bool set(size_t i, QStringView text, TextArena* arena) {
    if (m_run[i] ? runHolds(m_run[i], text) : text.isEmpty()) return false;
    if (text.isEmpty()) {
      dropOwn(i);
      m_run[i] = nullptr;
      return true;
    }
    const size_t most = maxRunSize(static_cast<size_t>(text.size()));
    if (arena) {
      char* at = arena->room(most);
      arena->commit(writeRun(text, at));
      dropOwn(i);
      m_run[i] = at;
    } else {
      auto own = std::make_unique<char[]>(most);
      writeRun(text, own.get());
      dropOwn(i);
      m_run[i] = own.release();
      m_own |= static_cast<uint8_t>(1u << i);
    }
    return true;
  }

  // Sets text i from bytes that are already UTF-8 (an import's plain ASCII), as set does.
  bool setUtf8(size_t i, QByteArrayView utf8, TextArena* arena) {
    if (m_run[i] ? sameRunBytes(m_run[i], utf8) : utf8.isEmpty()) return false;
    // Bytes that are not UTF-8, or a run from a damaged file, are compared as texts. A
    // damaged run reads with replacement characters, so it differs from any ASCII text.
    const Utf8Form form = utf8Form(utf8);
    if (form == Utf8Form::Invalid || (form == Utf8Form::Wide && m_run[i] && !runIsUtf8(m_run[i])))
      return set(i, QString::fromUtf8(utf8), arena);
    if (utf8.isEmpty()) {
      dropOwn(i);
      m_run[i] = nullptr;
      return true;
    }
    const size_t most = maxRunSize(0) + static_cast<size_t>(utf8.size());
    char* at = arena ? arena->room(most) : new char[most];
    const size_t used = writeUtf8Run(utf8, at);
    dropOwn(i);
    m_run[i] = at;
    if (arena)
      arena->commit(used);
    else
      m_own |= static_cast<uint8_t>(1u << i);
    return true;
  }

  bool operator==(const PackedTexts& o) const {
    for (size_t i = 0; i < N; ++i)
      if (!sameText(m_run[i], o.m_run[i])) return false;
    return true;
  }

 private:
  static bool sameText(const char* a, const char* b);
  void dropOwn(size_t i) {
    if (m_own & (1u << i)) delete[] m_run[i];
    m_own &= static_cast<uint8_t>(~(1u << i));
  }
  void release() {
    for (size_t i = 0; i < N; ++i) dropOwn(i);
  }
  void copyFrom(const PackedTexts& o) {
    for (size_t i = 0; i < N; ++i) {
      m_run[i] = nullptr;
      if (!o.m_run[i]) continue;
      const RunView v = viewRun(o.m_run[i]);
      const size_t size = static_cast<size_t>(v.bytes - o.m_run[i]) + v.size;
      auto own = std::make_unique<char[]>(size);
      std::copy(o.m_run[i], o.m_run[i] + size, own.get());
      m_run[i] = own.release();
      m_own |= static_cast<uint8_t>(1u << i);
    }
  }

  const char* m_run[N] = {};
  uint8_t m_own = 0;
};

bool sameRunText(const char* a, const char* b);

template <size_t N>
bool PackedTexts<N>::sameText(const char* a, const char* b) {
  return sameRunText(a, b);
}

}  // namespace rectables::detail
