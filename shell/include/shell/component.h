#pragma once
// The components of the desktop: the application modules, loaded as plug-ins with a
// document template, one document and one view each (CComponentDLL), and the
// application entries, outside programs the launcher starts (CComponentApp), in the
// order the registry gives them (CComponentList).
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/library.h"
#include "shell/shell_export.h"

class CDesktopOptions;
class CUser;
class CUserMgr;
class CComponentView;

namespace platform {
class DocTemplate;
class Document;
class FrameWindow;
class PropertyPage;
class View;
}  // namespace platform

namespace shell {

class CComponentList;

// What the list needs of the main frame: the launcher button and View-menu item of a
// new component.
class SHELL_EXPORT ComponentFrame {
 public:
  virtual ~ComponentFrame();
  virtual platform::FrameWindow* frameWindow() = 0;
  // True when the component got its launcher button and menu item.
  virtual bool AddComponentMenuItem(class CComponent& component) = 0;
};

class SHELL_EXPORT CComponent {
 public:
  CComponent(CComponentList* list, int index);
  virtual ~CComponent();
  CComponent(const CComponent&) = delete;
  CComponent& operator=(const CComponent&) = delete;

  virtual bool LoadBitmap(QPixmap* bitmap) = 0;
  virtual bool GetShortName(QString& name) = 0;
  // The menu text cut at its first tab, then "\tF" and index + 2.
  virtual bool GetMenuText(QString& text) = 0;
  // The list is set, there is a path, and neither failure flag is set.
  virtual bool IsValid() const;
  virtual void Load() = 0;
  virtual void Unload() = 0;
  virtual bool IsModule() const = 0;

  // The menu text up to its tab without its mnemonic marks (how messages name the
  // component); empty without one.
  QString MenuName();

  CComponentList* m_pList;
  QString m_strDirectory;  // data folder under each user's folder
  QStringList m_names;     // module: its data file name first
  QString m_strPath;       // module: library; application: program
  QString m_strLibrary;    // application: its library name
  QString m_strArguments;  // application: argument template
  uint32_t m_creator = 0;
  int m_nIndex;
  int m_bInitFailed = 0;
  int m_bLoadFailed = 0;
};

class SHELL_EXPORT CComponentDLL : public CComponent {
 public:
  // Loads the library and initialises the module under `frame` with view id 0xE900 +
  // the number of modules already in the list.
  CComponentDLL(CComponentList* list, int index, const QString& path, platform::FrameWindow* frame);
  // Says why a module failed (20065, 20066 or 20067), deletes a template it still
  // holds (with its documents and views), then Unload.
  ~CComponentDLL() override;

  bool LoadBitmap(QPixmap* bitmap) override;
  bool GetShortName(QString& name) override;
  bool GetMenuText(QString& text) override;
  bool IsValid() const override;
  void Load() override;
  // TermDLL when exported, then the library goes. The module's templates, documents,
  // views and pages must be gone by then.
  void Unload() override;
  bool IsModule() const override { return true; }
  // The module's page for the Options sheet (the caller owns it); false without one.
  bool GetPropertyPage(platform::PropertyPage** page);
  int GetBitmapResource();

  // The name of the module's Qt resources: its library's base name (libcalbook.so ->
  // calbook).
  QString ResourceName() const;
  // The template, handed to the application, which owns it from then on.
  std::unique_ptr<platform::DocTemplate> TakeTemplate();

  // The data of one user: root + user folder + "/" + module folder + "/" + data file.
  // The folders are made when missing and must be writable folders; empty when a check
  // fails.
  QString DataPath(const CUserMgr& users, const CUser& user) const;
  // Each says what failed in a box (20118, 20119), or into *message when one is given,
  // and answers false; all answer false without a document (or view).
  bool OpenData(const CUserMgr& users, const CUser& user, QString* message = nullptr);
  bool SaveData(const CUserMgr& users, const CUser& user, QString* message = nullptr);
  bool SendDataPath(const CUserMgr& users, const CUser& user);
  bool InitialUpdate();

  CComponentView* ComponentView() const;

  platform::Library m_library;
  platform::DocTemplate* m_pTemplate = nullptr;
  platform::View* m_pView = nullptr;
  platform::Document* m_pDocument = nullptr;
  int m_nPriority = 2;

 private:
  template <typename Fn>
  Fn exported(const char* name) {
    return m_library.isLoaded() ? m_library.function<Fn>(name) : nullptr;
  }

  platform::FrameWindow* m_pFrame;
  std::unique_ptr<platform::DocTemplate> m_ownedTemplate;
};

class SHELL_EXPORT CComponentApp : public CComponent {
 public:
  // Checks the program file (20068 when it is not there).
  CComponentApp(CComponentList* list, int index, const QString& program, const QString& displayName);

  // The desktop's icon of the program on the button face, 24 x 24, with the shared
  // library's mark 117 at the bottom left; false when the file is not a program.
  bool LoadBitmap(QPixmap* bitmap) override;
  bool GetShortName(QString& name) override;
  bool GetMenuText(QString& text) override;
  void Load() override;
  void Unload() override {}
  bool IsModule() const override { return false; }

  QString m_strDisplayName;
};

class SHELL_EXPORT CComponentList {
 public:
  CComponentList();
  ~CComponentList();  // destroys the components in index order
  CComponentList(const CComponentList&) = delete;
  CComponentList& operator=(const CComponentList&) = delete;

  // The two registry passes (modules, then application entries); false, after 20117,
  // when no module was loaded.
  bool Build(ComponentFrame& frame);
  // Appends the component when it has a path and the frame gave it its button and menu
  // item.
  bool Add(std::unique_ptr<CComponent> component);

  int GetCount() const { return int(m_components.size()); }
  CComponent* GetAt(int index) const;
  CComponentDLL* GetModuleAt(int index) const;
  int FindByView(const platform::View* view) const;
  // The module view that carries the first pane's id (0xE900), or null.
  platform::View* GetFirstModuleView() const;
  int GetModuleCount() const;
  CComponentDLL* GetFirstModule() const;
  // The module whose short name (up to its tab) is the options' start-up module, exactly.
  CComponentDLL* GetStartupModule(const CDesktopOptions& options) const;
  // Destroys every component (the templates must have gone before).
  void Clear();

  // Set while the launcher owes the first application entry a separator in front.
  bool m_bSeparatorPending = false;

 private:
  void AddModules(ComponentFrame& frame);
  void AddApplications(ComponentFrame& frame);

  ComponentFrame* m_pFrame = nullptr;
  std::vector<std::unique_ptr<CComponent>> m_components;
};

}  // namespace shell
