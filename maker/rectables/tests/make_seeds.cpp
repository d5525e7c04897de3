// Writes one small file of each kind of table, the seeds of the loader's fuzz corpus:
//   make_rectables_seeds <folder>
#include <QCoreApplication>
#include <QString>

#include "rectables/rectables.h"

using namespace rectables;

// Builds five small tables in memory, one per block, and saves each into the folder given as the
// only argument. A failed save is counted without stopping the later ones, so the exit code is 2
// for a wrong argument count, 1 if any save failed and 0 otherwise.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) return 2;
  const QString dir = QString::fromLocal8Bit(argv[1]);
  int failures = 0;
  {
    CCalBkTable t;
    t.GetCategoryManager()->Add(new CCategory("Work"));
    t.SetTableString("100 0");
    CCalBkRecord r(t);
    // Append comes before the setters: it ties the record to a new row, so the values set
    // afterwards land in the table that gets saved.
    t.AppendBlankRecord(r);
    r.SetStartTime(1700000000);
    r.SetEndTime(1700003600);
    r.SetDescription("weekly");
    // 0x2A is binary 101010, so bits 1, 3 and 5 are set.
    r.SetRepWeekly(CWeekly(0x2A, 2, maxDate(), 1));
    r.AddException(1700600000);
    CCalBkRecord s(t);
    t.AppendBlankRecord(s);
    s.SetStartTime(1710000000);
    s.SetRepMonthlyByDay(CDayOfMonth(eLastWeek, 5, 1, 1790000000, 0));
    // The comparison adds 1 for any result other than RT_OK.
    failures += t.SaveTo(dir + "/calendar.dat") != RT_OK;
  }
  {
    CToDoTable t;
    CToDoRecord r(t);
    t.AppendBlankRecord(r);
    r.SetDescription("todo");
    r.SetPriority(3);
    failures += t.SaveTo(dir + "/todo.dat") != RT_OK;
  }
  {
    CAddressTable t;
    CAddressRecord r(t);
    t.AppendBlankRecord(r);
    r.SetName("Name");
    r.SetPhone(2, "555");
    failures += t.SaveTo(dir + "/address.dat") != RT_OK;
  }
  {
    CMemoTable t;
    CMemoRecord r(t);
    t.AppendBlankRecord(r);
    r.SetMemo("memo");
    failures += t.SaveTo(dir + "/memo.dat") != RT_OK;
  }
  {
    CExpenseTable t;
    t.SetCustomCurrency(0, CCurInfo("Home", "H", 1033));
    CExpenseRecord r(t);
    t.AppendBlankRecord(r);
    r.SetAmount("1.25");
    r.SetExpenseType(16);
    failures += t.SaveTo(dir + "/expense.dat") != RT_OK;
  }
  return failures == 0 ? 0 : 1;
}
