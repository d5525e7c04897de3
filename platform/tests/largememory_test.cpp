#include <gtest/gtest.h>

#include <QString>
#include <cstring>
#include <vector>

#include "platform/largememory.h"

using platform::LargeAllocator;

TEST(LargeMemory, EverySizeIsUsableToItsLastByteAndGoesBack) {
  // Heap sizes, the first mapped size, and mapped sizes that are not whole large pages.
  for (const std::size_t size : {std::size_t(1), std::size_t(4096), (std::size_t(1) << 20) - 1,
                                 std::size_t(1) << 20, (std::size_t(2) << 20) + 1, std::size_t(5) << 20}) {
    SCOPED_TRACE(size);
    auto* bytes = static_cast<unsigned char*>(platform::allocateLarge(size));
    ASSERT_NE(bytes, nullptr);
    std::memset(bytes, 0xA5, size);
    EXPECT_EQ(bytes[0], 0xA5);
    EXPECT_EQ(bytes[size - 1], 0xA5);
    platform::releaseLarge(bytes, size);
  }
}

TEST(LargeMemory, ContainersKeepTheirContentAcrossGrowthAndMakeObjectsProperly) {
  // A byte buffer sized before it is written, then grown past the mapped size.
  std::vector<char, LargeAllocator<char>> bytes;
  bytes.resize(std::size_t(3) << 20);
  bytes.front() = 'a';
  bytes.back() = 'z';
  const std::size_t oldLast = bytes.size() - 1;
  bytes.resize(std::size_t(9) << 20);
  EXPECT_EQ(bytes.front(), 'a');
  EXPECT_EQ(bytes[oldLast], 'z');
  bytes.resize(10);
  EXPECT_EQ(bytes.front(), 'a');

  // Objects made without a value are made as with T(), however large the vector is.
  for (const std::size_t count : {std::size_t(16), std::size_t(200000)}) {
    std::vector<QString, LargeAllocator<QString>> texts(count);
    EXPECT_TRUE(texts.front().isNull());
    EXPECT_TRUE(texts.back().isNull());
    texts.back() = QStringLiteral("last");
    texts.push_back(QStringLiteral("more"));
    EXPECT_EQ(texts[count - 1], QStringLiteral("last"));
    EXPECT_EQ(texts.back(), QStringLiteral("more"));
  }
}
