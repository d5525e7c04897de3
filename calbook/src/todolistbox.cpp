/*
 * Fills, draws and edits the rows of to-do records. Fill walks the table in sorted order and hands
 * each record that passes PassesFilter to the list. Layout works out the column edges that
 * DrawItem and HitZone share, so the mouse handlers call it before they test a point. A release in
 * the row and zone of its press opens the note, ticks the item off or shows a menu, whose choice
 * comes back through OnMenuCommand. A changed row is then repainted, moved or taken out. Where
 * completed items are hidden, a timer first strikes the row through, and clicks are ignored
 * meanwhile.
 */
#include "todolistbox.h"

#include <QCollator>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "calbookstrings.h"
#include "calbookview.h"
#include "deskcore/deskmessages.h"
#include "deskcore/intltime.h"
#include "deskcore/textutil.h"
#include "deskcore/ui/categorycombo.h"
#include "deskcore/ui/daypickerdlg.h"
#include "deskcore/ui/noteeditdlg.h"
#include "deskcore/ui/textfit.h"
#include "deskcore/ui/uistrings.h"
#include "module.h"
#include "platform/messagebox.h"
#include "platform/ui/application.h"
#include "rectables/todo.h"

using platform::TimeValue;

namespace {

constexpr unsigned kBoxBitmap = 5173;
constexpr unsigned kTickedBitmap = 5174;
constexpr unsigned kNoteBitmap = 5175;
constexpr unsigned kPrivateBitmap = 6655;
constexpr unsigned kOverdueBitmap = 5108;
constexpr unsigned kTickCursor = 5178;
constexpr int kCheckWidth = 18;

// The description's first line: leading blanks, CR, LF and tabs skipped, cut at the next
// CR or tab.
QString FirstLine(const QString& text) {
  qsizetype start = 0;
  while (start < text.size() &&
         (text[start] == u' ' || text[start] == u'\r' || text[start] == u'\n' || text[start] == u'\t'))
    ++start;
  qsizetype end = start;
  while (end < text.size() && text[end] != u'\r' && text[end] != u'\t') ++end;
  return text.mid(start, end - start);
}

// The start of the current local day, against which the filter and the overdue test measure due
// dates.
TimeValue Today() { return platform::localMidnight(platform::currentTime()); }

// Takes a long long so that the date differences in CompareItem arrive without being narrowed.
int Sign(long long value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

QWidget* MainWindow() {
  platform::Application* app = platform::Application::instance();
  return app ? app->mainWindow() : nullptr;
}

}  // namespace

CToDoListBox::CToDoListBox(QWidget* parent) : CSideListBox(parent) {
  SetItemHeight(kRowHeight);
  // Without tracking, moves would arrive only while a button is held, and the tick cursor could
  // not follow the pointer.
  viewport()->setMouseTracking(true);
  // 30 steps of 11 ms make a strike-through of about a third of a second.
  m_strike.setInterval(kStrikeStepMs);
  connect(&m_strike, &QTimer::timeout, this, &CToDoListBox::StrikeStep);
}

CToDoListBox::~CToDoListBox() = default;

void CToDoListBox::LoadImages() {
  const QRgb window = palette().color(QPalette::Base).rgb();
  const auto mapped = [window](unsigned id) {
    return calbook::ModuleMappedBitmap(id, qRgb(255, 0, 0), window);
  };
  m_bmpBox = mapped(kBoxBitmap);
  m_bmpTicked = mapped(kTickedBitmap);
  m_bmpNote = mapped(kNoteBitmap);
  m_bmpPrivate = mapped(kPrivateBitmap);
  m_bmpOverdue = mapped(kOverdueBitmap);
  m_bImagesMade = true;
}

void CToDoListBox::changeEvent(QEvent* event) {
  CSideListBox::changeEvent(event);
  // The images are mixed with the palette's Base colour, so they go stale with it. Clearing the
  // flag is enough: the next row drawn loads them again.
  if (event->type() == QEvent::PaletteChange) m_bImagesMade = false;
}

rectables::CToDoRecord* CToDoListBox::ToDoAt(int row) const {
  return static_cast<rectables::CToDoRecord*>(RecordAt(row));
}

// ------------------------------------------------------------------ filling

void CToDoListBox::Refill(rectables::CToDoTable* table, int redraw) {
  // Fill only appends, so a list that already has rows must be emptied first.
  FreeRecords();
  ResetContent();
  Fill(table, redraw);
}

void CToDoListBox::Fill(rectables::CToDoTable* table, int redraw) {
  // Painting stays off while rows are added. A caller that passes 0 for redraw has to turn it on
  // again itself.
  SetRedraw(false);
  // Kept after the fill because CategoryName looks up names through it, so the table has to
  // outlive its use here.
  m_pTable = table;
  if (!table) {
    if (redraw) SetRedraw(true);
    return;
  }
  if (m_nSortOrder == 2 || m_nSortOrder == 3) {
    FillByCategory(table);
    return;
  }
  rectables::CToDoIterator it(table);
  // The iterator's order has to agree with CompareItem, since rows are appended as they come.
  if (m_nSortOrder == 1)
    it.SubSortByDueDate();
  else
    it.SubSortByPriority();
  auto record = std::make_unique<rectables::CToDoRecord>(table);
  for (long rc = it.FindFirst(*record, 1); rc == rectables::RT_OK; rc = it.FindNext(*record, 1)) {
    // A rejected record is simply read over by the next FindNext.
    if (!PassesFilter(*record)) continue;
    AppendRecord(std::move(record));
    // The list now owns the previous record and the pointer is empty, so a new one is needed
    // before FindNext dereferences it.
    record = std::make_unique<rectables::CToDoRecord>(table);
  }
  if (redraw) SetRedraw(true);
}

void CToDoListBox::FillByCategory(rectables::CToDoTable* table) {
  if (!m_pView || !m_pCombo) return;
  if (m_pCombo->count() == 0)
    m_pCombo->SetCategoryManager(table->GetCategoryManager(), CCategoryCombo::kAddAll);
  rectables::CToDoIterator it(table);
  if (m_nSortOrder == 2)
    it.SubSortByCatDate();
  else
    it.SubSortByCatPriority();
  // The groups follow the order of the combo's rows; within a group the iterator sorts by date or
  // priority.
  for (int comboRow = 0; comboRow < m_pCombo->count(); ++comboRow) {
    const int id = m_pCombo->GetID(comboRow);
    // These two rows are commands of the combo and not categories that a record can belong to.
    if (id == CCategoryCombo::kAll || id == CCategoryCombo::kEditCategories) continue;
    auto record = std::make_unique<rectables::CToDoRecord>(table);
    // FindNext runs on past the end of a category, so the id is checked on each record to stop the
    // group there.
    for (long rc = it.FindByCategoryId(id, *record, 1);
         rc == rectables::RT_OK && record->GetCategoryId() == id; rc = it.FindNext(*record, 1)) {
      if (!PassesFilter(*record)) continue;
      AppendRecord(std::move(record));
      record = std::make_unique<rectables::CToDoRecord>(table);
    }
  }
  SetRedraw(true);
  viewport()->repaint();
}

// ------------------------------------------------------------------ rules

void CToDoListBox::FormatDueDate(TimeValue date, QString& text, int whole) {
  text.clear();
  // maxDate stands for "no date" throughout this list, and gives an empty text.
  if (date == rectables::maxDate()) return;
  CIntlTime time(date);
  if (whole) {
    text = time.FormatDate(SHORT_DATE);
    return;
  }
  const QString picture = time.GetDateFormatA(SHORT_DATE);
  const QString separator = time.GetDateSeperator();
  QString kept;
  QChar last;
  // Keeps just the month and day letters of the locale's picture, in their order, with one
  // separator between the two groups: "M/d/yyyy" becomes "M/d" and "yyyy-MM-dd" becomes "MM-dd".
  for (const QChar c : picture) {
    const QChar upper = c.toUpper();
    if (upper != u'M' && upper != u'D') continue;
    if (!kept.isEmpty() && upper != last) kept += separator;
    kept += c;
    last = upper;
  }
  text = time.FormatDate(kept);
}

// The limit is the last moment of yesterday: an item due at today's midnight is not overdue yet. A
// due date of 0 and a completed item never count as overdue.
bool CToDoListBox::IsOverdue(const rectables::CToDoRecord& record) const {
  const TimeValue due = record.GetDueDate();
  return !record.IsCompleted() && due != 0 && due <= Today() - 1;
}

bool CToDoListBox::PassesFilter(const rectables::CToDoRecord& record) const {
  // A category setting of 16 lets every category through; another value must match the record's
  // own.
  if (m_nCategory != 16 && record.GetCategoryId() != m_nCategory) return false;
  if (record.IsCompleted() && m_bHideCompleted) return false;
  const TimeValue due = record.GetDueDate();
  // Reaches up to the last moment before tomorrow's midnight, so the whole of today counts as due.
  const bool dueByToday = due <= platform::addDays(Today(), 1) - 1;
  // Undated items pass as well, although maxDate lies far beyond today.
  if (m_bShowOnlyDue && !dueByToday && due != rectables::maxDate()) return false;
  if (m_bHidePrivate && record.IsPrivate()) return false;
  return !record.IsDeleted() && !record.IsArchived();
}

// Gives an empty name when no table is set or the lookup yields no category, so CompareItem can
// still compare such records.
QString CToDoListBox::CategoryName(int id) const {
  if (!m_pTable) return {};
  rectables::CCategory* category = nullptr;
  m_pTable->GetCategoryManager()->FindIndex(id, category);
  return category ? category->GetName() : QString();
}

int CToDoListBox::CompareItem(const rectables::CToDoRecord& a, const rectables::CToDoRecord& b) const {
  const int byPriority = Sign(a.GetPriority() - b.GetPriority());
  const int byDue = Sign(static_cast<long long>(a.GetDueDate()) - b.GetDueDate());
  const int byPlace = Sign(static_cast<long long>(a.GetPlacementPos()) - b.GetPlacementPos());
  const auto byCategory = [&]() {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseSensitive);
    return Sign(collator.compare(CategoryName(a.GetCategoryId()), CategoryName(b.GetCategoryId())));
  };
  // Each order uses its own keys in turn, and a later key decides only when the earlier ones are
  // equal. Order 2 never looks at the priority and order 3 never at the due date; OnMenuCommand
  // relies on this to leave a row in its place.
  switch (m_nSortOrder) {
    case 0:
      return byPriority ? byPriority : byDue;
    case 1:
      return byDue ? byDue : byPriority;
    case 2:
      if (const int c = byCategory()) return c;
      return byDue ? byDue : byPlace;
    case 3:
      if (const int c = byCategory()) return c;
      return byPriority ? byPriority : byPlace;
    default:
      return -1;
  }
}

int CToDoListBox::CompareRows(const rectables::CBaseRecord& a, const rectables::CBaseRecord& b) const {
  return CompareItem(static_cast<const rectables::CToDoRecord&>(a),
                     static_cast<const rectables::CToDoRecord&>(b));
}

// ------------------------------------------------------------------ layout and drawing

void CToDoListBox::Layout() {
  const int right = viewport()->width();
  m_nPriorityWidth = m_bShowPriorities ? 15 : 0;
  m_nX0 = kCheckWidth + m_nPriorityWidth;
  m_nDueWidth = 0;
  if (m_bShowDueDates) {
    QString sample;
    // A date with two digits in both month and day serves as the sample for the column's width.
    FormatDueDate(platform::makeLocal(1999, 12, 31), sample, 0);
    m_nDueWidth = GetTextWidth(sample, QFontMetrics(font())) + 6;
  }
  // The priority width cancels out in m_nDueLeft, so showing priorities narrows the description
  // and leaves the due column where it is. With a view 200 wide, priorities on and a due width of
  // 40, m_nX0 is 33, the description 99 wide, and the due column runs from 132 to 166.
  m_nDescWidth = right - m_nDueWidth - m_nPriorityWidth - 46;
  m_nDueLeft = m_nX0 + m_nDescWidth;
  m_nDueRight = right - 34;
  m_nNoteLeft = right - 16;
}

// Uses the edges of the last Layout call. With the edges 33 and 132 in a view 200 wide, x = 20 is
// the priority, 100 the text, 150 the due date and 190 the note; 170 lies among the marks and
// gives kZoneNone.
int CToDoListBox::HitZone(int x) const {
  const int right = viewport()->width();
  if (x >= 0 && x < kCheckWidth) return kZoneCheck;
  if (m_bShowPriorities && x >= kCheckWidth && x < m_nX0) return kZonePriority;
  if (x >= m_nX0 && x < m_nDueLeft) return kZoneText;
  if (m_bShowDueDates && x >= m_nDueLeft && x < right - 34) return kZoneDue;
  if (x >= right - 16) return kZoneNote;
  return kZoneNone;
}

void CToDoListBox::DrawItem(QPainter& painter, const QRect& item, int row, bool selected, bool focused) {
  Layout();
  const QPalette& pal = palette();
  // bottom and right lie one past the last pixel, hence the "- 1" where they become corner points
  // of a QRect.
  const int top = item.top(), bottom = item.top() + item.height(), right = item.left() + item.width();
  const QRect desc(QPoint(m_nX0 + 2, top), QPoint(m_nX0 + m_nDescWidth - 5 - 1, bottom - 1));
  const rectables::CToDoRecord* record = ToDoAt(row);
  if (record) {
    if (!m_bImagesMade) LoadImages();
    painter.setFont(font());
    // The row is filled in three strips so that the selection colour covers the description alone.
    painter.fillRect(QRect(QPoint(item.left(), top), QPoint(m_nX0 - 1, bottom - 1)),
                     pal.color(QPalette::Base));
    painter.fillRect(QRect(QPoint(m_nDueLeft, top), QPoint(right - 1, bottom - 1)),
                     pal.color(QPalette::Base));
    painter.fillRect(QRect(QPoint(m_nX0, top), QPoint(m_nDueLeft - 1, bottom - 1)),
                     pal.color(selected ? QPalette::Highlight : QPalette::Base));
    painter.drawPixmap(item.left(), top, record->IsCompleted() ? m_bmpTicked : m_bmpBox);
    if (m_bShowPriorities) {
      painter.setPen(pal.color(QPalette::Text));
      painter.drawText(QRect(QPoint(kCheckWidth, top + 1), QPoint(m_nX0 - 2, bottom)),
                       Qt::AlignCenter | Qt::TextSingleLine, QString::number(record->GetPriority()));
    }
    const QFontMetrics metrics(font());
    QString text = FirstLine(record->GetDescription());
    TruncateText(text, metrics, desc.width(), 1);
    const bool overdue = IsOverdue(*record);
    QColor colour = pal.color(selected ? QPalette::HighlightedText : QPalette::Text);
    if (overdue) {
      const QColor red(255, 0, 0), yellow(255, 255, 0);
      colour = selected ? yellow : red;
      const QColor background = pal.color(selected ? QPalette::Highlight : QPalette::Base);
      // Keeps the text visible when the palette's background is the very colour chosen: on a pure
      // yellow highlight the text turns red.
      if (colour == background) colour = selected ? red : yellow;
    }
    painter.setPen(colour);
    painter.drawText(desc.translated(0, 1), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    // With completed items hidden, a completed row is here just until its tick-off is settled.
    // While the timer runs the line has the length reached so far, otherwise its full length.
    if (record->IsCompleted() && m_bHideCompleted) {
      const int middle = top + (bottom - top) / 2;
      const int full = GetTextWidth(text, metrics) + 2;
      const int shown = row == m_nStrikeRow && m_strike.isActive() ? m_nStrikeShown : full;
      painter.drawLine(desc.left(), middle, desc.left() + std::min(shown, full), middle);
    }
    if (m_bShowDueDates) {
      painter.setPen(pal.color(QPalette::Text));
      const QRect due(QPoint(m_nDueLeft, top + 1), QPoint(right - 35 - 1, bottom));
      if (record->GetDueDate() == rectables::maxDate()) {
        const int middle = top + (bottom - top) / 2;
        painter.setPen(Qt::black);
        // No date is shown as a short line at the right edge, a third of the column long: 11
        // pixels for a column of 33.
        painter.drawLine(due.right() + 1, middle, due.right() + 1 - due.width() / 3, middle);
      } else {
        QString dueText;
        FormatDueDate(record->GetDueDate(), dueText, 0);
        painter.drawText(due, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, dueText);
        if (overdue) painter.drawPixmap(right - 34, top, m_bmpOverdue);
      }
    }
    // The mark is cut to 12 pixels so that it ends at right - 16, where the note mark begins.
    if (record->IsPrivate()) painter.drawPixmap(right - 28, top, m_bmpPrivate, 0, 0, 12, 16);
    if (record->IsNote()) painter.drawPixmap(right - 16, top, m_bmpNote);
  }
  if (focused) {
    painter.save();
    painter.setPen(QPen(pal.color(QPalette::Text), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(QPoint(m_nX0, top), QPoint(m_nDueLeft - 2, bottom - 2)));
    painter.restore();
  }
}

// ------------------------------------------------------------------ mouse

void CToDoListBox::mousePressEvent(QMouseEvent* event) {
  if (IsStriking()) return;
  // The base class goes first because the code below depends on the selection it leaves; the drag
  // later takes its record from GetCurSel.
  CSideListBox::mousePressEvent(event);
  if (event->button() != Qt::LeftButton || GetCurSel() < 0) return;
  Layout();
  m_ptPress = event->position().toPoint();
  m_nPressRow = ItemFromPoint(m_ptPress);
  m_nPressZone = m_nPressRow >= 0 ? HitZone(m_ptPress.x()) : kZoneNone;
  const rectables::CToDoRecord* record = ToDoAt(m_nPressRow);
  if (!record) return;
  // TickOff reverses the state noted here, not the one found at the release.
  if (m_nPressZone == kZoneCheck) m_bPressCompleted = record->IsCompleted();
  // Only these two zones start a drag; the others wait for the release to act.
  if (m_nPressZone == kZoneText || m_nPressZone == kZoneNone) m_bDragArmed = true;
}

void CToDoListBox::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  Layout();
  const int row = ItemFromPoint(point);
  viewport()->setCursor(
      row >= 0 && HitZone(point.x()) == kZoneCheck
          ? QCursor(calbook::ModuleMappedBitmap(kTickCursor, qRgb(255, 0, 0), qRgba(0, 0, 0, 0)), 9, 22)
          : QCursor(Qt::ArrowCursor));
  if (!m_bDragArmed) return;
  const QPoint moved = point - m_ptPress;
  // The drag starts once either direction reaches 4 pixels: a move of (3, 3) is still a click, (4,
  // 0) is a drag.
  if (std::abs(moved.x()) < 4 && std::abs(moved.y()) < 4) return;
  // Disarmed before the signal, so one press starts at most one drag.
  m_bDragArmed = false;
  if (rectables::CToDoRecord* record = ToDoAt(GetCurSel())) emit dragStarted(record);
}

void CToDoListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (IsStriking()) return;
  CSideListBox::mouseDoubleClickEvent(event);
}

void CToDoListBox::mouseReleaseEvent(QMouseEvent* event) {
  if (IsStriking() || event->button() != Qt::LeftButton) return;
  // The press is copied and cleared before anything acts on it, because the note dialog runs its
  // own event loop and other mouse events may arrive meanwhile.
  const int pressRow = m_nPressRow;
  const int pressZone = m_nPressZone;
  m_nPressRow = -1;
  m_nPressZone = kZoneNone;
  // Still armed means that the press was on the text or a gap and never became a drag, so there is
  // nothing to carry out.
  if (m_bDragArmed) {
    m_bDragArmed = false;
  } else {
    Layout();
    const QPoint point = event->position().toPoint();
    const int row = ItemFromPoint(point);
    const int zone = row >= 0 ? HitZone(point.x()) : kZoneNone;
    // Sliding to another row or column before letting go cancels the action.
    if (row == pressRow && row >= 0 && ToDoAt(row) && zone == pressZone) {
      switch (zone) {
        case kZoneNote:
          OpenNote(row);
          break;
        case kZoneCheck:
          TickOff(row);
          break;
        case kZonePriority:
        case kZoneDue:
          ShowMenu(zone, row, point);
          break;
        default:
          break;
      }
    }
  }
  // Sent after each left release that gets this far, with -1 when the press hit no row. A menu is
  // still open at this point, since popup does not wait for the choice.
  emit rowReleased(pressRow);
}

// The release handler has checked that the row holds a record. Leaving the dialog by anything but
// OK changes nothing.
void CToDoListBox::OpenNote(int row) {
  rectables::CToDoRecord* record = ToDoAt(row);
  CNoteEditDlg editor(MainWindow());
  editor.m_strNote = record->GetNote();
  if (editor.DoModal() != platform::IDOK) return;
  record->SetNote(editor.m_strNote);
  InvalidateRow(row);
}

// ------------------------------------------------------------------ tick-off

void CToDoListBox::TickOff(int row) {
  rectables::CToDoRecord* record = ToDoAt(row);
  const int newState = m_bPressCompleted ? 0 : 1;
  // FinishTickOff may run much later, from the timer, so the old state and the row are kept in
  // members for it.
  m_bStrikeOldState = m_bPressCompleted;
  m_nStrikeRow = row;
  record->SetCompleted(newState, m_nCompletionDate);
  if (newState && m_bHideCompleted) {
    const CRect item = GetItemRect(row);
    // Paints the check and priority columns at once, so that the tick is seen before the line
    // starts to grow.
    viewport()->repaint(QRect(0, item.top, m_nX0, item.Height()));
    AnimateStrike(row);
    return;
  }
  FinishTickOff();
}

void CToDoListBox::AnimateStrike(int row) {
  const rectables::CToDoRecord* record = ToDoAt(row);
  QString text = FirstLine(record ? record->GetDescription() : QString());
  const QFontMetrics metrics(font());
  // Must match DrawItem, whose description rectangle is also m_nDescWidth - 7 wide, or the line
  // would not fit the text drawn.
  TruncateText(text, metrics, m_nDescWidth - 7, 1);
  m_nStrikeWidth = GetTextWidth(text, metrics) + 2;
  m_nStrikeShown = 0;
  m_nStrikeStep = 0;
  m_strike.start();
}

void CToDoListBox::StrikeStep() {
  ++m_nStrikeStep;
  // The division drops the remainder, so the last step jumps to the full width: a width of 100
  // grows by 3 a step to 87 at step 29, then to 100.
  m_nStrikeShown =
      m_nStrikeStep >= kStrikeSteps ? m_nStrikeWidth : m_nStrikeStep * (m_nStrikeWidth / kStrikeSteps);
  InvalidateRow(m_nStrikeRow);
  if (m_nStrikeStep < kStrikeSteps) return;
  // Stopped before the row is settled, so that IsStriking is false for whoever receives
  // strikeFinished. The repaint shows the complete line before the row can vanish.
  m_strike.stop();
  viewport()->repaint();
  FinishTickOff();
}

void CToDoListBox::FinishTickOff() {
  const int row = m_nStrikeRow;
  m_nStrikeRow = -1;
  rectables::CToDoRecord* record = ToDoAt(row);
  if (record) {
    // Sets the new state again if the record has gone back to the old one since the tick.
    if (record->IsCompleted() == m_bStrikeOldState)
      record->SetCompleted(m_bStrikeOldState ? 0 : 1, m_nCompletionDate);
    if (PassesFilter(*record)) {
      InvalidateRow(row);
      ShowRow(row);
    } else {
      // The record leaves the list and must not be used after this. ShowRow then selects the row
      // that moved up into its place, or does nothing if the last row was taken.
      TakeRow(row);
      ShowRow(row);
    }
  }
  emit strikeFinished();
}

void CToDoListBox::ShowRow(int row) {
  if (GetCount() == 0 || row >= GetCount() || row < 0) return;
  const CRect item = GetItemRect(row);
  if (item.top < 0 || item.bottom > viewport()->height()) {
    // Leaves one row visible above the target when two rows fit: row 5 is then shown with row 4 at
    // the top.
    const bool room = viewport()->height() >= 2 * ItemHeight() && row > 0;
    SetTopIndex(room ? row - 1 : row);
  }
  SetCurSel(row);
}

// ------------------------------------------------------------------ menus

void CToDoListBox::ShowMenu(int zone, int row, QPoint at) {
  const rectables::CToDoRecord* record = ToDoAt(row);
  // The menu deletes itself on closing and popup returns at once, so nothing here may hold on to
  // it beyond m_pMenu, which is cleared as it hides.
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const auto add = [menu, this](uint32_t text, int id) {
    QAction* action = menu->addAction(calbook::Text(text));
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { OnMenuCommand(id); });
    return action;
  };
  if (zone == kZonePriority) {
    for (int p = 1; p <= 5; ++p) {
      // Priority 3 gets ID_PRIORITY_1 + 2, and OnMenuCommand turns that back into 3.
      QAction* action = add(calbook::IDS_PRIORITY_1 + uint32_t(p - 1), ID_PRIORITY_1 + p - 1);
      action->setCheckable(true);
      action->setChecked(record && record->GetPriority() == p);
    }
  } else {
    add(calbook::IDS_DUE_TODAY, ID_DUE_TODAY);
    add(calbook::IDS_DUE_TOMORROW, ID_DUE_TOMORROW);
    add(calbook::IDS_DUE_WEEK_LATER, ID_DUE_WEEK_LATER);
    add(calbook::IDS_DUE_NO_DATE, ID_DUE_NO_DATE);
    add(calbook::IDS_DUE_CHOOSE, ID_DUE_CHOOSE);
  }
  // The commands carry no row, so OnMenuCommand finds the record through this one.
  m_nPendingRow = row;
  m_pMenu = menu;
  connect(menu, &QMenu::aboutToHide, this, [this, menu] {
    // The test keeps an older menu that hides late from clearing the pointer to a newer one.
    if (m_pMenu == menu) m_pMenu = nullptr;
  });
  const CRect item = GetItemRect(row);
  const QSize size = menu->sizeHint();
  menu->popup(viewport()->mapToGlobal(QPoint(at.x() - size.width() / 2, item.bottom + 3)));
}

void CToDoListBox::MoveOrRepaint(int row, bool inPlace) {
  if (inPlace) {
    InvalidateRow(row);
    return;
  }
  // The same record object is taken out and added again, so that it lands where its new values
  // sort. Its row number can change, hence the new selection and the signal.
  auto record = TakeRow(row);
  const int placed = AddRecord(std::move(record));
  SetCurSel(placed);
  if (m_pView) platform::SendMessage(m_pView, WM_SET_TODO_SORTED_STATE, 0, 1);
  emit rowReleased(placed);
}

void CToDoListBox::OnMenuCommand(int id) {
  rectables::CToDoRecord* record = ToDoAt(m_nPendingRow);
  if (!record) return;
  const int row = m_nPendingRow;
  if (id >= ID_PRIORITY_1 && id <= ID_PRIORITY_5) {
    const int priority = id - (ID_PRIORITY_1 - 1);
    if (priority == record->GetPriority()) return;
    record->SetPriority(priority);
    // Order 2 does not sort by priority, so the row can stay. PassesFilter does not look at the
    // priority either and need not be asked again.
    MoveOrRepaint(row, m_nSortOrder == 2);
    return;
  }
  if (id < ID_DUE_TODAY || id > ID_DUE_CHOOSE) return;
  const TimeValue current = record->GetDueDate();
  TimeValue chosen = Today();
  switch (id) {
    case ID_DUE_TOMORROW:
      IncrDate(chosen, 1);
      break;
    case ID_DUE_WEEK_LATER:
      IncrDate(chosen, 7);
      break;
    case ID_DUE_NO_DATE:
      chosen = rectables::maxDate();
      break;
    case ID_DUE_CHOOSE: {
      // An undated item opens the picker on the current day instead of on maxDate.
      CDayPickerDlg picker(current == rectables::maxDate() ? platform::currentTime() : current, nullptr);
      if (picker.DoModal() != platform::IDOK) return;
      chosen = platform::makeLocal(picker.m_nYear, picker.m_nMonth, picker.m_nDay);
      break;
    }
    default:
      break;
  }
  if (chosen == current) return;
  if (chosen > rectables::maxDate()) {
    platform::AfxMessageBox(deskcore::ui::LoadUiString(deskcore::ui::IDS_INVALID_DATE),
                            platform::MB_OK | platform::MB_ICONEXCLAMATION);
    // A date beyond maxDate is refused with a message and the old one is written back unchanged.
    chosen = current;
  }
  record->SetDueDate(chosen);
  if (PassesFilter(*record)) {
    // Order 3 does not sort by due date, so the row keeps its place there.
    MoveOrRepaint(row, m_nSortOrder == 3);
    return;
  }
  // The new date can put the item outside the filter: with m_bShowOnlyDue set, choosing tomorrow
  // removes the row, while choosing no date keeps it.
  TakeRow(row);
}
