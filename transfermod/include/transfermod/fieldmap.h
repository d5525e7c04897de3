#pragma once
// The fields of each application as import and export see them (the default field
// maps), and a template's mapping lines in memory.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>
#include "transfermod/transfermod_core_export.h"

// One row of a default field map. A field row names a device field of the application;
// a label row (device field -1) follows a field whose label can change (a phone, a custom
// field) and carries the generic label used when a template is in force. The map ends
// with a row whose label kind is 0.
struct DefaultMap {
  int deviceField;  // -1 marks a label row
  int labelKind;    // 1: labelId is a string id; other non-zero: labelText; 0 ends the map
  uint32_t labelId;
  const char* labelText;  // UTF-8
  int maxLength;
};
inline constexpr int kLabelRow = -1;
inline constexpr int kLabelFromString = 1;
inline constexpr int kLabelFromText = 2;

extern TRANSFERMOD_CORE_EXPORT const DefaultMap DeviceABMap[];  // address: 30 rows, device fields 0..20
extern TRANSFERMOD_CORE_EXPORT const DefaultMap DeviceMPMap[];  // memo: text, private, category
extern TRANSFERMOD_CORE_EXPORT const DefaultMap DeviceEXMap[];  // expense: date .. category

// The label of a map row (the string by id, or the text).
TRANSFERMOD_CORE_EXPORT QString DefaultMapLabel(const DefaultMap& row);
// Number of rows before the end row.
TRANSFERMOD_CORE_EXPORT int DefaultMapRowCount(const DefaultMap* map);

// One item of a mapping line: a column of the source (column >= 0) or literal text.
class TRANSFERMOD_CORE_EXPORT TranslationItem {
 public:
  TranslationItem();
  TranslationItem(int column, const QByteArray& literal);
  virtual ~TranslationItem();

  int GetColumn() const { return m_nColumn; }
  const QByteArray& GetLiteral() const { return m_literal; }

 private:
  int m_nColumn = -1;
  QByteArray m_literal;
};

// One mapping line of a template: the default-map row it fills and its items.
class TRANSFERMOD_CORE_EXPORT CFieldMap {
 public:
  CFieldMap();
  virtual ~CFieldMap();
  CFieldMap(const CFieldMap&) = delete;
  CFieldMap& operator=(const CFieldMap&) = delete;

  int GetCount() const { return static_cast<int>(m_items.size()); }
  int GetDeviceIndex() const { return m_nDeviceIndex; }
  void SetDeviceIndex(int row) { m_nDeviceIndex = row; }
  // The item at index: its column (-1 for a literal) and literal. Nothing for an index
  // out of range.
  void GetImportMap(int index, int* column, QByteArray& literal) const;
  // Puts a new item at index; the list grows to hold it (with literal-less items).
  void SetImportMap(int index, int column, const QByteArray& literal);

 private:
  int m_nDeviceIndex = -1;
  std::vector<std::unique_ptr<TranslationItem>> m_items;
};
