/*
 * Turns the category part of an application info block into a CategoryBlock value and back, and
 * applies the edits a person makes to it. An index counts as in use when its name is not empty,
 * and the lookup and the edits rely on that. Edits change only the value in memory, so a caller
 * parses the block, edits it and stores the result of toBytes itself.
 */
#include "handheld/categories.h"

#include "platform/bytes.h"

namespace handheld {

namespace {
constexpr int kNamesAt = 2;
constexpr int kIdsAt = 258;

// A NUL inside the name is refused because parse ends a name at the first one and would lose the
// rest.
bool validName(const QByteArray& name) {
  return !name.isEmpty() && name.size() <= kMaxCategoryNameLength && !name.contains('\0');
}
}  // namespace

CategoryBlock CategoryBlock::parse(const QByteArray& appInfo) {
  CategoryBlock b;
  const qsizetype size = appInfo.size();
  b.renamed = platform::ByteReader(appInfo, platform::ByteOrder::BigEndian).peekU16();  // 0 when cut short
  for (int i = 0; i < 16; ++i) {
    const qsizetype at = kNamesAt + qsizetype(i) * kCategoryNameSize;
    if (at >= size) break;
    const QByteArray field = appInfo.mid(at, kCategoryNameSize);
    const qsizetype nul = field.indexOf('\0');
    // At most 15 characters count, even when the field has no NUL.
    b.names[i] = field.left(qMin<qsizetype>(nul < 0 ? field.size() : nul, kMaxCategoryNameLength));
  }
  for (int i = 0; i < 16 && kIdsAt + i < size; ++i) b.ids[i] = quint8(appInfo[kIdsAt + i]);
  if (size > kCategoryBlockSize) b.rest = appInfo.mid(kCategoryBlockSize);
  return b;
}

QByteArray CategoryBlock::toBytes() const {
  platform::ByteWriter out(platform::ByteOrder::BigEndian);
  out.reserve(kCategoryBlockSize + rest.size());
  out.u16(renamed);
  for (const QByteArray& name : names) {
    // The cut to 15 bytes leaves room for at least one NUL; a 4-byte name is followed by 12.
    const QByteArray n = name.left(kMaxCategoryNameLength);
    out.bytes(n);
    out.zeros(kCategoryNameSize - n.size());
  }
  for (const quint8 id : ids) out.u8(id);
  out.bytes(rest);
  return out.take();
}

int CategoryBlock::indexOf(const QByteArray& name) const {
  for (int i = 0; i < 16; ++i) {
    if (!names[i].isEmpty() && names[i] == name) return i;
  }
  return -1;
}

int CategoryBlock::add(const QByteArray& name) {
  if (!validName(name) || indexOf(name) >= 0) return -1;
  for (int i = 1; i < 16; ++i) {
    if (!names[i].isEmpty()) continue;
    // Ids made on the handheld lie in 128..255 and are unique in the block.
    quint8 id = 128;
    // The ids are in no order, so each clash starts the scan again: with 129 and 128 taken, id
    // goes 128, 129, 130. At most 15 names are in use here, so the search ends by 143.
    for (bool used = true; used;) {
      used = false;
      for (int k = 0; k < 16; ++k) {
        if (!names[k].isEmpty() && ids[k] == id) {
          used = true;
          ++id;
          break;
        }
      }
    }
    names[i] = name;
    ids[i] = id;
    renamed |= quint16(1u << i);
    return i;
  }
  return -1;
}

bool CategoryBlock::rename(int index, const QByteArray& name) {
  if (index < 0 || index >= 16 || names[index].isEmpty() || !validName(name)) return false;
  const int other = indexOf(name);
  if (other >= 0 && other != index) return false;
  names[index] = name;
  renamed |= quint16(1u << index);
  return true;
}

bool CategoryBlock::remove(int index) {
  // Index 0 cannot be removed, as the records of removed categories go there.
  if (index <= 0 || index >= 16 || names[index].isEmpty()) return false;
  names[index].clear();
  ids[index] = 0;
  renamed |= quint16(1u << index);
  return true;
}

}  // namespace handheld
