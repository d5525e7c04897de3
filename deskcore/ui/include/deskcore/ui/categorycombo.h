#pragma once
// The category combo above a module's record list: one row per category of a record
// table (its id is the category's index, Unfiled 0 included), and when asked the rows
// "All" (16) and "Edit Categories..." (17). The rows sort as All, the named categories
// by the locale's comparison (case counts), Unfiled, Edit Categories..., and are drawn
// by the combo itself. With the list open, typing a letter selects the next row that
// begins with it; with it closed, typed characters can be passed on to another window.
#include <QString>

#include "deskcore/deskcore_ui_export.h"
#include "deskcore/ui/orvocombo.h"

class QAbstractItemView;

namespace rectables {
class CCategoryMgr;
}

class DESKCORE_UI_EXPORT CCategoryCombo : public COrvoComboBox {
  Q_OBJECT
 public:
  static constexpr int kAll = 16;
  static constexpr int kEditCategories = 17;
  // SetCategoryManager flags.
  static constexpr int kAddAll = 1;
  static constexpr int kAddEditCategories = 2;

  explicit CCategoryCombo(QWidget* parent = nullptr);
  ~CCategoryCombo() override;

  // Keeps the manager (not owned) and fills the rows from it; a null manager changes
  // nothing else.
  void SetCategoryManager(rectables::CCategoryMgr* manager, int flags);
  rectables::CCategoryMgr* GetCategoryManager() const { return m_pCatMgr; }
  // Typed characters (backspace and 32-127) go to this window while the list is closed;
  // null: none.
  void SetNotifyChars(QWidget* window) { m_pNotifyWnd = window; }

  int GetID(int row) const;
  // The selected row's id; 16 (All) when no row is selected.
  int GetSelID() const;
  // "All" for 16; empty for 17, for no selection and for an index the manager does not
  // know; else the category's name.
  QString GetSelName() const;
  void GetSelName(QString& name) const { name = GetSelName(); }
  // The row of an id: 16 is row 0 and 17 the last row; else the first row with that id;
  // -1 when none.
  int FindCategoryIndex(int id) const;
  // The id of a row below the row count, else -1.
  int FindCategoryId(int row) const;
  // Selects the row of the id: the row, or -1 when the id has none.
  int SelCatID(int id);

  // -1, 0 or 1: where the row of id a sorts against the row of id b.
  int CompareItem(int a, int b) const;
  // The text a row shows.
  QString RowText(int id) const;

  // Draws one row (the list's or the selection field's) in its states.
  void DrawItem(QPainter* painter, const QRect& rect, int row, bool selected, bool focused) const;

  // Opens the list, which draws its rows through the combo and takes typed letters.
  void showPopup() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void addRow(int id);
  // Typing in the open list: selects the next row beginning with the character.
  void searchList(const QString& typed);
  bool forwards(const QKeyEvent* event) const;

  rectables::CCategoryMgr* m_pCatMgr = nullptr;
  QWidget* m_pNotifyWnd = nullptr;
  QAbstractItemView* m_pList = nullptr;  // the open list's view, once it has been opened
};
