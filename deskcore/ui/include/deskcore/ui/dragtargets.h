#pragma once
// Drag targets: small pictures in a module's view that records are dragged onto to hand
// them to another program (a word processor, a spreadsheet, any program named in the
// settings) or to the clipboard.
#include <QIcon>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "deskcore/deskcore_ui_export.h"
#include "deskcore/rect.h"

class QPainter;
class QPoint;

class DESKCORE_UI_EXPORT CDragReceptacle {
 public:
  static constexpr char kClipboard[] = "CLIPBOARD";
  static constexpr unsigned kClipboardIcon = 135;

  // From the program's command as the settings give it: the program is the command up to
  // and including its first ".exe" (in any case), its quotes removed; a command without
  // ".exe" is a command line as desktop entries write it ("/usr/bin/lowriter --writer
  // %U"), whose first argument is the program. The title is its resource text
  // (GetResourceID) or its file name.
  explicit CDragReceptacle(const QString& command);
  virtual ~CDragReceptacle();
  CDragReceptacle(const CDragReceptacle&) = delete;
  CDragReceptacle& operator=(const CDragReceptacle&) = delete;

  QString GetAppName() const { return m_strAppName; }
  QString GetAppTitle() const { return m_strTitle; }
  const QString& GetTitlePtr() const { return m_strTitle; }
  // Arguments given to the program when it is started (" /W" for the word processor of
  // the other system), and the window class of its main window.
  QString GetArguments() const { return m_strArguments; }
  QString GetWindowClass() const { return m_strWindowClass; }
  CRect GetDragRect() const { return m_rectDrag; }
  void SetDragRect(const CRect& rect) { m_rectDrag = rect; }
  void SetFocus(int focus) { m_bFocus = focus; }
  int HasFocus() const { return m_bFocus; }

  // 186 a word processor, 187 a spreadsheet, 188 and 189 two programs without
  // integration, 190 the clipboard, 0 any other program, by the upper-cased file name of
  // the program. Sets the arguments, the window class and m_bIntegrated (when one of the
  // program's integration templates is found in its folder).
  unsigned GetResourceID();
  // The target's picture: icon 135 of the library for the clipboard, the program's own
  // icon otherwise. Non-zero when there is one.
  virtual int LoadDragIcon();
  const QIcon& GetIcon() const { return m_icon; }
  // The picture in its frame, and a highlight while records are dragged over it.
  void Draw(QPainter* painter) const;
  // Another program's windows cannot be found on this platform: 0.
  int IsAppActive() const { return 0; }
  // Starts the program (the clipboard has none: 0) from its path with the argument list,
  // never through a shell: non-zero when the process started.
  int StartApplication();
  // The same, handing the program `file` through the command's file code (%U, %F ...),
  // or as its last argument when the command has none.
  int StartApplication(const QString& file);

  int m_bIntegrated = 0;

 private:
  QString m_strAppName;
  QString m_strTitle;
  QString m_strArguments;
  QString m_strWindowClass;
  // The arguments of a command line after its program, file codes still in them.
  QStringList m_commandLine;
  QIcon m_icon;
  CRect m_rectDrag;
  int m_bFocus = 0;
};

class DESKCORE_UI_EXPORT CDragManager {
 public:
  CDragManager();
  ~CDragManager();
  CDragManager(const CDragManager&) = delete;
  CDragManager& operator=(const CDragManager&) = delete;

  // One target per value <prefix>0, <prefix>1 ... of the desktop settings' section, up to
  // the first empty one: each names a key of the classes root whose default value is the
  // program's command (a key that cannot be read gives no target). The clipboard target
  // comes last, always.
  void LoadAllReceptacles(const QString& section, const QString& prefix);
  int GetCount() const { return static_cast<int>(m_targets.size()); }
  // Null outside 0 .. count - 1.
  CDragReceptacle* GetReceptacle(int index) const;
  // The first target whose drag rectangle holds the point; null when none.
  CDragReceptacle* GetReceptacleFromPoint(const QPoint& point) const;
  // An index outside 0 .. count - 1 is ignored.
  void SetDragArea(int index, const CRect& rect);
  void RemoveAll() { m_targets.clear(); }

 private:
  std::vector<std::unique_ptr<CDragReceptacle>> m_targets;
};
