#pragma once
// A fixture for the expense view's tests: a user's EXPENSE.DAT with given expenses,
// opened by a document and its view in the module test host's frame, as the desktop
// program opens it.
#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTest>

#include "deskcore/deskmessages.h"
#include "deskcore/ui/orvoedit.h"
#include "expbook/expensedoc.h"
#include "expbook/expenseview.h"
#include "expbook/strings.h"
#include "expbooktest.h"
#include "modulehost.h"
#include "platform/messages.h"
#include "platform/ui/doctemplate.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/testenv.h"

namespace expbooktest {

class ViewFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(QDir().mkpath(env.path("Demo/Expense")));
  }
  void TearDown() override { QLocale::setDefault(QLocale::c()); }

  QString dataPath() const { return env.path("Demo/Expense/EXPENSE.DAT"); }

  // Writes EXPENSE.DAT (a new data file with its two categories, then the expenses).
  void writeData(const std::vector<Expense>& expenses) {
    CExpenseDoc seed;
    ASSERT_TRUE(seed.OnOpenDocument(dataPath()));
    for (const Expense& e : expenses) ASSERT_NE(add(*seed.GetExpenseTable(), e), nullptr);
    ASSERT_TRUE(seed.OnSaveDocument(dataPath()));
  }

  // Opens the data file in a document and view of the frame, as the program does.
  void open(const std::vector<Expense>& expenses, QSize size = QSize(760, 480)) {
    openView(expenses, size);
    if (HasFatalFailure()) return;
    frame.SetActiveView(view);
    QApplication::processEvents();
  }

  // Opens it as the program does when another module is shown: the view is made and
  // given its data behind another view of the frame, and stays hidden.
  void openHidden(const std::vector<Expense>& expenses, QSize size = QSize(760, 480)) {
    otherView = new platform::View(&frame);
    frame.addView(otherView);
    frame.SetActiveView(otherView);
    openView(expenses, size);
    QApplication::processEvents();
  }

  void openView(const std::vector<Expense>& expenses, QSize size) {
    writeData(expenses);
    if (HasFatalFailure()) return;
    tmpl = std::make_unique<platform::DocTemplate>(
        IDD_EXP_FORM, [] { return std::make_unique<CExpenseDoc>(); },
        [] { return std::make_unique<CExpenseView>(); });
    doc = dynamic_cast<CExpenseDoc*>(tmpl->CreateNewDocument());
    ASSERT_NE(doc, nullptr);
    view = dynamic_cast<CExpenseView*>(tmpl->CreateView(doc, &frame, int(platform::AFX_IDW_PANE_FIRST)));
    ASSERT_NE(view, nullptr);
    frame.resize(size);
    frame.show();
    QString path = dataPath();
    platform::SendMessage(view, WM_DESK_DATAPATH, 0, reinterpret_cast<platform::LPARAM>(&path));
    ASSERT_TRUE(doc->OnOpenDocument(dataPath())) << doc->errorString().toStdString();
    view->OnInitialUpdate();
  }

  CExpenseListBox* list() const { return view->List(); }
  template <typename T = COrvoEdit>
  T* control(int id) const {
    return platform::findControl<T>(view, id);
  }
  QString text(int id) const { return control(id)->GetWindowText(); }
  // The vendors of the list's rows, top to bottom (a row without record as "<new>").
  QStringList rows() const {
    QStringList out;
    for (int row = 0; row < list()->GetCount(); ++row)
      out << (list()->GetRecord(row) ? list()->GetRecord(row)->GetVendor() : QStringLiteral("<new>"));
    return out;
  }
  // The table as saved in the file now.
  QStringList savedVendors() {
    rectables::CExpenseTable back;
    if (back.OpenFrom(dataPath()) != 0) return {"<unreadable>"};
    return vendors(back);
  }
  // A click on a row's amount (a click on the type, currency, date or note of the current
  // row would edit it in place).
  void clickRow(int row, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    const QRect r = list()->GetItemRect(row);
    const int x = list()->columns().amountStart + 40;
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, keys, QPoint(x, r.center().y()));
    QApplication::processEvents();
  }
  void typeInto(int id, const QString& typed) {
    COrvoEdit* edit = control(id);
    edit->setFocus();
    QApplication::processEvents();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, typed);
  }

  testsupport::TestEnvironment env;
  modulehost::TestDeskHost host;
  modulehost::HostFrame frame;
  std::unique_ptr<platform::DocTemplate> tmpl;
  CExpenseDoc* doc = nullptr;
  CExpenseView* view = nullptr;
  platform::View* otherView = nullptr;  // the frame's other module, shown first
};

}  // namespace expbooktest
