#pragma once
// The main window's bars: the launcher bar (one large button per component), the
// toolbar's user combo and private-records indicator, and the status bar's progress of
// loading and saving.
#include <QActionGroup>
#include <QPixmap>
#include <QStatusBar>
#include <QString>
#include <QToolBar>
#include <cstdint>
#include <functional>
#include <vector>

#include "deskcore/ui/orvocombo.h"
#include "platform/messages.h"
#include "shell/shell_export.h"

class COrvoBitmapButton;
class QLabel;
class QProgressBar;

namespace platform {
class FrameWindow;
}

namespace shell {

class CComponent;

// Template 20011: a column of buttons, one per component, on the left of the main window
// (or the right). A module's button belongs to the check group that shows which module
// is current; an application entry's button only starts its program.
class SHELL_EXPORT CLauncherBar : public QToolBar {
 public:
  static constexpr int kBarId = 20011;
  static constexpr uint32_t kHelpContext = 0x20000 + 20011;

  // `choose` runs a button's command (0xE900 + index), as from a control.
  CLauncherBar(QWidget* parent, std::function<void(uint32_t id)> choose);
  ~CLauncherBar() override;

  // The component's button: its short name and picture (a module's bitmap resource, an
  // application's program icon). `firstModule` checks it; `separatorFirst` puts a gap
  // before it. False when the component has no name or picture.
  bool AddComponentButton(CComponent& component, bool firstModule, bool separatorFirst);
  // Button 0xE900 + index: enabled, and checked or not.
  void SetComponentButton(int index, bool checked);
  // Every module button unchecked.
  void UncheckAll();
  // The button of 0xE900 + index, or null.
  QAction* buttonAction(int index) const;
  bool isChecked(int index) const;

  // Width of a button: ten average characters of the default font (eight for a language
  // that asks for short captions).
  int ButtonWidth() const;
  // The help context of a point of the bar (0x10000 + a button's command, else the
  // bar's).
  uint32_t HelpHitTest(const QPoint& point) const;

 private:
  std::function<void(uint32_t)> m_choose;
  QActionGroup* m_group;
  std::vector<QPixmap> m_bitmaps;
};

// The user combo of the toolbar: the drop list's opening and closing are told as the
// window system's combo tells them (the close after the choice, never before it).
class SHELL_EXPORT CUserCombo : public COrvoComboBox {
  Q_OBJECT
 public:
  explicit CUserCombo(QWidget* parent = nullptr);
  ~CUserCombo() override;

  void showPopup() override;
  void hidePopup() override;

 signals:
  void droppedDown();
  void closedUp();
};

// The toolbar (0xE800): the common commands in 17 positions, then the lock 102 shown
// while private records are hidden, the user label 20004 and the user combo 20005 at the
// right edge (hidden rather than drawn over the buttons when the window is narrow).
class SHELL_EXPORT CMainToolBar : public QToolBar {
 public:
  static constexpr int kToolbarId = 0xE800;
  static constexpr int kLockId = 102;
  static constexpr int kLabelId = 20004;
  static constexpr int kComboId = 20005;
  static constexpr int kHiddenStaticId = 20131;
  static constexpr int kPositions = 17;
  static constexpr uint32_t kControlHelp = 0x50000 + kToolbarId;

  explicit CMainToolBar(QWidget* parent);
  ~CMainToolBar() override;

  // The buttons (through the frame, so that they run and update as its commands), sizes
  // and bitmap by Preferences\ColorToolbar and LargeToolbar, font, lock, label, combo.
  bool Create(platform::FrameWindow* frame);

  void SetPrivateShown(bool shown);
  bool IsPrivateShown() const { return m_bPrivateShown; }

  // The user combo: users in the system locale's order, "Edit Users..." always last.
  // A name that is "Edit Users..." is refused.
  bool AddUser(const QString& name);
  // The entry equal to the name, ignoring case.
  void RemoveUserName(const QString& name);
  // Only "Edit Users..." stays.
  void ClearUsers();
  // The first entry equal to the name, or to the name with " (profile)" (case counts).
  bool SelectUserName(const QString& name);
  // The selected entry without " (profile)".
  QString GetSelectedUserName() const;
  QStringList UserEntries() const;
  CUserCombo* combo() const { return m_pCombo; }
  COrvoBitmapButton* lock() const { return m_pLock; }
  QLabel* label() const { return m_pLabel; }

  // The command of each position (0 for a separator).
  static uint32_t PositionCommand(int position);
  // The button of a command, or null.
  QWidget* button(uint32_t id) const;
  QSize buttonSize() const { return m_buttonSize; }
  unsigned bitmapId() const { return m_nBitmap; }

  // The help context of a point of the bar: 0x10000 + a button's command; the user
  // controls 0x5E800; New Item the command modules put at position 8 of the Edit menu.
  uint32_t HelpHitTest(const QPoint& point) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Places the combo, label and lock from the right edge (R: the right edge of the
  // context-help button).
  void layoutUserControls();
  int buttonsRight() const;

  platform::FrameWindow* m_pFrame = nullptr;
  CUserCombo* m_pCombo = nullptr;
  QLabel* m_pLabel = nullptr;
  QLabel* m_pHiddenStatic = nullptr;
  COrvoBitmapButton* m_pLock = nullptr;
  QSize m_buttonSize;
  unsigned m_nBitmap = 0;
  bool m_bPrivateShown = true;
};

// The status bar with its progress control (999), shown only while the modules' data is
// loaded or saved, after the words "Loading:" or "Saving:". The bar paints itself and its
// panes: button face, sunken frames, the archive picture in pane 20166, the text of a
// disabled pane in grey.
class SHELL_EXPORT CProgressStatusBar : public QStatusBar {
 public:
  static constexpr int kProgressId = 999;
  static constexpr unsigned kArchiveBitmap = 20167;

  explicit CProgressStatusBar(platform::FrameWindow* frame);
  ~CProgressStatusBar() override;

  void BeginProgress(int count, bool saving);
  void StepProgress();
  void EndProgress();
  QProgressBar* progress() const { return m_pProgress; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void childEvent(QChildEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeProgress();
  void paintPane(QLabel* pane);

  platform::FrameWindow* m_pFrame;
  QProgressBar* m_pProgress;
  QPixmap m_archive;
};

}  // namespace shell
