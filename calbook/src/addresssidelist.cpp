/*
 * Fills a list from an address table, draws it, searches it, and turns mouse and keyboard input
 * into note editing, drags and look-up. Each row owns a record, and the list-by setting decides
 * the sort order, the shown name and the comparison of records. The shown name is also what the
 * prefix search matches, so those three have to stay in step. A press records either a note click
 * or a possible drag in the member fields; the following moves and the release act on that state
 * and clear it.
 */
#include "addresssidelist.h"

#include <QCollator>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>

#include "calbookstrings.h"
#include "deskcore/ui/noteeditdlg.h"
#include "deskcore/ui/textfit.h"
#include "lookupedit.h"
#include "module.h"
#include "platform/ui/application.h"
#include "rectables/address.h"

namespace {

constexpr unsigned kPrivateBitmap = 6655;
constexpr unsigned kNoteBitmap = 5175;
// The icon strip on the right of a row: the marks, never covered by the selection.
constexpr int kIconStrip = 30;
// A press this close to a row's right edge is on its note mark.
constexpr int kNoteHitWidth = 15;

// Cuts before the first CR or LF, so "Ann\r\nLee" gives "Ann"; text without a break comes back
// whole.
QString FirstLine(const QString& text) {
  const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
  return end < 0 ? text : text.left(end);
}

QWidget* MainWindow() {
  platform::Application* app = platform::Application::instance();
  return app ? app->mainWindow() : nullptr;
}

}  // namespace

CAddressSideList::CAddressSideList(QWidget* parent) : CSideListBox(parent) {
  SetItemHeight(QFontMetrics(font()).height());
  LoadBitmaps();
}

CAddressSideList::~CAddressSideList() = default;

// One string serves all lists in the process. It is returned by reference so that mouseMoveEvent
// can fill it before it announces the drag.
QString& CAddressSideList::DragText() {
  static QString text;
  return text;
}

// The pixmaps are made with the current Base colour, which is why changeEvent loads them again
// when the palette changes.
void CAddressSideList::LoadBitmaps() {
  const QRgb window = palette().color(QPalette::Base).rgb();
  m_bmpPrivate = calbook::ModuleMappedBitmap(kPrivateBitmap, qRgb(255, 0, 0), window);
  m_bmpNote = calbook::ModuleMappedBitmap(kNoteBitmap, qRgb(255, 0, 0), window);
}

void CAddressSideList::changeEvent(QEvent* event) {
  CSideListBox::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) LoadBitmaps();
}

// The cast is unchecked: it relies on the list holding address records alone, as FillFromTable
// appends them.
rectables::CAddressRecord* CAddressSideList::AddressAt(int row) const {
  return static_cast<rectables::CAddressRecord*>(RecordAt(row));
}

// ------------------------------------------------------------------ filling

void CAddressSideList::FillAddresses(rectables::CAddressTable* table, int category) {
  // Must come before the filling, which sorts by this value. A null table empties the list and
  // keeps the former setting.
  if (table) m_nListBy = table->GetListBy();
  FillFromTable(table, category);
}

void CAddressSideList::FillFromTable(rectables::CAddressTable* table, int category) {
  SetRedraw(false);
  m_pTable = table;
  FreeRecordObjects();
  ResetContent();
  if (table) {
    rectables::CAddressIterator it(table);
    if (m_nListBy)
      it.SubSortByLastName();
    else
      it.SubSortByCompanyLastName();
    // The iterator reads into this record. An accepted one moves into the list, so the loop then
    // needs a new object; a rejected one is simply reused for the next find.
    auto record = std::make_unique<rectables::CAddressRecord>(table);
    for (long rc = it.FindFirst(*record, 1); rc == rectables::RT_OK; rc = it.FindNext(*record, 1)) {
      const bool wanted = category == 16 || record->GetCategoryId() == category;
      // Category 16 accepts records of every category. Archived records are left out in any case,
      // private ones when m_bHidePrivate is set.
      if (!wanted || (m_bHidePrivate && record->IsPrivate()) || record->IsArchived()) continue;
      AppendRecord(std::move(record));
      record = std::make_unique<rectables::CAddressRecord>(table);
    }
  }
  SetRedraw(true);
}

// ------------------------------------------------------------------ texts

QString CAddressSideList::TrimField(const QString& text) {
  qsizetype start = 0;
  while (start < text.size() &&
         (text[start] == u' ' || text[start] == u'\r' || text[start] == u'\n' || text[start] == u'\t'))
    ++start;
  QString rest = text.mid(start);
  // A line feed inside the text is no cut: " Ann\nLee\tx" becomes "Ann\nLee".
  const qsizetype cut = rest.indexOf(QRegularExpression(QStringLiteral("[\r\t]")));
  return cut < 0 ? rest : rest.left(cut);
}

// Picks the two parts of the shown name; s2 is filled only when s1 is, and an empty s1 means there
// is nothing to show. For Ann Lee of Acme, a nonzero list-by gives "Lee" and "Ann", zero gives
// "Acme" and "Lee". Missing fields fall back to the next one, so with list-by set and no last name
// the first name, or else the company, stands alone.
void CAddressSideList::NameParts(const rectables::CAddressRecord* record, QString& s1, QString& s2) const {
  s1.clear();
  s2.clear();
  if (m_nListBy) {
    s1 = TrimField(record->GetName());
    if (!s1.isEmpty()) {
      s2 = TrimField(record->GetFirst());
      return;
    }
    s1 = TrimField(record->GetFirst());
    if (s1.isEmpty()) s1 = TrimField(record->GetCompany());
    return;
  }
  s1 = TrimField(record->GetCompany());
  if (!s1.isEmpty()) {
    s2 = TrimField(record->GetName());
    if (s2.isEmpty()) s2 = TrimField(record->GetFirst());
    return;
  }
  s1 = TrimField(record->GetName());
  if (!s1.isEmpty()) {
    s2 = TrimField(record->GetFirst());
    return;
  }
  s1 = TrimField(record->GetFirst());
}

void CAddressSideList::BuildDisplayName(const rectables::CAddressRecord* record, QString& out) const {
  QString s1, s2;
  NameParts(record, s1, s2);
  if (s1.isEmpty())
    out = calbook::Text(calbook::IDS_UNNAMED);
  else if (s2.isEmpty())
    out = s1;
  else
    out = s1 + QStringLiteral(", ") + s2;
}

// Without a table there is no label to look up; the result is then false and both strings keep
// what the caller had in them.
bool CAddressSideList::GetPhoneText(const rectables::CAddressRecord* record, QString& phone,
                                    QString& label) const {
  const int shown = record->GetDisplayPhone();
  const int labelId = record->GetPhoneLabelID(shown);
  if (!m_pTable) return false;
  label = m_pTable->GetPhoneLabel(labelId).left(1).toUpper();
  phone = TrimField(record->GetPhone(shown));
  return true;
}

void CAddressSideList::GetRowText(int row, QString& text) const {
  const rectables::CAddressRecord* record = AddressAt(row);
  if (record)
    BuildDisplayName(record, text);
  else
    text.clear();
}

// Shortens the two parts separately, so that a long first part does not push the second out of
// sight. A name that already fits is left as it is.
void CAddressSideList::FitName(QString& name, const rectables::CAddressRecord* record,
                               const QFontMetrics& metrics, int width) const {
  if (GetTextWidth(name, metrics) <= width) return;
  QString s1, s2;
  NameParts(record, s1, s2);
  if (s1.isEmpty()) {
    name = calbook::Text(calbook::IDS_UNNAMED);
    TruncateText(name, metrics, width, 1);
    return;
  }
  const QString comma = QStringLiteral(", ");
  const int c = GetTextWidth(comma, metrics);
  const int w1 = GetTextWidth(s1, metrics);
  const int w2 = GetTextWidth(s2, metrics);
  // Half of what the comma leaves is each part's share, and a shorter part lends its spare room to
  // the other. With width 110 and a comma of 10 the share is 50: parts of 80 and 30 become 70 and
  // 30, parts of 80 and 60 become 50 and 50.
  const int h = (width - c) / 2;
  if (w1 > h && w2 > h) {
    TruncateText(s1, metrics, h, 1);
    TruncateText(s2, metrics, h, 1);
  } else if (w1 > h) {
    TruncateText(s1, metrics, width - w2 - c, 1);
  } else if (w2 > h) {
    TruncateText(s2, metrics, width - w1 - c, 1);
  }
  name = s2.isEmpty() ? s1 : s1 + comma + s2;
}

// ------------------------------------------------------------------ order and look-up

int CAddressSideList::CompareRecords(const rectables::CAddressRecord& a, const rectables::CAddressRecord& b,
                                     int listBy) {
  // Empty fields drop out and the later ones move up, so different fields can meet: with list-by
  // set, a record with no first name has its company compared with the other's first name.
  const auto fields = [listBy](const rectables::CAddressRecord& r) {
    QStringList all = listBy ? QStringList{r.GetName(), r.GetFirst(), r.GetCompany()}
                             : QStringList{r.GetCompany(), r.GetName(), r.GetFirst()};
    QStringList shown;
    for (const QString& field : all)
      if (!field.isEmpty()) shown << TrimField(field);
    return shown;
  };
  const QStringList fa = fields(a), fb = fields(b);
  QCollator collator;
  // Case can decide between two names here, whereas the look-up's CompareKeys ignores it.
  collator.setCaseSensitivity(Qt::CaseSensitive);
  for (qsizetype i = 0; i < fa.size() && i < fb.size(); ++i) {
    const int order = collator.compare(fa[i], fb[i]);
    if (order != 0) return order < 0 ? -1 : 1;
  }
  // All shared fields are equal, so the record with fewer fields goes first: "Lee" before "Lee",
  // "Ann".
  if (fa.size() == fb.size()) return 0;
  return fa.size() < fb.size() ? -1 : 1;
}

int CAddressSideList::CompareRows(const rectables::CBaseRecord& a, const rectables::CBaseRecord& b) const {
  return CompareRecords(static_cast<const rectables::CAddressRecord&>(a),
                        static_cast<const rectables::CAddressRecord&>(b), m_nListBy);
}

namespace {

QString RowKey(const CAddressSideList& list, int row, qsizetype length) {
  QString text;
  list.GetRowText(row, text);
  return text.toLower().left(length);
}

int CompareKeys(const QString& a, const QString& b) {
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  const int order = collator.compare(a, b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace

// Expects that the given row already matches the key, and walks up to the first row that doesn't.
// If rows 4 to 6 match, starting at 6 stops at row 3 and returns 4.
int CAddressSideList::FirstOfRun(int row, const QString& key) const {
  if (row == 0) return 0;
  for (int above = row - 1; above >= 0; --above)
    if (CompareKeys(key, RowKey(*this, above, key.size())) != 0) return above + 1;
  return 0;
}

// A binary search, so the rows must stand in the order of their shown names. Each row's name is
// cut to the length of the text before comparing: "le" meets "Lee, Ann" as "le". Any match leads
// to the first of its run. Empty text matches every row and so gives row 0.
int CAddressSideList::FindPrefix(const QString& text) const {
  const int n = GetCount();
  if (n == 0) return -1;
  const QString t = text.toLower();
  const qsizetype length = t.size();
  int lo = 0, hi = n - 1, mid = (n - 1) / 2;
  while (hi - lo > 1) {
    const int order = CompareKeys(t, RowKey(*this, mid, length));
    if (order == 0) return FirstOfRun(mid, t);
    if (order < 0)
      hi = mid;
    else
      lo = mid;
    mid = (lo + hi) / 2;
  }
  // The loop stops with lo and hi adjacent or equal, and may not have compared either, as with one
  // or two rows. The lower is tried first.
  if (CompareKeys(t, RowKey(*this, lo, length)) == 0) return FirstOfRun(lo, t);
  if (CompareKeys(t, RowKey(*this, hi, length)) == 0) return FirstOfRun(hi, t);
  return -1;
}

// ------------------------------------------------------------------ drawing

void CAddressSideList::DrawItem(QPainter& painter, const QRect& rect, int row, bool selected, bool focused) {
  // A negative row has no record to draw and gets just the focus frame.
  if (row >= 0) DrawRow(painter, rect, row, selected);
  DrawFocus(painter, rect, row, selected, focused);
}

void CAddressSideList::DrawRow(QPainter& painter, const QRect& item, int row, bool selected) {
  const QPalette& pal = palette();
  // R and B lie one past the last pixel, unlike QRect's own right() and bottom(); hence the "- 1"
  // in the corners below.
  const int L = item.left(), T = item.top(), R = item.left() + item.width(), B = item.top() + item.height();
  painter.fillRect(item, pal.color(QPalette::Base));
  QColor text = pal.color(QPalette::Text);
  if (selected) {
    text = pal.color(QPalette::HighlightedText);
    painter.fillRect(QRect(L, T, R - kIconStrip - L, B - T), pal.color(QPalette::Highlight));
  }
  const rectables::CAddressRecord* record = AddressAt(row);
  if (!record) return;
  // The right 49 pixels are kept for label and marks, and the rest is halved. For L = 0 and R =
  // 249, M is 100: name 2..99, phone 101..199, label 201..218, marks 220..248.
  int M = L + (R - L - 49) / 2;
  QRect a(QPoint(L + 2, T), QPoint(M - 1, B - 1));
  QRect b(QPoint(M + 1, T), QPoint(R - 49 - 1, B - 1));
  QRect c(QPoint(R - 48, T), QPoint(R - 30 - 1, B - 1));
  QRect d(QPoint(R - 29, T), QPoint(R - 1, B - 1));
  QString name, phone, label;
  BuildDisplayName(record, name);
  if (!GetPhoneText(record, phone, label)) return;
  const QFontMetrics metrics(font());
  const int n = GetTextWidth(name, metrics);
  const int p = GetTextWidth(phone, metrics);
  // In the example above, a phone 60 wide beside a name that is too long moves M from 100 to 134,
  // leaving the name 2..133 and the phone 135..199.
  if (n > a.width() && p < b.width()) {
    // The phone keeps exactly its width and 5 pixels; the name takes the rest.
    M = b.right() + 1 - (p + 5) - 1;
    a.setRight(M - 1);
    b.setLeft(M + 1);
  }
  // The opposite case: a name 40 wide moves M to 48 and the phone gets 49..199. It can't follow
  // the first adjustment, which leaves the phone column wider than the phone.
  if (p > b.width() && n < a.width()) {
    M = a.left() + n + 5 + 1;
    a.setRight(M - 1);
    b.setLeft(M + 1);
  }
  FitName(name, record, metrics, a.width());
  TruncateText(phone, metrics, b.width(), 1);
  a.translate(0, 1);
  b.translate(0, 1);
  d.translate(0, 1);
  c.translate(2, 1);
  painter.setPen(text);
  painter.setFont(font());
  painter.drawText(a, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, name);
  painter.drawText(b, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, phone);
  if (!phone.isEmpty()) painter.drawText(c, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, label);
  if (record->IsNote())
    painter.drawPixmap(d.left() + d.width() / 2 + 2, d.top() + 1, m_bmpNote, 0, 0, 16, 16);
  if (record->IsPrivate()) painter.drawPixmap(d.left() + 4, d.top() + 1, m_bmpPrivate, 0, 0, 10, 12);
}

void CAddressSideList::DrawFocus(QPainter& painter, QRect rect, int row, bool selected, bool focused) {
  rect.setRight(rect.right() - kIconStrip);
  const QPalette& pal = palette();
  painter.save();
  painter.setBrush(Qt::NoBrush);
  // The dotted frame also shows when there is no row. Otherwise the frame is drawn in the row's
  // own background colour, so that it doesn't show.
  if (row < 0 || GetCount() == 0 || focused) {
    painter.setPen(QPen(pal.color(QPalette::Text), 1, Qt::DotLine));
  } else {
    painter.setPen(pal.color(selected ? QPalette::Highlight : QPalette::Base));
  }
  // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so it is reduced
  // to stay inside the row.
  painter.drawRect(rect.adjusted(0, 0, -1, -1));
  painter.restore();
}

// ------------------------------------------------------------------ mouse and keys

void CAddressSideList::mousePressEvent(QMouseEvent* event) {
  if (m_pLookup) m_pLookup->ClearLookup();
  const QPoint point = event->position().toPoint();
  bool onNote = false;
  if (GetCount() > 0 && event->button() == Qt::LeftButton) {
    for (int row = GetTopIndex(); row < GetCount(); ++row) {
      const CRect item = GetItemRect(row);
      const QRect strip(QPoint(item.right - kNoteHitWidth, item.top),
                        QPoint(item.right - 1, item.bottom - 1));
      if (strip.contains(point)) {
        // Tells the release that this press belongs to a note mark. Such a press doesn't arm a
        // drag or change m_nPressedRow.
        m_nNoteClickRow = row;
        onNote = true;
        break;
      }
    }
    if (!onNote) {
      m_nPressedRow = ItemFromPoint(point);
      m_bPendingDrag = 1;
    }
  }
  CSideListBox::mousePressEvent(event);
}

// A release after a note press is handled here alone and doesn't reach the base class; any other
// release ends the drag state first.
void CAddressSideList::mouseReleaseEvent(QMouseEvent* event) {
  if (m_nNoteClickRow < 0) {
    m_bDrag = 0;
    m_bPendingDrag = 0;
    emit rowReleased(m_nPressedRow);
    CSideListBox::mouseReleaseEvent(event);
    return;
  }
  const int row = m_nNoteClickRow;
  const CRect item = GetItemRect(row);
  const QPoint point = event->position().toPoint();
  // The release may fall anywhere in the same row's 30-pixel strip, although the press had to be
  // in its last 15 pixels. Released elsewhere, the note stays closed.
  const QRect icons(QPoint(item.right - kIconStrip, item.top), QPoint(item.right - 1, item.bottom - 1));
  if (icons.contains(point)) {
    SetCurSel(row);
    OpenNote(row);
  }
  m_nNoteClickRow = -1;
  emit lookupRowChanged();
  emit rowReleased(m_nPressedRow);
}

void CAddressSideList::OpenNote(int row) {
  rectables::CAddressRecord* record = AddressAt(row);
  if (!record) return;
  CNoteEditDlg editor(AddressNoteTitle(*record), MainWindow());
  editor.m_strNote = record->GetNote();
  // Leaving the editor without OK keeps the record as it was.
  if (editor.DoModal() != platform::IDOK) return;
  record->SetNote(editor.m_strNote.trimmed());
  InvalidateRow(row);
  viewport()->repaint();
}

void CAddressSideList::mouseMoveEvent(QMouseEvent* event) {
  // The first move with the left button down turns the armed press into a drag; no minimum
  // distance is asked for.
  if (m_bPendingDrag && (event->buttons() & Qt::LeftButton)) {
    m_bPendingDrag = 0;
    m_bDrag = 1;
  }
  if (m_bDrag && m_nPressedRow != -1) {
    if (rectables::CAddressRecord* record = AddressAt(m_nPressedRow)) {
      QString name, phone, label;
      BuildDisplayName(record, name);
      GetPhoneText(record, phone, label);
      // Set before the signal so that its receivers can read it, for example "Lee, Ann", four
      // blanks, the phone and "H". Without a phone it is the name alone.
      DragText() = phone.isEmpty() ? name : name + QStringLiteral("    ") + phone + u' ' + label;
      // Cleared before the signal, because connected slots can run inside the emit and further
      // moves must not start a second drag.
      m_bDrag = 0;
      emit dragStarted(record);
    }
    m_bDrag = 0;
  }
  CSideListBox::mouseMoveEvent(event);
}

void CAddressSideList::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (m_pLookup) m_pLookup->ClearLookup();
      CSideListBox::keyPressEvent(event);
      return;
    default:
      break;
  }
  const QString text = event->text();
  // Backspace and single characters with codes 32 to 127, typed without Ctrl, go to the look-up
  // field when there is one; other keys go to the base class.
  const bool typed = event->key() == Qt::Key_Backspace ||
                     (text.size() == 1 && text[0].unicode() >= 32 && text[0].unicode() <= 127 &&
                      !(event->modifiers() & Qt::ControlModifier));
  if (typed && m_pLookup) {
    m_pLookup->OnChar(event);
    return;
  }
  CSideListBox::keyPressEvent(event);
}

// Gives "Ann Lee", or "Lee" without a first name. The fields are cut at a line break but not
// trimmed.
QString AddressNoteTitle(const rectables::CAddressRecord& record) {
  QString title;
  const QString first = FirstLine(record.GetFirst());
  if (!first.isEmpty()) title = first + u' ';
  return title + FirstLine(record.GetName());
}
