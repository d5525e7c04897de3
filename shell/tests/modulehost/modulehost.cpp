/*
 * Runs one application module outside the desktop: a host object answers its questions, a frame
 * receives its messages, and a loader drives its exports. Load comes first, because the data calls
 * work through the document and view pointers it sets. Those pointers are borrowed from the
 * template, which the loader owns, so they are cleared with it. OpenData remembers the data path,
 * and the later save and reload use it again. Messages sent to the frame are answered by whichever
 * host is installed at that moment.
 */
#include "modulehost.h"

#include <QMenuBar>
#include <QPixmap>

#include "deskcore/deskmessages.h"
#include "platform/document.h"
#include "platform/ui/doctemplate.h"
#include "platform/ui/propertysheet.h"
#include "platform/ui/view.h"

namespace modulehost {

// ------------------------------------------------------------------ host interface

TestDeskHost::TestDeskHost() : m_previous(deskcore::setDeskHost(this)) {}

// Puts back the host that was installed before. Nested hosts therefore have to end in reverse
// order of creation, or a destroyed one would be installed again.
TestDeskHost::~TestDeskHost() { deskcore::setDeskHost(m_previous); }

void TestDeskHost::enterArchiveMode(const QString& path) {
  // A null path changes nothing, while an empty but non-null one still switches archive mode on.
  if (path.isNull()) return;
  archiveMode = true;
  archivePath = path;
}

// Blocking and other dialogs count alike, and an unmatched close takes the number below zero.
void TestDeskHost::dialogCountChanged(bool opened, int) { openDialogs += opened ? 1 : -1; }

// ------------------------------------------------------------------ frame

HostFrame::HostFrame() {
  QMenu* file = addMenu(QStringLiteral("&File"));
  addCommand(file, QStringLiteral("&New User..."), 32920);
  addCommand(file, QStringLiteral("&Open Archive..."), 32921);
  addCommand(file, QStringLiteral("&Revert"), 32902);
  addCommand(file, QStringLiteral("Save &All"), 32900);
  file->addSeparator();
  addCommand(file, QStringLiteral("&Print..."), platform::ID_FILE_PRINT);
  addCommand(file, QStringLiteral("E&xit"), platform::ID_APP_EXIT);
  QMenu* edit = addMenu(QStringLiteral("&Edit"));
  addCommand(edit, QStringLiteral("&Undo"), platform::ID_EDIT_UNDO);
  edit->addSeparator();
  addCommand(edit, QStringLiteral("Cu&t"), platform::ID_EDIT_CUT);
  addCommand(edit, QStringLiteral("&Copy"), platform::ID_EDIT_COPY);
  addCommand(edit, QStringLiteral("&Paste"), platform::ID_EDIT_PASTE);
  addCommand(edit, QStringLiteral("&Delete"), 32904);
  addCommand(edit, QStringLiteral("Select &All"), 32901);
  edit->addSeparator();
  addCommand(edit, QStringLiteral("&Find..."), 57636);
  QMenu* view = addMenu(QStringLiteral("&View"));
  addCommand(view, QStringLiteral("&Day"), 32924);
  addCommand(view, QStringLiteral("&Week"), 32925);
  addCommand(view, QStringLiteral("&Month"), 32926);
  QMenu* tools = addMenu(QStringLiteral("&Tools"));
  addCommand(tools, QStringLiteral("&Users..."), 32930);
  addCommand(tools, QStringLiteral("&Options..."), 32931);
  addCommand(tools, QStringLiteral("&Categories..."), 32903);
  m_app.setMainWindow(this);
  resize(960, 800);
}

HostFrame::~HostFrame() = default;

// The module query is answered first from moduleCommands. The rest goes to the installed host, and
// what the host does not answer goes to the base frame.
platform::LRESULT HostFrame::OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  if (msg == 0xBEBE && wParam >= 2 && wParam <= 4) {
    const char* creators[] = {"todo", "addr", "exps"};
    // The range check above keeps the index within the three names: wParam 3 gives index 1,
    // "addr".
    const auto it = moduleCommands.find(QByteArray(creators[wParam - 2]));
    return it == moduleCommands.end() ? -1 : platform::LRESULT(it->second);
  }
  // Recorded before anyone handles it and then passed on, so a command nobody handles is listed
  // too. The mask keeps the low 16 bits: 0x18098 is recorded as 0x8098, which is 32920.
  if (msg == platform::WM_COMMAND) commands.push_back(int(wParam & 0xFFFF));
  platform::LRESULT result = 0;
  if (deskcore::answerDeskMessage(deskcore::deskHost(), msg, wParam, lParam, &result)) return result;
  return FrameWindow::OnMessage(msg, wParam, lParam);
}

// ------------------------------------------------------------------ module

ModuleHost::ModuleHost(HostFrame& frame) : m_frame(frame) {}

// The frame must outlive this object, since Unload may still reset its active view.
ModuleHost::~ModuleHost() { Unload(); }

// A failure after the library has loaded leaves it loaded; Unload, at the latest from the
// destructor, then releases it.
bool ModuleHost::Load(const QString& path, uint32_t viewId) {
  if (!m_library.load(path)) {
    m_error = m_library.errorString();
    return false;
  }
  auto init = Export<InitDLLFn>(shell::kInitDLLExport);
  if (!init) {
    m_error = m_library.errorString();
    return false;
  }
  platform::DocTemplate* made = nullptr;
  init(&made, &m_frame, viewId);
  // Takes ownership of what InitDLL handed out; it stays null if the module made nothing, which
  // the next check catches.
  m_template.reset(made);
  if (!m_template || m_template->documents().empty()) {
    m_error = QStringLiteral("%1 gave no template or no document").arg(path);
    return false;
  }
  m_pDocument = m_template->documents().front();
  m_pView = dynamic_cast<platform::View*>(m_pDocument->firstView());
  if (!m_pView) {
    m_error = QStringLiteral("%1 gave no view").arg(path);
    return false;
  }
  m_frame.addView(m_pView);
  // The value is dropped; the call is made for its place in the sequence after InitDLL.
  Priority();
  return true;
}

bool ModuleHost::Text(int which, QString* text) {
  auto fn = Export<LoadDllTextFn>(shell::kLoadDllTextExport);
  return fn && fn(which, text) != 0;
}

int ModuleHost::BitmapResource(int which) {
  auto fn = Export<GetDllBitmapResourceFn>(shell::kGetDllBitmapResourceExport);
  return fn ? fn(which) : -1;
}

bool ModuleHost::Bitmap(int which, QPixmap* bitmap) {
  auto fn = Export<LoadDllBitmapFn>(shell::kLoadDllBitmapExport);
  return fn && fn(which, bitmap) != 0;
}

unsigned ModuleHost::Priority() {
  auto fn = Export<GetDllPriorityFn>(shell::kGetDllPriorityExport);
  return fn ? fn() : shell::kDefaultModulePriority;
}

// Without the export the result is 0 and the caller's page stays as it was. Otherwise the page is
// replaced, by null if the module made none.
int ModuleHost::PropertyPage(int which, std::unique_ptr<platform::PropertyPage>* page) {
  auto fn = Export<LoadPropertyPageFn>(shell::kLoadPropertyPageExport);
  if (!fn) return 0;
  platform::PropertyPage* made = nullptr;
  const int result = fn(which, &made);
  if (page) page->reset(made);
  return result;
}

bool ModuleHost::OpenData(const QString& dataPath) {
  if (!m_pDocument || !m_pView) return false;
  m_dataPath = dataPath;
  // Sends the address of the member, not of the argument, so the pointer stays valid after this
  // call. The view has the path before the document opens it.
  platform::SendMessage(m_pView, WM_DESK_DATAPATH, 0, reinterpret_cast<platform::LPARAM>(&m_dataPath));
  const bool opened = m_pDocument->OnOpenDocument(m_dataPath);
  // Runs even when opening failed; the return value reports the opening alone.
  m_pView->OnInitialUpdate();
  return opened;
}

bool ModuleHost::SaveData() { return m_pDocument && m_pDocument->OnSaveDocument(m_dataPath); }

void ModuleHost::Activate() {
  if (m_pView) m_frame.SetActiveView(m_pView);
}

bool ModuleHost::VexlinkSave() { return SaveData(); }

bool ModuleHost::VexlinkReload() {
  if (!m_pDocument || !m_pView) return false;
  // The path has not changed since OpenData, so the view is not told it again.
  const bool opened = m_pDocument->OnOpenDocument(m_dataPath);
  m_pView->OnInitialUpdate();
  return opened;
}

void ModuleHost::Unload() {
  if (!m_library.isLoaded()) return;
  // The frame must let go of the view before the template destroys it.
  if (m_pView && m_frame.GetActiveView() == m_pView) m_frame.SetActiveView(nullptr);
  if (auto term = Export<TermDLLFn>(shell::kTermDLLExport)) term();
  // Must come before the library is unloaded, because the code that destroys these objects may
  // live in it.
  m_template.reset();
  m_pDocument = nullptr;
  m_pView = nullptr;
  m_library.unload();
}

}  // namespace modulehost
