#pragma once
// The address table: names, five phone fields with labels, four custom fields.
#include "rectables/basetable.h"
#include "rectables/rectables_export.h"

namespace rectables {

constexpr uint32_t kAddressFileMagic = 0x44410100;  // bytes 00 01 41 44

class RECTABLES_EXPORT CAddressTable : public CBaseTable {
 public:
  CAddressTable();
  ~CAddressTable() override;

  // Phone labels ("Work:", "Home:", ...), by label id 0 .. GetPhoneLabelCount() - 1.
  int GetPhoneLabelCount() const;
  QString GetPhoneLabel(int id) const;  // empty for an unknown id
  // Default label id of phone slot k (1..5); -1 for another k.
  int GetDefaultPhoneLabelID(int k) const;
  // Labels of the custom fields k = 1..4, at most 15 characters.
  QString GetCustomLabel(int k) const;
  long SetCustomLabel(int k, const QString& label);
  // Non-zero: lists by last name, first name; 0: by company, last name.
  int GetListBy() const { return m_nListBy; }
  void SetListBy(int listBy) { m_nListBy = listBy != 0; }

 protected:
  detail::Kind TableKind() const override;
  std::shared_ptr<detail::RowBase> NewRow() const override;
  uint32_t FileMagic() const override { return kAddressFileMagic; }
  QByteArray FileKindName() const override { return "Address"; }
  void WriteExtra(detail::BinWriter& out) const override;
  bool ReadExtra(detail::BinReader& in) override;
  void ResetExtra() override;

 private:
  QString m_customLabels[4];
  int m_nListBy = 1;
};

class RECTABLES_EXPORT CAddressRecord : public CBaseRecord {
 public:
  CAddressRecord(CAddressTable* table, int flag = 1);
  CAddressRecord(CAddressTable& table, int flag = 1) : CAddressRecord(&table, flag) {}

  QString GetName() const;  // last name
  void SetName(QString v);
  QString GetFirst() const;
  void SetFirst(QString v);
  QString GetTitle() const;
  void SetTitle(QString v);
  QString GetCompany() const;
  void SetCompany(QString v);
  QString GetAddress() const;
  void SetAddress(QString v);
  QString GetCity() const;
  void SetCity(QString v);
  QString GetState() const;
  void SetState(QString v);
  QString GetZipCode() const;
  void SetZipCode(QString v);
  QString GetCountry() const;
  void SetCountry(QString v);
  QString GetNote() const;
  void SetNote(QString v);
  int IsNote() const;
  // Phones k = 1..5.
  QString GetPhone(int k) const;
  long SetPhone(int k, QString v);
  int GetPhoneLabelID(int k) const;  // -1 for another k
  long SetPhoneLabelID(int k, int labelId);
  // The phone shown in lists (1..5).
  int GetDisplayPhone() const;
  long SetDisplayPhone(int k);
  // Custom fields k = 1..4.
  QString GetCustom(int k) const;
  long SetCustom(int k, QString v);

 protected:
  detail::Kind RecordKind() const override;

 private:
  detail::AddressRow& addr() const;
};

class RECTABLES_EXPORT CAddressIterator : public CBaseIterator {
 public:
  explicit CAddressIterator(CAddressTable* table) : CBaseIterator(table) {}
  explicit CAddressIterator(CAddressTable& table) : CBaseIterator(&table) {}
  // Last name, first name, company (letter case ignored).
  long SubSortByLastName();
  // Company, last name, first name.
  long SubSortByCompanyLastName();
};

}  // namespace rectables
