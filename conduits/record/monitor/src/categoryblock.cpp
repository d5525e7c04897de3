/*
 * Converts between the category block at the start of a database's app info and a category
 * manager. Dirty flags, fixed-width names and one-byte ids are placed by slot index. Reading
 * replaces the manager's categories; writing rebuilds the block but keeps bytes that follow it.
 */
#include "conduitmonitor/categoryblock.h"

#include <memory>

#include "conduitmonitor/codes.h"
#include "platform/bytes.h"
#include "platform/codepage.h"

namespace conduitmonitor {

namespace {
constexpr int kNames = 2;
constexpr int kNameSize = 16;
// The ids follow the names: 2 + 16 * 16 = 258. Slot 3 has its name at byte 50 and its id at 261.
constexpr int kIds = 258;
}  // namespace

void readCategoryBlock(const QByteArray& block, rectables::CCategoryMgr& categories) {
  categories.DeleteAllCategories();
  // A block that ends before the ids gives id 0 instead of a read past its end.
  const auto byte = [&](int at) { return at < block.size() ? static_cast<uint8_t>(block[at]) : 0; };
  const uint16_t flags = platform::ByteReader(block, platform::ByteOrder::BigEndian).peekU16();
  for (int i = 0; i < rectables::kMaxCategories; ++i) {
    const int start = kNames + i * kNameSize;
    if (start >= block.size()) break;
    const int room = std::min(kNameSize, static_cast<int>(block.size()) - start);
    // A name that fills its field has no NUL, so the search is bounded by the field or block end.
    const int length = static_cast<int>(qstrnlen(block.constData() + start, static_cast<size_t>(room)));
    if (length == 0) continue;
    const QString name = platform::fromCp1252(block.constData() + start, length);
    auto cat = std::make_unique<rectables::CCategory>(i, byte(kIds + i), name);
    cat->SetNameDirty((flags >> i) & 1);
    categories.Add(std::move(cat));  // a refused one is dropped
  }
}

void writeCategoryBlock(const rectables::CCategoryMgr& categories, QByteArray& block) {
  if (block.size() < kCategoryBlockSize) block.append(QByteArray(kCategoryBlockSize - block.size(), '\0'));
  // Wipes names and ids of slots no longer in use, and leaves every dirty flag clear.
  std::fill(block.begin(), block.begin() + kCategoryBlockSize, '\0');
  for (int p = 0; p < categories.GetCount(); ++p) {
    const rectables::CCategory* cat = categories.GetAt(p);
    const int index = cat->GetIndex();
    if (index < 0 || index >= rectables::kMaxCategories) continue;
    const QByteArray name = platform::toCp1252(cat->GetName()).left(rectables::kMaxCategoryName);
    std::copy(name.begin(), name.end(), block.begin() + kNames + index * kNameSize);
    block[kIds + index] = static_cast<char>(cat->GetID() & 0xFF);
  }
}

long categoriesFromAppInfo(const QByteArray& block, rectables::CCategoryMgr& categories) {
  // An empty block passes and yields no categories; a partial one is refused before the manager is
  // touched.
  if (!block.isEmpty() && block.size() < kCategoryBlockSize) return kErrNoAppInfoToRead;
  readCategoryBlock(block, categories);
  return 0;
}

long categoriesToAppInfo(const rectables::CCategoryMgr& categories, QByteArray& block) {
  writeCategoryBlock(categories, block);
  return 0;
}

}  // namespace conduitmonitor
