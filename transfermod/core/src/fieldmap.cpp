/*
 * Holds field mappings of two kinds. Constant tables pair column numbers with labels for address,
 * memo and expense records; each ends in an all-zero row, and DefaultMapLabel turns a single row
 * into display text. CFieldMap is the changeable kind: a list of TranslationItem objects, each a
 * column number with a literal, which SetImportMap writes and GetImportMap reads back under the
 * same index. The two kinds meet only in callers, as no code here copies a table into a CFieldMap.
 */
#include "transfermod/fieldmap.h"

#include "transfermod/transferstrings.h"

namespace {
constexpr int kText = 255;
constexpr int kLongText = 4096;
}  // namespace

// Label ids 192..217, 302, 303 are the shared desktop library's; 440..447 are ours.
const DefaultMap DeviceABMap[] = {
    {0, kLabelFromString, 192, nullptr, kText},          // last name
    {1, kLabelFromString, 193, nullptr, kText},          // first name
    {2, kLabelFromString, 194, nullptr, kText},          // title
    {3, kLabelFromString, 195, nullptr, kText},          // company
    {4, kLabelFromString, 196, nullptr, kText},          // phone 1 "Work"
    {kLabelRow, kLabelFromString, 212, nullptr, kText},  // "Phone 1"
    {5, kLabelFromString, 197, nullptr, kText},          // phone 2 "Home"
    {kLabelRow, kLabelFromString, 213, nullptr, kText},  // "Phone 2"
    {6, kLabelFromString, 198, nullptr, kText},          // phone 3 "Fax"
    {kLabelRow, kLabelFromString, 214, nullptr, kText},  // "Phone 3"
    {7, kLabelFromString, 199, nullptr, kText},          // phone 4 "E-Mail"
    {kLabelRow, kLabelFromString, 215, nullptr, kText},  // "Phone 4"
    {8, kLabelFromString, 303, nullptr, kText},          // phone 5 "Mobile"
    {kLabelRow, kLabelFromString, 302, nullptr, kText},  // "Phone 5"
    {9, kLabelFromString, 201, nullptr, kText},          // address
    {10, kLabelFromString, 202, nullptr, kText},         // city
    {11, kLabelFromString, 203, nullptr, kText},         // state
    {12, kLabelFromString, 204, nullptr, kText},         // zip
    {13, kLabelFromString, 205, nullptr, kText},         // country
    {14, kLabelFromString, 207, nullptr, kText},         // custom 1
    {kLabelRow, kLabelFromString, 207, nullptr, kText},
    {15, kLabelFromString, 208, nullptr, kText},  // custom 2
    {kLabelRow, kLabelFromString, 208, nullptr, kText},
    {16, kLabelFromString, 209, nullptr, kText},  // custom 3
    {kLabelRow, kLabelFromString, 209, nullptr, kText},
    {17, kLabelFromString, 210, nullptr, kText},  // custom 4
    {kLabelRow, kLabelFromString, 210, nullptr, kText},
    {18, kLabelFromString, 206, nullptr, kLongText},  // note
    {19, kLabelFromString, 211, nullptr, kText},      // private
    {20, kLabelFromString, 200, nullptr, kText},      // category
    {0, 0, 0, nullptr, 0},
};

// Column numbers start again at 0 in each table, so a number has a meaning only together with its
// table: the private field is 19 for addresses and 1 here, though both rows use label 211.
const DefaultMap DeviceMPMap[] = {
    {0, kLabelFromString, 217, nullptr, kLongText},  // memo text
    {1, kLabelFromString, 211, nullptr, kText},      // private
    {2, kLabelFromString, 200, nullptr, kText},      // category
    {0, 0, 0, nullptr, 0},
};

const DefaultMap DeviceEXMap[] = {
    {0, kLabelFromString, IDS_FIELD_DATE, nullptr, kText},
    {1, kLabelFromString, IDS_FIELD_EXPENSE_TYPE, nullptr, kText},
    {2, kLabelFromString, IDS_FIELD_CURRENCY, nullptr, 4},
    {3, kLabelFromString, IDS_FIELD_AMOUNT, nullptr, 7},
    {4, kLabelFromString, IDS_FIELD_PAYMENT, nullptr, kText},
    {5, kLabelFromString, IDS_FIELD_VENDOR, nullptr, 34},
    {6, kLabelFromString, IDS_FIELD_CITY, nullptr, 34},
    {7, kLabelFromString, IDS_FIELD_ATTENDEES, nullptr, kLongText},
    {8, kLabelFromString, 206, nullptr, kLongText},  // note
    {9, kLabelFromString, 200, nullptr, kText},      // category
    {0, 0, 0, nullptr, 0},
};

// A row whose label is not a string id falls back to its own UTF-8 text, and a null pointer there
// gives an empty label.
QString DefaultMapLabel(const DefaultMap& row) {
  if (row.labelKind == kLabelFromString) return TransferString(row.labelId);
  return QString::fromUtf8(row.labelText ? row.labelText : "");
}

// Counts rows up to the first with label kind 0, so a table without that end row would be read
// past its end. Label rows count too: the address table gives 30, for 21 columns and 9 label rows.
// A null map gives 0.
int DefaultMapRowCount(const DefaultMap* map) {
  int n = 0;
  while (map && map[n].labelKind != 0) ++n;
  return n;
}

TranslationItem::TranslationItem() = default;
TranslationItem::TranslationItem(int column, const QByteArray& literal)
    : m_nColumn(column), m_literal(literal) {}
TranslationItem::~TranslationItem() = default;

CFieldMap::CFieldMap() = default;
CFieldMap::~CFieldMap() = default;

// An index out of range leaves both outputs as they were, so callers must set them beforehand. A
// null column pointer skips the column only.
void CFieldMap::GetImportMap(int index, int* column, QByteArray& literal) const {
  if (index < 0 || index >= GetCount()) return;
  const TranslationItem& item = *m_items[static_cast<size_t>(index)];
  if (column) *column = item.GetColumn();
  literal = item.GetLiteral();
}

// Setting index 3 in an empty map makes four items and then replaces the fourth. The gaps get
// default items, not null pointers, because GetImportMap dereferences its slot unchecked.
// Replacing destroys the old item, so no reference to it may be kept across this call.
void CFieldMap::SetImportMap(int index, int column, const QByteArray& literal) {
  if (index < 0) return;
  while (GetCount() <= index) m_items.push_back(std::make_unique<TranslationItem>());
  m_items[static_cast<size_t>(index)] = std::make_unique<TranslationItem>(column, literal);
}
