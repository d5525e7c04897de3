#pragma once
// The dialogs in which a conduit asks what it should do at the next Vexlink operation:
// a few actions as radio buttons, each with a picture, and "Set as default". The conduit
// sets the public members, runs the dialog and reads them back; m_nAction is the index
// of the chosen radio (-1 when none was chosen). A double click on a radio chooses it
// and ends the dialog with OK. Counted by the desktop program while they exist, without
// blocking a Vexlink operation.
#include <QString>
#include <vector>

#include "deskcore/deskcore_ui_export.h"
#include "deskcore/ui/basedialog.h"

class COrvoBitmapButton;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QRadioButton;

class DESKCORE_UI_EXPORT CSyncActionDlg : public CBaseDialog {
 public:
  static constexpr int kGroupId = 403;
  static constexpr int kDefaultCheckId = 411;
  static constexpr int kHelpButtonId = 1017;
  static constexpr unsigned kHelpContext = 0x2018F;

  ~CSyncActionDlg() override;

  int m_nAction = -1;
  int m_bMakeDefault = 0;

  // The radio and picture of an action (by radio index), for the conduits' tests.
  QRadioButton* Radio(int index) const;
  COrvoBitmapButton* Picture(int index) const;

 protected:
  // One action: its radio (control id and text) and its picture (control id, bitmap).
  struct Action {
    int radioId;
    uint32_t textId;
    int pictureId;
    unsigned bitmapId;
  };
  CSyncActionDlg(uint32_t templateId, QWidget* parent, const std::vector<Action>& actions);

  // The group box's title.
  virtual QString GroupTitle() const = 0;
  void OnInitDialog() override;
  void OnOK() override;
  void OnButton(int id) override;
  unsigned HelpContext() const override { return kHelpContext; }
  bool eventFilter(QObject* watched, QEvent* event) override;

  void OnRadio(int index);
  void OnDoubleClickedRadio(int index);

 private:
  // Shows m_nAction and m_bMakeDefault in the controls.
  void showData();

  QGroupBox* m_pGroup = nullptr;
  QButtonGroup* m_pRadios = nullptr;
  QCheckBox* m_pDefault = nullptr;
  std::vector<QRadioButton*> m_radios;
  std::vector<COrvoBitmapButton*> m_pictures;
};

// A record conduit's actions (template 399): synchronize, desktop overwrites handheld,
// handheld overwrites desktop, do nothing; the group box names the conduit.
class DESKCORE_UI_EXPORT CVexlinkActionDlg : public CSyncActionDlg {
 public:
  static constexpr uint32_t kTemplateId = 399;
  static constexpr int kMaxTitle = 255;
  explicit CVexlinkActionDlg(QWidget* parent = nullptr);

  QString m_strConduitName;

 protected:
  QString GroupTitle() const override;
};

// The backup conduit's actions (template 401): handheld overwrites desktop, desktop
// overwrites handheld, do nothing.
class DESKCORE_UI_EXPORT CVexlinkBackupDlg : public CSyncActionDlg {
 public:
  static constexpr uint32_t kTemplateId = 401;
  explicit CVexlinkBackupDlg(QWidget* parent = nullptr);

 protected:
  QString GroupTitle() const override;
};

// The install conduit's actions (template 402): install handheld applications, do
// nothing.
class DESKCORE_UI_EXPORT CVexlinkInstallDlg : public CSyncActionDlg {
 public:
  static constexpr uint32_t kTemplateId = 402;
  explicit CVexlinkInstallDlg(QWidget* parent = nullptr);

 protected:
  QString GroupTitle() const override;
};
