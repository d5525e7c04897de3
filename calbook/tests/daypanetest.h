#pragma once
// What the Day pane tests share: the calendar's document and view in the module test
// host's main frame, with the Day pane shown and, when asked, the stand-in to-do and
// address modules loaded beside it (their views in the frame's client area, as the
// program places module views).
#include <QTest>
#include <memory>

#include "addresssidelist.h"
#include "calbookdoc.h"
#include "calbookview.h"
#include "daypane.h"
#include "daywnd.h"
#include "deskcore/deskmessages.h"
#include "deskcore/ui/componentview.h"
#include "deskcore/ui/linkedlistview.h"
#include "deskcore/ui/uimessages.h"
#include "eventitem.h"
#include "gridtest.h"
#include "lookupedit.h"
#include "module.h"
#include "modulehost.h"
#include "rectables/address.h"
#include "rectables/todo.h"
#include "testkit.h"
#include "todolistbox.h"
#include "windowclasses.h"

namespace daypanetest {

using platform::makeLocal;
using platform::TimeValue;

class DayWorld {
 public:
  explicit DayWorld(bool withModules, int year = 2024, int month = 3, int day = 12)
      : zone("Europe/Berlin"), locale("en_US") {
    host.options.SetWorkWeekBegins(1);
    host.options.SetWorkDayBegins(8);
    host.options.SetShowingPrivate(1);
    // Process-wide, unlike the options above, so the destructor sets it back to zeros for the next
    // test.
    calbook::SetWeekSettings(1, 8);
    calbook::testkit::PinModuleFonts();
    calbook::RegisterWindowClasses();
    if (withModules) {
      const QString dir = QStringLiteral(CALBOOK_LINK_MODULE_DIR);
      todo = std::make_unique<modulehost::ModuleHost>(frame);
      // Each module view needs its own child id in the frame: this one takes the first pane id
      // plus 1, the address module plus 2.
      EXPECT_TRUE(todo->Load(dir + "/libcalbooktestlinktodo.so", platform::AFX_IDW_PANE_FIRST + 1))
          << todo->errorString().toStdString();
      address = std::make_unique<modulehost::ModuleHost>(frame);
      EXPECT_TRUE(address->Load(dir + "/libcalbooktestlinkaddress.so", platform::AFX_IDW_PANE_FIRST + 2))
          << address->errorString().toStdString();
    }
    doc = std::make_unique<CCalbookDoc>();
    doc->OpenTable(QString());
    view = std::make_unique<CCalbookView>();
    // The view must be attached to its document before OnInitialUpdate, and detached again in the
    // destructor.
    doc->AddView(view.get());
    frame.addView(view.get());
    frame.SetActiveView(view.get(), false);
    frame.show();
    frame.activateWindow();
    // Lets the frame's show and activation events run before the view makes its first update.
    QCoreApplication::processEvents();
    view->OnInitialUpdate();
    view->SetCurrentDate(makeLocal(year, month, day));
    // The views' shared states outlive a test: each starts from none.
    CComponentView::m_bSetAddrSwitchApplicationState = 0;
    CComponentView::m_bSetToDoSwitchApplicationState = 0;
  }
  ~DayWorld() {
    if (view) {
      // Detached while both objects still exist, so the document is not left holding a pointer to
      // a destroyed view.
      doc->RemoveView(view.get());
      view.reset();
    }
    doc.reset();
    todo.reset();
    address.reset();
    calbook::SetWeekSettings(0, 0);
  }

  // Shows the Day pane (again), made as the view makes it.
  CDayPane* Show() {
    view->SwitchPane(kDayPaneId);
    QCoreApplication::processEvents();  // the activity picker's posted switch
    return pane();
  }
  // Null while a pane of another kind is current, so grid() tests it before asking for the grid.
  CDayPane* pane() const { return dynamic_cast<CDayPane*>(view->CurrentPane()); }
  CDayWnd* grid() const { return pane() ? pane()->Grid() : nullptr; }
  rectables::CCalBkTable* table() const { return doc->GetTable(); }

  // The stand-ins' views and tables.
  CComponentView* ToDoView() const { return todo ? dynamic_cast<CComponentView*>(todo->View()) : nullptr; }
  CComponentView* AddressView() const {
    return address ? dynamic_cast<CComponentView*>(address->View()) : nullptr;
  }
  rectables::CToDoTable* ToDoTable() const {
    rectables::CToDoTable* table = nullptr;
    // The answer comes back through LPARAM, which carries the address of the local pointer. The
    // send is synchronous, so the local is still there when the view writes to it; without a view
    // the result stays null.
    if (ToDoView()) platform::SendMessage(ToDoView(), 0xBEBE, 0, reinterpret_cast<platform::LPARAM>(&table));
    return table;
  }
  rectables::CAddressTable* AddressTable() const {
    rectables::CAddressTable* table = nullptr;
    if (AddressView())
      platform::SendMessage(AddressView(), WM_DESK_ADDRESSLINK, 0,
                            reinterpret_cast<platform::LPARAM>(&table));
    return table;
  }
  void AddAddress(const QString& last, const QString& first, const QString& phone, int category = 0) {
    rectables::CAddressRecord record(AddressTable());
    // Appending comes before the setters: it gives the record a row to write to.
    AddressTable()->AppendBlankRecord(record);
    record.SetName(last);
    record.SetFirst(first);
    record.SetPhone(1, phone);
    // The same index as in SetPhone above, so the number just stored is the one displayed.
    record.SetDisplayPhone(1);
    record.SetCategoryId(category);
  }
  void AddToDo(const QString& text, int priority, TimeValue due, int category = 0) {
    rectables::CToDoRecord record(ToDoTable());
    ToDoTable()->AppendBlankRecord(record);
    record.SetDescription(text);
    record.SetPriority(priority);
    record.SetDueDate(due);
    record.SetCategoryId(category);
  }
  // The calendar's records, by description.
  QStringList Events() const {
    QStringList out;
    rectables::CCalBkIterator it(table());
    rectables::CCalBkRecord record(table());
    // Any code other than RT_OK ends the walk, so an empty table gives an empty list. One record
    // object is reused for each row, hence the description is taken out at once.
    for (long rc = it.FindFirst(record); rc == rectables::RT_OK; rc = it.FindNext(record))
      out << record.GetDescription();
    return out;
  }

  // Members are built in this order and destroyed in reverse: the environment and the zone and
  // locale guards come before the host and frame and outlast them.
  testsupport::TestEnvironment env;
  testsupport::ZoneGuard zone;
  testsupport::LocaleGuard locale;
  modulehost::TestDeskHost host;
  modulehost::HostFrame frame;
  std::unique_ptr<modulehost::ModuleHost> todo, address;
  std::unique_ptr<CCalbookDoc> doc;
  std::unique_ptr<CCalbookView> view;
};

}  // namespace daypanetest
