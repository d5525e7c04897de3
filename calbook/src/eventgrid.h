#pragma once
// The time grid shared by the Day and Week panes' grids: day columns against 24 hour
// slots, an untimed band at the top for events without a time, a vertical scroll bar,
// hour labels on the left, arrows that tell of events above or below, and the events as
// boxes. The derived grids give the date logic through the virtual operations; this
// class gives creation, layout, the untimed band, scrolling, the arrows, the mouse and
// keyboard (gridinput.cpp) and the commands (gridcommands.cpp).
//
// Qt's backing store is the off-screen bitmap: a paint draws only the update rectangle,
// and scrolling moves the pixels already drawn (QWidget::scroll). Every grid owns its
// in-place editor; the module's current editor is the one of the grid that has the
// focus.
#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <vector>

#include "deskcore/rect.h"
#include "platform/localtime.h"
#include "platform/messages.h"

class CCalbookPane;
class CCalbookView;
class CDayColumn;
class CEventArrow;
class CEventEdit;
class CEventItem;
class CTimeColumnButton;
class QMenu;
class QScrollBar;

namespace rectables {
class CCalBkRecord;
class CCalBkTable;
}  // namespace rectables

namespace calbook {
struct EventClipRecord;
}

// Messages of the grid (fixed numbers).
inline constexpr uint32_t WM_EVENTARROW_UP = 0x4B4;
inline constexpr uint32_t WM_EVENTARROW_DOWN = 0x4B5;
inline constexpr uint32_t WM_EVENTEDIT_KILLFOCUS = 0x4B9;
inline constexpr uint32_t WM_PANE_NEXTCTL = 0x4AA;
inline constexpr uint32_t WM_PANE_PREVCTL = 0x4AB;
// The two tracking messages OnDragTrack hears.
inline constexpr uint32_t WM_MOUSEMOVE_TRACK = 0x0200;
inline constexpr uint32_t WM_LBUTTONUP_TRACK = 0x0202;
// Scroll codes.
inline constexpr int SB_LINEUP = 0;
inline constexpr int SB_LINEDOWN = 1;
inline constexpr int SB_PAGEUP = 2;
inline constexpr int SB_PAGEDOWN = 3;
inline constexpr int SB_THUMBPOSITION = 4;
inline constexpr int SB_THUMBTRACK = 5;
inline constexpr int SB_BY_PIXELS = 1174;
// Commands of the grid.
inline constexpr uint32_t ID_EVENT_EDIT = 6679;
inline constexpr uint32_t ID_EVENT_NOTE = 6680;
inline constexpr uint32_t ID_EVENT_ALARM = 6682;
inline constexpr uint32_t ID_EVENT_EDIT_EVENT = 6688;
inline constexpr uint32_t ID_PASTE_EVENT = 6689;
inline constexpr uint32_t ID_NEW_EVENT = 6697;
inline constexpr uint32_t ID_DELETE_EVENT = 6699;
inline constexpr uint32_t ID_EDIT_DELETE = 32904;
// The grid's vertical scroll bar.
inline constexpr int kGridScrollBarId = 1669;
// The hour-label strip on the left.
inline constexpr int kLabelWidth = 55;

class CEventGrid : public QWidget, public platform::MessageTarget {
  friend class CEventItem;

 public:
  using TimeValue = platform::TimeValue;

  // SelectEvent flags.
  static constexpr int kSelect = 1;
  static constexpr int kRepaint = 2;
  static constexpr int kStartEdit = 4;
  static constexpr int kCurrentOnly = 8;
  static constexpr int kEndEdit = 16;
  static constexpr int kKeepEditState = 32;

  ~CEventGrid() override;

  // --- the 18 virtual operations -------------------------------------------------------
  virtual void RecalcLayout();
  virtual void Refresh() {}
  virtual void ReloadEvents() {}
  virtual void SetDate(int year, int month, int day, int initial);
  virtual void GetDragArea(CRect& area);
  virtual void OnSelectionChanged(bool selected);
  virtual void AddUntimedLine();
  virtual int OnDragTrack(CEventItem* item, QPoint* point, CRect* box, CRect* start, uint32_t message);
  virtual void PlaceEventOnDate(CEventItem* item, int year, int month, int day);
  virtual void MoveEventToColumn(CEventItem* item, CRect* rect);
  virtual TimeValue GetDateAt(CRect* rect);
  virtual int CanDropAt(CRect* rect);
  virtual void OnKeyLeft() {}
  virtual void OnKeyRight() {}
  virtual void OnKeyUp() {}
  virtual void OnKeyDown() {}
  virtual void OnTabKey() {}
  virtual void OnShiftTabKey() {}

  // --- layout and the untimed band -----------------------------------------------------
  void RemoveUntimedLine();
  void UpdateUntimedLines(int initial);
  void UpdateScrollRange(int initial);
  // The largest number of untimed events in any column.
  int LargestUntimedCount() const;

  // --- scrolling and the arrows --------------------------------------------------------
  void OnVScroll(int code, int trackPos = 0);
  void ScrollIntoView(CRect* rect, bool keepIfSelected);
  // 1: the drag goes on; 0: the grid auto-scrolls (the frame is hidden meanwhile); 4: a
  // release during auto-scroll ended the drag.
  int AutoScroll(QPoint* point, CRect* box, CRect* start);
  void UpdateExtents();
  // A column's layout reports a timed box's bottom and top (less the y origin).
  void NoteBoxExtents(int bottom, int top);
  void UpdateMoreArrows(bool reposition);
  void DrawTimeLabels(QPainter& painter, int origin);
  // The black bottom line and the left line of both grids.
  void DrawFrameLines(QPainter& painter);
  // Appends a new item (a copy or a split) to the grid's events and answers it; null is
  // ignored (and answered).
  CEventItem* AddEventItem(std::unique_ptr<CEventItem> item);
  // Takes the items into the grid; answers them in order, for the column they go to.
  std::vector<CEventItem*> AdoptItems(std::vector<std::unique_ptr<CEventItem>> items);
  void DestroyAllItems();
  // Takes an item out of the grid and destroys it.
  void DestroyItem(CEventItem* item);

  // --- mouse and keyboard (gridinput.cpp) ----------------------------------------------
  void SelectEvent(CEventItem* item, int flags);
  int CommitEdit(bool force);
  void CancelEdit(bool keepText);
  CEventItem* CreateEventAt(CDayColumn* column, int x, int y, bool edit, bool repaint);
  CEventItem* CreateEvent(CDayColumn* column, bool untimed, TimeValue start, TimeValue end, bool edit,
                          bool repaint);
  int PointToTimes(CDayColumn* column, int x, int y, TimeValue& start, TimeValue& end, bool wholeHour);
  int DropToTimes(CDayColumn* column, const CRect& box, TimeValue& start, TimeValue& end, TimeValue duration);
  // Starts the drag of an item; the rest runs when the drag ends (OnTrackEnded).
  void TrackEvent(CEventItem* item, Qt::KeyboardModifiers flags, QPoint point);
  void SelectRecordBox(const rectables::CCalBkRecord& record, TimeValue date);
  // The item's drag ended with its result (non-zero: the box changed).
  void OnTrackEnded(CEventItem* item, int result);

  // --- commands (gridcommands.cpp) -----------------------------------------------------
  int NewEventDialog(TimeValue date, TimeValue rangeStart, TimeValue rangeEnd);
  int NewEventFromChar(QChar ch, TimeValue date, TimeValue rangeStart, TimeValue rangeEnd);
  void EditSelectedEvent();
  int DeleteEvent(CEventItem* item, bool confirm);
  void OnEditCopy();
  void OnEditCut();
  void OnEditPaste();
  // Paste Event (6689): the clipboard's event at the context point of the last right
  // click on an empty slot.
  void OnPasteEvent();
  void OnEditDelete();
  void OnDeleteEvent();
  void OnEventAlarm();
  void OnEventNote();
  void OnNewEventAtContext();
  // Runs one of the grid's commands; false for an id it does not take.
  bool OnCommand(uint32_t id);

  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

  // --- what the columns, items and view read -------------------------------------------
  CEventEdit* Editor() const { return m_pEdit; }
  CCalbookView* View() const { return m_pView; }
  CCalbookPane* Pane() const { return m_pPane; }
  rectables::CCalBkTable* Table() const;
  bool HidePrivate() const;
  int PaneId() const { return m_nPaneId; }
  int HeadingHeight() const { return m_nHeadingHeight; }
  int UntimedHeight() const { return m_nUntimedHeight; }
  int UntimedLines() const { return m_nUntimedLines; }
  int SlotHeight() const { return m_nSlotHeight; }
  int LineHeight() const { return m_nLineHeight; }
  int YOrigin() const { return m_nYOrigin; }
  int ScrollPos() const { return m_si.pos; }
  int ScrollMax() const { return m_si.max; }
  int ScrollPage() const { return m_si.page; }
  int TimedTop() const { return m_rectClient.top + m_nHeadingHeight + m_nUntimedHeight; }
  bool IsAutoScrolling() const { return m_bAutoScrolling; }
  bool Is24Hour() const { return m_b24Hour; }
  int ScrollBarWidth() const;
  CEventItem* SelectedEvent() const { return m_pSelected; }
  CEventItem* PressedEvent() const { return m_pPressed; }
  CDayColumn* CurrentColumn() const { return m_pCurrentColumn; }
  TimeValue CurrentDate() const { return m_timeCurrent; }
  const std::vector<std::unique_ptr<CDayColumn>>& Columns() const { return m_columns; }
  const std::vector<std::unique_ptr<CEventItem>>& Items() const { return m_items; }
  const std::vector<std::unique_ptr<CTimeColumnButton>>& Labels() const { return m_labels; }
  CEventArrow* UpArrow() const { return m_pUpArrow; }
  CEventArrow* DownArrow() const { return m_pDownArrow; }
  QScrollBar* ScrollBar() const { return m_pScroll; }
  QPoint ContextPoint() const { return m_ptContext; }
  bool NoConfirmation() const { return m_bNoConfirm; }
  void SetMovedFlag(bool moved) { m_bMoved = moved; }
  TimeValue DropTargetDate() const { return m_timeDropTarget; }
  void SetDropTargetDate(TimeValue date) { m_timeDropTarget = date; }
  // The column whose rectangle holds the point, or null.
  CDayColumn* ColumnAt(QPoint point) const;
  // Makes a column the current one (the old one loses its highlight) and its date the
  // grid's and the view's current date.
  void MakeCurrentColumn(CDayColumn* column);
  // The popup menu 6500 while it is shown (tests close it).
  QMenu* ShownPopup() const { return m_pPopup; }
  // Menu 6513 of an empty slot (New Event, Paste Event), once shown.
  QMenu* SlotPopup() const { return m_pSlotPopup; }

 protected:
  CEventGrid(QWidget* parent, CCalbookView* view, CCalbookPane* pane, int paneId, bool hasHeadings);
  // The creation steps (the window system's WM_CREATE); the derived grid calls it from
  // its constructor before its own steps.
  void CreateGrid();
  // Paints the update rectangle; the derived grids draw their columns.
  virtual void Paint(QPainter& painter, const QRect& update);
  // The view's current date becomes `date` (when there is a view).
  void SetViewDate(TimeValue date);

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  // Left button down in the base's manner (the week grid's heading presses come first).
  virtual void OnLButtonDown(QPoint point, Qt::KeyboardModifiers modifiers);
  virtual void OnLButtonDblClk(QPoint point);
  // A drag of an item ended with its result (0: nothing changed), after the grid's own
  // handling; the item may be gone by then unless the result is 0.
  virtual void TrackFinished(CEventItem*, int) {}

  // --- members in the Part's order -----------------------------------------------------
  int m_nPaneId;
  int m_nHeadingHeight = 0;
  int m_nHMargin = 0;
  int m_nVMargin = 0;
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nColumnWidth = 0;
  int m_nYOrigin = 0;
  int m_nSlotHeight = 0;
  int m_nLineHeight = 0;
  int m_nUntimedLines = 1;
  int m_nSlotCount = 24;
  int m_nUntimedHeight = 0;
  int m_nMinBottom = 0x0FFFFFFF;
  int m_nMaxTop = 0;
  TimeValue m_timeDropTarget = -1;
  bool m_bMoved = false;
  bool m_bEmptyLine = false;
  bool m_b24Hour = true;
  bool m_bAutoScrolling = false;
  bool m_bWasEditing = false;
  int m_nPlatformId = 0;
  bool m_bButtonDown = false;
  bool m_bNoConfirm = false;
  CEventArrow* m_pUpArrow = nullptr;
  CEventArrow* m_pDownArrow = nullptr;
  CEventItem* m_pSelected = nullptr;
  CEventItem* m_pPressed = nullptr;
  CRect m_rectClient;
  QPoint m_ptContext;
  std::vector<std::unique_ptr<CTimeColumnButton>> m_labels;
  std::vector<std::unique_ptr<CEventItem>> m_items;
  std::vector<std::unique_ptr<CDayColumn>> m_columns;
  QScrollBar* m_pScroll = nullptr;
  bool m_bHasHeadings;
  CDayColumn* m_pCurrentColumn = nullptr;
  TimeValue m_timeCurrent = 0;

  CCalbookView* m_pView;
  CCalbookPane* m_pPane;
  CEventEdit* m_pEdit = nullptr;

 private:
  // What a box's repaint covers: the box with its tracker handles above and below.
  static QRect BoxArea(const CRect& box) { return box.ToQRect().adjusted(-1, -4, 1, 5); }
  struct ScrollInfo {
    int min = 0;
    int max = 0;
    int page = 0;
    int pos = 0;
  };
  void SetScrollInfo(int min, int max, int page, int pos);
  void SyncScrollBar();
  void OnScrollBarAction(int action);
  void OnAutoScrollTick();
  void StopAutoScroll();
  void MoveLabels(int dy);
  void FollowOrigin();
  void ShowEventPopup(QPoint point);
  void ShowSlotPopup(QPoint point);
  CEventItem* PasteRecordAt(CDayColumn* column, bool untimed, TimeValue start, TimeValue end,
                            const calbook::EventClipRecord& record);
  void OnRButtonUp(QPoint point);
  void OnLButtonUp(QPoint point);
  void OnMouseMoveWithButton(QPoint point, Qt::KeyboardModifiers modifiers);
  void UpdateCursorAt(QPoint point);
  bool HandleShiftDelete(QKeyEvent* event);
  void FinishTrackEvent(CEventItem* item, int result);
  int NewEventFlow(const QChar* ch, TimeValue date, TimeValue rangeStart, TimeValue rangeEnd);
  // An event whose record the table refused (it holds the most records it can) goes
  // from the grid, and the user is told.
  void DropUnsavedEvent(CEventItem* item);
  void AfterEditResult(CEventItem* item, int bits, const CRect& before, bool wasTimed,
                       bool wasUntimedRepeating);
  void AfterDialogResult(CEventItem* item, int result, bool refreshPane);
  // Finds the box of a record after a reload (re-reading it at its position).
  CEventItem* RefindBox(const rectables::CCalBkRecord* record, long position);
  void FinishLabelTrack(CTimeColumnButton* label, bool released);
  int AskAlarmDefaults(CEventItem* item);

  ScrollInfo m_si;
  bool m_bSyncingBar = false;
  QTimer m_autoScroll;
  int m_nAutoScrollCode = SB_LINEDOWN;
  QPoint m_ptAutoScroll;
  CEventItem* m_pTracking = nullptr;
  bool m_bReleasing = false;  // the drag's button release is being handled
  Qt::KeyboardModifiers m_trackFlags;
  CTimeColumnButton* m_pTrackingLabel = nullptr;
  QMenu* m_pPopup = nullptr;
  QMenu* m_pSlotPopup = nullptr;
};
