// orvo-demo-data --root DIR --user NAME [--events N] [--expenses N]
//
// Makes a desktop user in DIR's users.dat (through the user store, as the desktop does)
// and gives it sample calendar events and expense records in the data files the desktop
// opens for it, so that a new desktop shows something. The desktop's data folder (Core\Path)
// becomes DIR. A data file that already exists is left as it is: the tool never writes over
// a user's records.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <memory>

#include "conduitreg/registry.h"
#include "deskcore/keywords.h"
#include "deskcore/user.h"
#include "deskcore/usermgr.h"
#include "platform/localtime.h"
#include "platform/paths.h"
#include "rectables/calbook.h"
#include "rectables/expense.h"
#include "rectables/rectables.h"
#include "shell/profile.h"

namespace {

// The folder is relative to the user's own folder; main joins the three parts into a path.
struct DataFile {
  QString directory;
  QString file;
};

// Where the desktop keeps a module's data: the registered module's folder and file, or the
// suite's usual ones when it is not registered yet.
DataFile moduleDataFile(const QByteArray& creator, const QString& directory, const QString& file) {
  // The registered names count only when both are filled in. Otherwise both usual names are used,
  // so a registered folder is never paired with a usual file name.
  if (const auto entry = conduitreg::findModule(creator))
    if (!entry->directory.isEmpty() && !entry->dataFile.isEmpty()) return {entry->directory, entry->dataFile};
  return {directory, file};
}

// Ends the program with exit code 1 and does not return. Callers rely on this and carry on without
// a check of their own after it.
void fail(const QString& text) {
  std::fprintf(stderr, "orvo-demo-data: %s\n", qPrintable(text));
  std::exit(1);
}

// Tells whether the caller may write the file. False means that it exists already and must be left
// alone; true means that the path is free and its folder is there. A folder that cannot be made
// ends the program.
bool prepare(const QString& path) {
  if (QFileInfo::exists(path)) {
    std::printf("orvo-demo-data: %s exists and is kept\n", qPrintable(path));
    return false;
  }
  if (!platform::makePrivateFolder(QFileInfo(path).path()))
    fail(QStringLiteral("cannot make the folder of %1").arg(path));
  return true;
}

void writeEvents(const QString& path, int count) {
  static const char* const kTitles[] = {"Team meeting",   "Dentist",          "Lunch with Sam",
                                        "Project review", "Call the bank",    "Gym",
                                        "Flight to Lyon", "Quarterly report", "Parents' evening",
                                        "Car service",    "Book club",        "Plan the trip"};
  rectables::CCalBkTable table;
  // From the Monday of this week on, three events a day, every fifth untimed.
  const platform::TimeValue today = platform::localMidnight(platform::currentTime());
  const int weekday = platform::splitLocal(today).weekday;  // 0 Sunday
  // Counts the days since Monday: Monday (1) gives 0, Wednesday (3) gives 2, and Sunday (0) gives
  // 6, so Sunday belongs to the week that began six days earlier.
  const platform::TimeValue monday = platform::addDays(today, -((weekday + 6) % 7));
  for (int i = 0; i < count; ++i) {
    rectables::CCalBkRecord record(&table);
    // The blank record is appended first and filled afterwards. No later call hands it back to the
    // table, so the setters must follow the append.
    if (table.AppendBlankRecord(record) != rectables::RT_OK) fail(QStringLiteral("cannot add an event"));
    // Integer division puts three events on a day: events 0 to 2 fall on Monday, and with the
    // default 40 the last one, 39, falls alone on day 13.
    const platform::TimeValue day = platform::addDays(monday, i / 3);
    record.SetDescription(QString::fromLatin1(kTitles[i % std::size(kTitles)]));
    // Picks events 4, 9, 14 and so on. An untimed event starts and ends at its day's midnight.
    if (i % 5 == 4) {
      record.SetUnTimed(1);
      record.SetStartTime(day);
      record.SetEndTime(day);
    } else {
      // The hour is 8, 11 or 14, and odd events start half an hour later: event 0 at 8:00, event 1
      // at 11:30, event 2 at 14:00, event 3 at 8:30 the next day.
      const platform::TimeValue start = day + (8 + (i % 3) * 3) * 3600 + (i % 2) * 1800;
      record.SetStartTime(start);
      record.SetEndTime(start + 3600);
    }
  }
  // The file is written once, after the loop. A failure while events are being added therefore
  // leaves no partial file that prepare would keep on the next run.
  if (table.SaveTo(path) != rectables::RT_OK) fail(QStringLiteral("%1: %2").arg(path, table.errorString()));
  std::printf("orvo-demo-data: %d events in %s\n", count, qPrintable(path));
}

void writeExpenses(const QString& path, int count) {
  struct Sample {
    const char* vendor;
    const char* city;
    const char* amount;
  };
  static const Sample kSamples[] = {{"Airport taxi", "Lyon", "24.50"},    {"Bistro du Parc", "Lyon", "38.20"},
                                    {"Hotel Central", "Lyon", "210.00"},  {"Rail", "Geneva", "61.00"},
                                    {"Office Supplies", "Bern", "12.75"}, {"Parking", "Bern", "8.00"}};
  rectables::CExpenseTable table;
  table.InitializeStrings();
  const platform::TimeValue today = platform::localMidnight(platform::currentTime());
  for (int i = 0; i < count; ++i) {
    rectables::CExpenseRecord record(&table);
    if (table.AppendBlankRecord(record) != rectables::RT_OK) fail(QStringLiteral("cannot add an expense"));
    const Sample& sample = kSamples[i % std::size(kSamples)];
    // One expense a day, going back from today, so the default 12 reach 11 days into the past.
    record.SetDate(platform::addDays(today, -i));
    // The remainder keeps the index within the table's own list of types. Both counts are
    // divisors, so neither may be zero here.
    record.SetExpenseType(i % table.GetExpenseTypeCount());
    record.SetPaymentType(i % table.GetPaymentTypeCount());
    record.SetAmount(QString::fromLatin1(sample.amount));
    record.SetVendor(QString::fromLatin1(sample.vendor));
    record.SetCity(QString::fromLatin1(sample.city));
  }
  if (table.SaveTo(path) != rectables::RT_OK) fail(QStringLiteral("%1: %2").arg(path, table.errorString()));
  std::printf("orvo-demo-data: %d expenses in %s\n", count, qPrintable(path));
}

// Reads an option as a number from 0 to 1000000, both included. Text that is no number, or one too
// large for an int, clears ok and ends the program. Zero is accepted and gives a data file without
// records.
int count(const QCommandLineParser& parser, const QString& name) {
  bool ok = false;
  const int value = parser.value(name).toInt(&ok);
  if (!ok || value < 0 || value > 1000000)
    fail(QStringLiteral("--%1 wants a number from 0 to 1000000").arg(name));
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Makes a desktop user with sample calendar and expense data."));
  parser.addHelpOption();
  parser.addOption(
      {QStringLiteral("root"), QStringLiteral("The desktop's data folder."), QStringLiteral("DIR")});
  parser.addOption({QStringLiteral("user"), QStringLiteral("The user's name."), QStringLiteral("NAME")});
  // The default is text and goes through the same check in count as a typed value.
  parser.addOption({QStringLiteral("events"), QStringLiteral("Calendar events (40)."), QStringLiteral("N"),
                    QStringLiteral("40")});
  parser.addOption({QStringLiteral("expenses"), QStringLiteral("Expense records (12)."), QStringLiteral("N"),
                    QStringLiteral("12")});
  // Handles --help and unknown options itself by ending the program, so the code below sees only
  // options that parsed.
  parser.process(application);
  if (!parser.isSet("root") || !parser.isSet("user") || parser.value("user").trimmed().isEmpty())
    fail(QStringLiteral("--root DIR and --user NAME are needed (see --help)"));
  // Both numbers are checked before anything is written, so a bad one leaves no folder, user or
  // setting behind.
  const int events = count(parser, "events");
  const int expenses = count(parser, "expenses");

  // Made absolute because the path is stored as a setting below, where a relative one would depend
  // on the folder a program is started in.
  const QString root = QDir(parser.value("root")).absolutePath();
  if (!platform::makePrivateFolder(root)) fail(QStringLiteral("cannot make %1").arg(root));
  rectables::InitTables5DLL();

  CUserMgr users;
  const UserError read = users.SetDirectory(root);
  // A missing users.dat is the normal start of a new desktop. With any other error the program
  // stops here, before SaveUsers could replace a file that was not read.
  if (read != UserErrorNone && users.GetFileState() != CUserMgr::FileState::Missing)
    fail(QStringLiteral("%1users.dat cannot be used: %2").arg(users.GetDirectory(), users.errorString()));
  const QString name = parser.value("user").trimmed();
  CUser* user = nullptr;
  // An existing user of that name is used again, so a second run neither adds a user nor saves
  // users.dat.
  users.FindName(name, user);
  if (!user) {
    auto made = std::make_unique<CUser>();
    made->SetName(name);
    if (users.AddUser(made.get()) != UserErrorNone)
      fail(QStringLiteral("cannot add \"%1\": %2").arg(name, users.errorString()));
    // Ownership is given up only after AddUser has succeeded. From then on the user belongs to the
    // manager, and the plain pointer is good for as long as users lives.
    user = made.release();
    if (users.SaveUsers() != UserErrorNone) fail(users.errorString());
    std::printf("orvo-demo-data: user \"%s\" in %susers.dat\n", qPrintable(name),
                qPrintable(users.GetDirectory()));
  }
  if (!shell::profile::writeString(IDS_KW_CORE, IDS_KW_PATH, root))
    fail(QStringLiteral("cannot set the desktop's data folder"));

  // The folder name of an existing user comes from users.dat, so the joined path is checked before
  // anything is written there. An empty result means that it would leave the root.
  const QString userFolder = CUserMgr::SafeUserFolderPath(users.GetDirectory(), user->GetDirectory());
  if (userFolder.isEmpty()) fail(QStringLiteral("the user's folder is not below %1").arg(root));
  const DataFile calendar = moduleDataFile("date", QStringLiteral("Calbook"), QStringLiteral("DATE.DAT"));
  const DataFile expense = moduleDataFile("exps", QStringLiteral("Expense"), QStringLiteral("EXPENSE.DAT"));
  const QString calendarPath = userFolder + '/' + calendar.directory + '/' + calendar.file;
  const QString expensePath = userFolder + '/' + expense.directory + '/' + expense.file;
  // The two files are decided separately: a calendar that is kept does not stop the expenses from
  // being made. For a file that is kept, its count has no effect.
  if (prepare(calendarPath)) writeEvents(calendarPath, events);
  if (prepare(expensePath)) writeExpenses(expensePath, expenses);
  return 0;
}
