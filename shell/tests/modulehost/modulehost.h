#pragma once
// The module test host: what the desktop program does with an application module, for
// the modules' tests. It loads the module library by path, calls the seven exports in the
// program's order, hosts the module's view in a main frame with the program's four menus,
// answers the host interface with values the test sets, and plays the program's data
// operations (open, save, and the save and reload around a Vexlink operation).
#include <QByteArray>
#include <QMenu>
#include <QString>
#include <map>
#include <memory>
#include <vector>

#include "deskcore/deskhost.h"
#include "deskcore/options.h"
#include "platform/library.h"
#include "platform/ui/application.h"
#include "platform/ui/frame.h"
#include "shell/moduleapi.h"

namespace platform {
class Document;
class DocTemplate;
class PropertyPage;
class View;
}  // namespace platform

namespace modulehost {

// The desktop program's answers, set by the test; installed while it lives.
class TestDeskHost : public deskcore::DeskHost {
 public:
  TestDeskHost();
  ~TestDeskHost() override;

  QString currentUserName() override { return userName; }
  int currentUserId() override { return userId; }
  CDesktopOptions* desktopOptions() override { return &options; }
  const PAGESETUPDLG* pageSetup() override { return nullptr; }
  bool isArchiveMode() override { return archiveMode; }
  void enterArchiveMode(const QString& archivePath) override;
  void dialogCountChanged(bool opened, int blocking) override;

  QString userName = QStringLiteral("Tester");
  int userId = 1;
  CDesktopOptions options;
  bool archiveMode = false;
  QString archivePath;
  int openDialogs = 0;

 private:
  deskcore::DeskHost* m_previous;
};

// The main frame with the program's menus File, Edit, View and Tools (their own items in
// place, so that a module's merged items land where they would), answering the numbered
// desk messages from the installed host, and the command-id query of 0xBEBE (codes 2-4:
// the to-do, address and expense modules) from moduleCommands as the program does (-1
// for a module it does not have).
class HostFrame : public platform::FrameWindow {
 public:
  HostFrame();
  ~HostFrame() override;
  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

  // Command ids by the module's creator ("todo", "addr", "exps").
  std::map<QByteArray, int> moduleCommands;
  // The WM_COMMAND ids that reached the frame, in order.
  std::vector<int> commands;

 private:
  platform::Application m_app;
};

// One module library, loaded by path.
class ModuleHost {
 public:
  explicit ModuleHost(HostFrame& frame);
  ~ModuleHost();
  ModuleHost(const ModuleHost&) = delete;
  ModuleHost& operator=(const ModuleHost&) = delete;

  // Loads the library and initialises the module (InitDLL, then GetDllPriority); false
  // when the library does not load or gives no template, document or view.
  bool Load(const QString& path, uint32_t viewId = platform::AFX_IDW_PANE_FIRST);
  QString errorString() const { return m_error; }
  platform::Library& library() { return m_library; }
  // An export looked up now, or null.
  template <typename Fn>
  Fn Export(const char* name) {
    return m_library.function<Fn>(name);
  }

  // The exports, with the program's answers for missing ones.
  bool Text(int which, QString* text);
  int BitmapResource(int which);
  bool Bitmap(int which, QPixmap* bitmap);
  unsigned Priority();
  int PropertyPage(int which, std::unique_ptr<platform::PropertyPage>* page);

  platform::DocTemplate* Template() const { return m_template.get(); }
  platform::Document* Document() const { return m_pDocument; }
  platform::View* View() const { return m_pView; }

  // The program's data operations: the view learns its data file (0xBEC1), the document
  // opens it, the view runs its initial update.
  bool OpenData(const QString& dataPath);
  bool SaveData();
  // Makes the module's view the frame's active one.
  void Activate();
  // Around a Vexlink operation: everything saved before, reloaded after.
  bool VexlinkSave();
  bool VexlinkReload();
  // TermDLL, then the template with its documents and views, then the library.
  void Unload();

 private:
  HostFrame& m_frame;
  platform::Library m_library;
  std::unique_ptr<platform::DocTemplate> m_template;
  platform::Document* m_pDocument = nullptr;
  platform::View* m_pView = nullptr;
  QString m_dataPath;
  QString m_error;
};

}  // namespace modulehost
