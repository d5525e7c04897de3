#pragma once
// The Edit Categories dialog of a module (template 114) with its New, Delete and Rename
// commands, and the small dialogs they show: the name of a new or renamed category
// (templates 109 and 112, at most 15 characters) and the choice before a delete
// (template 128).
//
// The dialog changes the category manager, the records and the file links at once, at
// each command; its flags and the selected id tell the caller afterwards what happened.
// A category of the address book (view id 30028) or memo list (30029) may be linked to
// an outside file (a file link in the user's Subsc.dat for that application): deleting,
// renaming or merging it changes or cancels its link first, and when the link file
// cannot be changed nothing is changed and the dialog says why.
#include <QString>
#include <cstdint>

#include "deskcore/deskcore_ui_export.h"
#include "deskcore/ui/namedlg.h"
#include "filelinker/subinfo.h"

class CComponentView;
class CSortListBox;
class QLabel;
class QRadioButton;
class QPushButton;
namespace rectables {
class CBaseTable;
class CCategoryMgr;
}  // namespace rectables

class DESKCORE_UI_EXPORT CCatMgmtDlg : public CBaseDialog {
 public:
  static constexpr uint32_t kTemplateId = 114;
  static constexpr int kListId = 140;
  static constexpr int kNewId = 147;
  static constexpr int kDeleteId = 148;
  static constexpr int kRenameId = 149;
  static constexpr uint16_t kNoCategory = 0xFFFF;
  static constexpr int kMaxCategories = 16;  // Unfiled included
  // Views of the applications whose categories may carry file links.
  static constexpr int kAddressViewId = 30028;
  static constexpr int kMemoViewId = 30029;

  // Nothing is owned; the view (its document's undo buffer) may be null.
  CCatMgmtDlg(rectables::CCategoryMgr* manager, rectables::CBaseTable* table, const QString& appName,
              CComponentView* view);
  ~CCatMgmtDlg() override;

  void SetCurrentUserName(const QString& name) { m_strUserName = name; }
  void SetCurrentViewID(int id) { m_nViewID = id; }
  int GetCurrentViewID() const { return m_nViewID; }
  // After the dialog: the chosen category's index, or 0xFFFF for none.
  uint16_t GetSelectedCatID() const { return m_nSelectedCatID; }
  // Despite its name: the current user's data folder, from the install queue's user of
  // exactly the current user's name; `folder` is left as it was when there is none.
  void GetCurrentUserName(QString& folder) const;

  // Every record of the old category (not deleted ones) goes to the new one; with a view,
  // its undo buffer's kept records follow. recordFlag is given to the record objects.
  void ReplaceCategoryID(int oldId, int newId, int recordFlag);
  // Every record of the category is marked deleted; with a view, its undo buffer drops
  // the kept records of the category.
  void DeleteAllInCategory(int id);

  int m_bDeleted = 0;
  int m_bRenamed = 0;

 protected:
  void OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnButton(int id) override;
  void OnBtnNew();
  void OnBtnDelete();
  void OnBtnRename();

 private:
  // The active link of a category, when it has one.
  struct Link {
    int index = -1;
    CSubInfo info;
  };
  // The Subsc.dat of the user and application; empty for an application without links
  // or a user without a folder.
  QString SubscPath() const;
  // Loads the links of `path` and finds the category's; false when it has none.
  static bool LoadAndFind(const QString& path, const QString& category, Link& link);
  // A change of the link file failed: says so (naming the file) and reloads the links.
  void LinkChangeFailed(const QString& path, const QString& before = QString());
  // The selected row's name; empty (after saying so) when none is selected.
  QString SelectedNameOrSay(uint32_t messageId);
  void removeCurrentRow();

  uint16_t m_nSelectedCatID = kNoCategory;
  CSortListBox* m_list = nullptr;
  rectables::CCategoryMgr* m_pCatMgr;
  rectables::CBaseTable* m_pTable;
  QString m_strAppName;
  CComponentView* m_pView;
  QString m_strUserName;
  int m_nViewID = 0;
};

// The name of a new category (template 109 unless another is given).
class DESKCORE_UI_EXPORT CCatNewDialog : public CNameEntryDlg {
 public:
  static constexpr uint32_t kTemplateId = 109;
  explicit CCatNewDialog(QWidget* parent = nullptr) : CCatNewDialog(kTemplateId, parent) {}
  CCatNewDialog(uint32_t templateId, QWidget* parent);
  void GetName(QString& name) const { name = m_strName; }
};

// The new name of a category (template 112 unless another is given).
class DESKCORE_UI_EXPORT CCatRenameDialog : public CNameEntryDlg {
 public:
  static constexpr uint32_t kTemplateId = 112;
  explicit CCatRenameDialog(QWidget* parent = nullptr) : CCatRenameDialog(kTemplateId, parent) {}
  CCatRenameDialog(uint32_t templateId, QWidget* parent);
  void GetName(QString& name) const { name = m_strName; }
  void SetName(const QString& name) { m_strName = name; }
};

// What to do with the records of a category that is deleted (template 128): move them to
// Unfiled (choice 0) or delete them (1). A category with a file link shows a note that
// the link goes too; without one the note is left out and the dialog is 30 pixels
// shorter. Not counted by the desktop program (a plain dialog).
class DESKCORE_UI_EXPORT CCatDeleteDialog : public platform::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 128;
  static constexpr int kMoveId = 394;
  static constexpr int kDeleteId = 395;
  static constexpr int kNoteId = 431;
  static constexpr int kNoteHeight = 30;

  CCatDeleteDialog(const QString& caption, int hideLinkNote, QWidget* parent = nullptr);
  ~CCatDeleteDialog() override;

  QString m_strCaption;
  int m_bHideLinkNote;
  // The checked radio: 0 move to Unfiled, 1 delete; -1 until the caller sets it.
  int m_nChoice = -1;
  QPushButton* m_btnOK = nullptr;
  QPushButton* m_btnCancel = nullptr;
  QRadioButton* m_btnMove = nullptr;
  QRadioButton* m_btnDelete = nullptr;

 protected:
  void OnInitDialog() override;
  void OnOK() override;

 private:
  QLabel* m_pNote = nullptr;
};
