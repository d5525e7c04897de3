// The last step of an import: the loaded records into a record table.

#include <array>
#include <cstring>
#include <vector>

#include "currencylanguages.h"
#include "deskcore/currency.h"
#include "flatmemo.h"
#include "importstore.h"
#include "logging.h"
#include "platform/localtime.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "recordstream.h"
#include "rectables/address.h"
#include "rectables/expense.h"
#include "rectables/memo.h"
#include "transfermod/fields.h"
#include "transfermod/importengine.h"
#include "transfermod/transferstrings.h"

using namespace rectables;

namespace {

// Address device fields.
enum : int {
  // These numbers are compared with indexes into the field list, so they must keep the order in
  // which the fields are created. The last phone and last custom field are set by offset, so that
  // the names after them count on: phones are 4 to 8, the address is 9, custom fields are 14 to 17
  // and the category is 20.
  kLastName = 0,
  kFirstName,
  kTitle,
  kCompany,
  kPhone1,
  kPhone5 = kPhone1 + 4,
  kAddress,
  kCity,
  kState,
  kZip,
  kCountry,
  kCustom1,
  kCustom4 = kCustom1 + 3,
  kNote,
  kPrivate,
  kAddressCategory,
};
constexpr int kPhones = 5;
// Expense device fields.
enum : int {
  // The category comes last, as in the other two lists, so leaving its field out moves no other
  // index. The expense writer also sizes its arrays by it.
  kDate = 0,
  kType,
  kCurrency,
  kAmount,
  kPayment,
  kVendor,
  kExpCity,
  kAttendees,
  kExpNote,
  kExpCategory
};
// Memo device fields.
enum : int { kMemoText = 0, kMemoPrivate, kMemoCategory };
constexpr int kSegmentTitleWidth = 20;
constexpr int kMaxListedLines = 10;

// Accented and other non-ASCII letters do not count, so BuildSegmentTitle passes over them when it
// looks for the start of a title.
bool isAsciiAlnum(QChar c) {
  const char16_t u = c.unicode();
  return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

int digitCount(int n) { return static_cast<int>(QString::number(n).size()); }

// Gathers the bits of all bytes and tests the top bit of each byte once at the end, eight bytes at
// a time. The copy into word is needed because p need not be aligned. The bytes left over go into
// the lowest byte of seen, which the mask covers too. An empty text counts as ASCII.
bool isAscii(QByteArrayView bytes) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  uint64_t seen = 0;
  for (; end - p >= 8; p += 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    seen |= word;
  }
  for (; p < end; ++p) seen |= static_cast<unsigned char>(*p);
  return (seen & 0x8080808080808080ULL) == 0;
}

template <typename T>
using Memo = transfermod::detail::BytesMemo<T>;

// The texts of a column whose values repeat (a city, the attendees) are made once and
// shared by every record that holds them. A column that turns out to hold many different
// values (a vendor, a note) soon stops being pooled.
class TextPool {
 public:
  template <typename Make>
  QString get(QByteArrayView raw, Make&& make) {
    // The 65th different value sets this, and from then on each text is made anew without a
    // search, which would seldom find anything.
    if (m_full) return make();
    if (const QString* text = m_texts.find(raw)) return *text;
    QString text = make();
    if (m_texts.size() < kLimit)
      m_texts.insert(raw, text);
    else
      m_full = true;
    return text;
  }

 private:
  static constexpr qsizetype kLimit = 64;
  Memo<QString> m_texts;
  bool m_full = false;
};

// The index of the table's category of that name (letter case ignored), else 0 (Unfiled).
class CategoryLookup {
 public:
  explicit CategoryLookup(CBaseTable* table) : m_table(table) {}
  // The name is turned into text and looked up just for bytes not met before, and a name that was
  // not found is remembered as 0. The answers hold as long as the table's categories do not
  // change, so a lookup serves a single import.
  template <typename Text>
  int operator()(QByteArrayView raw, Text&& text) {
    return m_found.get(raw, [&] {
      CCategory* category = nullptr;
      if (m_table->GetCategoryManager()->FindName(text(), category) == CatOK && category)
        return category->GetIndex();
      return 0;
    });
  }

 private:
  CBaseTable* m_table;
  Memo<int> m_found;
};

}  // namespace

// ---------------------------------------------------------------- shared steps

bool CGetImportFields::rawValue(const ImportRecord& record, const ImportFlds& field,
                                QByteArrayView& raw) const {
  // False means the line was too short to have the column. The writers then skip the setter, so
  // the new record keeps what a blank one holds.
  const int column = field.GetPosition();
  if (!record.HasColumn(column)) return false;
  raw = transfermod::storedColumn(*record.m_store, record.m_start, record.m_firstEnd, column);
  return true;
}

// The limit counts characters of the decoded text, not bytes, so the cut comes after the
// conversion.
QString CGetImportFields::fieldText(QByteArrayView raw, const ImportFlds& field, int charset) const {
  QString value = importText(charset, raw, m_bSourceUtf8);
  if (value.size() > field.GetMaxLength()) value.truncate(field.GetMaxLength());
  return value;
}

// Called once the record loop has ended, as a null from nextToWrite may mean the end or a failure.
// After a failure the table goes back to its count before the import. The error text has been set
// by then.
ImpError CGetImportFields::finishWrite(const WriteFeed& feed, CBaseTable* table, long start) {
  if (!feed.failed) return IMP_SUCCESS;
  table->DiscardRecordsFrom(start);
  qCInfo(lcTransfer) << "import taken back; table back to" << start << "records";
  return IMP_BAD_SOURCE;
}

// False means that no row could be added. The user is told the source line of the first record
// left out, and the writers then stop but keep what was written before it.
bool CGetImportFields::appendBlank(CBaseTable* table, CBaseRecord& record, const ImportRecord& source) {
  if (table->AppendBlankRecord(record) == RT_OK) return true;
  const int firstLineNotImported = source.GetLine();
  qCInfo(lcTransfer) << "table full; first line not imported:" << firstLineNotImported;
  platform::AfxMessageBox(TransferString(IDS_TABLE_FULL) + QStringLiteral("\n\n") +
                              platform::FormatString(TransferString(IDS_FIRST_NOT_IMPORTED),
                                                     {QString::number(firstLineNotImported)}),
                          platform::MB_OK | platform::MB_ICONEXCLAMATION);
  return false;
}

// Lists at most ten lines and gives the number of the others: 13 skipped memos show ten numbers
// and a remainder of 3.
void CGetImportFields::reportSkipped() const {
  if (m_skippedLines.empty()) return;
  QStringList lines;
  for (size_t i = 0; i < m_skippedLines.size() && i < kMaxListedLines; ++i)
    lines << QString::number(m_skippedLines[i]);
  QString list = lines.join(QStringLiteral(", "));
  if (m_skippedLines.size() > kMaxListedLines)
    list +=
        QLatin1Char(' ') + platform::FormatString(TransferString(IDS_MORE_LINES),
                                                  {QString::number(m_skippedLines.size() - kMaxListedLines)});
  platform::AfxMessageBox(platform::FormatString(TransferString(IDS_EMPTY_MEMOS_SKIPPED), {list}),
                          platform::MB_OK | platform::MB_ICONINFORMATION);
}

// The table's labels are compared up to their colon and without regard to letter case, so "work"
// finds "Work:". -1 means no such label.
int CGetImportFields::GetAddrPhoneID(const QString& label, const CAddressTable* table) {
  for (int i = 0; i < table->GetPhoneLabelCount(); ++i) {
    const QString text = table->GetPhoneLabel(i);
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (text.left(colon < 0 ? text.size() : colon).compare(label, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

// ---------------------------------------------------------------- address

ImpError CGetImportFields::WriteImportData(int charset, CAddressTable* table,
                                           const ImportProgress& progress) {
  m_skippedLines.clear();
  if (!table) return IMP_BAD_FORMAT;
  if (templateRefuses()) return IMP_BAD_TEMPLATE;
  const bool templated = IsTemplateInUse();
  CAddressRecord rec(table, 1);
  bool labelCut = false;
  bool phoneWritten[kPhones] = {};
  CategoryLookup category(table);
  int counter = 1;
  // Taken before the first record is added, since finishWrite discards from here if the source
  // turns out to have changed.
  const long start = table->GetRecordCount();
  WriteFeed feed;
  size_t r = 0;
  for (const ImportRecord* next; (next = nextToWrite(feed)); ++r) {
    const ImportRecord& record = *next;
    bool appended = false;
    for (int f = 0; f < GetFieldCount(); ++f) {
      const ImportFlds& field = *GetField(f);
      if (field.IsExcluded()) continue;
      if (!appended) {
        // The row is made at the first field that is not excluded, so with each field excluded
        // nothing is added. A full table is no error: the user has been told, and the records
        // before it stay.
        if (!appendBlank(table, rec, record)) return labelCut ? IMP_LABEL_TRUNCATED : IMP_SUCCESS;
        appended = true;
      }
      QByteArrayView raw;
      if (!rawValue(record, field, raw)) continue;
      const QString value = fieldText(raw, field, charset);
      if (f >= kPhone1 && f <= kPhone5) {
        // Phones and custom fields are numbered from 1 in the record: field index 6 is phone 3.
        const int k = f - kPhone1 + 1;
        rec.SetPhone(k, value);
        if (templated) {
          // With a template the field's label chooses the kind of phone number. A label the table
          // does not know falls back to the default of that phone.
          const int id = GetAddrPhoneID(field.GetLabel(), table);
          rec.SetPhoneLabelID(k, id >= 0 ? id : table->GetDefaultPhoneLabelID(k));
          phoneWritten[k - 1] = true;
        }
        continue;
      }
      if (f >= kCustom1 && f <= kCustom4) {
        const int k = f - kCustom1 + 1;
        // Custom labels belong to the table and not to a record, so they are set once, with the
        // first record.
        if (r == 0 && !field.GetLabel().isEmpty()) {
          QString label = field.GetLabel();
          if (label.size() > kMaxCustomLabel) {
            label.truncate(kMaxCustomLabel);
            // A cut label does not stop the import; it changes the result that is returned at the
            // end.
            labelCut = true;
          }
          table->SetCustomLabel(k, label);
        }
        rec.SetCustom(k, value);
        continue;
      }
      switch (f) {
        case kLastName:
          rec.SetName(value);
          break;
        case kFirstName:
          rec.SetFirst(value);
          break;
        case kTitle:
          rec.SetTitle(value);
          break;
        case kCompany:
          rec.SetCompany(value);
          break;
        case kAddress:
          rec.SetAddress(value);
          break;
        case kCity:
          rec.SetCity(value);
          break;
        case kState:
          rec.SetState(value);
          break;
        case kZip:
          rec.SetZipCode(value);
          break;
        case kCountry:
          rec.SetCountry(value);
          break;
        case kNote: {
          QString note = value;
          // A note that is just a line break would look filled though it shows nothing, so it is
          // emptied. This works on a copy because value is const.
          StripOutCRLFChars(note);
          rec.SetNote(note);
          break;
        }
        case kPrivate:
          // Exactly "1" makes the record private; any other text, "01" and "yes" included, does
          // not.
          rec.SetPrivate(value == QLatin1String("1") ? 1 : 0);
          break;
        case kAddressCategory:
          rec.SetCategoryId(category(raw, [&] { return value; }));
          break;
        default:
          break;
      }
    }
    if (appended) {
      // Phones that got no label from a template take the table's default label. Without a
      // template that is each of the five.
      for (int k = 1; k <= kPhones; ++k)
        if (!templated || !phoneWritten[k - 1]) rec.SetPhoneLabelID(k, table->GetDefaultPhoneLabelID(k));
      // The first phone that is not empty is the one displayed: with phones 1 and 2 empty and 3
      // filled it is 3. If none is filled, 1 stays.
      int display = 1;
      for (int k = 1; k <= kPhones; ++k) {
        if (!rec.GetPhone(k).isEmpty()) {
          display = k;
          break;
        }
      }
      rec.SetDisplayPhone(display);
    }
    ++counter;
    if (progress) progress(counter);
  }
  // A changed source goes before a cut label, because no record of this import is left then.
  if (const ImpError rc = finishWrite(feed, table, start); rc != IMP_SUCCESS) return rc;
  return labelCut ? IMP_LABEL_TRUNCATED : IMP_SUCCESS;
}

// ---------------------------------------------------------------- memo

int CGetImportFields::GetVirtualCharCount(QStringView text, int length) {
  // Each CR LF within the first length characters counts as one: "a\r\nb" has length 4 and gives
  // 3. A CR at the very end of that range still counts as a pair if the LF follows it in the text.
  int pairs = 0;
  const int n = std::min(length, static_cast<int>(text.size()));
  for (int i = 0; i < n; ++i)
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++pairs;
  return length - pairs;
}

QString CGetImportFields::BuildSegmentTitle(const QString& text, int segments, int width) {
  // The title has to share the width with the segment number. Of a width of 20, 12 segments leave
  // 20 - 2 - 2 = 16 characters.
  const int room = width - digitCount(segments) - 2;
  qsizetype from = 0;
  while (from < text.size() && !isAsciiAlnum(text[from])) ++from;
  // A text without any ASCII letter or digit gets an empty title, and its segments are then told
  // apart by number.
  if (from == text.size()) return {};
  const QStringView rest = QStringView(text).mid(from);
  QString title;
  if (rest.size() < room) {
    title = rest.toString();
  } else {
    // The first line serves as the title if it ends within the room.
    const qsizetype lineEnd = rest.indexOf(QLatin1String("\r\n"));
    if (lineEnd >= 0 && lineEnd <= room) {
      title = rest.left(lineEnd).toString();
    } else {
      // Otherwise the cut is at the last blank that fits, so that no word is broken. A single long
      // word has no such blank and is cut at the room itself.
      const qsizetype blank = rest.left(room).lastIndexOf(u' ');
      title = rest.left(blank > 0 ? blank : room).toString();
    }
  }
  title.replace(u'\t', u' ');
  return title;
}

// The number is padded to the width of the highest one, so the headings up to that number have the
// same length: segment 3 of 12 is written with a blank before the 3.
QString CGetImportFields::SegmentTitle(const QString& title, int segment, int segments) {
  return title + QLatin1Char(' ') + QStringLiteral("%1").arg(segment, digitCount(segments)) +
         QStringLiteral("\r\n");
}

// Gives the length of the next piece, and 0 once nothing is left, which ends the caller's loop.
// The piece includes the blank it is cut at, so no character is lost between pieces: "one two
// three" with room for 6 gives 4, "one ". Without a blank it is cut at the room.
int CGetImportFields::BuildSegment(QStringView text, int room) {
  if (text.isNull() || room <= 0) return 0;
  if (text.size() <= room) return static_cast<int>(text.size());
  const qsizetype blank = text.left(room).lastIndexOf(u' ');
  return blank >= 0 ? static_cast<int>(blank + 1) : room;
}

ImpError CGetImportFields::WriteImportData(int charset, CMemoTable* table, const ImportProgress& progress) {
  m_skippedLines.clear();
  if (!table) return IMP_BAD_FORMAT;
  if (templateRefuses()) return IMP_BAD_TEMPLATE;
  const ImportFlds& memoField = *GetField(kMemoText);
  // The checks below look at the first record, and without a template none may have been read yet.
  // An empty file passes this test with no record held.
  if (!showRecords(1)) {
    fail(IMP_BAD_SOURCE, platform::FormatString(TransferString(IDS_SOURCE_CHANGED), {m_strStreamed}));
    return IMP_BAD_SOURCE;
  }
  // If the memo text is left out, or the first record has no such column, nothing is imported, and
  // that counts as success.
  if (memoField.IsExcluded() || memoField.GetPosition() < 0 || m_records.empty() ||
      !m_records.front().HasColumn(memoField.GetPosition()))
    return IMP_SUCCESS;
  const long start = table->GetRecordCount();
  CMemoRecord rec(table, 1);
  CategoryLookup category(table);
  // Private and category of one source record, on each memo made from it.
  auto setOtherFields = [&](const ImportRecord& record) {
    // The text is set by the caller, so this starts behind it. It must run after appendBlank, as
    // it sets values on the record just added.
    for (int f = kMemoPrivate; f < GetFieldCount(); ++f) {
      const ImportFlds& field = *GetField(f);
      if (field.IsExcluded()) continue;
      QByteArrayView raw;
      if (!rawValue(record, field, raw)) continue;
      const QString value = fieldText(raw, field, charset);
      if (f == kMemoPrivate)
        rec.SetPrivate(value == QLatin1String("1") ? 1 : 0);
      else if (f == kMemoCategory)
        rec.SetCategoryId(category(raw, [&] { return value; }));
    }
  };
  int done = 0;
  WriteFeed feed;
  for (const ImportRecord* next; (next = nextToWrite(feed));) {
    const ImportRecord& record = *next;
    const int column = memoField.GetPosition();
    // The text is not cut to the field's maximum as fieldText would do, because a long memo is
    // split instead. A record without the column gives an empty text and is skipped as an empty
    // memo.
    const QString text = record.HasColumn(column) ? ColumnText(record, column, charset) : QString();
    const int count = GetVirtualCharCount(text, static_cast<int>(text.size()));
    if (count == 0) {
      // An empty memo is left out; the others still come in.
      m_skippedLines.push_back(record.GetLine());
    } else if (count <= kMaxMemoLength) {
      if (!appendBlank(table, rec, record)) {
        // The lines skipped so far are still reported, since the memos already written stay in the
        // table.
        reportSkipped();
        return IMP_SUCCESS;
      }
      // The limit counts a line break as one character, as the handheld does.
      rec.SetMemo(text);
      setOtherFields(record);
    } else {
      // This number comes from the text alone: with a limit of 1000, 2500 characters give 3. It is
      // used in the question and for the width of the headings, while the loop below runs until
      // the text is used up.
      const int segments = count / kMaxMemoLength + 1;
      QString question = TransferString(IDS_MEMO_SPLIT);
      question.replace(QLatin1String("%d"), QString::number(segments));
      if (platform::AfxMessageBox(question, platform::MB_OKCANCEL | platform::MB_ICONQUESTION) !=
          platform::IDOK) {
        // All or nothing: what this import added goes again.
        table->DiscardRecordsFrom(start);
        m_skippedLines.clear();
        qCInfo(lcTransfer) << "memo import cancelled; table back to" << start << "records";
        return IMP_CANCELLED;
      }
      const QString title = BuildSegmentTitle(text, segments, kSegmentTitleWidth);
      // A view moves along the text with no copying. It stays good because text is not changed
      // while the loop runs.
      QStringView rest(text);
      for (int k = 1;; ++k) {
        const QString line = SegmentTitle(title, k, segments);
        // The heading takes part of the limit, so its length comes off the room. Line breaks count
        // as two characters here, which keeps a segment within the limit by either way of
        // counting.
        const int length = BuildSegment(rest, kMaxMemoLength - static_cast<int>(line.size()));
        if (length == 0) break;
        if (!appendBlank(table, rec, record)) {
          reportSkipped();
          return IMP_SUCCESS;
        }
        rec.SetMemo(line + rest.left(length).toString());
        setOtherFields(record);
        rest = rest.mid(length);
      }
    }
    // Counts source records, so a skipped memo counts as one and a split memo counts as one too.
    ++done;
    if (progress) progress(done);
  }
  if (const ImpError rc = finishWrite(feed, table, start); rc != IMP_SUCCESS) {
    // With the import taken back, a list of skipped memos would describe records that are not
    // there.
    m_skippedLines.clear();
    return rc;
  }
  reportSkipped();
  return IMP_SUCCESS;
}

// ---------------------------------------------------------------- expense

ImpError CGetImportFields::WriteImportData(int charset, CExpenseTable* table,
                                           const ImportProgress& progress) {
  m_skippedLines.clear();
  if (!table) return IMP_BAD_FORMAT;
  if (templateRefuses()) return IMP_BAD_TEMPLATE;
  CExpenseRecord rec(table, 1);
  // Each distinct text is looked up once, and a text that was not found is remembered as well. The
  // columns have memos of their own because the same bytes can mean different things in each.
  Memo<int> types, payments, currencies;
  Memo<platform::TimeValue> dates;
  CategoryLookup category(table);
  CCurInfo distance, own;
  table->GetCurrencyInfo(kDistanceCurrency, distance);
  table->GetCurrencyInfo(table->GetDefaultCurrency(), own);
  // The language of each currency, and the amounts already formatted in each language.
  transfermod::detail::CurrencyLanguages languageOf(*table);
  // Most files have their amounts in one language: the formatted amounts of each.
  std::vector<std::pair<unsigned, Memo<QString>>> formatted;
  // Adding a language may move the memos already in the vector, so the reference must be used
  // before the next call and not kept.
  auto formattedIn = [&formatted](unsigned language) -> Memo<QString>& {
    for (auto& [in, memo] : formatted)
      if (in == language) return memo;
    return formatted.emplace_back(language, Memo<QString>()).second;
  };
  TextPool vendors, cities, attendees, notes;
  // The field each device field takes its value from, null when it is left out; a record
  // is written when any field is taken. The fields are then read in a fixed order, with no
  // choice made per field: this loop runs for every record of the file.
  std::array<const ImportFlds*, kExpCategory + 1> from{};
  // Kept beside the field pointers so that one comparison covers both a field left out and a field
  // whose index the list does not have.
  std::array<int, kExpCategory + 1> column;  // of each field taken, else -1
  column.fill(-1);
  bool anyTaken = false;
  for (int f = 0; f < GetFieldCount(); ++f) {
    const ImportFlds* field = GetField(f);
    if (field->IsExcluded()) continue;
    anyTaken = true;
    // A field beyond the category still counts as taken, so records are made for it, but there is
    // no setter for its value.
    if (f >= static_cast<int>(from.size())) continue;
    from[static_cast<size_t>(f)] = field;
    column[static_cast<size_t>(f)] = field->GetPosition();
  }
  // Read once, so records without a usable date get the same time throughout the import.
  const platform::TimeValue now = platform::currentTime();
  int counter = 1;
  const long start = table->GetRecordCount();
  // One record each: the table makes their rows at once.
  if (anyTaken) table->ReserveRecords(GetRecordCount());
  WriteFeed feed;
  for (const ImportRecord* next; (next = nextToWrite(feed));) {
    const ImportRecord& record = *next;
    if (anyTaken) {
      // A blank record holds the table's currency, no type and the default payment.
      if (!appendBlank(table, rec, record)) return IMP_SUCCESS;
      QByteArrayView raw;
      // The bytes of device field f of this record; false when it is left out or the
      // record has no such column. Where the record lies is read once: the setters
      // between the fields are calls that the compiler cannot see through.
      const transfermod::ImportStore& store = *record.m_store;
      // These pointers hold for this record alone: in a streamed import the next call of
      // nextToWrite refills the store they point into.
      const char* const bytes = store.bytes.data();
      const qsizetype* const ends = store.ends.data() + record.m_firstEnd;
      // The first byte of the record. Inside this block it hides the table count of the same name,
      // which finishWrite takes after the loop.
      const qsizetype start = record.m_start;
      const int columns = record.m_nCount;
      auto value = [&](int f) {
        // A success leaves the bytes in raw, which the lookups and text() read afterwards. Each
        // value must therefore be used, or put aside, before the next call.
        const int c = column[static_cast<size_t>(f)];
        if (c < 0 || c >= columns) return false;
        raw = transfermod::columnIn(bytes, ends, start, c);
        return true;
      };
      auto text = [&](int f) {
        // The text is made when the returned function is called, so bytes that a memo already
        // knows are never decoded.
        return [&, f] { return fieldText(raw, *from[static_cast<size_t>(f)], charset); };
      };
      platform::TimeValue date = now;
      if (value(kDate) && !raw.isEmpty()) {
        const platform::TimeValue parsed = dates.get(raw, [&] { return lParseDateString(text(kDate)()); });
        // A date that cannot be read is treated like an empty one, and the record keeps the time
        // of the import.
        if (parsed != -1) date = parsed;
      }
      if (value(kType)) {
        const int type = types.get(raw, [&] { return table->FindExpenseTypeString(text(kType)()); });
        // An unknown type name is not an error; the record is marked as having no type chosen.
        rec.SetExpenseType(type < 0 ? kNoTypeChosen : type);
      }
      if (value(kCurrency)) {
        const int currency = currencies.get(raw, [&] {
          const QString v = text(kCurrency)();
          // A symbol that several currencies share ("$") is the user's own currency when
          // that is one of them, not the first of the list.
          if (!v.isEmpty() && v == own.GetSymbolString()) return table->GetDefaultCurrency();
          const int found = table->FindCurrencySymbol(v);
          if (found >= 0) return found;
          // What an export wrote for a distance: the distance unit.
          if (!v.isEmpty() && v == distance.GetSymbolString()) return kDistanceCurrency;
          return -1;
        });
        // An empty or unknown symbol gives the table's default currency.
        rec.SetCurrency(currency == -1 ? table->GetDefaultCurrency() : currency);
      }
      // Put aside because the calls below overwrite raw. The amount can be formatted only after
      // the type and currency of the record are known.
      const QByteArrayView amount = value(kAmount) ? raw : QByteArrayView();
      if (value(kPayment)) {
        const int payment = payments.get(raw, [&] { return table->FindPaymentTypeString(text(kPayment)()); });
        rec.SetPaymentType(payment < 0 ? kDefaultPayment : payment);
      }
      // A plain ASCII text that fits reads the same in every character set and in UTF-8:
      // its bytes go into the table as they are, with no string made.
      auto setText = [&](int f, ExpenseText which, TextPool& pool, void (CExpenseRecord::*set)(QString)) {
        if (!value(f)) return;
        // In ASCII one byte is one character, so the byte count can be compared with the field's
        // limit directly. A longer text takes the other way, where fieldText cuts it.
        if (raw.size() <= from[static_cast<size_t>(f)]->GetMaxLength() && isAscii(raw))
          rec.SetTextUtf8(which, raw);
        else
          (rec.*set)(pool.get(raw, text(f)));
      };
      setText(kVendor, ExpenseText::Vendor, vendors, &CExpenseRecord::SetVendor);
      setText(kExpCity, ExpenseText::City, cities, &CExpenseRecord::SetCity);
      setText(kAttendees, ExpenseText::Attendees, attendees, &CExpenseRecord::SetAttendees);
      setText(kExpNote, ExpenseText::Note, notes, &CExpenseRecord::SetNote);
      if (value(kExpCategory)) rec.SetCategoryId(category(raw, text(kExpCategory)));
      rec.SetDate(date);
      // The amount in the format of its currency (a distance: of the distance unit).
      if (!amount.isEmpty()) {
        // Asks the record and not the file, so a type or currency that was missing counts with the
        // value the blank record holds. This must stay below the setters for both.
        const unsigned language =
            languageOf(rec.GetExpenseType() == kDistanceType ? kDistanceCurrency : rec.GetCurrency());
        // The memo is chosen by language first, because the same bytes may be formatted
        // differently in another language.
        rec.SetAmount(formattedIn(language).get(amount, [&] {
          return FormatAmount(fieldText(amount, *from[kAmount], charset), language, 7, 1);
        }));
      }
    }
    ++counter;
    if (progress) progress(counter);
  }
  return finishWrite(feed, table, start);
}
