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

TEST(LargeMemory, SpareMemoryGoesToTheNextTakeOfItsSizeAsItWasLeft) {
  // A size no other test takes, so that the spare found is the one given here.
  const std::size_t size = (std::size_t(3) << 20) + 123;
  auto* first = static_cast<unsigned char*>(platform::takeSpare(size));
  std::memset(first, 0x5A, size);
  platform::giveSpare(first, size);
  // Another size does not get it; the same size does, without clearing it again.
  auto* other = static_cast<unsigned char*>(platform::takeSpare(size + 8));
  EXPECT_NE(other, first);
  std::memset(other, 0, size + 8);
  auto* again = static_cast<unsigned char*>(platform::takeSpare(size));
  EXPECT_EQ(again, first);
  EXPECT_EQ(again[0], 0x5A);
  EXPECT_EQ(again[size - 1], 0x5A);
  platform::giveSpare(other, size + 8);
  platform::giveSpare(again, size);
  // Released spares go back to the system: the next take of the size is fresh memory.
  platform::releaseSpares();
  auto* fresh = static_cast<unsigned char*>(platform::takeSpare(size));
  EXPECT_EQ(fresh[0], 0);
  EXPECT_EQ(fresh[size - 1], 0);
  platform::giveSpare(fresh, size);
  // Sizes the heap serves, and those between the heap and the mapped ones, are usable
  // to their last byte and go back without harm.
  for (const std::size_t bytes : {std::size_t(1), std::size_t(4000), std::size_t(300) << 10}) {
    SCOPED_TRACE(bytes);
    auto* memory = static_cast<unsigned char*>(platform::takeSpare(bytes));
    std::memset(memory, 0x11, bytes);
    EXPECT_EQ(memory[bytes - 1], 0x11);
    platform::giveSpare(memory, bytes);
  }
}
