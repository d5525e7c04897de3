/*
 * Keeps a vector of owned records and draws, scrolls and selects them by row number. Mouse and
 * keyboard input ends in SetCurSel, which scrolls the row into view and announces a changed
 * selection. The top row lives in m_nTopIndex and is mirrored in the scroll bar: UpdateScrollBar
 * pushes it there, and scrollContentsBy reads it back when the user scrolls. Inserting or removing
 * rows shifts the selection silently, without the signal.
 */
#include "sidelistbox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "rectables/basetable.h"

CSideListBox::CSideListBox(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameShape(QFrame::Box);
  setFrameShadow(QFrame::Plain);
  setLineWidth(1);
  setFocusPolicy(Qt::StrongFocus);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // paintEvent fills the whole viewport itself, so Qt need not clear it first.
  viewport()->setAutoFillBackground(false);
}

CSideListBox::~CSideListBox() = default;

void CSideListBox::SetItemHeight(int height) {
  // At least 1, because VisibleRows and ItemFromPoint divide by the height.
  m_nItemHeight = std::max(1, height);
  UpdateScrollBar();
  viewport()->update();
}

int CSideListBox::VisibleRows() const { return std::max(1, viewport()->height() / m_nItemHeight); }

CRect CSideListBox::GetItemRect(int row) const {
  const int top = (row - m_nTopIndex) * m_nItemHeight;
  return CRect(0, top, viewport()->width(), top + m_nItemHeight);
}

int CSideListBox::ItemFromPoint(QPoint point) const {
  // Tested before dividing, since integer division rounds towards zero: -5 / 16 is 0 and would hit
  // the top row.
  if (point.y() < 0) return -1;
  const int row = m_nTopIndex + point.y() / m_nItemHeight;
  return row < GetCount() ? row : -1;
}

rectables::CBaseRecord* CSideListBox::RecordAt(int row) const {
  // The result is null for a row outside the list and also for a row emptied by FreeRecordObjects.
  return row >= 0 && row < GetCount() ? m_rows[size_t(row)].get() : nullptr;
}

int CSideListBox::AppendRecord(std::unique_ptr<rectables::CBaseRecord> record) {
  m_rows.push_back(std::move(record));
  // During a fill with painting off, this work is left to SetRedraw(true), which does it once for
  // all the rows.
  if (m_bRedraw) {
    UpdateScrollBar();
    viewport()->update();
  }
  return GetCount() - 1;
}

// Walks past the rows that sort before or equal to the new record, so equal records keep their
// order of arrival. A null record, or a null row on the way, ends the walk there.
int CSideListBox::AddRecord(std::unique_ptr<rectables::CBaseRecord> record) {
  size_t at = 0;
  while (at < m_rows.size() && m_rows[at] && record && CompareRows(*m_rows[at], *record) <= 0) ++at;
  m_rows.insert(m_rows.begin() + std::ptrdiff_t(at), std::move(record));
  // The selection stays with its record: with row 2 selected, an insertion at 2 makes it row 3.
  if (m_nCurSel >= int(at)) ++m_nCurSel;
  UpdateScrollBar();
  viewport()->update();
  return int(at);
}

std::unique_ptr<rectables::CBaseRecord> CSideListBox::TakeRow(int row) {
  if (row < 0 || row >= GetCount()) return nullptr;
  auto record = std::move(m_rows[size_t(row)]);
  m_rows.erase(m_rows.begin() + row);
  if (m_nCurSel == row)
    m_nCurSel = -1;
  else if (m_nCurSel > row)
    --m_nCurSel;
  UpdateScrollBar();
  viewport()->update();
  return record;
}

void CSideListBox::FreeRecordObjects() {
  // The row count, selection and scroll position stay as they are; only the records go.
  for (auto& record : m_rows) record.reset();
}

void CSideListBox::ResetContent() {
  m_rows.clear();
  m_nCurSel = -1;
  m_nTopIndex = 0;
  UpdateScrollBar();
  viewport()->update();
}

void CSideListBox::SetRedraw(bool on) {
  m_bRedraw = on;
  if (on) {
    UpdateScrollBar();
    viewport()->update();
  }
}

void CSideListBox::InvalidateRow(int row) { viewport()->update(GetItemRect(row).ToQRect()); }

int CSideListBox::CompareRows(const rectables::CBaseRecord&, const rectables::CBaseRecord&) const {
  // Always 1 means "sorts after", which stops AddRecord at the first row, so a list without its
  // own order gets new records at the top.
  return 1;
}

// The new row is stored before the signal, so a slot that calls GetCurSel sees it. Selecting the
// same row again emits nothing but still scrolls it back into view.
void CSideListBox::SetCurSel(int row) {
  if (row < 0 || row >= GetCount()) row = -1;
  const int old = m_nCurSel;
  m_nCurSel = row;
  if (row >= 0) MakeVisible(row);
  if (old != row) {
    viewport()->update();
    emit selectionChanged(row);
  }
}

void CSideListBox::SetTopIndex(int row) {
  // The last page stays full: 20 rows with 6 visible allow a top row of at most 14.
  const int maxTop = std::max(0, GetCount() - VisibleRows());
  row = std::clamp(row, 0, maxTop);
  if (row == m_nTopIndex) return;
  m_nTopIndex = row;
  UpdateScrollBar();
  viewport()->update();
}

void CSideListBox::MakeVisible(int row) {
  if (row < m_nTopIndex)
    SetTopIndex(row);
  else if (row >= m_nTopIndex + VisibleRows())
    SetTopIndex(row - VisibleRows() + 1);
}

void CSideListBox::UpdateScrollBar() {
  // Changing the range or value can call scrollContentsBy at once; the flag keeps it from
  // overwriting m_nTopIndex with a value from halfway through the update.
  m_bSyncing = true;
  const int maxTop = std::max(0, GetCount() - VisibleRows());
  verticalScrollBar()->setRange(0, maxTop);
  verticalScrollBar()->setPageStep(VisibleRows());
  verticalScrollBar()->setValue(m_nTopIndex);
  m_bSyncing = false;
}

void CSideListBox::scrollContentsBy(int, int) {
  if (m_bSyncing) return;
  m_nTopIndex = verticalScrollBar()->value();
  viewport()->update();
}

void CSideListBox::paintEvent(QPaintEvent*) {
  if (!m_bRedraw) return;
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
  const bool focused = hasFocus();
  if (GetCount() == 0) {
    if (focused) DrawItem(painter, GetItemRect(0).ToQRect(), -1, false, true);
    return;
  }
  // One row more than fits whole is drawn, so a partly visible row at the bottom is not left
  // blank: 100 pixels at 16 each show 6 whole rows and part of a seventh.
  const int last = std::min(GetCount() - 1, m_nTopIndex + VisibleRows());
  for (int row = m_nTopIndex; row <= last; ++row)
    DrawItem(painter, GetItemRect(row).ToQRect(), row, row == m_nCurSel, focused && row == m_nCurSel);
}

void CSideListBox::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBar();
}

void CSideListBox::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (event->button() != Qt::LeftButton) return;
  const int row = ItemFromPoint(event->position().toPoint());
  // A press below the last row takes the focus but leaves the selection alone.
  if (row >= 0) SetCurSel(row);
}

void CSideListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  const int row = ItemFromPoint(event->position().toPoint());
  if (row >= 0 && event->button() == Qt::LeftButton) {
    SetCurSel(row);
    emit rowDoubleClicked(row);
  }
}

void CSideListBox::keyPressEvent(QKeyEvent* event) {
  // An empty list leaves here because the clamp at the end needs at least one row; its upper bound
  // would otherwise be -1.
  if (GetCount() == 0) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  const int current = std::max(m_nCurSel, 0);
  int target = -2;
  switch (event->key()) {
    case Qt::Key_Up:
      target = m_nCurSel < 0 ? 0 : current - 1;
      break;
    case Qt::Key_Down:
      target = m_nCurSel < 0 ? 0 : current + 1;
      break;
    case Qt::Key_PageUp:
      // A page is one row less than is visible, so one row carries over: with 6 visible, the
      // selection moves by 5.
      target = current - std::max(1, VisibleRows() - 1);
      break;
    case Qt::Key_PageDown:
      target = current + std::max(1, VisibleRows() - 1);
      break;
    case Qt::Key_Home:
      target = 0;
      break;
    case Qt::Key_End:
      target = GetCount() - 1;
      break;
    default:
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  SetCurSel(std::clamp(target, 0, GetCount() - 1));
}

void CSideListBox::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
}

void CSideListBox::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}
