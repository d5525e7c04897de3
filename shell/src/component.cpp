/*
 * Turns registry entries into the components the desktop offers: modules, which are libraries
 * loaded into this process, and applications, which are kept as program paths.
 * CComponentList::Build adds the modules first and then the applications, and a component's place
 * in the list becomes its index. Loading a module means calling its init function for a document
 * template, from which the document and view are taken. Failures are only flagged at that point;
 * the message appears when the failed module is destroyed. OpenData and SaveData later work out a
 * user's file path and pass it to the module's document.
 */
#include "shell/component.h"

#include <QApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QPainter>
#include <QStyle>

#include "conduitreg/conduitreg.h"
#include "deskcore/deskmessages.h"
#include "deskcore/options.h"
#include "deskcore/ui/bitmaps.h"
#include "deskcore/ui/componentview.h"
#include "deskcore/usermgr.h"
#include "platform/document.h"
#include "platform/messagebox.h"
#include "platform/paths.h"
#include "platform/resources.h"
#include "platform/ui/dialog.h"
#include "platform/ui/doctemplate.h"
#include "platform/ui/frame.h"
#include "platform/ui/view.h"
#include "shell/moduleapi.h"
#include "shell/strings.h"

namespace shell {
namespace {

// The registry's keys are read into 8 bytes and its values into 512, as the desktop
// always has: a longer value reads as absent.
constexpr uint32_t kKeySize = 8;
constexpr uint32_t kValueSize = 512;
constexpr uint32_t kLauncherMarkBitmap = 117;

using RegistryText = int (*)(const char*, char*, uint32_t*);

// A negative answer from the reader becomes an empty string, so callers cannot tell an absent
// value from an empty one.
QString readText(RegistryText read, const char* key) {
  char buffer[kValueSize] = {};
  uint32_t size = kValueSize;
  if (read(key, buffer, &size) < 0) return {};
  // Ends the text even if the reader filled the whole buffer.
  buffer[kValueSize - 1] = 0;
  return QString::fromUtf8(buffer);
}

// A folder of the data path: made when missing, then it must be a folder we may write.
bool usableFolder(const QString& folder) {
  if (!QFileInfo::exists(folder) && !platform::makePrivateFolder(folder)) return false;
  const QFileInfo info(folder);
  return info.isDir() && info.isWritable();
}

// Replaces whatever follows the first tab with the key for this index: index 0 gets F2 and index 1
// gets F3, so F1 is not handed out.
QString withFunctionKey(const QString& text, int index) {
  return text.left(text.indexOf(u'\t') < 0 ? text.size() : text.indexOf(u'\t')) + QStringLiteral("\tF") +
         QString::number(index + 2);
}

}  // namespace

ComponentFrame::~ComponentFrame() = default;

// --- CComponent -------------------------------------------------------------------------

CComponent::CComponent(CComponentList* list, int index) : m_pList(list), m_nIndex(index) {}

CComponent::~CComponent() = default;

// An application is judged by this test alone; CComponentDLL adds its library, template, document
// and view.
bool CComponent::IsValid() const {
  return m_pList && !m_strPath.isEmpty() && !m_bInitFailed && !m_bLoadFailed;
}

QString CComponent::MenuName() {
  QString text;
  if (!GetMenuText(text)) return {};
  // Cuts off the function key that GetMenuText put after the tab.
  text.truncate(text.indexOf(u'\t') < 0 ? text.size() : text.indexOf(u'\t'));
  // Messages show the name as words: the menu's mnemonic marks go ("&&" is one "&").
  QString name;
  // "&Mail" becomes "Mail" and "A && B" becomes "A & B". A lone mark at the very end is kept, as
  // no character follows it.
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    name += text[i];
  }
  return name;
}

// --- CComponentDLL ----------------------------------------------------------------------

CComponentDLL::CComponentDLL(CComponentList* list, int index, const QString& path,
                             platform::FrameWindow* frame)
    : CComponent(list, index), m_pFrame(frame) {
  m_strPath = path;
  // The constructor cannot report failure, so whoever makes a module must ask IsValid before using
  // it.
  Load();
}

// Dropping a failed module is what tells the user about it, so the flags must be set before it is
// destroyed. A load failure is reported ahead of an init failure.
CComponentDLL::~CComponentDLL() {
  const platform::ResourceScope shellTexts(&ShellResources());
  if (m_bLoadFailed) {
    if (m_strPath.isEmpty())
      platform::AfxMessageBox(ShellString(IDS_UNNAMED_MODULE));
    else
      platform::AfxMessageBox(ShellFormat(IDS_MODULE_LOAD_FAILED, {m_strPath}));
  } else if (m_bInitFailed) {
    platform::AfxMessageBox(ShellFormat(IDS_MODULE_INIT_FAILED, {m_strPath}));
  }
  // A template the application never took goes with its documents and views now, while
  // the module's code is still there.
  m_ownedTemplate.reset();
  // Must come last, because destroying the template runs code that lives in the library.
  Unload();
}

// Each step that fails sets a flag and returns. After an init failure the library stays loaded
// until the destructor, so objects the module has already made can still be destroyed by its code.
void CComponentDLL::Load() {
  if (m_strPath.isEmpty() || !m_library.load(m_strPath)) {
    m_bLoadFailed = 1;
    return;
  }
  auto init = exported<InitDLLFn>(kInitDLLExport);
  if (!init) {
    m_bInitFailed = 1;
    return;
  }
  platform::DocTemplate* made = nullptr;
  {
    const platform::ResourceScope shellTexts(&ShellResources());
    // The pane id counts the modules already in the list, and this one is not in it yet. With two
    // modules kept, the next gets AFX_IDW_PANE_FIRST + 2; a module that was refused uses up no
    // number.
    init(&made, m_pFrame, platform::AFX_IDW_PANE_FIRST + uint32_t(m_pList ? m_pList->GetModuleCount() : 0));
  }
  // Two pointers from here on: the owning one can be given away by TakeTemplate, while m_pTemplate
  // keeps pointing at the same object.
  m_ownedTemplate.reset(made);
  m_pTemplate = made;
  // The init function must already have made a document with a view; a template alone counts as a
  // failed start.
  platform::Document* document = made && !made->documents().empty() ? made->documents().front() : nullptr;
  auto* view = document ? dynamic_cast<platform::View*>(document->firstView()) : nullptr;
  if (!view) {
    m_bInitFailed = 1;
    return;
  }
  m_pDocument = document;
  m_pView = view;
  if (auto priority = exported<GetDllPriorityFn>(kGetDllPriorityExport)) {
    // Compared as an unsigned number: any answer of 2 or more, and every negative one,
    // is the default.
    const unsigned answer = priority();
    m_nPriority = answer >= kDefaultModulePriority ? int(kDefaultModulePriority) : int(answer);
  }
}

// The term function is also called for a module whose start failed, as long as its library loaded.
// It has to run before the library is unloaded.
void CComponentDLL::Unload() {
  if (!m_library.isLoaded()) return;
  if (auto term = exported<TermDLLFn>(kTermDLLExport)) term();
  m_library.unload();
}

bool CComponentDLL::IsValid() const {
  return CComponent::IsValid() && m_library.isLoaded() && m_pTemplate && m_pDocument && m_pView;
}

bool CComponentDLL::LoadBitmap(QPixmap* bitmap) {
  auto load = exported<LoadDllBitmapFn>(kLoadDllBitmapExport);
  return load && load(0, bitmap) != 0;
}

namespace {

// A module's text may point into the module's own constants (a string literal): the
// program keeps a copy of its own, which outlives the library (the start-up module's
// name is kept in the settings after the modules are gone).
QString ownCopy(const QString& text) { return QString(text.constData(), text.size()); }

}  // namespace

// Selector 0 asks the module for its short name and selector 1, in GetMenuText, for its menu text.
// On failure the caller's string is left unchanged.
bool CComponentDLL::GetShortName(QString& name) {
  auto text = exported<LoadDllTextFn>(kLoadDllTextExport);
  QString given;
  if (!text || text(0, &given) == 0) return false;
  name = ownCopy(given);
  return true;
}

bool CComponentDLL::GetMenuText(QString& menuText) {
  auto text = exported<LoadDllTextFn>(kLoadDllTextExport);
  QString given;
  if (!text || text(1, &given) == 0) return false;
  menuText = withFunctionKey(ownCopy(given), m_nIndex);
  return true;
}

bool CComponentDLL::GetPropertyPage(platform::PropertyPage** page) {
  auto load = exported<LoadPropertyPageFn>(kLoadPropertyPageExport);
  return load && load(0, page) != 0;
}

// The answer -1 means there is no picture, and the launcher then refuses the button.
int CComponentDLL::GetBitmapResource() {
  auto resource = exported<GetDllBitmapResourceFn>(kGetDllBitmapResourceExport);
  return resource ? resource(0) : -1;
}

// A path ending in "libmail.so.1" gives "mail": baseName stops at the first dot, and the "lib"
// prefix is taken off.
QString CComponentDLL::ResourceName() const {
  QString name = QFileInfo(m_strPath).baseName();
  if (name.startsWith(QLatin1String("lib"))) name.remove(0, 3);
  return name;
}

// The new owner must destroy the template before this component goes, since the destructor then
// unloads the code the template needs.
std::unique_ptr<platform::DocTemplate> CComponentDLL::TakeTemplate() { return std::move(m_ownedTemplate); }

CComponentView* CComponentDLL::ComponentView() const { return dynamic_cast<CComponentView*>(m_pView); }

// Joins the user's folder, the module's own folder if it has one, and its first file name. Missing
// folders are made on the way, so asking for the path can change the disk. An empty result means
// failure; without a file name the path ends in a slash.
QString CComponentDLL::DataPath(const CUserMgr& users, const CUser& user) const {
  const QString userFolder = CUserMgr::SafeUserFolderPath(users.GetDirectory(), user.GetDirectory());
  if (userFolder.isEmpty() || !usableFolder(userFolder)) return {};
  QString folder = userFolder;
  if (!m_strDirectory.isEmpty()) {
    // The directory and the file name come from the registry, so each must pass isPlainName before
    // it is joined to the path.
    if (!platform::isPlainName(m_strDirectory)) return {};
    folder += u'/' + m_strDirectory;
    if (!usableFolder(folder)) return {};
  }
  const QString file = m_names.isEmpty() ? QString() : m_names.front();
  if (!file.isEmpty() && !platform::isPlainName(file)) return {};
  return folder + u'/' + file;
}

bool CComponentDLL::OpenData(const CUserMgr& users, const CUser& user, QString* message) {
  if (!m_pDocument) return false;
  const QString path = DataPath(users, user);
  // An existing file that cannot be written is refused even for opening. A file that does not
  // exist yet is still passed to the document.
  bool opened = !path.isEmpty() && !(QFileInfo::exists(path) && !QFileInfo(path).isWritable());
  if (opened) opened = m_pDocument->OnOpenDocument(path);
  if (opened) {
    m_pDocument->SetPathName(path);
    // Cleared after loading, so that changes the document made to itself while opening do not
    // count as the user's.
    m_pDocument->SetModifiedFlag(false);
    return true;
  }
  const platform::ResourceScope shellTexts(&ShellResources());
  const QString text = ShellFormat(IDS_OPEN_FAILED, {MenuName()});
  // A caller that passes a string gets the text and shows it itself; otherwise a box appears here.
  if (message)
    *message = text;
  else
    platform::AfxMessageBox(text);
  return false;
}

bool CComponentDLL::SaveData(const CUserMgr& users, const CUser& user, QString* message) {
  if (!m_pDocument) return false;
  const QString path = DataPath(users, user);
  bool saved = !path.isEmpty() && !(QFileInfo::exists(path) && !QFileInfo(path).isWritable());
  if (saved) saved = m_pDocument->OnSaveDocument(path);
  if (saved) {
    // The flag is cleared only after a successful save, so a failed one leaves the document marked
    // as changed.
    m_pDocument->SetModifiedFlag(false);
    return true;
  }
  const platform::ResourceScope shellTexts(&ShellResources());
  const QString text = ShellFormat(IDS_SAVE_FAILED, {MenuName()});
  if (message)
    *message = text;
  else
    platform::AfxMessageBox(text);
  return false;
}

bool CComponentDLL::SendDataPath(const CUserMgr& users, const CUser& user) {
  if (!m_pDocument || !m_pView) return false;
  const QString path = DataPath(users, user);
  if (path.isEmpty()) return false;
  // The view receives the address of a local string. It must copy the text, because the address is
  // dead once this method returns.
  platform::SendMessage(m_pView, WM_DESK_DATAPATH, 0, reinterpret_cast<platform::LPARAM>(&path));
  return true;
}

bool CComponentDLL::InitialUpdate() {
  if (!m_pDocument || !m_pView) return false;
  m_pView->OnInitialUpdate();
  return true;
}

// --- CComponentApp ----------------------------------------------------------------------

CComponentApp::CComponentApp(CComponentList* list, int index, const QString& program,
                             const QString& displayName)
    : CComponent(list, index), m_strDisplayName(displayName) {
  m_strPath = program;
  Load();
}

// A missing program is reported but sets no failure flag, so the entry still goes into the list.
void CComponentApp::Load() {
  if (QFileInfo::exists(m_strPath)) return;
  const platform::ResourceScope shellTexts(&ShellResources());
  platform::AfxMessageBox(ShellFormat(IDS_MODULE_NOT_FOUND, {m_strPath}),
                          platform::MB_OK | platform::MB_ICONSTOP);
}

bool CComponentApp::LoadBitmap(QPixmap* bitmap) {
  const QFileInfo program(m_strPath);
  if (!bitmap || !program.isFile() || !program.isExecutable()) return false;
  const QIcon icon = QFileIconProvider().icon(program);
  if (icon.isNull()) return false;
  const int size = QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize);
  QPixmap square(size, size);
  // The icon is laid on the button colour first, so its transparent parts match the launcher after
  // scaling.
  square.fill(QApplication::palette().color(QPalette::Button));
  {
    // The inner block ends the painter before the pixmap is read for scaling.
    QPainter painter(&square);
    painter.drawPixmap(0, 0, icon.pixmap(size, size));
  }
  QPixmap result = square.scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const QPixmap mark = LoadResourceBitmap(kDeskcoreModule, kLauncherMarkBitmap);
  if (!mark.isNull()) {
    QPainter painter(&result);
    // Puts the mark in the lower left corner of the finished picture, after scaling, so that it
    // keeps its own size.
    painter.drawPixmap(0, result.height() - mark.height(), mark);
  }
  *bitmap = result;
  return true;
}

bool CComponentApp::GetShortName(QString& name) {
  if (m_strDisplayName.isEmpty()) return false;
  name = m_strDisplayName;
  return true;
}

bool CComponentApp::GetMenuText(QString& text) {
  if (m_strDisplayName.isEmpty()) return false;
  text = m_strDisplayName + QStringLiteral("\tF") + QString::number(m_nIndex + 2);
  return true;
}

// --- CComponentList ---------------------------------------------------------------------

CComponentList::CComponentList() = default;

CComponentList::~CComponentList() { Clear(); }

void CComponentList::Clear() {
  // In index order, as the components were made.
  for (auto& component : m_components) component.reset();
  m_components.clear();
}

// Modules must come before applications: their indexes then run from 0 and agree with the pane ids
// given out in Load. Without a single module the result is false, even if applications were added.
bool CComponentList::Build(ComponentFrame& frame) {
  m_pFrame = &frame;
  AddModules(frame);
  AddApplications(frame);
  if (GetModuleCount() > 0) return true;
  const platform::ResourceScope shellTexts(&ShellResources());
  platform::AfxMessageBox(ShellString(IDS_INVALID_CONFIGURATION));
  return false;
}

void CComponentList::AddModules(ComponentFrame& frame) {
  const int count = CondRegModuleCount();
  for (int i = 0; i < count; ++i) {
    char key[kKeySize] = {};
    if (CondRegModuleAt(i, key, kKeySize) < 0) continue;
    key[kKeySize - 1] = 0;
    const QString library = readText(CondRegModuleDll, key);
    const QString directory = readText(CondRegModuleDirectory, key);
    uint32_t creator = 0;
    CondRegCreatorCode(key, &creator);
    // GetCount is the place this module will take if Add accepts it. A module that fails leaves
    // the number to the next one.
    auto module = std::make_unique<CComponentDLL>(this, GetCount(), library, frame.frameWindow());
    module->m_strDirectory = directory;
    module->m_creator = creator;
    // A module that did not load or initialise goes at once, saying why; the others are
    // still loaded.
    if (!module->IsValid()) continue;
    module->m_names << readText(CondRegModuleExtra, key);
    Add(std::move(module));
  }
}

void CComponentList::AddApplications(ComponentFrame&) {
  const int count = CondRegConduitCount();
  bool first = true;
  for (int i = 0; i < count; ++i) {
    char key[kKeySize] = {};
    if (CondRegCreatorAt(i, key, kKeySize) < 0) continue;
    key[kKeySize - 1] = 0;
    int32_t listed = 0;
    // Only entries of kind 1 with a readable, non-zero listed flag become applications.
    if (CondRegConduitKind(key) != 1 || CondRegListedFlag(key, &listed) < 0 || listed == 0) continue;
    const QString program = readText(CondRegProgramPath, key);
    const QString library = readText(CondRegDllName, key);
    const QString directory = readText(CondRegDirectory, key);
    uint32_t creator = 0;
    CondRegCreatorCode(key, &creator);
    QString name = readText(CondRegDisplayName, key);
    const QString arguments = readText(CondRegArguments, key);
    int32_t priority = 0;
    CondRegPriority(key, &priority);  // read, and not used by the desktop
    if (first) {
      // Raised before the first application reaches Add, because Add is what calls the frame.
      m_bSeparatorPending = true;
      first = false;
    }
    if (name.isEmpty()) name = ShellString(IDS_UNNAMED_ENTRY);
    // The shorter limit goes with the narrower launcher button used for the same language code.
    name.truncate(ShellLanguageCode() == 16 ? 9 : 11);
    auto entry = std::make_unique<CComponentApp>(this, GetCount(), program, name);
    entry->m_strLibrary = library;
    entry->m_strDirectory = directory;
    entry->m_creator = creator;
    entry->m_strArguments = arguments;
    entry->m_names << readText(CondRegRemoteDbName, key);
    Add(std::move(entry));
  }
}

// Takes ownership either way: on false the component is destroyed on return. The frame is called
// before the component joins the list, so GetCount does not include it at that moment.
bool CComponentList::Add(std::unique_ptr<CComponent> component) {
  if (!component) return false;
  if (component->m_strPath.isEmpty() || !m_pFrame || !m_pFrame->frameWindow() ||
      !m_pFrame->AddComponentMenuItem(*component)) {
    // Makes IsValid false, and makes a module's destructor show the init message.
    component->m_bInitFailed = 1;
    return false;  // it goes now, saying why when it is a module
  }
  m_components.push_back(std::move(component));
  return true;
}

// An index out of range gives null, so callers can pass on the -1 of FindByView unchecked.
CComponent* CComponentList::GetAt(int index) const {
  return index >= 0 && index < GetCount() ? m_components[size_t(index)].get() : nullptr;
}

CComponentDLL* CComponentList::GetModuleAt(int index) const {
  CComponent* component = GetAt(index);
  return component && component->IsModule() ? static_cast<CComponentDLL*>(component) : nullptr;
}

int CComponentList::FindByView(const platform::View* view) const {
  if (!view) return -1;
  for (int i = 0; i < GetCount(); ++i)
    if (CComponentDLL* module = GetModuleAt(i); module && module->m_pView == view) return i;
  return -1;
}

// Goes by the view's control id at the time of the call and not by list order, so the answer need
// not be the first module in the list.
platform::View* CComponentList::GetFirstModuleView() const {
  for (int i = 0; i < GetCount(); ++i) {
    CComponentDLL* module = GetModuleAt(i);
    if (module && module->m_pView &&
        platform::controlId(module->m_pView) == int(platform::AFX_IDW_PANE_FIRST))
      return module->m_pView;
  }
  return nullptr;
}

int CComponentList::GetModuleCount() const {
  int count = 0;
  for (const auto& component : m_components) count += component->IsModule() ? 1 : 0;
  return count;
}

CComponentDLL* CComponentList::GetFirstModule() const {
  for (int i = 0; i < GetCount(); ++i)
    if (CComponentDLL* module = GetModuleAt(i)) return module;
  return nullptr;
}

CComponentDLL* CComponentList::GetStartupModule(const CDesktopOptions& options) const {
  const QString startup = options.GetStartupApp();
  if (startup.isEmpty()) return nullptr;
  for (int i = 0; i < GetCount(); ++i) {
    CComponentDLL* module = GetModuleAt(i);
    QString name;
    // The name is compared up to a tab. Without one, indexOf gives -1 and left then returns the
    // whole name.
    if (module && module->GetShortName(name) && name.left(name.indexOf(u'\t')) == startup) return module;
  }
  return nullptr;
}

}  // namespace shell
