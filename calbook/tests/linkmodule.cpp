// A stand-in of the to-do module (LINKMODULE_TODO) or of the address module, for the
// calendar's tests only: a document over a real record table and a view that answers
// the calendar's link queries as those modules do (the table, the list settings, the
// view itself as a CLinkedListView, the command id), with the exports of the module
// interface. Built the way the shell's test module and its variants are
// (shell/tests/testmodule). A test sets what the module answers through the view's
// properties: "linkState" (a list of ints: fields 1-10 of the to-do state, or the
// address state's category and row) and "commandId" (the address module's answer to its
// command-id query; -1 when not set).
#include <QVariant>

#include "deskcore/componentdoc.h"
#include "deskcore/deskmessages.h"
#include "deskcore/ui/componentview.h"
#include "deskcore/ui/linkedlistview.h"
#include "platform/ui/doctemplate.h"
#include "platform/ui/frame.h"
#include "rectables/address.h"
#include "rectables/todo.h"
#include "shell/moduleapi.h"

namespace {

#ifdef LINKMODULE_TODO
using Table = rectables::CToDoTable;
constexpr uint32_t kLinkMessage = 0xBEBE;
constexpr int kViewQuery = kToDoQueryView;
constexpr uint32_t kTemplateId = 7100;
const char* const kName = "To Do";
#else
using Table = rectables::CAddressTable;
constexpr uint32_t kLinkMessage = WM_DESK_ADDRESSLINK;
constexpr int kViewQuery = kAddressQueryView;
constexpr uint32_t kTemplateId = 7101;
const char* const kName = "Address";
#endif

class LinkDoc : public CComponentDoc {
 public:
  bool OnOpenDocument(const QString& path) override {
    const long result = m_table.OpenFrom(path);
    return result == 0 || result == rectables::RT_NEW_TABLE;
  }
  bool OnSaveDocument(const QString& path) override { return m_table.SaveTo(path) == 0; }
  Table m_table;
};

class LinkView : public CComponentView, public CLinkedListView {
 public:
  LinkView() : CComponentView(kTemplateId) { setObjectName(QString::fromLatin1(kName)); }

  int CurrentRow() const override { return m_nCurrentRow; }
  void SetCurrentRow(int row) override { m_nCurrentRow = row; }

  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override {
    if (msg != kLinkMessage) return CComponentView::OnMessage(msg, wParam, lParam);
    auto* doc = dynamic_cast<LinkDoc*>(GetDocument());
    const QVariantList state = property("linkState").toList();
    const auto field = [&state](int i, int def) { return i < state.size() ? state[i].toInt() : def; };
    if (int(wParam) == kLinkQueryTable) {
      if (lParam && doc) *reinterpret_cast<Table**>(lParam) = &doc->m_table;
      return 0;
    }
    if (int(wParam) == kLinkQueryState && lParam) {
#ifdef LINKMODULE_TODO
      auto* out = reinterpret_cast<ToDoLinkState*>(lParam);
      out->showDueDates = field(0, 0);
      out->showPriorities = field(1, 0);
      out->showOnlyDue = field(2, 0);
      out->hideCompleted = field(3, 0);
      out->category = field(5, 16);
      out->sortOrder = field(6, 0);
      out->recordCompletionDate = field(7, 0);
      out->selectedRow = field(9, 0);
#else
      auto* out = reinterpret_cast<AddressLinkState*>(lParam);
      out->category = field(0, 16);
      out->selectedRow = field(1, 0);
#endif
      return 0;
    }
    if (int(wParam) == kViewQuery) {
      if (lParam) *reinterpret_cast<CComponentView**>(lParam) = this;
      return 0;
    }
#ifndef LINKMODULE_TODO
    if (int(wParam) == kAddressQueryCommand)
      return property("commandId").isValid() ? property("commandId").toInt() : -1;
#endif
    return 0;
  }

  int m_nCurrentRow = -1;
};

}  // namespace

ORVO_MODULE_EXPORT int InitDLL(platform::DocTemplate** docTemplate, platform::FrameWindow* mainFrame,
                               uint32_t viewId) {
  if (!docTemplate) return 0;
  auto made = std::make_unique<platform::DocTemplate>(
      kTemplateId, [] { return std::make_unique<LinkDoc>(); }, [] { return std::make_unique<LinkView>(); });
  platform::Document* document = made->CreateNewDocument();
  made->CreateView(document, mainFrame, int(viewId));
  *docTemplate = made.release();
  return 1;
}

ORVO_MODULE_EXPORT void TermDLL() {}

ORVO_MODULE_EXPORT int LoadDllText(int which, QString* text) {
  if (!text || (which != 0 && which != 1)) return 0;
  *text = QString::fromLatin1(kName);
  return 1;
}

ORVO_MODULE_EXPORT unsigned GetDllPriority() { return 5u; }
