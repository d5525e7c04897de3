/*
 * Tests CategoryBlock, which turns the bytes of a category block into names, ids and rename marks
 * and back. The first two tests feed it raw bytes, complete and cut short; the last edits a block
 * in memory and follows how indexes and marks change.
 */
#include <gtest/gtest.h>

#include "handheld/categories.h"

using namespace handheld;

TEST(CategoryBlock, ParseAndWriteKeepTheLayout) {
  // 274 bytes are 2 of rename bits, 16 names of 16 bytes and 16 ids, so the id of category 2 sits
  // at 258 + 2 = 260.
  QByteArray app(274, '\0');
  app[0] = 0x00;
  app[1] = 0x05;  // categories 0 and 2 renamed
  app.replace(2, 7, "Unfiled");
  app.replace(2 + 16, 8, "Business");
  app.replace(2 + 32, 16, "SixteenCharsLong");  // no NUL: only 15 count
  app[258] = 0;
  app[259] = 1;
  app[260] = 17;
  app += "tail";
  const CategoryBlock b = CategoryBlock::parse(app);
  EXPECT_EQ(b.renamed, 0x0005);
  EXPECT_EQ(b.names[0], QByteArray("Unfiled"));
  EXPECT_EQ(b.names[1], QByteArray("Business"));
  EXPECT_EQ(b.names[2], QByteArray("SixteenCharsLon"));
  EXPECT_EQ(b.ids[2], 17);
  EXPECT_EQ(b.rest, QByteArray("tail"));
  const QByteArray out = b.toBytes();
  ASSERT_EQ(out.size(), 278);
  EXPECT_EQ(out.mid(0, 34), app.mid(0, 34));
  EXPECT_EQ(out.mid(34, 16), QByteArray("SixteenCharsLon").append('\0'));
  EXPECT_EQ(out.mid(50), app.mid(50));
}

TEST(CategoryBlock, ShortBlocksReadWithoutOverrun) {
  // The sizes end inside the bits, the names and the ids; writing fills up to 274.
  for (int size : {0, 1, 2, 17, 257, 260}) {
    QByteArray app(size, 'A');
    const CategoryBlock b = CategoryBlock::parse(app);
    EXPECT_EQ(b.toBytes().size(), 274) << size;
  }
}

TEST(CategoryBlock, HandheldEditsMarkTheIndex) {
  CategoryBlock b;
  b.names[0] = "Unfiled";
  const int travel = b.add("Travel");
  EXPECT_EQ(travel, 1);
  EXPECT_EQ(b.renamed, 0x0002);
  const int food = b.add("Food");
  EXPECT_EQ(food, 2);
  EXPECT_NE(b.ids[travel], b.ids[food]);
  EXPECT_EQ(b.add("Food"), -1);  // used
  EXPECT_EQ(b.add(""), -1);
  EXPECT_EQ(b.add("SixteenCharsLong"), -1);  // too long
  b.renamed = 0;
  EXPECT_TRUE(b.rename(food, "Meals"));
  EXPECT_EQ(b.renamed, 0x0004);
  EXPECT_FALSE(b.rename(food, "Travel"));
  EXPECT_FALSE(b.rename(9, "Nothing here"));
  EXPECT_TRUE(b.remove(travel));
  EXPECT_TRUE(b.names[travel].isEmpty());
  EXPECT_FALSE(b.remove(0));  // Unfiled stays
  EXPECT_EQ(b.indexOf("Meals"), food);
  EXPECT_EQ(b.add("New"), travel);  // the freed index is reused
  // Indexes 0 to 2 are taken, so thirteen more fill the sixteen.
  for (int i = 0; i < 13; ++i) EXPECT_GT(b.add(QByteArray("C") + QByteArray::number(i)), 0);
  EXPECT_EQ(b.add("One too many"), -1);
}
