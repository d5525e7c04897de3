#pragma once
// The category part of a record database's application info block (big-endian):
//   0    2       name-changed flags, bit i = category i renamed on the handheld
//   2    16x16   category names, NUL-padded, at most 15 characters each
//   258  16      category ids, one byte per index
//   274  ...     the application's own data, kept as it is
// Category 0 is "Unfiled" by convention.
#include <QByteArray>
#include <QtGlobal>

namespace handheld {

constexpr int kCategoryBlockSize = 274;
constexpr int kCategoryNameSize = 16;
constexpr int kMaxCategoryNameLength = 15;

struct CategoryBlock {
  quint16 renamed = 0;
  QByteArray names[16];  // empty = no category at that index
  quint8 ids[16] = {};
  QByteArray rest;  // bytes from 274 on

  // A block shorter than 274 bytes reads as empty names with its bytes kept where
  // they fall; nothing is read past its end.
  static CategoryBlock parse(const QByteArray& appInfo);
  QByteArray toBytes() const;  // at least 274 bytes

  // The index of the category with that name (exact bytes), or -1.
  int indexOf(const QByteArray& name) const;

  // What a person does on the handheld; each sets the name-changed bit of the index.
  // add: the first free index from 1 on, a fresh id; -1 when all 15 are taken or the
  // name is empty, too long or already used.
  int add(const QByteArray& name);
  bool rename(int index, const QByteArray& name);
  // Clears the name and id. The caller moves the category's records to Unfiled.
  bool remove(int index);
};

}  // namespace handheld
