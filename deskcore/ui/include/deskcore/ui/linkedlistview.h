#pragma once
// What the calendar's Day pane asks of the to-do and address modules' views, which show
// beside the day: each view answers the link queries (0xBEBE for the to-do module, 0xBEC8
// for the address module) and gives the row its own list shows as current through this
// interface, so that the calendar and the module hand the row to each other. A view that
// answers a view query without it counts as no view.
#include "deskcore/deskcore_ui_export.h"

namespace rectables {
class CToDoTable;
}

class DESKCORE_UI_EXPORT CLinkedListView {
 public:
  virtual ~CLinkedListView();
  virtual int CurrentRow() const = 0;
  virtual void SetCurrentRow(int row) = 0;
};

// The to-do view's list settings (query 1 of 0xBEBE). The calendar puts its to-do table
// in `table` before it asks.
struct ToDoLinkState {
  rectables::CToDoTable* table = nullptr;
  int showDueDates = 0;
  int showPriorities = 0;
  int showOnlyDue = 0;
  int hideCompleted = 0;
  int reserved5 = 0;
  int category = 16;
  int sortOrder = 0;
  int recordCompletionDate = 0;
  int reserved9 = 0;
  int selectedRow = 0;
};

// The address view's state (query 1 of 0xBEC8).
struct AddressLinkState {
  int category = 16;
  int selectedRow = 0;
};

// The link queries' codes (wParam).
inline constexpr int kLinkQueryTable = 0;
inline constexpr int kLinkQueryState = 1;
// 0xBEBE to the main window, and 0xBEC8 to the address view: the module's command id.
inline constexpr int kToDoQueryCommand = 2;
inline constexpr int kAddressQueryView = 2;
inline constexpr int kToDoQueryView = 3;
inline constexpr int kAddressQueryCommand = 3;
