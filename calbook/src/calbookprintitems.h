#pragma once
// The calendar's print items over the shared ones: the page header (the user's Zizu
// Vore and the dates of the page, the month's name on a month page, " Addendum" on the
// overflow pages), the page footer (the user's name too on a month page), and the item
// of one event in the list: its date heading when it opens a day, its times and
// description (a black diamond for an event without a time) and its note.
#include "deskcore/intltime.h"
#include "deskcore/ui/printitems.h"

namespace calbook {
struct PrintEntry;
}

class CCalbookPageHeader : public CPageHeader {
 public:
  CCalbookPageHeader(QFont* large, QFont* medium, int monthFormat, int addendum, int month, int year);

  long Print(QPainter* dc, CRect& avail, CRect& used, int measureOnly) override;
  QString GetLeftText(eBriefOption brief) override;
  QString GetRightText(eBriefOption brief) override;

 private:
  int m_bMonthFormat;
  int m_bAddendum;
  CIntlTime m_month;
};

class CCalbookPageFooter : public CPageFooter {
 public:
  CCalbookPageFooter(int monthFormat, QFont* font, const CIntlTime& printTime, int page,
                     const QString& title);

  long Print(QPainter* dc, CRect& avail, CRect& used, int measureOnly) override;

 private:
  int m_bMonthFormat;
};

// The times and description of an event; an event without a time gets a black diamond
// in the time column.
class CEventHeaderPrintItem : public CRecHeaderPrintItem {
 public:
  CEventHeaderPrintItem(QFont* dataFont, QFont* labelFont, eLabelOption label);

  long Print(QPainter* dc, CRect& avail, CRect& used, int measureOnly) override;
  void GetIndentationInfo(QPainter* dc, int& labelIndent, int& labelWidth, int& dataIndent) override;

  int m_bUntimed = 0;
};

class CEventPrintItem : public CRecordPrintItem {
 public:
  // previous: the entry printed before this one (null for the first).
  CEventPrintItem(QFont* normal, QFont* bold, QFont* large, const calbook::PrintEntry* entry,
                  const calbook::PrintEntry* previous, int printNotes);

  long Print(QPainter* dc, CRect& avail, CRect& used, int measureOnly) override;
  long PrintTruncated(QPainter* dc, CRect& avail, CRect& used) override;

  // The time label of an entry: "8:00a - 9:30a:" (a 24-hour clock: "13:00 - 14:30:").
  static QString TimeLabel(platform::TimeValue start, platform::TimeValue end);

  int HasHeading() const { return m_bHeading; }
  int PrintsNotes() const { return m_bPrintNotes; }
  const CEventHeaderPrintItem& Header() const { return m_header; }

 private:
  long AllParts(QPainter* dc, CRect& avail, CRect& used, int measureOnly);

  const calbook::PrintEntry* m_pEntry;
  const calbook::PrintEntry* m_pPrevious;
  CGroupHeader m_heading;
  CEventHeaderPrintItem m_header;
  CRecFieldPrintItem m_note;
  int m_bPrintNotes;
  int m_bHeading = 0;
};
