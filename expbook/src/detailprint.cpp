// The block of one expense in the printed details.
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <limits>

#include "deskcore/currency.h"
#include "deskcore/intltime.h"
#include "expbook/strings.h"
#include "platform/resources.h"
#include "printitems.h"
#include "rectables/expense.h"

namespace {

// The colon is part of the label text, so it is measured and printed along with the words.
QString label(uint32_t id) {
  platform::ResourceScope scope(&expbook::Resources());
  return expbook::String(id) + u':';
}

QString shortDate(platform::TimeValue t) {
  CIntlTime date(t);
  return date.FormatDate(SHORT_DATE);
}

}  // namespace

CExpenseFieldPrintItem::CExpenseFieldPrintItem(QFont* normal, QFont* bold, eBoldLabelOption boldLabel,
                                               eSpillOverPages spill)
    : CRecFieldPrintItem(normal, bold, SHOW_LABEL, boldLabel, spill) {}

// Gives the fields of one expense a common data column: each field widens its label column to the
// widest label of the whole block, not just its own. With a label width of 80, a data indent of
// 100 and a widest label of 95, the results are 95 and 115.
void CExpenseFieldPrintItem::GetIndentationInfo(QPainter* dc, int& labelIndent, int& labelWidth,
                                                int& dataIndent) {
  CRecFieldPrintItem::GetIndentationInfo(dc, labelIndent, labelWidth, dataIndent);
  // The labels must be measured in the font they are set to use, and on the device being painted,
  // or the column would not match the printed widths.
  const QFont& font = m_bBoldLabel ? *m_pBoldLabelFont : *m_pDataFont;
  const QFontMetrics metrics(font, dc->device());
  int needed = 0;
  for (const QString& label : m_blockLabels) needed = std::max(needed, metrics.horizontalAdvance(label));
  if (needed <= labelWidth) return;
  // The data moves right as far as the label grew, keeping the gap between them.
  dataIndent += needed - labelWidth;
  // Set after dataIndent, whose shift is computed from the old width.
  labelWidth = needed;
}

CExpenseRecHeaderPrintItem::CExpenseRecHeaderPrintItem(QFont* normal, QFont* bold)
    : CRecHeaderPrintItem(normal, bold, NO_LABEL) {}

// Prints the header line with m_strData at the left and m_strRight at the right. It returns 2 when
// the space is too small and 0 otherwise, and moves avail.top past what it took, also when only
// measuring.
long CExpenseRecHeaderPrintItem::Print(QPainter* dc, CRect& avail, CRect& used, int measureOnly) {
  m_rect = avail;
  if (avail.Height() <= 0) return 2;
  const QFontMetrics bold(*m_pLabelFont, dc->device());
  const QFontMetrics normal(*m_pDataFont, dc->device());
  // Half a line is left free above the header, but only where more than one line of height
  // remains.
  if (avail.Height() > bold.height()) avail.top += bold.height() / 2;
  // Without header text the right-hand text is not printed either, though the half line above
  // stays taken.
  if (m_strData.isEmpty()) return 0;
  int labelIndent = 0, labelWidth = 0, dataIndent = 0;
  GetIndentationInfo(dc, labelIndent, labelWidth, dataIndent);
  const int rightWidth = normal.horizontalAdvance(m_strRight);
  const QRect rightBox(avail.right - rightWidth, avail.top, rightWidth, normal.height());
  const int textLeft = avail.left + labelIndent;
  // The wrapping text stops one widest bold character short of the right-hand text. With a right
  // edge of 1000, a right text of 150 and a widest character of 30, it ends at 820.
  const int textRight = rightBox.left() - bold.maxWidth();
  const int flags = Qt::TextWordWrap | Qt::TextExpandTabs;
  // The box is made very tall so that only the width limits the measurement. The width is held at
  // 1 or more in case the right-hand text leaves no room.
  const QRect measured = bold.boundingRect(
      QRect(textLeft, avail.top, std::max(textRight - textLeft, 1), 1 << 20), flags, m_strData);
  if (measured.height() > avail.Height()) {
    // Using up the rest of the area tells the items after this one that nothing more fits.
    avail.top = avail.bottom;
    return 2;
  }
  if (!measureOnly) {
    dc->save();
    dc->setPen(Qt::black);
    dc->setFont(*m_pDataFont);
    dc->drawText(rightBox, Qt::AlignRight | Qt::TextSingleLine | Qt::TextExpandTabs | Qt::TextDontClip,
                 m_strRight);
    dc->setFont(*m_pLabelFont);
    // Width and flags are the same as in the measurement, so the lines break where they were
    // measured to break.
    dc->drawText(QRect(textLeft, avail.top, std::max(textRight - textLeft, 1), measured.height()), flags,
                 m_strData);
    dc->restore();
  }
  used = CRect(avail.left, avail.top, avail.right, avail.top + measured.height());
  avail.top += measured.height() + 1;
  return 0;
}

CExpenseRecordPrintItem::CExpenseRecordPrintItem(QFont* normal, QFont* bold, QFont* large,
                                                 const rectables::CExpenseRecord* record,
                                                 const rectables::CExpenseRecord* previous,
                                                 rectables::CExpenseTable* table, int printNotes, int listBy,
                                                 const QString& category)
    : CRecordPrintItem(normal, bold, large),
      m_groupHeader(large),
      m_recHeader(normal, bold),
      m_amount(normal, bold, PLAIN_LABEL, NO_SPILL),
      m_payment(normal, bold, PLAIN_LABEL, NO_SPILL),
      m_vendor(normal, bold, PLAIN_LABEL, NO_SPILL),
      m_city(normal, bold, PLAIN_LABEL, NO_SPILL),
      m_attendees(normal, bold, PLAIN_LABEL, NO_SPILL),
      m_note(normal, bold, PLAIN_LABEL, SPILL_OVER_PAGES),
      m_bPrintNotes(printNotes) {
  // Without a record or a table the items keep no data and no labels.
  if (!record || !table) return;
  const QString date = shortDate(record->GetDate());
  const QString type = table->GetExpenseTypeString(record->GetExpenseType());
  if (listBy == 0) {
    m_groupHeader.SetHeaderText(date);
    const platform::TimeValue before = previous ? previous->GetDate() : 0;
    // Whole days are compared, so expenses at 09:00 and 17:00 on one day share a heading. Without
    // a previous record, time 0 takes its place.
    m_bGroupHeading = platform::localMidnight(record->GetDate()) != platform::localMidnight(before) ? 1 : 0;
  } else {
    m_groupHeader.SetHeaderText(type);
    // The -1 stands for no previous record, so a first record with a type of 0 or more opens a
    // group.
    m_bGroupHeading = record->GetExpenseType() != (previous ? previous->GetExpenseType() : -1) ? 1 : 0;
  }
  // The record header shows whichever of date and type the group heading does not.
  m_recHeader.SetData(listBy != 0 ? date : type);
  m_recHeader.m_strRight = category;

  const int currency = record->GetExpenseType() == rectables::kDistanceType ? rectables::kDistanceCurrency
                                                                            : record->GetCurrency();
  QString amount;
  rectables::CCurInfo info;
  // If the currency is -1, the amount is empty or the currency lookup fails, the amount field
  // keeps its label but gets no data.
  if (currency != -1 && !record->GetAmount().isEmpty() && table->GetCurrencyInfo(currency, info) == 0)
    amount = csGetLocaleCurrencyFormat(unsigned(info.GetLangID()), info.GetSymbolString(),
                                       record->GetAmount(), -1, 1);
  const int payment = record->GetPaymentType();
  const struct {
    CExpenseFieldPrintItem* item;
    uint32_t label;
    QString data;
  } fields[] = {
      {&m_amount, IDS_EXP_AMOUNT, amount},
      {&m_payment, IDS_EXP_PAYMENT, payment < 0 ? QString() : table->GetPaymentTypeString(payment)},
      {&m_vendor, IDS_EXP_VENDOR, record->GetVendor()},
      {&m_city, IDS_EXP_CITY, record->GetCity()},
      {&m_attendees, IDS_EXP_ATTENDEES, record->GetAttendees()},
      {&m_note, IDS_EXP_NOTE, record->GetNote()},
  };
  QStringList labels;
  for (const auto& f : fields) {
    f.item->SetLabel(label(f.label));
    f.item->SetData(f.data);
    labels << f.item->m_strLabel;
  }
  // A second pass is needed because each field must know the labels of all six, which are complete
  // only after the first.
  for (const auto& f : fields) f.item->SetBlockLabels(labels);
  m_bHasNote = record->IsNote() ? 1 : 0;
}

// Runs through the block in print order, either measuring or drawing, and stops at the first item
// that returns a nonzero result. Both passes of Print use it, so they follow the same order.
long CExpenseRecordPrintItem::sequence(QPainter* dc, CRect& avail, CRect& used, bool measure) {
  const int flag = measure ? 1 : 0;
  // A note begun on an earlier page goes on alone, without repeating the headings and fields
  // before it.
  if (m_note.IsPartiallyPrinted()) return m_note.Print(dc, avail, used, flag);
  long result = 0;
  if (m_bGroupHeading) {
    if (AddBlankLine(dc, avail, used) != 0) return 2;
    if ((result = m_groupHeader.Print(dc, avail, used, flag)) != 0) return result;
  }
  for (CPrintItem* item : std::initializer_list<CPrintItem*>{&m_recHeader, &m_amount, &m_payment, &m_vendor,
                                                             &m_city, &m_attendees}) {
    if ((result = item->Print(dc, avail, used, flag)) != 0) return result;
  }
  if (m_bPrintNotes && m_bHasNote) result = m_note.Print(dc, avail, used, flag);
  return result;
}

// Works in two passes: the block is first measured and, if that gives 2, returned undrawn so that
// no partial block appears. Otherwise avail is put back and the block is drawn from the same
// start.
long CExpenseRecordPrintItem::Print(QPainter* dc, CRect& avail, CRect& used, int measureOnly) {
  CRecordPrintItem::Print(dc, avail, used, measureOnly);
  const CRect remembered = avail;
  const long measured = sequence(dc, avail, used, true);
  if (measured == 2 || measureOnly) {
    used = CRect(remembered.left, remembered.top, remembered.right, avail.top);
    return measured;
  }
  avail = remembered;
  const long result = sequence(dc, avail, used, false);
  used = CRect(remembered.left, remembered.top, remembered.right, avail.top);
  return result;
}

// Draws without measuring first, so the part that fits is printed. The result of the sequence is
// dropped and 0 returned, which makes the block count as finished.
long CExpenseRecordPrintItem::PrintTruncated(QPainter* dc, CRect& avail, CRect& used) {
  const CRect remembered = avail;
  sequence(dc, avail, used, false);
  used = CRect(remembered.left, remembered.top, remembered.right, avail.top);
  return 0;
}
