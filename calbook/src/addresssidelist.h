#pragma once
// The Day pane's address list (control 6153): the address module's records, read-only
// but for their notes, one row each with the shown name, the display phone and its
// label letter, and marks for a note and a private record. A press and release on a
// row's icon strip opens the note; dragging a row hands it to the pane, which makes an
// event of it; typing goes to the look-up field.
#include <QString>

#include "sidelistbox.h"

class CCalbookView;
class CCategoryCombo;
class CLookupEdit;
class QFontMetrics;

namespace rectables {
class CAddressRecord;
class CAddressTable;
}  // namespace rectables

class CAddressSideList : public CSideListBox {
  Q_OBJECT
 public:
  static constexpr int kControlId = 6153;

  explicit CAddressSideList(QWidget* parent = nullptr);
  ~CAddressSideList() override;

  // The display name of the row's record; empty without a record.
  virtual void GetRowText(int row, QString& text) const;

  void FillAddresses(rectables::CAddressTable* table, int category);
  void FillFromTable(rectables::CAddressTable* table, int category);
  void FreeRows() { FreeRecordObjects(); }

  // Leading blanks, CR, LF and tabs go; the rest is cut before its first CR or tab.
  static QString TrimField(const QString& text);
  void BuildDisplayName(const rectables::CAddressRecord* record, QString& out) const;
  bool GetPhoneText(const rectables::CAddressRecord* record, QString& phone, QString& label) const;
  void FitName(QString& name, const rectables::CAddressRecord* record, const QFontMetrics& metrics,
               int width) const;
  // The first row whose shown name begins with the text (case ignored), -1 for none.
  int FindPrefix(const QString& text) const;
  int FirstOfRun(int row, const QString& key) const;
  // -1, 0 or 1 by the shown fields in the list-by order.
  static int CompareRecords(const rectables::CAddressRecord& a, const rectables::CAddressRecord& b,
                            int listBy);

  // What the drag of an address carries: its name and phone.
  static QString& DragText();

  rectables::CAddressRecord* AddressAt(int row) const;
  rectables::CAddressTable* Table() const { return m_pTable; }

  CLookupEdit* m_pLookup = nullptr;
  int m_nListBy = 1;
  int m_bDrag = 0;
  int m_bPendingDrag = 0;
  int m_nPressedRow = -1;
  int m_nNoteClickRow = -1;
  int m_nCategory = -999;
  int m_bHidePrivate = 0;
  CCategoryCombo* m_pCombo = nullptr;
  CCalbookView* m_pView = nullptr;
  rectables::CAddressTable* m_pTable = nullptr;

 signals:
  // After every release: the row pressed (WM_SIDELIST_SETROW).
  void rowReleased(int row);
  // The row may have changed by the list itself (WM_COMMAND 1127).
  void lookupRowChanged();
  // A drag of the row's record began ("BEGINDRAGDROP").
  void dragStarted(rectables::CAddressRecord* record);

 protected:
  void DrawItem(QPainter& painter, const QRect& rect, int row, bool selected, bool focused) override;
  int CompareRows(const rectables::CBaseRecord& a, const rectables::CBaseRecord& b) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void NameParts(const rectables::CAddressRecord* record, QString& s1, QString& s2) const;
  void DrawRow(QPainter& painter, const QRect& rect, int row, bool selected);
  void DrawFocus(QPainter& painter, QRect rect, int row, bool selected, bool focused);
  void OpenNote(int row);
  void LoadBitmaps();

  QPixmap m_bmpPrivate;
  QPixmap m_bmpNote;
};

// The title of an address's note editor: the first name's first line and a blank, then
// the last name's first line.
QString AddressNoteTitle(const rectables::CAddressRecord& record);
