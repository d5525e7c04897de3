// Speed of the expense list with 10,000 expenses over all categories, currencies and
// types, against a lean table: the same rows as a vector of plain values behind a
// QAbstractTableModel in a QTableView, ordered with std::stable_sort. Cases:
// - open + sort: the expense view loads EXPENSE.DAT, fills its list (All, by date) and
//   paints its first picture into an image; the lean table loads the same file through
//   the same table class, takes its rows into the vector, sorts them by day and type and
//   paints;
// - re-sort: the list refilled in the other order (date, type) and painted; the lean
//   table sorted again by that order and painted.
// The two sides run in turns within each round, timed in processor time of the thread;
// the per-round ratios (expense list / lean table) are printed as median and spread
// (goal: each at most 2). The former reference, one QStandardItem per cell behind a
// sorting proxy, is kept as an extra row.
#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "deskcore/deskmessages.h"
#include "expbook/expensedoc.h"
#include "expbook/expenselist.h"
#include "expbook/expenseview.h"
#include "expbook/strings.h"
#include "modulehost.h"
#include "platform/messages.h"
#include "platform/ui/doctemplate.h"
#include "rectables/category.h"
#include "rectables/expense.h"
#include "testsupport/roundfigures.h"
#include "testsupport/testenv.h"
#include "testsupport/zoneguard.h"

namespace {

constexpr int kRecords = 10000;
const QSize kWindow(1000, 700);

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

// The lean table: plain values per row, the sort keys worked out once at load.
class LeanModel : public QAbstractTableModel {
 public:
  struct Row {
    platform::TimeValue date = 0;
    platform::TimeValue day = 0;  // local midnight of the date
    int16_t typeRank = 0;
    QString type, amount, currency, vendor;
  };
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : int(rows.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 5; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    const Row& r = rows[size_t(index.row())];
    switch (index.column()) {
      case 0:
        return locale.toString(QDateTime::fromSecsSinceEpoch(r.date).date(), QLocale::ShortFormat);
      case 1:
        return r.type;
      case 2:
        return r.amount;
      case 3:
        return r.currency;
      default:
        return r.vendor;
    }
  }
  // 0: by day, then type; 1: by type, then day.
  void sortBy(int order) {
    emit layoutAboutToBeChanged();
    if (order == 0)
      std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return a.day != b.day ? a.day < b.day : a.typeRank < b.typeRank;
      });
    else
      std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return a.typeRank != b.typeRank ? a.typeRank < b.typeRank : a.day < b.day;
      });
    emit layoutChanged();
  }
  std::vector<Row> rows;
  QLocale locale;
};

struct LeanWorld {
  explicit LeanWorld(const QString& path) {
    rectables::CExpenseTable table;
    ok = table.OpenFrom(path) == 0;
    rectables::CExpenseRecord r(&table, 1);
    rectables::CExpenseIterator it(&table);
    model.rows.reserve(size_t(table.GetRecordCount()));
    QString typeNames[256];
    for (int t = 0; t < 256; ++t) typeNames[t] = table.GetExpenseTypeString(t);
    for (long rc = it.FindFirst(r, 1); rc == 0; rc = it.FindNext(r, 1)) {
      rectables::CCurInfo currency;
      table.GetCurrencyInfo(r.GetCurrency(), currency);
      const int type = r.GetExpenseType() & 0xFF;
      model.rows.push_back({r.GetDate(), platform::localMidnight(r.GetDate()),
                            int16_t(table.m_expenseTypeSortTable[type] & 0xFFFF), typeNames[type],
                            r.GetAmount(), currency.GetSymbolString(), r.GetVendor()});
    }
    model.sortBy(0);
    view.setModel(&model);
    view.verticalHeader()->hide();
    view.verticalHeader()->setDefaultSectionSize(20);
    view.resize(kWindow);
    view.show();
    image = QImage(view.size(), QImage::Format_ARGB32_Premultiplied);
    view.render(&image);
  }
  void Sort(int order) {
    model.sortBy(order);
    view.render(&image);
  }
  LeanModel model;
  QTableView view;
  QImage image;
  bool ok = false;
};

QString g_path;
std::unique_ptr<ExpenseWorld> g_expense;
std::unique_ptr<LeanWorld> g_lean;
std::unique_ptr<ReferenceWorld> g_items;

// Google Benchmark rows of each side alone (the item model is the former reference).
template <class World>
void Open(benchmark::State& state) {
  for (auto _ : state) {
    World world(g_path);
    if (!world.ok) state.SkipWithError("EXPENSE.DAT did not open");
  }
}
template <class World>
void Resort(benchmark::State& state, World& world) {
  const int order = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    world.Sort(1 - order);  // from the other order, so every pass really reorders
    state.ResumeTiming();
    world.Sort(order);
  }
}
void OpenExpenseList(benchmark::State& s) { Open<ExpenseWorld>(s); }
void OpenLeanTable(benchmark::State& s) { Open<LeanWorld>(s); }
void OpenItemModel(benchmark::State& s) { Open<ReferenceWorld>(s); }
void ResortExpenseList(benchmark::State& s) { Resort(s, *g_expense); }
void ResortLeanTable(benchmark::State& s) { Resort(s, *g_lean); }
void ResortItemModel(benchmark::State& s) { Resort(s, *g_items); }
BENCHMARK(OpenExpenseList)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(OpenLeanTable)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(OpenItemModel)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ResortExpenseList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ResortLeanTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ResortItemModel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// Seconds of processor time that one call of f takes.
template <class F>
double timed(F&& f) {
  const double start = testsupport::threadSeconds();
  f();
  return testsupport::threadSeconds() - start;
}

// The goal's figures: per round, the expense list's time over the lean table's.
void printRoundFigures() {
  constexpr int kRounds = 15;
  std::printf("\nexpense list / lean table, processor time per round:\n");
  const auto open = testsupport::interleavedRatios(
      kRounds, [] { return timed([] { ExpenseWorld world(g_path); }); },
      [] { return timed([] { LeanWorld world(g_path); }); });
  testsupport::printFigures("  open + sort", testsupport::figuresOf(open), "x", "at most 2");
  for (int order : {0, 1}) {
    const auto resort = testsupport::interleavedRatios(
        kRounds,
        [order] {
          g_expense->Sort(1 - order);
          return timed([order] { g_expense->Sort(order); });
        },
        [order] {
          g_lean->Sort(1 - order);
          return timed([order] { g_lean->Sort(order); });
        });
    testsupport::printFigures(order == 0 ? "  re-sort by date" : "  re-sort by type",
                              testsupport::figuresOf(resort), "x", "at most 2");
  }
  const auto items = testsupport::interleavedRatios(
      kRounds, [] { return timed([] { ExpenseWorld world(g_path); }); },
      [] { return timed([] { ReferenceWorld world(g_path); }); });
  testsupport::printFigures("  (extra) open, expense list / item model behind a sorting proxy",
                            testsupport::figuresOf(items), "x", "none");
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
  g_lean = std::make_unique<LeanWorld>(g_path);
  g_items = std::make_unique<ReferenceWorld>(g_path);
  std::printf("rows: expense list %d, lean table %d, item model %d\n", g_expense->view->List()->GetCount(),
              g_lean->model.rowCount(), g_items->model.rowCount());

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printRoundFigures();
  g_expense.reset();
  g_lean.reset();
  g_items.reset();
  return 0;
}
