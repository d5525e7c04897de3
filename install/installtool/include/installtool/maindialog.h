#pragma once
// The Install Tool's window (template 102): per user or profile, the files waiting for
// the next Vexlink operation, with Add, Remove, drops and Done. Everything is queued,
// listed and removed through the install queue (instqueue); a second start hands its
// command line over to this window (WM_COPYDATA).
#include <QIcon>
#include <QString>
#include <memory>

#include "installtool/installtool_ui_export.h"
#include "platform/ui/dialog.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace installtool {

class UserPicker;

// Closes the window at once, as Done would without asking (from another program).
inline constexpr uint32_t WM_INSTALLTOOL_CLOSE = 0x0A00;

class INSTALLTOOL_UI_EXPORT MainDialog : public platform::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 102;
  enum ControlId : int {
    kListCaptionId = 1012,
    kTipsPictureId = 1017,
    kListId = 1020,
    kUserComboId = 1006,
    kAddId = 1009,
    kRemoveId = 1018,
    kTipsTextId = 1015,
    kWebTextId = 1016,
  };
  static constexpr int ID_ABOUT = 16;
  // The setting that holds the address on the web line.
  static constexpr char kSettingsKey[] = "Software\\Tredmark\\Skiff Desktop\\Install Tool";
  static constexpr char kWebAddressValue[] = "WebAddress";

  // `files` is the command line's file list, `user` the entry to select (as shown),
  // `tipsIcon` the picture of the tips box (none when null).
  MainDialog(const QString& files, const QString& user, const QIcon& tipsIcon, QWidget* parent = nullptr);
  ~MainDialog() override;

  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

  // The hand-over of a second start's command line: 1 for an empty text, else 0.
  int OnHandOver(const QString& text);
  void RefreshList();
  // The selected entry without the profile suffix: the name the install queue knows.
  QString SelectedUser() const;
  // The item whose name equals `name` (case ignored), in list order; null when none.
  QTreeWidgetItem* FindPendingItem(const QString& name) const;
  // The size column's text for a byte count: kilobytes of 1000 bytes, rounded up, at
  // least 1.
  static QString SizeText(uint32_t bytes);

  void OnAdd();
  void OnRemove();
  void OnAbout();
  // Queues dropped files (full paths) for the selected user.
  void DropFiles(const QStringList& paths);

  QTreeWidget* m_list = nullptr;
  QComboBox* m_userCombo = nullptr;
  QPushButton* m_btnRemove = nullptr;
  QLabel* m_tipsText = nullptr;
  QLabel* m_webText = nullptr;
  QString m_strFilter;
  QString m_strAddFolder;
  int m_bModified = 0;
  QString m_strProfileSuffix;
  QIcon m_tipsIcon;
  QString m_strUser;
  QString m_strFiles;
  // The user picker while one is open.
  UserPicker* m_pPicker = nullptr;

 protected:
  void OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnButton(int id) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void buildControls();
  // False when the start's picker was cancelled and the window ended.
  bool queueAtStart(int userCount);
  void OnDone();
  void selectNames(const QStringList& names);
  void selectHandedOverFiles(const QString& text);
  void comeForward();
  void updateRemove();
  // Runs a picker for `files`; true with the chosen entry on OK.
  bool pickUser(const QString& files, QString* chosen);
};

}  // namespace installtool
