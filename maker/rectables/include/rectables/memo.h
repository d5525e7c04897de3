#pragma once
// The memo table.
#include <QByteArrayView>

#include "rectables/basetable.h"
#include "rectables/rectables_export.h"

namespace rectables {

constexpr uint32_t kMemoFileMagic = 0x454D0100;  // bytes 00 01 4D 45

class RECTABLES_EXPORT CMemoTable : public CBaseTable {
 public:
  CMemoTable();
  ~CMemoTable() override;

 protected:
  detail::Kind TableKind() const override;
  std::shared_ptr<detail::RowBase> NewRow() const override;
  uint32_t FileMagic() const override { return kMemoFileMagic; }
  QByteArray FileKindName() const override { return "Memo"; }
};

class RECTABLES_EXPORT CMemoRecord : public CBaseRecord {
 public:
  CMemoRecord(CMemoTable* table, int flag = 1);
  CMemoRecord(CMemoTable& table, int flag = 1) : CMemoRecord(&table, flag) {}
  QString GetMemo() const;
  void GetMemo(QString& out) const { out = GetMemo(); }
  void SetMemo(QString text);
  // Sets the memo from UTF-8 bytes without making a string (a converter's records).
  void SetMemoUtf8(QByteArrayView utf8);

 protected:
  detail::Kind RecordKind() const override;
};

using CMemoIterator = CBaseIterator;

}  // namespace rectables
