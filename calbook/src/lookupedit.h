#pragma once
// The Day pane's "Look up:" field (control 1091): each character typed moves the address
// list to the first row whose shown name begins with the text so far; a character that
// would match nothing is refused with a beep. Page Up, Page Down, Up and Down go to the
// list.
#include "deskcore/ui/orvoedit.h"

class CAddressSideList;

class CLookupEdit : public COrvoEdit {
  Q_OBJECT
 public:
  static constexpr int kControlId = 1091;

  explicit CLookupEdit(QWidget* parent = nullptr);
  ~CLookupEdit() override;

  void SetList(CAddressSideList* list) { m_pList = list; }
  CAddressSideList* List() const { return m_pList; }
  // Empties the field.
  void ClearLookup();
  // Scrolls the row into view and selects it.
  void ShowMatch(int row);
  // One typed character (the list passes its typing here too).
  void OnChar(QKeyEvent* event);

 signals:
  // The list's row was changed by the look-up (WM_COMMAND 1127).
  void lookupRowChanged();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void SelectFirstRow();

  CAddressSideList* m_pList = nullptr;
};
