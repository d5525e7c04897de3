// Speed of the expense list with 10,000 expenses over all categories, currencies and
// types, against a plain QTableView over a QStandardItemModel of the same rows:
// - open: the expense view loads EXPENSE.DAT, fills its list (All) and paints its first
//   picture into an image; the reference loads the same file into a table, makes one item
//   per cell (date, type, amount, currency, vendor) and paints the table view;
// - each of the list's two orders (date, type): the list refilled in that order and
//   painted; the reference sorts the same column through a QSortFilterProxyModel and
//   paints.
// Each case is timed in processor time of the thread; the medians and their ratios
// (expense list / reference) are printed at the end. The goal is at most 2.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

#include "deskcore/deskmessages.h"
#include "expbook/expensedoc.h"
#include "expbook/expenselist.h"
#include "expbook/expenseview.h"
#include "expbook/strings.h"
#include "modulehost.h"
#include "platform/doctemplate.h"
#include "platform/messages.h"
#include "rectables/category.h"
#include "rectables/expense.h"
#include "testsupport/testenv.h"
#include "testsupport/zoneguard.h"

namespace {

constexpr int kRecords = 10000;
const QSize kWindow(1000, 700);

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

uint32_t Next(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

// EXPENSE.DAT with 16 categories and 10,000 expenses over every type and currency.
bool WriteData(const QString& path) {
  CExpenseDoc seed;
  if (!seed.OnOpenDocument(path)) return false;
  rectables::CExpenseTable& table = *seed.GetExpenseTable();
  for (int index = 3; index < 16; ++index)
    seed.GetCategoryMgr()->Add(new rectables::CCategory(index, 0, QStringLiteral("Trip %1").arg(index)));
  const int currencies = table.GetStandardCurrencyCount();
  uint32_t state = 4711;
  for (int i = 0; i < kRecords; ++i) {
    rectables::CExpenseRecord r(&table, 1);
    if (table.AppendBlankRecord(r) != 0) return false;
    r.SetDate(platform::makeLocal(2020 + int(Next(state) % 6), 1 + int(Next(state) % 12),
                                  1 + int(Next(state) % 28), 23, 59, 59));
    const int type = int(Next(state) % rectables::kExpenseTypeCount);
    r.SetExpenseType(type);
    r.SetPaymentType(int(Next(state) % rectables::kPaymentTypeCount));
    r.SetCurrency(int(Next(state) % currencies));
    r.SetAmount(QStringLiteral("%1.%2").arg(Next(state) % 9000).arg(Next(state) % 100, 2, 10, QChar(u'0')));
    r.SetVendor(QStringLiteral("Vendor %1").arg(i));
    r.SetCity(QStringLiteral("City %1").arg(i % 97));
    if (i % 7 == 0) r.SetNote(QStringLiteral("Receipt kept"));
    r.SetCategoryId(i % 16);
    r.SetPrivate(i % 13 == 0);
  }
  return seed.OnSaveDocument(path);
}

// The expense module's view over the file, in the test host's frame.
struct ExpenseWorld {
  explicit ExpenseWorld(const QString& path) {
    tmpl = std::make_unique<platform::DocTemplate>(
        IDD_EXP_FORM, [] { return std::make_unique<CExpenseDoc>(); },
        [] { return std::make_unique<CExpenseView>(); });
    doc = dynamic_cast<CExpenseDoc*>(tmpl->CreateNewDocument());
    view = dynamic_cast<CExpenseView*>(tmpl->CreateView(doc, &frame, int(platform::AFX_IDW_PANE_FIRST)));
    frame.resize(kWindow);
    frame.show();
    QString dataPath = path;
    platform::SendMessage(view, WM_DESK_DATAPATH, 0, reinterpret_cast<platform::LPARAM>(&dataPath));
    ok = doc->OnOpenDocument(path);
    view->OnInitialUpdate();
    frame.SetActiveView(view);
    image = QImage(view->size(), QImage::Format_ARGB32_Premultiplied);
    view->render(&image);
  }
  ~ExpenseWorld() {
    frame.SetActiveView(nullptr);
    tmpl.reset();
  }
  void Sort(int listBy) {
    view->List()->m_nListBy = listBy;
    view->List()->RefillList(doc, true);
    view->render(&image);
  }
  modulehost::TestDeskHost host;
  modulehost::HostFrame frame;
  std::unique_ptr<platform::DocTemplate> tmpl;
  CExpenseDoc* doc = nullptr;
  CExpenseView* view = nullptr;
  QImage image;
  bool ok = false;
};

// The reference: the same rows as items of a standard model in a plain table view.
struct ReferenceWorld {
  explicit ReferenceWorld(const QString& path) {
    rectables::CExpenseTable table;
    ok = table.OpenFrom(path) == 0;
    model.setColumnCount(5);
    rectables::CExpenseRecord r(&table, 1);
    rectables::CExpenseIterator it(&table);
    const QLocale locale;
    for (long rc = it.FindFirst(r, 0); rc == 0; rc = it.FindNext(r, 0)) {
      rectables::CCurInfo currency;
      table.GetCurrencyInfo(r.GetCurrency(), currency);
      auto* date = new QStandardItem(
          locale.toString(QDateTime::fromSecsSinceEpoch(r.GetDate()).date(), QLocale::ShortFormat));
      date->setData(qlonglong(r.GetDate()), Qt::UserRole);
      model.appendRow({date, new QStandardItem(table.GetExpenseTypeString(r.GetExpenseType())),
                       new QStandardItem(r.GetAmount()), new QStandardItem(currency.GetSymbolString()),
                       new QStandardItem(r.GetVendor())});
    }
    proxy.setSourceModel(&model);
    proxy.setSortRole(Qt::UserRole);
    view.setModel(&proxy);
    view.verticalHeader()->hide();
    view.verticalHeader()->setDefaultSectionSize(20);
    view.resize(kWindow);
    view.show();
    image = QImage(view.size(), QImage::Format_ARGB32_Premultiplied);
    view.render(&image);
  }
  void Sort(int column) {
    proxy.setSortRole(column == 0 ? Qt::UserRole : Qt::DisplayRole);
    proxy.sort(column);
    view.render(&image);
  }
  QStandardItemModel model;
  QSortFilterProxyModel proxy;
  QTableView view;
  QImage image;
  bool ok = false;
};

QString g_path;
std::map<std::string, std::vector<double>> g_samples;

void Sample(const std::string& name, double seconds) { g_samples[name].push_back(seconds); }

void OpenExpenseList(benchmark::State& state) {
  for (auto _ : state) {
    const double start = ThreadSeconds();
    ExpenseWorld world(g_path);
    Sample("open expense list", ThreadSeconds() - start);
    if (!world.ok) state.SkipWithError("EXPENSE.DAT did not open");
  }
}
void OpenReference(benchmark::State& state) {
  for (auto _ : state) {
    const double start = ThreadSeconds();
    ReferenceWorld world(g_path);
    Sample("open reference", ThreadSeconds() - start);
    if (!world.ok) state.SkipWithError("EXPENSE.DAT did not open");
  }
}

std::unique_ptr<ExpenseWorld> g_expense;
std::unique_ptr<ReferenceWorld> g_reference;

void SortExpenseList(benchmark::State& state) {
  const int listBy = int(state.range(0));
  const std::string name = listBy == 0 ? "date order expense list" : "type order expense list";
  for (auto _ : state) {
    g_expense->Sort(1 - listBy);  // from the other order, so every pass really reorders
    const double start = ThreadSeconds();
    g_expense->Sort(listBy);
    Sample(name, ThreadSeconds() - start);
  }
}
void SortReference(benchmark::State& state) {
  const int column = int(state.range(0));  // 0 date, 1 type
  const std::string name = column == 0 ? "date order reference" : "type order reference";
  for (auto _ : state) {
    g_reference->Sort(1 - column);
    const double start = ThreadSeconds();
    g_reference->Sort(column);
    Sample(name, ThreadSeconds() - start);
  }
}

BENCHMARK(OpenExpenseList)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(OpenReference)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(SortExpenseList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(SortReference)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(15);

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  testsupport::TestEnvironment env;
  testsupport::LocaleGuard locale("en_US");
  QDir().mkpath(env.path("Bench/Expense"));
  g_path = env.path("Bench/Expense/EXPENSE.DAT");
  if (!WriteData(g_path)) {
    std::fprintf(stderr, "could not write %s\n", qPrintable(g_path));
    return 1;
  }
  g_expense = std::make_unique<ExpenseWorld>(g_path);
  g_reference = std::make_unique<ReferenceWorld>(g_path);
  std::printf("rows: expense list %d, reference %d\n", g_expense->view->List()->GetCount(),
              g_reference->model.rowCount());

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  g_expense.reset();
  g_reference.reset();

  std::printf("\n%-28s %12s %12s %8s\n", "case", "list (ms)", "ref (ms)", "ratio");
  for (const char* what : {"open", "date order", "type order"}) {
    const double ours = Median(g_samples[std::string(what) + " expense list"]);
    const double ref = Median(g_samples[std::string(what) + " reference"]);
    std::printf("%-28s %12.2f %12.2f %8.2f\n", what, ours * 1e3, ref * 1e3, ref > 0 ? ours / ref : 0.0);
  }
  return 0;
}
