#pragma once
// The Options sheet (Tools, "Options..."): the General page (start-up module, delete and
// archive behaviour, the data directory and moving the data there), the Security page
// (the current user's password requirement), then each module's own page.
#include <QString>
#include <functional>

#include "platform/ui/propertysheet.h"
#include "shell/shell_export.h"

class CDesktopOptions;
class COrvoComboBox;
class CUserMgr;
class QCheckBox;
class QLineEdit;

namespace shell {

class CComponentList;

// Page "General", template 20014.
class SHELL_EXPORT CMainConfigPage : public platform::PropertyPage {
 public:
  static constexpr uint32_t kTemplateId = 20014;
  static constexpr int kStartupId = 20002;
  static constexpr int kConfirmDeleteId = 20147;
  static constexpr int kArchiveDeletedId = 20148;
  static constexpr int kDataDirId = 20151;
  static constexpr int kBrowseId = 20136;

  // `moveDone` runs after the data moved (the modules learn their new paths).
  CMainConfigPage(CDesktopOptions& options, CUserMgr& users, const CComponentList& components,
                  std::function<void()> moveDone, QWidget* parent = nullptr);
  ~CMainConfigPage() override;

  // The directory as typed, checked: empty when accepted, else the message (20144,
  // 20140, 20146, 20145) naming it. `current` is the data directory in force.
  static QString CheckDataDirectory(const QString& typed, const QString& current);

  COrvoComboBox* m_wndStartup = nullptr;
  int m_bArchiveDeleted = 0;
  int m_bConfirmDelete = 0;
  QString m_strDataDir;
  // The start-up module's short name (the combo shows menu texts).
  QString m_strStartup;

 protected:
  void OnInitDialog() override;
  // Reads the page: the start-up module and the directory, which must pass the checks.
  bool OnKillActive() override;
  // Moves the data when the directory changed (20141 when that fails: the sheet stays).
  bool OnApply() override;

 private:
  void browse();

  CDesktopOptions& m_options;
  CUserMgr& m_users;
  const CComponentList& m_components;
  std::function<void()> m_moveDone;
  QCheckBox* m_archive = nullptr;
  QCheckBox* m_confirm = nullptr;
  QLineEdit* m_dataDir = nullptr;
};

// Page "Security", template 536: the current user's password requirement.
class SHELL_EXPORT CUserConfigPage : public platform::PropertyPage {
 public:
  static constexpr uint32_t kTemplateId = 536;
  static constexpr int kRequirePasswordId = 20155;

  explicit CUserConfigPage(CDesktopOptions& options, QWidget* parent = nullptr);
  ~CUserConfigPage() override;

  int m_bRequirePassword = 0;
  int m_bRequirePasswordOld = 0;

 protected:
  void OnInitDialog() override;
  // Switching the requirement on asks first (61206); Cancel keeps the sheet open.
  bool OnApply() override;

 private:
  CDesktopOptions& m_options;
  QCheckBox* m_require = nullptr;
};

}  // namespace shell
