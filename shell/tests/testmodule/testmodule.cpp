// A test module for the desktop's tests and benchmark (never installed or registered by
// the run command): a memo list over the memo table, with the seven exports of the
// module interface. Its variants are built from this file with other names, priorities
// and missing pieces (see CMakeLists.txt).
//
// What a test cannot see from outside is told through the application object: every
// module appends "<short name>:<event>" to its property "testModuleTrace" (initial
// updates, opened and saved files, private records), and a view whose property
// "vetoLeaving" is set refuses to be left. Each data file opened appends to the property
// "mainWindowAtOpen" whether the main window was "shown" or "hidden", and "enabled" or
// "disabled", at that moment.
#include <QAbstractListModel>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QListView>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "deskcore/componentdoc.h"
#include "deskcore/deskmessages.h"
#include "deskcore/ui/componentview.h"
#include "platform/ui/doctemplate.h"
#include "platform/ui/frame.h"
#include "platform/ui/propertysheet.h"
#include "rectables/memo.h"
#include "rectables/rtypes.h"
#include "shell/moduleapi.h"

#ifndef TESTMODULE_NAME
#define TESTMODULE_NAME "Memo"
#endif
#ifndef TESTMODULE_MENU
#define TESTMODULE_MENU "&Memo List\tF9"
#endif
#ifndef TESTMODULE_PRIORITY
#define TESTMODULE_PRIORITY 1u
#endif

namespace {

constexpr uint32_t kTemplateId = 7000;
constexpr int kBitmapId = 7001;
constexpr uint32_t WM_DESK_SHOWPRIVATE = 0xBEBF;

void trace(const QString& event) {
  QStringList lines = qApp->property("testModuleTrace").toStringList();
  lines << QStringLiteral(TESTMODULE_NAME ":") + event;
  qApp->setProperty("testModuleTrace", lines);
  // A test that runs the real program reads the trace from the file it names.
  const QString file = qEnvironmentVariable("SHELL_TEST_TRACE");
  if (QFile out(file); !file.isEmpty() && out.open(QIODevice::Append | QIODevice::Text))
    out.write((lines.last() + u'\n').toUtf8());
}

QString firstLine(const QString& text) { return text.left(text.indexOf(u'\n')); }

void recordMainWindow() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!dynamic_cast<platform::FrameWindow*>(window)) continue;
    QStringList states = qApp->property("mainWindowAtOpen").toStringList();
    states << QStringLiteral("%1 %2").arg(window->isVisible() ? "shown" : "hidden",
                                          window->isEnabled() ? "enabled" : "disabled");
    qApp->setProperty("mainWindowAtOpen", states);
  }
}

class MemoDoc : public CComponentDoc {
 public:
  MemoDoc() : m_table(std::make_unique<rectables::CMemoTable>()) {}

  bool OnOpenDocument(const QString& path) override {
    auto table = std::make_unique<rectables::CMemoTable>();
    const long result = table->OpenFrom(path);
    if (result != 0 && result != rectables::RT_NEW_TABLE) {
      trace(QStringLiteral("open failed"));
      return false;
    }
    m_table = std::move(table);
    m_edits = 0;
    trace(QStringLiteral("open %1 (%2)").arg(path).arg(m_table->GetRecordCount()));
    recordMainWindow();
    return true;
  }
  bool OnSaveDocument(const QString& path) override {
    const bool saved = m_table->SaveTo(path) == 0;
    trace(QStringLiteral("save %1 (%2)").arg(path, saved ? "ok" : "failed"));
    if (saved) m_edits = 0;
    return saved;
  }
  int GetModifyCount() override { return m_edits; }

  // A memo added as the user would (the tests' edit).
  void AddMemo(const QString& text) {
    rectables::CMemoRecord record(m_table.get());
    m_table->AppendBlankRecord(record);
    record.SetMemo(text);
    ++m_edits;
    UpdateAllViews(nullptr, 0, nullptr);
  }

  rectables::CMemoTable& table() { return *m_table; }
  QString m_strDataPath;

 private:
  std::unique_ptr<rectables::CMemoTable> m_table;
  int m_edits = 0;
};

// The first lines of the memos that are shown (private ones only while shown).
class MemoModel : public QAbstractListModel {
 public:
  void reload(rectables::CMemoTable& table, bool showPrivate) {
    beginResetModel();
    m_rows.clear();
    rectables::CMemoRecord record(&table);
    rectables::CMemoIterator walk(&table);
    for (long found = walk.FindFirst(record); found == 0; found = walk.FindNext(record)) {
      if (record.IsPrivate() && !showPrivate) continue;
      m_rows.push_back({record.GetOffset(), firstLine(record.GetMemo()), record.GetMemo()});
    }
    endResetModel();
  }
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= int(m_rows.size())) return {};
    return m_rows[size_t(index.row())].line;
  }
  struct Row {
    long offset;
    QString line;
    QString text;
  };
  std::vector<Row> m_rows;
};

class MemoView : public CComponentView {
 public:
  MemoView() : CComponentView(kTemplateId) {
    m_list = new QListView(this);
    m_list->setUniformItemSizes(true);
    m_list->setModel(&m_model);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    setObjectName(QStringLiteral(TESTMODULE_NAME));
  }

  MemoDoc* doc() const { return static_cast<MemoDoc*>(GetDocument()); }

  void OnInitialUpdate() override {
    trace(QStringLiteral("initial update"));
    CComponentView::OnInitialUpdate();
  }
  void OnUpdate(platform::DocumentView* sender, platform::LPARAM hint,
                platform::HintObject* object) override {
    if (hint == kHintLeaving) {
      if (auto* veto = dynamic_cast<CVetoHint*>(object); veto && property("vetoLeaving").toBool())
        veto->m_nVeto = 1;
      return;
    }
    if (doc()) m_model.reload(doc()->table(), m_showPrivate);
    CComponentView::OnUpdate(sender, hint, object);
  }

  void ResetGlobalFind() override { m_nGlobalFindPos = 0; }
  int GlobalFind(CGlobalFindInfo* info, const QString& text, int matchCase, int wholeWord) override {
    const QString pattern = wholeWord ? QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(text))
                                      : QRegularExpression::escape(text);
    const QRegularExpression expression(
        pattern, matchCase ? QRegularExpression::NoPatternOption : QRegularExpression::CaseInsensitiveOption);
    while (m_nGlobalFindPos < int(m_model.m_rows.size())) {
      const MemoModel::Row& row = m_model.m_rows[size_t(m_nGlobalFindPos++)];
      if (!expression.match(row.text).hasMatch()) continue;
      info->m_lItemId = row.offset;
      info->m_strText = row.line;
      return 1;
    }
    return 0;
  }
  int GotoItem() override {
    for (size_t i = 0; i < m_model.m_rows.size(); ++i) {
      if (m_model.m_rows[i].offset != m_lGotoItem) continue;
      m_list->setCurrentIndex(m_model.index(int(i)));
      trace(QStringLiteral("goto %1 (%2)").arg(m_model.m_rows[i].line, m_strFindText));
      return 1;
    }
    return 0;
  }
  // The item the shell's find chose is shown once the view is active.
  void OnActivateView(bool activate, platform::View* activated, platform::View* deactivated) override {
    CComponentView::OnActivateView(activate, activated, deactivated);
    if (activate) trace(QStringLiteral("active"));
    if (activate && m_lGotoItem != -1) {
      GotoItem();
      SetGotoItem(-1, static_cast<const char*>(nullptr));
    }
  }

  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override {
    switch (msg) {
      case WM_DESK_DATAPATH:
        if (lParam && doc()) doc()->m_strDataPath = *reinterpret_cast<const QString*>(lParam);
        trace(QStringLiteral("data path %1").arg(doc() ? doc()->m_strDataPath : QString()));
        return 0;
      case WM_DESK_SHOWPRIVATE:
        m_showPrivate = wParam != 0;
        trace(QStringLiteral("private %1%2").arg(wParam).arg(lParam ? " later" : ""));
        if (doc()) m_model.reload(doc()->table(), m_showPrivate);
        return 0;
      default:
        return CComponentView::OnMessage(msg, wParam, lParam);
    }
  }

  QListView* m_list;
  MemoModel m_model;
  bool m_showPrivate = true;
};

}  // namespace

#ifndef TESTMODULE_NO_INIT
ORVO_MODULE_EXPORT int InitDLL(platform::DocTemplate** docTemplate, platform::FrameWindow* mainFrame,
                               uint32_t viewId) {
  if (!docTemplate) return 0;
#ifdef TESTMODULE_NO_TEMPLATE
  (void)mainFrame;
  (void)viewId;
  *docTemplate = nullptr;
  return 0;
#else
  auto made = std::make_unique<platform::DocTemplate>(
      kTemplateId, [] { return std::make_unique<MemoDoc>(); }, [] { return std::make_unique<MemoView>(); });
  platform::Document* document = made->CreateNewDocument();
  made->CreateView(document, mainFrame, int(viewId));
  *docTemplate = made.release();
  return 1;
#endif
}
#endif

ORVO_MODULE_EXPORT void TermDLL() { trace(QStringLiteral("term")); }

ORVO_MODULE_EXPORT int LoadDllText(int which, QString* text) {
  if (!text) return 0;
  if (which == 0)
    *text = QStringLiteral(TESTMODULE_NAME);
  else if (which == 1)
    *text = QStringLiteral(TESTMODULE_MENU);
  else
    return 0;
  return 1;
}

#ifndef TESTMODULE_NO_BITMAP
ORVO_MODULE_EXPORT int GetDllBitmapResource(int which) { return which == 0 ? kBitmapId : -1; }
#endif

#ifdef TESTMODULE_PAGE
// The module's page of the Options sheet: one option, kept in the module's trace.
ORVO_MODULE_EXPORT int LoadPropertyPage(int which, platform::PropertyPage** page) {
  if (which != 0 || !page) return 0;
  auto* made = new platform::PropertyPage(QStringLiteral(TESTMODULE_NAME), 7002);
  auto* option = new QCheckBox(QStringLiteral("Option"), made);
  option->setObjectName(QStringLiteral("moduleOption"));
  (new QVBoxLayout(made))->addWidget(option);
  *page = made;
  return 1;
}
#endif

ORVO_MODULE_EXPORT unsigned GetDllPriority() { return unsigned(TESTMODULE_PRIORITY); }

// The tests' edit: a memo added to the module whose view is `view`.
ORVO_MODULE_EXPORT void TestModuleAddMemo(QWidget* view, const QString* text) {
  if (auto* memo = dynamic_cast<MemoView*>(view); memo && memo->doc() && text) memo->doc()->AddMemo(*text);
}
