#pragma once
// The in-place description editor of a time grid: one multi-line edit, a child of its
// grid, that an event places over its description area, fills, selects whole and shows.
// It only edits text: Tab goes to the grid as a Tab key, Enter and Escape as an Escape
// key (both end the editing and keep the text); Ctrl+Tab and Ctrl+Enter stay in the
// edit. Its right-click menu (6678) has the editing commands and "&Edit...", which
// opens the Edit Event dialog of the grid's selected event.
#include "deskcore/ui/orvoedit.h"

#include <memory>

class QMenu;

class CEventEdit : public COrvoEdit {
  Q_OBJECT
 public:
  static constexpr uint32_t kMenuId = 6678;
  static constexpr int ID_EDITOR_UNDO = 6687;
  static constexpr int ID_EDITOR_CUT = 6700;
  static constexpr int ID_EDITOR_COPY = 6681;
  static constexpr int ID_EDITOR_PASTE = 6683;
  static constexpr int ID_EDITOR_DELETE = 6684;
  static constexpr int ID_EDITOR_SELECT_ALL = 6698;
  static constexpr int ID_EDITOR_EDIT = 6688;

  // Created as a hidden child of its grid.
  explicit CEventEdit(QWidget* grid);
  ~CEventEdit() override;

  // 1 shows the editor over an event (editing active); anything else hides it.
  void SetActive(int active);
  void Show(int state) { SetActive(state); }
  int IsActive() const { return m_nActive; }

  // What the grid and the view ask of it.
  bool CanUndo() const;
  void Undo();
  void SelectAll();
  void Clear();       // deletes the selection
  void DeleteNext();  // a Delete key press
  bool HasSelection() const;
  // One line of length 0: nothing to select.
  bool IsEmptyText() const;
  int LineCount() const;
  void ScrollCaret();

  // The right-click menu while it is shown (tests close it).
  QMenu* ShownMenu() const { return m_pMenu.get(); }
  void RunMenuCommand(int id);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void SendKeyToGrid(int key, Qt::KeyboardModifiers modifiers);

  int m_nActive = 0;
  std::unique_ptr<QMenu> m_pMenu;  // made anew for each right click
};
