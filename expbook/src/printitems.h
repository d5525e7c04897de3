#pragma once
// The expense view's print items: the page header, the report's rows with their week
// headers and the exchange-rate block, and the block of one expense's details.
#include <QString>
#include <QStringList>

#include "deskcore/ui/printitems.h"
#include "expbook/expensereport.h"

namespace rectables {
class CExpenseRecord;
class CExpenseTable;
}  // namespace rectables

// "Expense List for <user>" at the left, "<category> Items" at the right.
class CExpensePageHeader : public CPageHeader {
 public:
  CExpensePageHeader(QFont* leftFont, QFont* rightFont, const QString& category);
  QString GetLeftText(eBriefOption option) override;
  QString GetRightText(eBriefOption option) override;

  QString m_strCategory;
};

// The heading of a report week: "Week of <first> - <last>", the weekday names, and their
// dates under them, three lines framed on grey.
class CWeekHeader : public CGroupHeader {
 public:
  explicit CWeekHeader(QFont* font);
  long Print(QPainter* dc, CRect& avail, CRect& used, int measureOnly) override;

  platform::TimeValue m_tDate = 0;
  int m_nWeekStart = 0;
};

// "Currency Exchange Rates": one boxed cell per converted currency ("1.00 DM = 3.000 $").
class CExchangeRateHeader : public CGroupHeader {
 public:
  CExchangeRateHeader(QFont* font, const expbook::ExpenseReport* report, int target, int ratesAsked,
                      rectables::CExpenseTable* table);
  long Print(QPainter* dc, CRect& avail, CRect& used, int measureOnly) override;

 private:
  const expbook::ExpenseReport* m_pReport;
  int m_nTarget;
  int m_nRatesAsked;
  rectables::CExpenseTable* m_pTable;
};

// One report row: a label cell and eight amount cells, preceded when needed by the
// exchange-rate block and a week header.
class CExpenseRowPrintItem : public CRecordPrintItem {
 public:
  CExpenseRowPrintItem(QFont* normal, QFont* bold, QFont* large, const expbook::ExpenseReportRow* row,
                       const expbook::ExpenseReportRow* previous, const expbook::ExpenseReport* report,
                       rectables::CExpenseTable* table, int showRates, int target, int weekStart);
  long Print(QPainter* dc, CRect& avail, CRect& used, int measureOnly) override;
  // A row that does not fit an empty page (a rate block taller than the page) prints
  // what fits, cut at the page's bottom, and counts as printed.
  long PrintTruncated(QPainter* dc, CRect& avail, CRect& used) override;

  int IsNewWeek() const { return m_bNewWeek; }

 private:
  long sequence(QPainter* dc, CRect& avail, CRect& used, bool draw);
  QString amountText(expbook::Money amount) const;

  const expbook::ExpenseReportRow* m_pRow;
  const expbook::ExpenseReportRow* m_pPrevRow;
  const expbook::ExpenseReport* m_pReport;
  rectables::CExpenseTable* m_pTable;
  CWeekHeader m_weekHeader;
  CExchangeRateHeader m_rateBlock;
  int m_bNewWeek = 0;
  int m_bShowRates = 0;
};

// The header line of an expense's block: the date or type in bold, the category at the
// right.
class CExpenseRecHeaderPrintItem : public CRecHeaderPrintItem {
 public:
  CExpenseRecHeaderPrintItem(QFont* normal, QFont* bold);
  long Print(QPainter* dc, CRect& avail, CRect& used, int measureOnly) override;

  QString m_strRight;
};

class CExpenseFieldPrintItem : public CRecFieldPrintItem {
 public:
  CExpenseFieldPrintItem(QFont* normal, QFont* bold, eBoldLabelOption boldLabel, eSpillOverPages spill);
  // The labels of the block: every field's label column is as wide as the widest needs,
  // so no label is cut and the data of all fields starts at one place.
  void SetBlockLabels(const QStringList& labels) { m_blockLabels = labels; }

 protected:
  void GetIndentationInfo(QPainter* dc, int& labelIndent, int& labelWidth, int& dataIndent) override;

 private:
  QStringList m_blockLabels;
};

// The block of one expense in the details: a heading when the day (or type) changes, the
// header line, then amount, payment, vendor, city, attendees and the note.
class CExpenseRecordPrintItem : public CRecordPrintItem {
 public:
  CExpenseRecordPrintItem(QFont* normal, QFont* bold, QFont* large, const rectables::CExpenseRecord* record,
                          const rectables::CExpenseRecord* previous, rectables::CExpenseTable* table,
                          int printNotes, int listBy, const QString& category);
  long Print(QPainter* dc, CRect& avail, CRect& used, int measureOnly) override;
  long PrintTruncated(QPainter* dc, CRect& avail, CRect& used) override;

 private:
  long sequence(QPainter* dc, CRect& avail, CRect& used, bool measure);

  CGroupHeader m_groupHeader;
  CExpenseRecHeaderPrintItem m_recHeader;
  CExpenseFieldPrintItem m_amount, m_payment, m_vendor, m_city, m_attendees, m_note;
  int m_bPrintNotes;
  int m_bHasNote = 0;
  int m_bGroupHeading = 0;
};
