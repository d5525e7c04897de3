#pragma once
// The expense table (EXPENSE.DAT and expense archives, which begin with 00 01 58 45).
//
// Codes: expense types 0..27 (16 is distance, 17 the one stored when none is chosen);
// payment types 0..7 (7 is the default and fallback; negative means none); currencies
// 0..N-1 standard, N..N+3 the four custom ones, 254 the distance pseudo-currency whose
// symbol is the distance unit.
#include <QByteArrayView>

#include "rectables/basetable.h"
#include "rectables/rectables_export.h"

namespace rectables {

constexpr uint32_t kExpenseFileMagic = 0x45580100;  // bytes 00 01 58 45

constexpr int kExpenseTypeCount = 28;
constexpr int kPaymentTypeCount = 8;
constexpr int kCustomCurrencyCount = 4;
constexpr int kDistanceType = 16;
constexpr int kNoTypeChosen = 17;
constexpr int kDefaultPayment = 7;
constexpr int kDistanceCurrency = 254;

class RECTABLES_EXPORT CCurInfo {
 public:
  CCurInfo() = default;
  CCurInfo(const QString& country, const QString& symbol, int langId)
      : m_strCountry(country), m_strSymbol(symbol), m_nLangID(langId) {}
  QString GetCountryString() const { return m_strCountry; }
  QString GetSymbolString() const { return m_strSymbol; }
  int GetLangID() const { return m_nLangID; }
  void SetCountryString(const QString& s) { m_strCountry = s; }
  void SetSymbolString(const QString& s) { m_strSymbol = s; }
  void SetLangID(int id) { m_nLangID = id; }
  bool operator==(const CCurInfo& o) const {
    return m_strCountry == o.m_strCountry && m_strSymbol == o.m_strSymbol && m_nLangID == o.m_nLangID;
  }

 private:
  QString m_strCountry;
  QString m_strSymbol;
  int m_nLangID = 1033;
};

class RECTABLES_EXPORT CExpenseTable : public CBaseTable {
 public:
  CExpenseTable();
  ~CExpenseTable() override;

  // (Re)builds the type and payment names and the type sort ranks.
  void InitializeStrings();

  // Currencies.
  int GetStandardCurrencyCount() const;
  // 0 and the currency of index (0..N+3 or 254); RT_ERR_BAD_ARGUMENT for another index.
  long GetCurrencyInfo(int index, CCurInfo& out) const;
  long SetCustomCurrency(int i, const CCurInfo& info);  // i = 0..3
  int GetCustomDirtyFlag(int i) const;
  void SetCustomDirtyFlag(int i, int dirty);
  // The custom currency as the handheld shows it.
  long GetViewerCustomCurrency(int i, QString& country, QString& symbol) const;
  long SetViewerCustomCurrency(int i, const QString& country, const QString& symbol);
  int GetDefaultCurrency() const { return m_nDefaultCurrency; }
  long SetDefaultCurrency(int index);
  bool IsValidCurrency(int index) const;
  // Index of the currency with this symbol, -1 when none.
  int FindCurrencySymbol(const QString& symbol) const;

  // Types.
  int GetExpenseTypeCount() const { return kExpenseTypeCount; }
  QString GetExpenseTypeString(int code) const;          // empty for an unknown code
  int FindExpenseTypeString(const QString& text) const;  // -1 when none
  int GetPaymentTypeCount() const { return kPaymentTypeCount; }
  QString GetPaymentTypeString(int code) const;
  int FindPaymentTypeString(const QString& text) const;
  // Sort rank of each type code in the low 16 bits. Every byte value has an entry, so a
  // code read from outside never indexes past the table.
  int32_t m_expenseTypeSortTable[256];

  // View settings kept with the file.
  int GetDefaultCategory() const { return m_nDefaultCategory; }
  void SetDefaultCategory(int c) { m_nDefaultCategory = c; }
  void GetDefaultSelection(QString& flags, QString& top) const;
  void SetDefaultSelection(const QString& flags, const QString& top);
  int GetDistanceUnit() const { return m_nDistanceUnit; }  // 0 miles, 1 kilometres
  void SetDistanceUnit(int unit) { m_nDistanceUnit = unit == 1 ? 1 : 0; }
  int GetShowCurrency() const { return m_nShowCurrency; }
  void SetShowCurrency(int show) { m_nShowCurrency = show != 0; }
  int GetListBy() const { return m_nListBy; }  // 0 date, 1 type
  void SetListBy(int by) { m_nListBy = by == 1 ? 1 : 0; }
  int GetConvert() const { return m_nConvert; }
  void SetConvert(int index) { m_nConvert = index; }

 protected:
  detail::Kind TableKind() const override;
  std::shared_ptr<detail::RowBase> NewRow() const override;
  uint32_t FileMagic() const override { return kExpenseFileMagic; }
  QByteArray FileKindName() const override { return "Expense"; }
  void WriteExtra(detail::BinWriter& out) const override;
  bool ReadExtra(detail::BinReader& in) override;
  void ResetExtra() override;

 private:
  QString m_typeNames[kExpenseTypeCount];
  QString m_paymentNames[kPaymentTypeCount];
  CCurInfo m_custom[kCustomCurrencyCount];
  QString m_viewerCountry[kCustomCurrencyCount];
  QString m_viewerSymbol[kCustomCurrencyCount];
  bool m_customDirty[kCustomCurrencyCount] = {};
  int m_nDefaultCurrency = 0;
  int m_nDefaultCategory = -1;
  QString m_strSelectionFlags;
  QString m_strSelectionTop;
  int m_nDistanceUnit = 0;
  int m_nShowCurrency = 0;
  int m_nListBy = 0;
  int m_nConvert = -1;
};

// The texts of an expense, for GetTextUtf8.
enum class ExpenseText { Amount, Vendor, City, Attendees, Note };

class RECTABLES_EXPORT CExpenseRecord : public CBaseRecord {
 public:
  CExpenseRecord(CExpenseTable* table, int flag = 1);
  CExpenseRecord(CExpenseTable& table, int flag = 1) : CExpenseRecord(&table, flag) {}

  // maxDate() when the expense has no date.
  TimeValue GetDate() const;
  void SetDate(TimeValue date);
  int GetExpenseType() const;
  // Codes outside 0..27 are stored as 17.
  void SetExpenseType(int type);
  int GetPaymentType() const;
  // Negative: none; codes above 7 are stored as 7.
  void SetPaymentType(int type);
  int GetCurrency() const;
  int GetViewerCurrency() const { return GetCurrency(); }
  // 0..N+3, 254, or -1 for none; another index is stored as the table's default.
  void SetCurrency(int index);
  QString GetAmount() const;
  void SetAmount(QString v);
  QString GetVendor() const;
  void SetVendor(QString v);
  QString GetCity() const;
  void SetCity(QString v);
  QString GetAttendees() const;
  void SetAttendees(QString v);
  QString GetNote() const;
  void SetNote(QString v);
  int IsNote() const;
  // A text as the table keeps it, in UTF-8, without making a string: for writers of many
  // records. Valid until that text of the row is set again or the record is bound to
  // another row.
  QByteArrayView GetTextUtf8(ExpenseText which) const;
  // Sets a text from UTF-8 bytes without making a string (an import's plain fields).
  void SetTextUtf8(ExpenseText which, QByteArrayView utf8);
  // Sets a text from UTF-8 bytes that `write(out)` puts at out, where there is room for
  // `most` bytes, and that it counts: for converters of many records (a sync's handheld
  // records), whose texts then go into the row's table without a buffer or a second pass
  // of their own. The bytes must be UTF-8. The text counts as changed when its bytes do.
  template <class Write>
  void WriteTextUtf8(ExpenseText which, qsizetype most, Write&& write) {
    char* const out = BeginTextUtf8(most);
    EndTextUtf8(which, most, out, write(out));
  }

 protected:
  detail::Kind RecordKind() const override;

 private:
  detail::ExpenseRow& exp() const;
  void SetText(size_t which, QStringView text);
  char* BeginTextUtf8(qsizetype most);
  void EndTextUtf8(ExpenseText which, qsizetype most, char* out, qsizetype used);
};

class RECTABLES_EXPORT CExpenseIterator : public CBaseIterator {
 public:
  explicit CExpenseIterator(CExpenseTable* table) : CBaseIterator(table) {}
  explicit CExpenseIterator(CExpenseTable& table) : CBaseIterator(&table) {}
  // Day of the date, type rank, table order.
  long SubSortByDate();
  // Type rank, day of the date, table order.
  long SubSortByType();
};

}  // namespace rectables
