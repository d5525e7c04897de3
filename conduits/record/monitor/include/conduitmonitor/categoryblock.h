#pragma once
// The category part of a record database's application info block (big-endian):
//   0    2       name-changed flags, bit i = category i renamed on the handheld
//   2    16x16   names, NUL-padded, at most 15 characters (16 without terminator read as
//                16 bytes at most)
//   258  16      ids, one byte per index
//   274  ...     the application's own data, kept as read
// Names are the handheld's Windows-1252 bytes.
#include <QByteArray>

#include "rectables/category.h"

namespace conduitmonitor {

constexpr int kCategoryBlockSize = 274;

// Every index whose name field is not empty becomes a category (index, name, id,
// name-changed flag from its bit); categories the list refuses are dropped. A block
// shorter than 274 bytes is read within its bytes. The list is emptied first.
void readCategoryBlock(const QByteArray& block, rectables::CCategoryMgr& categories);
// Flags cleared, names and ids cleared, then each category's name (cut to 15 bytes) and
// id at its index; bytes from 274 on kept. The block grows to 274 bytes when shorter.
void writeCategoryBlock(const rectables::CCategoryMgr& categories, QByteArray& block);

// As the converters use them: a block shorter than 274 bytes but not empty is damaged
// (4110); an empty one is a database without categories yet. Writing keeps the bytes
// from 274 on.
long categoriesFromAppInfo(const QByteArray& block, rectables::CCategoryMgr& categories);
long categoriesToAppInfo(const rectables::CCategoryMgr& categories, QByteArray& block);

}  // namespace conduitmonitor
