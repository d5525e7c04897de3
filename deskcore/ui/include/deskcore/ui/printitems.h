#pragma once
// The print items a module prints its records with, page by page: the common base, the
// record item base, the page header band and page footer line the component view puts
// on every page, the grey group header band, and the record header line and labelled
// record fields that a module's record item is made of. The device context is a QPainter on the printer (or
// on an image); coordinates are its device units. Fonts are borrowed from the view for one print job.
//
// Protocol: Print takes its space from the available rectangle A (moving A.top down, the
// footer A.bottom up) and reports bands in the used rectangle U. 0 fits, 1 printed in
// part (the rest stays for the next page), 2 does not fit: A.top becomes A.bottom, except
// that an A already empty on entry is left alone. With measureOnly set nothing is drawn.
#include <QString>

#include "deskcore/deskcore_ui_export.h"
#include "deskcore/intltime.h"
#include "deskcore/rect.h"

class QFont;
class QFontMetrics;
class QPainter;

enum eBriefOption { FULL_LABEL = 0, BRIEF_LABEL = 1 };
// Options of the record header and field items: 1 switches the feature on, any other
// value off.
enum eLabelOption : int { NO_LABEL = 0, SHOW_LABEL = 1 };
enum eBoldLabelOption : int { PLAIN_LABEL = 0, BOLD_LABEL = 1 };
enum eSpillOverPages : int { NO_SPILL = 0, SPILL_OVER_PAGES = 1 };

class DESKCORE_UI_EXPORT CPrintItem {
 public:
  CPrintItem() = default;
  virtual ~CPrintItem();
  CPrintItem(const CPrintItem&) = delete;
  CPrintItem& operator=(const CPrintItem&) = delete;

  // The base keeps the available rectangle and fits.
  virtual long Print(QPainter* dc, CRect& avail, CRect& used, int measureOnly);
  long Measure(QPainter* dc, CRect& avail, CRect& used) { return Print(dc, avail, used, 1); }

  const CRect& GetItemRect() const { return m_rect; }

 protected:
  CRect m_rect;
};

// Base of a module's record item.
class DESKCORE_UI_EXPORT CRecordPrintItem : public CPrintItem {
 public:
  CRecordPrintItem(QFont* font1, QFont* font2, QFont* font3);

  long Print(QPainter* dc, CRect& avail, CRect& used, int measureOnly) override;
  // A shortened form for a record that does not fit even on an empty page; the base
  // prints nothing.
  virtual long PrintTruncated(QPainter* dc, CRect& avail, CRect& used);
  void SetIsTopItem(int top) { m_bTopItem = top; }
  int IsTopItem() const { return m_bTopItem; }
  // Reserves one empty line of the first font.
  long AddBlankLine(QPainter* dc, CRect& avail, CRect& used);

 protected:
  QFont* m_pFont1;
  QFont* m_pFont2;
  QFont* m_pFont3;
  int m_bTopItem = 0;
};

class DESKCORE_UI_EXPORT CPageHeader : public CPrintItem {
 public:
  CPageHeader(QFont* leftFont, QFont* rightFont);

  long Print(QPainter* dc, CRect& avail, CRect& used, int measureOnly) override;
  // A module's header gives its texts, full or brief; the base has none.
  virtual QString GetLeftText(eBriefOption option);
  virtual QString GetRightText(eBriefOption option);

  void SetRangeBeginText(const QString& text) { m_strRangeBegin = text; }
  void SetRangeEndText(const QString& text) { m_strRangeEnd = text; }
  void SetRangeBeginTextBrief(const QString& text) { m_strRangeBeginBrief = text; }
  void SetRangeEndTextBrief(const QString& text) { m_strRangeEndBrief = text; }
  const QString& GetRangeBeginText() const { return m_strRangeBegin; }
  const QString& GetRangeEndText() const { return m_strRangeEnd; }
  const QString& GetRangeBeginTextBrief() const { return m_strRangeBeginBrief; }
  const QString& GetRangeEndTextBrief() const { return m_strRangeEndBrief; }

  // The current user's name, asked from the main window (0xBEC2).
  static QString GetUserNameString();

 protected:
  QFont* m_pLeftFont;
  QFont* m_pRightFont;
  CRect m_rectLeft;
  CRect m_rectRight;
  int m_nMargin = 0;
  QString m_strRangeBegin;
  QString m_strRangeEnd;
  QString m_strRangeBeginBrief;
  QString m_strRangeEndBrief;
};

class DESKCORE_UI_EXPORT CPageFooter : public CPrintItem {
 public:
  CPageFooter(QFont* font, const CIntlTime& printTime, int page, const QString& title = QString());

  long Print(QPainter* dc, CRect& avail, CRect& used, int measureOnly) override;
  void SetPageNumber(int page) { m_nPage = page; }
  int GetPageNumber() const { return m_nPage; }
  const QString& GetTitle() const { return m_strTitle; }

 protected:
  QFont* m_pFont;
  int m_nPage;
  CIntlTime m_timePrint;
  QString m_strTitle;
};

// A grey band one line high with a heading centred in it (the full text, else the brief
// one, else the brief one cut with "...").
class DESKCORE_UI_EXPORT CGroupHeader : public CPrintItem {
 public:
  explicit CGroupHeader(QFont* font);

  long Print(QPainter* dc, CRect& avail, CRect& used, int measureOnly) override;
  void SetHeaderText(const QString& text) { m_strHeader = text; }
  void SetHeaderTextBrief(const QString& text) { m_strHeaderBrief = text; }

 protected:
  QFont* m_pFont;
  QString m_strHeader;
  QString m_strHeaderBrief;
};

// The header line of a record: half a line of space (when there is room), then an
// optional label in its column and the data word-wrapped beside it. It fits whole or not
// at all (2: nothing is drawn, the record starts the next column or page).
class DESKCORE_UI_EXPORT CRecHeaderPrintItem : public CPrintItem {
 public:
  CRecHeaderPrintItem(QFont* dataFont, QFont* labelFont, eLabelOption label);

  long Print(QPainter* dc, CRect& avail, CRect& used, int measureOnly) override;
  void SetLabel(const QString& label) { m_strLabel = label; }
  void SetData(const QString& data) { m_strData = data; }
  int IsDataEmpty() const { return m_strData.isEmpty(); }

  QString m_strLabel;
  QString m_strData;

 protected:
  // Label indent, label width and data indent in device units: 0, one inch, 9/8 inch.
  virtual void GetIndentationInfo(QPainter* dc, int& labelIndent, int& labelWidth, int& dataIndent);

  int m_bShowLabel;
  QFont* m_pDataFont;
  QFont* m_pLabelFont;
  CRect m_rectLabel;
  CRect m_rectData;
};

// One labelled field of a record, its data word-wrapped. With spilling allowed, a field
// that does not fit prints the whole lines that do, keeps the rest and answers 1; the
// next Print goes on with the rest, at the top of the next column or page, without the
// label. A field that cannot draw a single character answers 2.
class DESKCORE_UI_EXPORT CRecFieldPrintItem : public CPrintItem {
 public:
  CRecFieldPrintItem(QFont* dataFont, QFont* boldLabelFont, eLabelOption label, eBoldLabelOption boldLabel,
                     eSpillOverPages spill);

  long Print(QPainter* dc, CRect& avail, CRect& used, int measureOnly) override;
  void SetLabel(const QString& label) { m_strLabel = label; }
  void SetData(const QString& data) { m_strData = data; }
  int IsDataEmpty() const { return m_strData.isEmpty(); }
  int IsPartiallyPrinted() const { return m_bPartiallyPrinted; }

  QString m_strLabel;
  QString m_strData;  // after a partial print: what is left to print

 protected:
  // Label indent, label width and data indent in device units: 1/4, 3/4 and 9/8 inch.
  virtual void GetIndentationInfo(QPainter* dc, int& labelIndent, int& labelWidth, int& dataIndent);

  int m_bShowLabel;
  int m_bBoldLabel;
  int m_bSpill;
  int m_bPartiallyPrinted = 0;
  QFont* m_pDataFont;
  QFont* m_pBoldLabelFont;
};

// Fits a text into a width: the full text, else the brief one, else the brief one cut
// with "..." for as long as it keeps 5 characters or more.
DESKCORE_UI_EXPORT QString FitPrintText(const QString& full, const QString& brief,
                                        const QFontMetrics& metrics, int width);
