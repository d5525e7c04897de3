#pragma once
// The users dialog and its two name dialogs: pick, create, delete and rename the desktop
// users (ids above 255) and profiles (ids 1-255) of a user store.
//
// CCondsettingsDlg (template 103) blocks a Vexlink operation while it exists. It saves
// users.dat itself (after New, and before it closes with OK, or with Cancel when the
// store holds anything); a save that fails says why and keeps the dialog open. Deleting
// or renaming a user with a password asks the desktop program for it first
// (DeskCheckPassword) and goes ahead only when it was given.
#include <QString>

#include "deskcore/deskcore_ui_export.h"
#include "deskcore/ui/namedlg.h"

class CSortListBox;
class CUser;
class CUserMgr;
class QLabel;
class QPushButton;

class DESKCORE_UI_EXPORT CCondsettingsDlg : public CBaseDialog {
 public:
  static constexpr uint32_t kTemplateId = 103;
  static constexpr uint32_t kProfilesHelpId = 120;
  static constexpr int kListId = 139;
  static constexpr int kLabelId = 143;
  static constexpr int kNewId = 147;
  static constexpr int kDeleteId = 148;
  static constexpr int kRenameId = 149;
  static constexpr int kModeId = 150;

  // bManage offers Delete and Rename; bForceSelection makes OK need a selected entry;
  // bCancelAllowed shows Cancel and lets it close a store without users.
  CCondsettingsDlg(CUserMgr* users, const QString& selectName, int bManage, int bForceSelection,
                   QWidget* parent = nullptr, int bCancelAllowed = 0);
  ~CCondsettingsDlg() override;

  void SetForceSelection(int force) { m_bForceSelection = force; }
  // Entries with an id above 255 (profiles do not count).
  int GetUserCount() const;
  // The lowest profile id (1-255) that nobody has; -1 when all are taken.
  int GenerateProfileID() const;

  // After IDOK: the user or profile chosen (null when none was selected and none had to be).
  CUser* m_pSelectedUser = nullptr;
  QPushButton* m_btnOK = nullptr;
  CSortListBox* m_list = nullptr;
  CUserMgr* m_pUserMgr;
  int m_bManage;
  int m_bForceSelection;
  int m_bProfiles = 0;
  int m_bCancelAllowed;
  QString m_strSelectName;

 protected:
  void OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnButton(int id) override;
  unsigned HelpContext() const override;

  void SetLabels();
  void LoadListBox();
  void OnBtnNew();
  void OnBtnDelete();
  void OnBtnRename();
  void OnBtnProfiles();

 private:
  // The selected entry's name; empty (after saying so) when none is selected.
  QString selectedNameOrSay();
  // Saves users.dat; on failure says why (the store's message names the file).
  bool saveUsers();
  void focusOK();

  QLabel* m_pLabel = nullptr;
  QPushButton* m_pDelete = nullptr;
  QPushButton* m_pRename = nullptr;
  QPushButton* m_pMode = nullptr;
  QPushButton* m_pCancel = nullptr;
};

// The new user or profile name (template 101 unless another is given; 20 characters).
class DESKCORE_UI_EXPORT CUserEditDlg : public CNameEntryDlg {
 public:
  static constexpr uint32_t kTemplateId = 101;
  static constexpr uint32_t kProfileTemplateId = 121;
  static constexpr int kLabelId = 138;

  explicit CUserEditDlg(int bProfile, QWidget* parent = nullptr);
  CUserEditDlg(uint32_t templateId, int bProfile, QWidget* parent = nullptr);

  void GetUserName(QString& name) const { name = m_strName; }
  int m_bProfile;
};

// The new name of a user or profile (template 104; 20 characters).
class DESKCORE_UI_EXPORT CUserRenameDlg : public CNameEntryDlg {
 public:
  static constexpr uint32_t kTemplateId = 104;
  static constexpr uint32_t kProfileHelpId = 125;
  static constexpr int kLabelId = 390;

  explicit CUserRenameDlg(int bProfile, QWidget* parent = nullptr);

  void SetUserName(const QString& name) { m_strName = name; }
  void GetUserName(QString& name) const { name = m_strName; }
  int m_bProfile;
};
