/*
 * Decodes an image file and compares it field by field with a handheld database. Differences are
 * mostly EXPECTs, so one call reports many of them; decoding and the entry counts are ASSERTs
 * because the loops after them index the image by the database's positions. A resource database
 * returns before the record part.
 */
#include "imagecheck.h"

#include <gtest/gtest.h>

#include "handheld/device.h"
#include "hdbimage/image.h"

namespace conduittest {

void expectImageOf(const QString& path, const handheld::Database& db, ImageCheck check) {
  const quint8 ignored = check.ignoredRecordAttributes;
  SCOPED_TRACE(path.toStdString());
  hdbimage::Image img;
  QString error;
  ASSERT_EQ(hdbimage::readImageFile(path, &img, &error), 0u) << error.toStdString();
  const handheld::DatabaseInfo& info = db.info();
  EXPECT_EQ(img.name, info.name);
  EXPECT_EQ(img.attributes & ~0x0008, info.attributes & ~0x0008);
  EXPECT_EQ(img.version, info.version);
  if (check.dates) {
    EXPECT_EQ(img.created, info.created);
    EXPECT_EQ(img.modified, info.modified);
  }
  EXPECT_EQ(img.type, info.type);
  EXPECT_EQ(img.creator, info.creator);
  EXPECT_EQ(img.appInfo, db.appInfo());
  EXPECT_EQ(img.sortInfo, db.sortInfo());
  if (db.isResourceDb()) {
    ASSERT_EQ(img.resources.size(), db.entryCount());
    for (int i = 0; i < db.entryCount(); ++i) {
      EXPECT_EQ(img.resources[i].type, db.resourceAt(i)->type);
      EXPECT_EQ(img.resources[i].id, db.resourceAt(i)->id);
      EXPECT_EQ(img.resources[i].data, db.resourceAt(i)->data);
    }
    return;
  }
  ASSERT_EQ(img.records.size(), db.entryCount());
  for (int i = 0; i < db.entryCount(); ++i) {
    const handheld::Record* r = db.recordAt(i);
    const quint8 high = r->attributes & 0xF0;
    // Only the high four bits count here, the category being compared on its own. With high bits
    // 0x40, a record is expected as 0x40, or as 0xC0 when it is archived.
    const quint8 expected = (r->attributes & handheld::recattr::kArchived) ? quint8(high | 0x80) : high;
    EXPECT_EQ(img.records[i].attributes & ~ignored, expected & ~ignored) << i;
    EXPECT_EQ(img.records[i].category, r->category) << i;
    EXPECT_EQ(img.records[i].uniqueId, r->id) << i;
    EXPECT_EQ(img.records[i].data, r->data) << i;
  }
}

}  // namespace conduittest
