/*
 * Runs the window framework as a program would: an application with document templates, a frame
 * with menus, toolbar and status panes, and views inside it. Commands enter by menu, button, key
 * or message and travel from the active view to its document, the frame and the application;
 * update requests take a similar path and change how the elements look. Most tests build a World
 * and read handler effects or a shared log. Updates asked for directly act at once, while
 * requested ones need the event loop, so those tests process events before they look. Ownership
 * and the order of teardown are checked as well.
 */
#include "platform/ui/framework.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "platform/messagebox.h"
#include "platform/resources.h"
#include "platform/ui/dialog.h"
#include "testsupport/render.h"

namespace {

using namespace platform;

// The same number ties together a handler, its menu item or button, its status pane and its string
// entry.
constexpr uint32_t kSaveAll = 32912;
constexpr uint32_t kShowPrivate = 32910;
constexpr uint32_t kOptions = 32913;
constexpr uint32_t kNewItem = 32923;
constexpr uint32_t kPaneCount = 32927;
constexpr uint32_t kArchivePane = 20166;

// A command's text has two parts split by the newline: the prompt for the status bar, then the
// tooltip. The pane texts are mostly or wholly blanks, yet the pane made from such an entry must
// still get a width.
const StringEntry kStrings[] = {
    {AFX_IDS_IDLEMESSAGE, "Ready"},
    {kSaveAll, "Save the data of every module\nSave All"},
    {kPaneCount, "           of           "},
    {kArchivePane, "                    "},
};

using Log = std::vector<std::string>;

// Logs opening and clearing under its name. The log is borrowed and must outlive the document,
// which still writes to it while being deleted.
class TestDocument : public Document {
 public:
  TestDocument(std::string name, Log* log) : name_(std::move(name)), log_(log) {}
  bool OnOpenDocument(const QString& path) override {
    // Logged before the result is decided, so failed attempts appear in the log too.
    log_->push_back(name_ + ":open " + path.toStdString());
    return !failOpen;
  }
  void DeleteContents() override { log_->push_back(name_ + ":delete contents"); }
  bool failOpen = false;

 private:
  std::string name_;
  Log* log_;
};

// Logs what the frame and the document tell it, so that the tests can compare the order of calls
// across views.
class TestView : public View {
 public:
  TestView(std::string name, Log* log) : name_(std::move(name)), log_(log) {}
  void OnInitialUpdate() override { log_->push_back(name_ + ":initial update"); }
  void OnUpdate(DocumentView*, LPARAM hint, HintObject*) override {
    log_->push_back(name_ + ":update " + std::to_string(hint));
  }
  void OnActivateView(bool activate, View* on, View* off) override {
    // "(me)" marks the view being turned on, and " from other" says that a different view was
    // active before. A deactivated view gets neither mark in the log expected below.
    log_->push_back(name_ + (activate ? ":activate" : ":deactivate") + (on == this ? " (me)" : "") +
                    (off && off != this ? " from other" : ""));
    View::OnActivateView(activate, on, off);
  }
  std::string name() const { return name_; }

 private:
  std::string name_;
  Log* log_;
};

struct TestApp : Application {};

// A frame with two modules, each a template with one document and one view.
struct World {
  // The strings are registered before the body runs, so prompts and tooltips can be looked up
  // while the menus and buttons are made.
  World() : strings("framework test", kStrings) {
    frame = new FrameWindow;
    app.setMainWindow(frame);
    for (int i = 0; i < 2; ++i) {
      const std::string name = i == 0 ? "calendar" : "expense";
      // The application owns the template; t is a plain pointer, good as long as the application
      // keeps the template.
      DocTemplate* t = app.AddDocTemplate(std::make_unique<DocTemplate>(
          5000 + i, [this, name] { return std::make_unique<TestDocument>(name + " doc", &log); },
          [this, name, made = 0]() mutable {
            // The counter lives in the closure, hence mutable: the first view is "calendar view",
            // the next one from the same template "calendar view 2".
            return std::make_unique<TestView>(name + " view" + (made++ ? " 2" : ""), &log);
          }));
      // The cast holds because the factory above makes no other type.
      documents[i] = static_cast<TestDocument*>(t->CreateNewDocument());
      views[i] = static_cast<TestView*>(t->CreateView(documents[i], frame, int(AFX_IDW_PANE_FIRST + i)));
      templates[i] = t;
    }
    frame->setIndicators({ID_SEPARATOR, kPaneCount});
    file = frame->addMenu("&File");
    saveAll = frame->addCommand(file, "&Save All\tCtrl+S", kSaveAll);
    frame->addCommand(file, "&Options...", kOptions);
    view = frame->addMenu("&View");
    showPrivate = frame->addCommand(view, "&Show Private Records", kShowPrivate);
    toolbar = frame->addToolBar("Standard");
    // Saving has two elements, a menu item and a button, so updates can be checked on both. New
    // Item gets no handler, which shows what becomes of a command nobody answers.
    saveButton = frame->addToolbarCommand(toolbar, kSaveAll, QIcon());
    newButton = frame->addToolbarCommand(toolbar, kNewItem, QIcon(), "New Item");
  }
  // The frame goes first and takes the views inside it along, while the application, and with it
  // the documents, is still alive.
  ~World() { delete frame; }

  // Declared first and so destroyed last: documents still log while the application member is
  // being destroyed.
  Log log;
  ResourceModule strings;
  TestApp app;
  FrameWindow* frame = nullptr;
  DocTemplate* templates[2] = {};
  TestDocument* documents[2] = {};
  TestView* views[2] = {};
  QMenu* file = nullptr;
  QMenu* view = nullptr;
  QAction* saveAll = nullptr;
  QAction* showPrivate = nullptr;
  QToolBar* toolbar = nullptr;
  QAction* saveButton = nullptr;
  QAction* newButton = nullptr;
};

// Handlers for one id sit at several levels, and the entry that appears in ran tells which level
// answered.
TEST(Framework, CommandsGoThroughViewDocumentFrameAndApplication) {
  World w;
  w.frame->SetActiveView(w.views[0]);
  Log ran;
  w.app.onCommand(kSaveAll, [&] { ran.push_back("app"); });
  w.frame->onCommand(kSaveAll, [&] { ran.push_back("frame"); });
  w.documents[0]->onCommand(kSaveAll, [&] { ran.push_back("calendar doc"); });
  w.views[0]->onCommand(kSaveAll, [&] { ran.push_back("calendar view"); });
  w.documents[1]->onCommand(kSaveAll, [&] { ran.push_back("expense doc"); });

  // View, document, frame and application could all answer here; the view comes first.
  EXPECT_TRUE(w.frame->ExecuteCommand(kSaveAll));
  w.frame->SetActiveView(w.views[1]);
  // The expense view has no handler, so its own document is next. The calendar document, though it
  // has one, is not on the route.
  EXPECT_TRUE(w.frame->ExecuteCommand(kSaveAll));  // the other module's document answers
  w.frame->SetActiveView(nullptr);
  EXPECT_TRUE(w.frame->ExecuteCommand(kSaveAll));  // no view: the frame
  w.frame->onCommand(kSaveAll, nullptr);           // (an empty handler does not count)
  w.frame->onCommandRange(kSaveAll, kSaveAll, {});
  EXPECT_EQ(ran, (Log{"calendar view", "expense doc", "frame"}));

  // The menu item, the toolbar button and a WM_COMMAND (sent or posted) run it too.
  ran.clear();
  w.frame->SetActiveView(w.views[0]);
  w.saveAll->trigger();
  w.saveButton->trigger();
  // The command id travels in the low word of wParam. The sent message runs the handler during the
  // call, the posted one not until the events are processed below.
  SendMessage(w.frame, WM_COMMAND, MAKEWPARAM(uint16_t(kSaveAll), 0), 0);
  PostMessage(mainWindowTarget(), WM_COMMAND, kSaveAll, 0);
  QCoreApplication::processEvents();
  // One entry for each source: menu item, button, sent message, posted message.
  EXPECT_EQ(ran, (Log{"calendar view", "calendar view", "calendar view", "calendar view"}));
}

TEST(Framework, UpdateHandlersEnableCheckAndRetitleMenusButtonsAndPanes) {
  World w;
  w.frame->SetActiveView(w.views[0]);
  bool privateShown = true;
  int saves = 0;
  bool canSave = false;
  w.app.onCommand(kSaveAll, [&] { ++saves; });
  // The update handler sits on the view and the command handler on the application: the two are
  // looked up separately, so a view can disable a command that is run elsewhere.
  w.views[0]->onUpdate(kSaveAll, [&](CommandUI& ui) { ui.Enable(canSave); });
  w.frame->onUpdate(kShowPrivate, [&](CommandUI& ui) { ui.SetCheck(privateShown ? 1 : 0); });
  w.frame->onCommand(kShowPrivate, [&] { privateShown = !privateShown; });
  w.views[0]->onUpdate(kPaneCount, [](CommandUI& ui) { ui.SetText("3 of 12"); });
  w.views[1]->onUpdate(kPaneCount, [](CommandUI& ui) { ui.SetText("1 of 2"); });
  w.views[1]->onUpdate(kOptions, [](CommandUI& ui) { ui.SetText("&Options for Expense..."); });

  w.frame->updateCommandUI();
  EXPECT_FALSE(w.saveAll->isEnabled());
  EXPECT_FALSE(w.saveButton->isEnabled());
  EXPECT_TRUE(w.showPrivate->isChecked());
  EXPECT_EQ(w.frame->indicatorPane(kPaneCount)->text(), "3 of 12");
  // No handler anywhere: disabled while the frame disables such commands ...
  EXPECT_FALSE(w.newButton->isEnabled());
  // ... and left alone when it does not.
  w.frame->setAutoMenuEnable(false);
  // Enabled by hand because the update above switched it off; otherwise being left alone could not
  // be told from being disabled again.
  w.newButton->setEnabled(true);
  w.frame->updateCommandUI();
  EXPECT_TRUE(w.newButton->isEnabled());

  // A disabled command does not run, from any source.
  w.saveAll->setEnabled(true);  // even when the element was not updated yet
  // A disabled QAction ignores trigger() by itself. With the item enabled, the stop has to come
  // from the update handler being asked before the command runs.
  w.saveAll->trigger();
  // True although nothing ran: a disabled command still counts as taken.
  EXPECT_TRUE(w.frame->ExecuteCommand(kSaveAll));
  SendMessage(w.frame, WM_COMMAND, kSaveAll, 0);
  EXPECT_EQ(saves, 0);
  canSave = true;
  EXPECT_TRUE(w.frame->ExecuteCommand(kSaveAll));
  EXPECT_EQ(saves, 1);

  // The handler turns privateShown to false, and the tick then follows from that variable at the
  // next update.
  w.showPrivate->trigger();
  w.frame->updateMenu(w.view);
  EXPECT_FALSE(w.showPrivate->isChecked());

  // Switching modules switches whose handlers answer.
  w.frame->SetActiveView(w.views[1]);
  w.frame->updateCommandUI();
  EXPECT_EQ(w.frame->indicatorPane(kPaneCount)->text(), "1 of 2");
  // Looked up by id, since the text is the very thing that changed.
  EXPECT_EQ(w.frame->findCommand(w.file, kOptions)->text(), "&Options for Expense...");
  EXPECT_TRUE(w.saveAll->isEnabled());  // the expense view has no update handler for it

  // A requested update comes on its own once the event loop runs.
  canSave = false;
  w.frame->SetActiveView(w.views[0]);
  // This merely asks for an update; the button and the pane change while the events are processed.
  w.frame->requestCommandUIUpdate();
  QCoreApplication::processEvents();
  EXPECT_FALSE(w.saveButton->isEnabled());
  EXPECT_EQ(w.frame->indicatorPane(kPaneCount)->text(), "3 of 12");
}

// A requested update (after the person did something, or the program asked) brings what
// is on screen up to date: the toolbars, the panes and a menu that is open. A closed
// menu's handlers are not run then (some ask the whole data); it is brought up to date as
// it opens.
TEST(Framework, ARequestedUpdateReachesWhatIsShownAndAClosedMenuWhenItOpens) {
  World w;
  w.frame->SetActiveView(w.views[0]);
  // Works off updates still pending from the setup, so that they cannot run the handlers
  // registered below and spoil the counts.
  QCoreApplication::processEvents();
  bool canSave = true;
  int menuAsked = 0;
  w.views[0]->onUpdate(kSaveAll, [&](CommandUI& ui) { ui.Enable(canSave); });
  w.views[0]->onUpdate(kShowPrivate, [&](CommandUI& ui) {
    ++menuAsked;
    ui.SetCheck(1);
  });
  // The pane text depends on canSave too, so one flag shows whether panes and buttons were
  // refreshed together.
  w.views[0]->onUpdate(kPaneCount, [&](CommandUI& ui) { ui.SetText(canSave ? "1 of 2" : "2 of 2"); });

  canSave = false;
  w.frame->requestCommandUIUpdate();
  QCoreApplication::processEvents();
  EXPECT_FALSE(w.saveButton->isEnabled());
  EXPECT_EQ(w.frame->indicatorPane(kPaneCount)->text(), "2 of 2");
  // The button with the same id has already changed, so the two may differ until the menu opens.
  EXPECT_TRUE(w.saveAll->isEnabled()) << "a closed menu waits until it opens";
  EXPECT_EQ(menuAsked, 0);
  EXPECT_FALSE(w.showPrivate->isChecked());

  // Opening the menu brings its items up to date.
  w.frame->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.frame));
  // popup() returns at once, unlike exec(), so the test can go on while the menu stays open.
  w.file->popup(w.frame->mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.file));
  EXPECT_FALSE(w.saveAll->isEnabled());
  // While it is open, a requested update reaches it too, and leaves the closed one alone.
  canSave = true;
  w.frame->requestCommandUIUpdate();
  QCoreApplication::processEvents();
  EXPECT_TRUE(w.saveAll->isEnabled());
  EXPECT_TRUE(w.saveButton->isEnabled());
  // Show Private Records is in the View menu, which has stayed closed so far, so its handler must
  // not have been asked.
  EXPECT_EQ(menuAsked, 0);
  w.file->hide();
  w.view->popup(w.frame->mapToGlobal(QPoint(60, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.view));
  // At least one, because updates that arrive while the menu is open may ask again.
  EXPECT_GE(menuAsked, 1);
  EXPECT_TRUE(w.showPrivate->isChecked());
  w.view->hide();
  QCoreApplication::processEvents();

  // Asked directly, every element is brought up to date, closed menus too.
  canSave = false;
  // The count so far is not fixed, so the last check measures from here.
  const int before = menuAsked;
  w.frame->updateCommandUI();
  EXPECT_FALSE(w.saveAll->isEnabled());
  EXPECT_FALSE(w.saveButton->isEnabled());
  // Exactly one more, as this command has a single element, the menu item.
  EXPECT_EQ(menuAsked, before + 1);
}

TEST(Framework, MenuItemsAreInsertedFoundAndRemovedByCommandId) {
  World w;
  QMenu* file = w.frame->subMenu(0);
  ASSERT_EQ(file, w.file);
  // The World has two menus, at 0 and 1; an index past them gives null.
  EXPECT_EQ(w.frame->subMenu(2), nullptr);
  EXPECT_EQ(w.frame->commandPosition(file, kOptions), 1);
  // Options is at 1, so the new item takes that place and Options moves to 2. The separator then
  // goes in at 1 and pushes both down: Save All 0, separator 1, Open Current 2, Options 3, with
  // Exit appended at 4.
  w.frame->insertCommand(file, w.frame->commandPosition(file, kOptions), "Open &Current", 32922);
  w.frame->insertSeparator(file, 1);
  w.frame->insertCommand(file, 99, "E&xit", ID_APP_EXIT);  // past the end: appended
  QStringList texts;
  for (QAction* a : file->actions()) texts << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(texts, (QStringList{"&Save All\tCtrl+S", "-", "Open &Current", "&Options...", "E&xit"}));
  EXPECT_EQ(FrameWindow::commandIdOf(file->actions()[2]), 32922u);
  EXPECT_TRUE(w.frame->removeCommand(file, 32922));
  // Removing an id that is no longer there reports false and changes nothing.
  EXPECT_FALSE(w.frame->removeCommand(file, 32922));
  EXPECT_EQ(w.frame->findCommand(file, 32922), nullptr);
  // With Open Current gone, Exit moves from 4 to 3; separators count as positions.
  EXPECT_EQ(w.frame->commandPosition(file, ID_APP_EXIT), 3);
}

TEST(Framework, StatusBarPanesPromptsAndAccelerators) {
  World w;
  w.frame->SetActiveView(w.views[0]);
  EXPECT_EQ(w.frame->messageText(), "Ready");
  // The prompt is the part of the string before the newline, the tooltip on the button the part
  // after it.
  EXPECT_EQ(w.frame->GetMessageString(kSaveAll), "Save the data of every module");
  EXPECT_EQ(w.saveButton->toolTip(), "Save All");
  // Emits the action's hovered signal, as pointing at the item would.
  w.saveAll->hover();
  EXPECT_EQ(w.frame->messageText(), "Save the data of every module");

  // Archive mode's panes: the message stays, the new pane is there.
  w.frame->setIndicators({ID_SEPARATOR, kArchivePane, kPaneCount});
  EXPECT_EQ(w.frame->messageText(), "Save the data of every module");
  ASSERT_NE(w.frame->indicatorPane(kArchivePane), nullptr);
  // The text of this pane is nothing but blanks, yet it has to take up room.
  EXPECT_GT(w.frame->indicatorPane(kArchivePane)->minimumWidth(), 0);
  w.frame->setIndicators({ID_SEPARATOR, kPaneCount});
  // A pane missing from the new list is gone, and looking it up gives null.
  EXPECT_EQ(w.frame->indicatorPane(kArchivePane), nullptr);

  int components = 0;
  // Adds the place of the component counted from one, so the sum tells which keys arrived.
  w.frame->onCommandRange(0xE900, 0xE906, [&](uint32_t id) { components += int(id - 0xE900) + 1; });
  // The function key codes are consecutive, so F2 to F8 map to 0xE900 to 0xE906. F3 is i = 1 and
  // adds 2, F8 is i = 6 and adds 7.
  for (int i = 0; i < 7; ++i) w.frame->addAccelerator(QKeySequence(Qt::Key_F2 + i), 0xE900 + i);
  w.frame->show();
  w.frame->activateWindow();
  // Shortcuts fire in the active window, so the keys must not be sent before this.
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.frame));
  QTest::keyClick(w.frame, Qt::Key_F3);
  QTest::keyClick(w.frame, Qt::Key_F8);
  EXPECT_EQ(components, 2 + 7);
  testsupport::renderWidget(w.frame, "platform_frame");
}

TEST(Framework, ViewsActivateOneAtATimeAndHearTheirDocument) {
  World w;
  EXPECT_EQ(w.views[0]->GetParentFrame(), w.frame);
  EXPECT_EQ(controlId(w.views[1]), int(AFX_IDW_PANE_FIRST + 1));
  EXPECT_EQ(w.frame->clientArea()->count(), 2);
  // Creating views activates none of them; that is left to SetActiveView.
  EXPECT_EQ(w.frame->GetActiveView(), nullptr);

  w.frame->SetActiveView(w.views[0]);
  w.frame->SetActiveView(w.views[1]);
  // The old view is told to leave before the new one is told to enter. The log starts with the
  // first activation, so building the World has told the views nothing.
  EXPECT_EQ(w.log, (Log{"calendar view:activate (me)", "calendar view:deactivate",
                        "expense view:activate (me) from other"}));
  EXPECT_EQ(w.frame->GetActiveDocument(), w.documents[1]);
  EXPECT_EQ(w.frame->clientArea()->currentWidget(), w.views[1]);
  EXPECT_TRUE(w.views[0]->isHidden());

  w.log.clear();
  // Makes the view active without calling OnActivateView on either view.
  w.frame->SetActiveView(w.views[0], /*notify=*/false);
  EXPECT_TRUE(w.log.empty());

  // A second view of the calendar document hears what the first changes.
  auto* second = static_cast<TestView*>(w.templates[0]->CreateView(w.documents[0], w.frame, 0xE910));
  EXPECT_EQ(second->name(), "calendar view 2");
  // The first view is the sender and is skipped, and the expense view hangs on another document,
  // so one entry is left.
  w.documents[0]->UpdateAllViews(w.views[0], 102);
  EXPECT_EQ(w.log, (Log{"calendar view 2:update 102"}));

  // The active view going away leaves the frame without one.
  delete w.views[0];
  // The deleted view was the active one, so the frame must drop its pointer rather than keep one
  // to freed memory.
  EXPECT_EQ(w.frame->GetActiveView(), nullptr);
  EXPECT_EQ(w.documents[0]->views().size(), 1u);
}

TEST(Framework, TheFrameFollowsItsActiveDocumentWithoutBeingAsked) {
  World w;
  w.frame->setWindowTitle("Orvo Desktop");
  // Each lambda captures its document pointer by value, so it keeps its own document after the
  // loop variable is gone.
  for (Document* doc : w.documents)
    doc->onUpdate(kSaveAll, [doc](CommandUI& ui) { ui.Enable(doc->IsModified()); });
  w.frame->onCommand(kSaveAll, [] {});
  w.frame->SetActiveView(w.views[0]);
  w.frame->updateCommandUI();
  EXPECT_FALSE(w.saveButton->isEnabled());
  EXPECT_EQ(w.frame->windowTitle(), "Orvo Desktop") << "no document title: the window keeps its own";

  // The flag turns: the Save button follows as soon as the event loop runs.
  w.documents[0]->SetModifiedFlag();
  // The button follows through a queued update, so the test has to run the event loop. The title
  // and the modified mark further down are read without waiting and must change at once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.saveButton->isEnabled(); }));
  w.documents[0]->SetTitle("Calendar");
  const QString caption = applicationCaption();
  // "[*]" is where Qt shows its mark for a modified window. The program's caption may be empty
  // here, and then the separator is left out too.
  EXPECT_EQ(w.frame->windowTitle(), caption.isEmpty() ? "Calendar[*]" : "Calendar[*] - " + caption);
  EXPECT_TRUE(w.frame->isWindowModified());
  w.documents[0]->SetModifiedFlag(false);
  EXPECT_FALSE(w.frame->isWindowModified());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !w.saveButton->isEnabled(); }));

  // Another view active: the frame follows its document, and no longer the first one.
  w.frame->SetActiveView(w.views[1]);
  w.documents[1]->SetTitle("Expense");
  EXPECT_TRUE(w.frame->windowTitle().startsWith("Expense[*]"));
  w.documents[0]->SetTitle("Calendar again");
  w.documents[0]->SetModifiedFlag();
  // The first document has changed both its title and its flag, and neither may show while the
  // second one is active.
  EXPECT_TRUE(w.frame->windowTitle().startsWith("Expense[*]"));
  EXPECT_FALSE(w.frame->isWindowModified());
}

// Works without an Application object: the template owns the documents, while the frame is deleted
// by hand at the end.
TEST(Framework, TemplatesOpenDocumentsAndCloseThemWithTheirViews) {
  Log log;
  auto t = std::make_unique<DocTemplate>(
      5100, [&] { return std::make_unique<TestDocument>("doc", &log); },
      [&] { return std::make_unique<TestView>("view", &log); });
  auto* frame = new FrameWindow;
  Document* doc = t->CreateNewDocument();
  EXPECT_EQ(doc->GetDocTemplate(), t.get());
  // A QPointer turns null when the view is deleted, which lets the test see that deletion further
  // down; a plain pointer would dangle.
  QPointer<View> view = t->CreateView(doc, frame, 0xE900);
  EXPECT_EQ(view->parentWidget(), frame->clientArea());

  // Opening reads into the document the template already has instead of making a second one, and
  // its view gets an initial update after the read worked.
  EXPECT_EQ(t->OpenDocumentFile("/root/Ann/calbook/DATE.DAT"), doc);  // the same document
  EXPECT_EQ(doc->GetPathName(), "/root/Ann/calbook/DATE.DAT");
  EXPECT_EQ(log, (Log{"doc:open /root/Ann/calbook/DATE.DAT", "view:initial update"}));

  log.clear();
  static_cast<TestDocument*>(doc)->failOpen = true;
  // Set so that the later check of IsModified proves that starting a new document clears the flag.
  doc->SetModifiedFlag();
  EXPECT_EQ(t->OpenDocumentFile("/broken"), nullptr);
  EXPECT_EQ(doc->GetPathName(), "/root/Ann/calbook/DATE.DAT");  // kept
  // No initial update after a failed open: the view is not told of data that did not arrive.
  EXPECT_EQ(log, (Log{"doc:open /broken"}));

  log.clear();
  // An empty path asks for a new document: the same object is cleared, loses its path and its
  // modified flag, and its view is set up again.
  EXPECT_EQ(t->OpenDocumentFile({}), doc);  // a new document
  EXPECT_TRUE(doc->GetPathName().isEmpty());
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(log, (Log{"doc:delete contents", "view:initial update"}));

  // Deleting the template (as the shell does for a module that failed) takes the
  // documents and their views along.
  log.clear();
  t.reset();
  EXPECT_TRUE(view.isNull());
  // The entry comes from the override in TestDocument, so the contents are cleared before the
  // derived part is destroyed; a virtual call from the base destructor would not reach it.
  EXPECT_EQ(log, (Log{"doc:delete contents"}));
  EXPECT_EQ(frame->clientArea()->count(), 0);
  delete frame;
}

TEST(Framework, ApplicationRunsItsStartAndEnd) {
  struct Refusing : Application {
    bool InitInstance() override { return false; }
    // Records the code and answers a different one, which shows whose value Run returns: code 1
    // becomes 41.
    int ExitInstance(int code) override { return exits.push_back(code), 40 + code; }
    std::vector<int> exits;
  };
  {
    Refusing refusing;
    // The object registers itself as the current application when it is constructed; after the
    // block the pointer is null again.
    EXPECT_EQ(Application::instance(), &refusing);
    EXPECT_EQ(refusing.Run(), 41);  // the event loop never ran
    EXPECT_EQ(refusing.exits, std::vector<int>{1});
  }
  EXPECT_EQ(Application::instance(), nullptr);

  struct Quick : Application {
    bool InitInstance() override {
      // Queued because exit() has no effect before the event loop has started. The timer fires
      // once it runs, and the code 5 comes back from Run.
      QTimer::singleShot(0, [] { QCoreApplication::exit(5); });
      return true;
    }
  } quick;
  EXPECT_EQ(quick.Run(), 5);
  // No main window has been set yet, so messages have no default target.
  EXPECT_EQ(mainWindowTarget(), nullptr);

  // A program whose templates come from plug-ins deletes them before it lets the
  // plug-ins go: the documents and views go with them, and the application owns none.
  Log log;
  QPointer<FrameWindow> host = new FrameWindow;
  DocTemplate* plugged = quick.AddDocTemplate(std::make_unique<DocTemplate>(
      5200, [&] { return std::make_unique<TestDocument>("plugged", &log); },
      [&] { return std::make_unique<TestView>("plugged view", &log); }));
  QPointer<View> pluggedView = plugged->CreateView(plugged->CreateNewDocument(), host, 0xE900);
  // Called while the host frame still lives, so the view vanishes because its document goes and
  // not because its parent was deleted.
  quick.DeleteDocTemplates();
  EXPECT_TRUE(quick.docTemplates().empty());
  EXPECT_TRUE(pluggedView.isNull());
  EXPECT_EQ(log, (Log{"plugged:delete contents"}));
  delete host;

  // Declared after the application and so destroyed before it.
  FrameWindow frame;
  quick.setMainWindow(&frame);
  EXPECT_EQ(quick.mainWindow(), &frame);
  EXPECT_EQ(mainWindowTarget(), &frame);
}

}  // namespace
