#pragma once
// The wizard's data file, Enrolix.dat in the data folder: the owner's answers shared by
// every product (the default list), one field list per product, and the code of the
// product that was current when the file was last saved.
//
// The file is a run of records: a little-endian 16-bit type, a 16-bit length counting
// the whole record, then the body (1 field: tag and value bytes; 2 format: 16-bit
// value; 3 product start: maker and product codes; 4 product end; 5 status: product code
// and 16 zero bytes). Fields after a product start belong to that product until its end;
// the others to the default list.
//
// Reading is defensive: a record shorter than its type needs, a length below 4 or past
// the data, a file over 60000 bytes or one that cannot be read ends the walk with a log
// line naming the file and the offset; what was read is kept, and the file is copied to
// Enrolix.dat.bad before the first save replaces it (no save happens when that copy
// cannot be made). Saving writes the whole file atomically and privately (mode 0600),
// and only over a file that exists and may be written.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "regwizard/data/fieldlist.h"
#include "regwizard/data/regwizard_data_export.h"
#include "regwizard/data/smartfile.h"

namespace regwizard::data {

class REGWIZARD_DATA_EXPORT RegFile : public SmartFile {
 public:
  static constexpr qsizetype kMaxBytes = 60000;
  static constexpr uint16_t kFormat = 256;
  enum RecordType : uint16_t { kFieldRecord = 1, kFormatRecord, kProductStart, kProductEnd, kStatusRecord };
  // The shortest whole record of a type (the 4-byte head included).
  static int minimumLength(uint16_t type);

  // dataHome()/Enrolix.dat.
  static QString defaultPath();
  explicit RegFile(QString path = defaultPath());

  // Creates the file, empty (and its folder, private), when it does not exist.
  bool open();
  // Reads the file and walks its records into fresh lists; false when nothing could be
  // read or the walk ended early (damage() says why).
  bool load();
  // Walks records from bytes into fresh lists (what load does with the file's first
  // 60000 bytes); false when the walk ended early.
  bool parse(QByteArrayView bytes);

  // The list of this product (its "MFGR" and "PROD" values' first four characters equal
  // the codes), made with just those two fields when new; the product becomes current.
  FieldList& productList(QByteArrayView manufacturer, QByteArrayView product);
  // True when the file was last saved while this product was current.
  bool check() const;
  // Every page value into the default list; the header fields into the list of the
  // product they name ("MFGR" and "PROD"; none when either is missing); then save().
  bool remember(const FieldList& pageValues, const FieldList& headerFields);
  // load(), then every field of the default list into the page values.
  void prefill(FieldList& pageValues);
  // Writes format, status, each product with both codes, the default fields.
  bool save();
  // The bytes save() writes.
  QByteArray serialise() const;

  const FieldList& defaultList() const { return defaultList_; }
  // The product lists in file order.
  std::vector<const FieldList*> productLists() const;
  uint16_t format() const { return format_; }
  const std::optional<QByteArray>& storedProductCode() const { return storedCode_; }
  const std::optional<QByteArray>& currentProductCode() const { return currentCode_; }
  // Why the last load ended early; empty when it read the whole file.
  const QString& damage() const { return damage_; }

 private:
  FieldList* findProduct(const QByteArray& manufacturer, const QByteArray& product);
  void walkEnds(qsizetype offset, const QString& why);
  bool keepDamagedCopy();

  FieldList defaultList_;
  std::vector<std::unique_ptr<FieldList>> products_;
  std::optional<QByteArray> storedCode_;
  std::optional<QByteArray> currentCode_;
  uint16_t format_ = 0;
  QString damage_;
  bool damagedCopyKept_ = false;
};

}  // namespace regwizard::data
