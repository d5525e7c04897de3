/*
 * Checks command routing and the link between documents and views without opening a window. The
 * first tests register handlers on a CommandTarget, send it messages through OnCmdMsg or
 * ExecuteCommand, and read the outcome from return values and captured locals. The later ones
 * attach logging views to a Document and compare the log as a whole, so the order in which views
 * are told is checked along with the content. Handlers capture test locals by reference, which
 * works because the targets are not called after those locals are gone.
 */
#include "platform/commands.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/document.h"

namespace {

using namespace platform;

// OnCmdMsg returns whether a handler took the message; what the handler did shows in the ran list.
TEST(CommandTarget, LastHandlerForAnIdWinsAndRangesCoverTheirIds) {
  CommandTarget target;
  std::vector<std::string> ran;
  target.onCommand(32912, [&] { ran.push_back("base save"); });
  // Both ends of the range belong to it: 0xE906 - 0xE900 gives "component 6" below, while 0xE907
  // finds nothing.
  target.onCommandRange(0xE900, 0xE906,
                        [&](uint32_t id) { ran.push_back("component " + std::to_string(id - 0xE900)); });
  target.onCommand(32912, [&] { ran.push_back("derived save"); });

  EXPECT_TRUE(target.OnCmdMsg(32912, CmdMsg::Execute, nullptr));
  EXPECT_TRUE(target.OnCmdMsg(0xE906, CmdMsg::Execute, nullptr));
  EXPECT_FALSE(target.OnCmdMsg(0xE907, CmdMsg::Execute, nullptr));
  EXPECT_EQ(ran, (std::vector<std::string>{"derived save", "component 6"}));

  // Probing finds command handlers without running them; update handlers are not
  // command handlers.
  target.onUpdate(32913, [](CommandUI& ui) { ui.Enable(false); });
  // Emptied so that the last check speaks for the probes alone.
  ran.clear();
  EXPECT_TRUE(target.OnCmdMsg(0xE900, CmdMsg::Probe, nullptr));
  EXPECT_FALSE(target.OnCmdMsg(32913, CmdMsg::Probe, nullptr));
  EXPECT_TRUE(ran.empty());
}

TEST(CommandTarget, UpdateHandlersSetOnlyWhatTheyTouch) {
  CommandTarget target;
  target.onUpdate(32910, [](CommandUI& ui) { ui.SetCheck(1); });
  // For id 32930 this handler disables the command and sets the text "Link 1", since 32930 - 32929
  // is 1.
  target.onUpdateRange(32929, 32949, [](CommandUI& ui) {
    ui.Enable(ui.id() != 32930);
    ui.SetText("Link " + QString::number(ui.id() - 32929));
  });

  CommandUI check(32910);
  EXPECT_TRUE(target.OnCmdMsg(32910, CmdMsg::Update, &check));
  EXPECT_EQ(check.check(), 1);
  // Enabled state and text are optionals: unset means that no handler spoke about them, which
  // differs from being set to false or to an empty text.
  EXPECT_FALSE(check.enabled().has_value());
  EXPECT_FALSE(check.text().has_value());

  CommandUI link(32930);
  EXPECT_TRUE(target.OnCmdMsg(32930, CmdMsg::Update, &link));
  // An unset optional does not compare equal to false, so this also proves that the handler set a
  // value.
  EXPECT_EQ(link.enabled(), false);
  EXPECT_EQ(link.text(), "Link 1");

  CommandUI none(1);
  EXPECT_FALSE(target.OnCmdMsg(1, CmdMsg::Update, &none));
}

TEST(CommandTarget, ADisabledCommandIsNotRun) {
  CommandTarget target;
  bool allowed = false;
  int runs = 0;
  target.onCommand(32913, [&] { ++runs; });
  // Reads allowed at call time, so flipping the variable changes the answer without registering
  // again.
  target.onUpdate(32913, [&](CommandUI& ui) { ui.Enable(allowed); });
  EXPECT_TRUE(ExecuteCommand(&target, 32913));  // taken, but not run
  EXPECT_EQ(runs, 0);
  allowed = true;
  EXPECT_TRUE(ExecuteCommand(&target, 32913));
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(ExecuteCommand(&target, 4242));
  // A null target counts as a command that nobody took.
  EXPECT_FALSE(ExecuteCommand(nullptr, 32913));
}

// Registering while a handler runs can make the handler storage grow and move, so the running
// handler must stay valid. The 64 additions take ids 100 to 163, and calling 163 shows that the
// last one arrived too.
TEST(CommandTarget, HandlerMayRegisterMoreHandlers) {
  CommandTarget target;
  int second = 0;
  target.onCommand(1, [&] {
    for (int i = 0; i < 64; ++i) target.onCommand(uint32_t(100 + i), [&] { ++second; });
  });
  EXPECT_TRUE(target.OnCmdMsg(1, CmdMsg::Execute, nullptr));
  EXPECT_TRUE(target.OnCmdMsg(163, CmdMsg::Execute, nullptr));
  EXPECT_EQ(second, 1);
}

// --- documents ---------------------------------------------------------------------------

struct Veto : HintObject {
  // Set by a view and read by the caller after the round: the hint object carries an answer back.
  int veto = 0;
};

// Writes a line to a log shared by several views for each update it hears. The log is borrowed and
// has to outlive the view.
class RecordingView : public DocumentView {
 public:
  RecordingView(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  void OnUpdate(DocumentView* sender, LPARAM hint, HintObject* object) override {
    log_->push_back(name_ + ":" + std::to_string(hint) + (sender ? " from view" : ""));
    // A dynamic_cast of a null object gives null, so updates without a hint object pass through
    // here unharmed.
    if (auto* v = dynamic_cast<Veto*>(object); v && vetoes) v->veto = 1;
    // Called after the line is logged, so a view that changes the document's view list still shows
    // up in the log itself.
    if (onUpdate) onUpdate();
  }
  bool vetoes = false;
  std::function<void()> onUpdate;

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

TEST(Document, UpdateAllViewsSkipsTheSenderAndCarriesTheHintObject) {
  std::vector<std::string> log;
  Document document;
  RecordingView a("a", &log), b("b", &log), c("c", &log);
  document.AddView(&a);
  document.AddView(&b);
  document.AddView(&c);
  document.AddView(&b);  // once only
  EXPECT_EQ(document.views().size(), 3u);
  EXPECT_EQ(a.GetDocument(), &document);
  EXPECT_EQ(document.firstView(), &a);

  document.UpdateAllViews(&b, 101);
  EXPECT_EQ(log, (std::vector<std::string>{"a:101 from view", "c:101 from view"}));

  log.clear();
  c.vetoes = true;
  Veto veto;
  document.UpdateAllViews(nullptr, 104, &veto);
  EXPECT_EQ(log, (std::vector<std::string>{"a:104", "b:104", "c:104"}));
  EXPECT_EQ(veto.veto, 1);

  // A view that leaves during the round is not told afterwards.
  log.clear();
  // The first view told removes the second in the middle of the round, so the loop has to cope
  // with a view list that shrinks under it.
  a.onUpdate = [&] { document.RemoveView(&b); };
  document.UpdateAllViews(nullptr, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"a:1", "c:1"}));
  EXPECT_EQ(b.GetDocument(), nullptr);
}

TEST(Document, ViewsFollowTheirDocumentAndTheOtherWayRound) {
  std::vector<std::string> log;
  auto first = std::make_unique<Document>();
  Document second;
  // On the heap because DeleteViews at the end of the test disposes of it. The stack views are no
  // longer attached to this document by then, so that call does not reach them.
  auto* view = new RecordingView("v", &log);
  first->AddView(view);
  second.AddView(view);  // a view moves: it belongs to one document
  EXPECT_TRUE(first->views().empty());
  EXPECT_EQ(view->GetDocument(), &second);
  {
    // The inner block ends this view while its document still lives, the opposite order to the
    // orphan further down.
    RecordingView scoped("s", &log);
    second.AddView(&scoped);
  }
  EXPECT_EQ(second.views().size(), 1u);  // a destroyed view left by itself

  RecordingView orphan("o", &log);
  first->AddView(&orphan);
  first.reset();
  EXPECT_EQ(orphan.GetDocument(), nullptr);  // the document went; the view stays

  second.DeleteViews();
  EXPECT_TRUE(second.views().empty());
}

// A document whose file access is a record of the paths it was given, with a switch to make it
// fail.
class FileDocument : public Document {
 public:
  // The comma stores the path first and then yields the result, so a refused open is recorded too.
  bool OnOpenDocument(const QString& path) override { return opened = path, !failSave; }
  bool OnSaveDocument(const QString& path) override {
    saved = path;
    return !failSave;
  }
  QString opened, saved;
  bool failSave = false;
};

TEST(Document, DoSaveKeepsThePathOnlyWhenItWorked) {
  FileDocument document;
  document.SetModifiedFlag();
  EXPECT_FALSE(document.DoSave());  // no path yet
  EXPECT_TRUE(document.IsModified());
  EXPECT_TRUE(document.DoSave("/data/DATE.DAT"));
  EXPECT_EQ(document.saved, "/data/DATE.DAT");
  EXPECT_EQ(document.GetPathName(), "/data/DATE.DAT");
  EXPECT_FALSE(document.IsModified());
  document.SetModifiedFlag();
  document.failSave = true;
  // The path offered to a failed save must not replace the one that last worked, and the document
  // still counts as modified.
  EXPECT_FALSE(document.DoSave("/elsewhere"));
  EXPECT_EQ(document.GetPathName(), "/data/DATE.DAT");
  EXPECT_TRUE(document.IsModified());

  Document plain;  // a document with no data of its own reads and writes nothing
  EXPECT_FALSE(plain.OnOpenDocument("/x"));
  EXPECT_TRUE(plain.OnNewDocument());
}

TEST(Document, ModifiedFlagAndTitleSignalOnlyWhenTheyChange) {
  FileDocument document;
  // The spies are connected before the first change, because they count from their creation.
  QSignalSpy modified(&document, &Document::modifiedChanged);
  QSignalSpy title(&document, &Document::titleChanged);
  document.SetModifiedFlag();
  document.SetModifiedFlag();  // already set: no second signal
  document.SetTitle("DATE.DAT");
  document.SetTitle("DATE.DAT");
  ASSERT_EQ(modified.size(), 1);
  EXPECT_TRUE(modified.at(0).at(0).toBool());
  ASSERT_EQ(title.size(), 1);
  EXPECT_EQ(title.at(0).at(0).toString(), "DATE.DAT");
  // Saving and starting anew clear the flag, and say so.
  EXPECT_TRUE(document.DoSave("/data/DATE.DAT"));
  ASSERT_EQ(modified.size(), 2);
  EXPECT_FALSE(modified.at(1).at(0).toBool());
  document.SetModifiedFlag();
  EXPECT_TRUE(document.OnNewDocument());
  // Four signals by now: set, cleared by the save, set again, cleared by OnNewDocument. The last
  // one is at index 3.
  ASSERT_EQ(modified.size(), 4);
  EXPECT_FALSE(modified.at(3).at(0).toBool());
  document.failSave = true;
  document.SetModifiedFlag();
  EXPECT_FALSE(document.DoSave());  // a failed save leaves the flag set, with no signal
  // The fifth signal is the flag being set just before; the failed save adds none.
  EXPECT_EQ(modified.size(), 5);
}

}  // namespace
