// The desktop program as a person drives it: the real orvo process with the expense
// module over a user's EXPENSE.DAT, through the test driver (its menus, the file dialogs'
// lists chosen by file type, buttons, what the view and dialogs show, its message boxes).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

#include "conduitreg/registry.h"
#include "deskcore/keywords.h"
#include "deskcore/registrydata.h"
#include "deskcore/user.h"
#include "deskcore/usermgr.h"
#include "orvocmn/orvocmn.h"
#include "orvodriver/orvodriver.h"
#include "platform/messagebox.h"
#include "rectables/expense.h"
#include "rectables/rectables.h"
#include "shell/profile.h"
#include "testsupport/testenv.h"

namespace {

using orvodriver::Desktop;

// Controls of the expense view and its print page; the view's description lists the rows
// of its expense list (control 18180) as "rows18180".
constexpr int kPayment = 18196, kVendor = 18198, kApply = 18209;
constexpr int kConvert = 9134;

// An expense to write: the day falls in December 2026, and the payment is the stored number, of
// which 1 is shown as "Cash".
struct Expense {
  int day;
  QString vendor;
  int payment;
};

// Lays out the user, the module entry and the settings on disk before a process starts. Each test
// then starts the real program itself and checks the file only after the program has ended.
class RealDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    rectables::InitTables5DLL();
    shell::profile::writeString(IDS_KW_CORE, IDS_KW_PATH, env.desktopRoot());
    conduitreg::ModuleEntry entry{"exps", testsupport::builtLibrary("libexpbook.so"), "Expense",
                                  "EXPENSE.DAT"};
    ASSERT_TRUE(conduitreg::putModule(entry));
    CUserMgr users;
    users.SetDirectory(env.desktopRoot());
    auto* pat = new CUser;
    pat->SetName("Pat");
    ASSERT_EQ(users.AddUser(pat), UserErrorNone);
    ASSERT_EQ(users.SaveUsers(), UserErrorNone);
    // Must be set before writeExpenses, since expenseFile builds its path from it. The folder and
    // file names used there repeat those of the module entry above and have to agree with them.
    userFolder = env.desktopRoot() + "/" + pat->GetDirectory();
    shell::profile::writeString(IDS_KW_PREFERENCES, IDS_KW_LASTUSERNAME, "Pat");
    shell::profile::writeString(IDS_KW_PREFERENCES, IDS_KW_STARTUP, "Expense");
    // The first expense is paid in cash, as the demo's first one.
    writeExpenses({{1, "City Cabs", 1}, {3, "Hotel am Park", 3}});
  }

  QString expenseFile() const { return userFolder + "/Expense/EXPENSE.DAT"; }

  // Replaces the whole file, as the table starts out empty. Only day, vendor and payment differ
  // between the records; the other fields are fixed.
  void writeExpenses(const std::vector<Expense>& expenses) {
    QDir().mkpath(QFileInfo(expenseFile()).path());
    rectables::CExpenseTable table;
    for (const Expense& e : expenses) {
      rectables::CExpenseRecord r(&table, 1);
      ASSERT_EQ(table.AppendBlankRecord(r), 0);
      r.SetDate(platform::makeLocal(2026, 12, e.day, 23, 59, 59));
      r.SetExpenseType(23);
      r.SetPaymentType(e.payment);
      r.SetCurrency(23);
      r.SetAmount("24.50");
      r.SetVendor(e.vendor);
    }
    ASSERT_EQ(table.SaveTo(expenseFile()), 0) << table.errorString().toStdString();
  }

  // Vendor and payment of each expense in the file.
  std::vector<std::pair<QString, int>> stored() {
    rectables::CExpenseTable table;
    std::vector<std::pair<QString, int>> out;
    // A file that cannot be opened gives an empty list, so callers check the size before they
    // index. Call this after closeAndWait, when the program has finished with the file.
    if (table.OpenFrom(expenseFile()) != 0) return out;
    rectables::CExpenseRecord r(&table, 1);
    rectables::CExpenseIterator it(&table);
    for (long rc = it.FindFirst(r, 0); rc == 0; rc = it.FindNext(r, 0))
      out.emplace_back(r.GetVendor(), r.GetPaymentType());
    return out;
  }

  // The expense view once it shows the first expense's details.
  static QJsonObject shownView(Desktop& desktop) {
    // Polls until the vendor field is filled. A request sent sooner could meet an empty form,
    // because being connected does not mean that the expenses are shown yet.
    return desktop.requestUntil({{"do", "view"}}, [](const QJsonObject& v) {
      return !Desktop::control(v, kVendor)["text"].toString().isEmpty();
    });
  }

  static QString text(const QJsonObject& window, int id) {
    return Desktop::control(window, id)["text"].toString();
  }

  static QString dump(const QJsonValue& value) {
    // QJsonDocument takes only an object or an array. Another kind of value, a missing one
    // included, turns into an empty array and prints as [].
    return QString::fromUtf8(value.isObject() ? QJsonDocument(value.toObject()).toJson()
                                              : QJsonDocument(value.toArray()).toJson());
  }

  testsupport::TestEnvironment env;
  QString userFolder;
};

TEST_F(RealDesktop, TheFirstExpenseKeepsItsPaymentAcrossLoadAndApply) {
  Desktop desktop;
  ASSERT_TRUE(desktop.connected()) << desktop.errorOutput().toStdString();
  const QJsonObject view = shownView(desktop);
  EXPECT_EQ(text(view, kVendor), "City Cabs");
  EXPECT_EQ(text(view, kPayment), "Cash") << dump(Desktop::control(view, kPayment)).toStdString();
  // An edit applied stores the payment shown, not "Unfiled".
  ASSERT_TRUE(
      desktop.request({{"do", "set-text"}, {"id", kVendor}, {"text", "City Cabs Ltd"}})["ok"].toBool());
  ASSERT_TRUE(desktop.request({{"do", "click"}, {"id", kApply}})["ok"].toBool());
  EXPECT_EQ(desktop.closeAndWait(), 0) << desktop.errorOutput().toStdString();
  const auto expenses = stored();
  // Still two: Apply must change the first expense and not add one. The new vendor shows that the
  // edit was stored, and the 1 that the payment went through the form unchanged.
  ASSERT_EQ(expenses.size(), 2u);
  EXPECT_EQ(expenses[0], std::make_pair(QString("City Cabs Ltd"), 1));
}

TEST_F(RealDesktop, CtrlShiftTTypesTheTimeIntoTheFieldBeingEdited) {
  Desktop desktop;
  ASSERT_TRUE(desktop.connected()) << desktop.errorOutput().toStdString();
  shownView(desktop);
  ASSERT_TRUE(desktop.request({{"do", "set-text"}, {"id", kVendor}, {"text", "Taxi at "}})["ok"].toBool());
  ASSERT_TRUE(desktop.request({{"do", "keys"}, {"keys", "Ctrl+Shift+T"}})["ok"].toBool());
  // Matches 9:05 as well as 14.30 after the typed words. The pattern is open at the end, so a
  // suffix such as PM may follow.
  static const QRegularExpression time(QStringLiteral("^Taxi at \\d{1,2}[:.]\\d{2}"));
  const QJsonObject view = desktop.requestUntil({{"do", "view"}}, [](const QJsonObject& v) {
    return text(v, kVendor).size() > QStringLiteral("Taxi at ").size();
  });
  EXPECT_TRUE(time.match(text(view, kVendor)).hasMatch()) << text(view, kVendor).toStdString();
  EXPECT_EQ(desktop.closeAndWait(), 0);
}

TEST_F(RealDesktop, FileImportListsTheFoldersCsvFilesAndImportsTheOneChosen) {
  const QString folder = env.root() + "/papers";
  QDir().mkpath(folder);
  QFile csv(folder + "/trip.csv");
  ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
  csv.write("\"12/5/2026\",\"Lunch\",\"$\",\"11.20\",\"Cash\",\"Cafe am Markt\"\r\n");
  csv.close();
  QFile other(folder + "/notes.odt");
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.close();

  Desktop desktop({}, {}, folder);
  ASSERT_TRUE(desktop.connected()) << desktop.errorOutput().toStdString();
  // Counted from the view and not assumed, so that the later check measures only what the import
  // added.
  const qsizetype before = shownView(desktop)["rows18180"].toArray().size();
  ASSERT_TRUE(desktop.menu({"File", "Import..."}));
  const QJsonObject dialog = desktop.waitForModal("Import");
  ASSERT_FALSE(dialog.isEmpty());
  const QJsonArray filters = dialog["fileDialog"]["filters"].toArray();
  EXPECT_TRUE(filters.contains(QString("Comma Separated (*.csv *.txt)"))) << dump(filters).toStdString();
  // The answer carries "retry" while the dialog cannot take the choice yet. The request is
  // repeated until that is gone, and only then does "ok" tell whether it worked. The name is bare,
  // so the dialog has to be in the folder handed to the Desktop.
  const QJsonObject chosen =
      desktop.requestUntil({{"do", "choose-file"}, {"filter", "Comma Separated"}, {"name", "trip.csv"}},
                           [](const QJsonObject& a) { return !a["retry"].toBool(); });
  ASSERT_TRUE(chosen["ok"].toBool()) << dump(chosen).toStdString();
  ASSERT_FALSE(desktop.waitForModal("Specify Import Fields").isEmpty());
  ASSERT_TRUE(desktop.request({{"do", "click"}, {"id", platform::IDOK}})["ok"].toBool());
  ASSERT_TRUE(desktop.waitForNoModal());
  const QJsonObject view = desktop.requestUntil(
      {{"do", "view"}}, [&](const QJsonObject& v) { return v["rows18180"].toArray().size() == before + 1; });
  EXPECT_EQ(view["rows18180"].toArray().size(), before + 1) << dump(view["rows18180"]).toStdString();
  EXPECT_EQ(desktop.closeAndWait(), 0) << desktop.errorOutput().toStdString();
  EXPECT_EQ(stored().size(), 3u);
}

TEST_F(RealDesktop, ADamagedExpenseFileIsNamedWithItsReasonAndKept) {
  QFile file(expenseFile());
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  QByteArray bytes = file.readAll();
  // An XOR with a nonzero mask is certain to change the byte, while the size stays the same. From
  // here on the array holds the damaged content, which the last check compares with the file.
  bytes[bytes.size() - 3] = char(bytes[bytes.size() - 3] ^ 0x5A);
  // Reading left the position at the end; without going back, the write would append a second
  // copy.
  file.seek(0);
  file.write(bytes);
  file.close();

  Desktop desktop;
  // The program is expected to end by itself with this file, so the test does not ask for a
  // connection and takes the boxes from the error output afterwards.
  desktop.waitForEnd();
  QStringList boxes;
  // The driver prints a box as one line, with a JSON object behind the prefix. The multiline
  // option lets the anchors match at each line and not just at the ends of the whole output.
  static const QRegularExpression line(QStringLiteral("^orvo-test-driver box: (.*)$"),
                                       QRegularExpression::MultilineOption);
  for (auto it = line.globalMatch(desktop.errorOutput()); it.hasNext();)
    boxes << QJsonDocument::fromJson(it.next().captured(1).toUtf8()).object()["text"].toString();
  ASSERT_FALSE(boxes.isEmpty()) << desktop.errorOutput().toStdString();
  // The first box names the file and what is wrong with it.
  EXPECT_TRUE(boxes[0].contains(expenseFile())) << boxes.join("\n").toStdString();
  EXPECT_TRUE(boxes[0].contains("damaged")) << boxes.join("\n").toStdString();
  QFile after(expenseFile());
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(after.readAll(), bytes);
}

TEST_F(RealDesktop, TheReportConvertsNoCurrencyUntilTheUserChoosesIt) {
  // Both runs share one environment, so the second starts from whatever settings the first left
  // when it closed.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first start" : "after the first save");
    Desktop desktop;
    ASSERT_TRUE(desktop.connected()) << desktop.errorOutput().toStdString();
    shownView(desktop);
    ASSERT_TRUE(desktop.menu({"File", "Print..."}));
    const QJsonObject dialog = desktop.waitForModal("Print");
    ASSERT_FALSE(dialog.isEmpty());
    const QJsonObject convert = Desktop::control(dialog, kConvert);
    // Needed before the next check: a missing control would read as unchecked and pass.
    ASSERT_FALSE(convert.isEmpty()) << dump(dialog).toStdString();
    EXPECT_FALSE(convert["checked"].toBool());
    ASSERT_TRUE(desktop.request({{"do", "reject"}})["ok"].toBool());
    ASSERT_TRUE(desktop.waitForNoModal());
    EXPECT_EQ(desktop.closeAndWait(), 0) << desktop.errorOutput().toStdString();
  }
}

TEST_F(RealDesktop, ExportAsksOnceBeforeReplacingAFile) {
  const QString folder = env.root() + "/out";
  QDir().mkpath(folder);
  QFile old(folder + "/trip.csv");
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old");
  old.close();
  Desktop desktop({}, {}, folder);
  ASSERT_TRUE(desktop.connected()) << desktop.errorOutput().toStdString();
  shownView(desktop);
  // Arranged before the export starts, so that the answer is ready when the question appears.
  desktop.expectBox("already exists", platform::IDYES);
  ASSERT_TRUE(desktop.menu({"File", "Export..."}));
  ASSERT_FALSE(desktop.waitForModal("Export").isEmpty());
  const QJsonObject chosen = desktop.request(
      {{"do", "choose-file"}, {"filter", "Comma Separated"}, {"name", folder + "/trip.csv"}, {"type", true}});
  ASSERT_TRUE(chosen["ok"].toBool()) << dump(chosen).toStdString();
  // The field dialog of the export, once the name is settled.
  const QJsonObject fields = desktop.requestUntil({{"do", "modal"}}, [](const QJsonObject& a) {
    return a["window"].isObject() && !a["window"]["fileDialog"].isObject();
  });
  ASSERT_TRUE(fields["window"].isObject()) << dump(fields).toStdString();
  ASSERT_TRUE(desktop.request({{"do", "click"}, {"id", platform::IDOK}})["ok"].toBool());
  ASSERT_TRUE(desktop.waitForNoModal());
  int asked = 0;
  // Adds 1 for a box with that text. A sum of 0 would mean that the file was replaced unasked, 2
  // that the question came again after Yes.
  for (const QJsonValue& box : desktop.boxes()) asked += box["text"].toString().contains("already exists");
  EXPECT_EQ(asked, 1) << dump(desktop.boxes()).toStdString();
  EXPECT_EQ(desktop.closeAndWait(), 0) << desktop.errorOutput().toStdString();
  QFile written(folder + "/trip.csv");
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_TRUE(written.readAll().contains("City Cabs"));
}

TEST_F(RealDesktop, ADragTargetWithACommandLineStartsItsProgram) {
  // A target named in the settings as desktop entries write it; the program records
  // what it was started with.
  const QString folder = env.root() + "/office suite";
  // The space in the folder's name puts the quotes of the command line to the test: split at
  // spaces, the program's path would break in two.
  QDir().mkpath(folder);
  const QString program = folder + "/lowriter";
  ASSERT_TRUE(QFile::copy(testsupport::builtProgram("deskcore_argv_recorder"), program));
  QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
  ASSERT_EQ(CmnWriteSettingString("Expense", "Drag0", "Writer.Document"), kCmnOk);
  {
    CRegistryData classes(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(classes.CreateKey("Writer.Document"));
    // The empty value name stands for the key's default value. The setting Drag0 holds only the
    // class name, so the program has to look up the class to get at the command line.
    ASSERT_TRUE(classes.SetValue("Writer.Document", QString(), "\"" + program + "\" --writer %U"));
  }
  Desktop desktop;
  ASSERT_TRUE(desktop.connected()) << desktop.errorOutput().toStdString();
  shownView(desktop);
  const QJsonObject at = desktop.request({{"do", "find-tooltip"}, {"text", "MS Word"}});
  ASSERT_TRUE(at["ok"].toBool()) << dump(at).toStdString();
  ASSERT_TRUE(desktop.request({{"do", "double-click"}, {"x", at["x"]}, {"y", at["y"]}})["ok"].toBool());
  const QString argv = folder + "/argv.txt";
  // The recorder is a process of its own and its file appears some time after the double click, so
  // up to 20 seconds are allowed.
  EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(argv); }, 20000));
  QFile written(argv);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << desktop.errorOutput().toStdString();
  // Only the option arrives: the quoted path was taken as the program, and %U was dropped instead
  // of being passed on as text.
  EXPECT_EQ(written.readAll(), "--writer\n");
  EXPECT_EQ(desktop.closeAndWait(), 0);
}

}  // namespace
