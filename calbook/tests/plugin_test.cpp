// The plug-in loaded by path in the module test host, as the desktop program loads it:
// every export, its document and view in the frame, the data operations, and a second
// InitDLL.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <memory>

#include "deskcore/ui/windowclass.h"
#include "modulehost.h"
#include "platform/document.h"
#include "platform/ui/dialog.h"
#include "platform/ui/doctemplate.h"
#include "platform/ui/propertysheet.h"
#include "platform/ui/view.h"
#include "testsupport/modal.h"
#include "testsupport/testenv.h"

namespace {

class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousLang_ = qgetenv("ORVO_LANG_PATH");
    qputenv("ORVO_LANG_PATH", CALBOOK_TEST_LANG_DIR);
  }
  void TearDown() override {
    if (previousLang_.isNull())
      qunsetenv("ORVO_LANG_PATH");
    else
      qputenv("ORVO_LANG_PATH", previousLang_);
  }
  const QString library = testsupport::builtLibrary(QStringLiteral("libcalbook.so"));
  testsupport::TestEnvironment env;
  modulehost::TestDeskHost desk;
  QByteArray previousLang_;
};

}  // namespace

TEST_F(PluginTest, EveryExportAnswersAsTheProgramExpects) {
  modulehost::HostFrame frame;
  modulehost::ModuleHost host(frame);
  ASSERT_TRUE(host.Load(library, platform::AFX_IDW_PANE_FIRST + 2)) << host.errorString().toStdString();

  QString text = QStringLiteral("unchanged");
  EXPECT_TRUE(host.Text(0, &text));
  EXPECT_EQ(text, QStringLiteral("Date"));
  EXPECT_TRUE(host.Text(1, &text));
  EXPECT_EQ(text, QStringLiteral("Zizu Vore (Test)")) << "the language library's text comes first";
  text = QStringLiteral("unchanged");
  EXPECT_FALSE(host.Text(2, &text));
  EXPECT_EQ(text, QStringLiteral("unchanged"));

  EXPECT_EQ(host.BitmapResource(0), 5133);
  EXPECT_EQ(host.BitmapResource(1), -1);
  QPixmap bitmap;
  EXPECT_TRUE(host.Bitmap(0, &bitmap));
  EXPECT_EQ(bitmap.size(), QSize(24, 24));
  EXPECT_FALSE(host.Bitmap(1, &bitmap));
  EXPECT_EQ(host.Priority(), 2u);
  // The Options sheet's "Zizu Vore" page.
  std::unique_ptr<platform::PropertyPage> page;
  EXPECT_EQ(host.PropertyPage(0, &page), 1);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->caption(), QStringLiteral("Zizu Vore (Test)"));
  EXPECT_NE(page->GetDlgItem(5109), nullptr);
  page.reset();
  EXPECT_EQ(host.PropertyPage(1, &page), 0);

  // The document and the view: the view a child of the frame with the given id.
  ASSERT_NE(host.Document(), nullptr);
  EXPECT_EQ(host.Document()->GetTitle(), QStringLiteral("Zizu Vore (Test)"));
  ASSERT_NE(host.View(), nullptr);
  EXPECT_EQ(platform::controlId(host.View()), int(platform::AFX_IDW_PANE_FIRST + 2));
  EXPECT_TRUE(frame.isAncestorOf(host.View()));
  for (const char* name : {"DateHeader", "DatePicker", "FolderControl", "DayWnd", "WeekWnd", "MonthWnd"})
    EXPECT_TRUE(deskcore::ui::IsWindowClassRegistered(QString::fromLatin1(name))) << name;

  // A second InitDLL finds the classes registered and still succeeds.
  auto init = host.Export<InitDLLFn>(shell::kInitDLLExport);
  ASSERT_NE(init, nullptr);
  platform::DocTemplate* second = nullptr;
  EXPECT_EQ(init(&second, &frame, platform::AFX_IDW_PANE_FIRST + 5), 1);
  ASSERT_NE(second, nullptr);
  std::unique_ptr<platform::DocTemplate> owned(second);  // InitDLL hands the template over
  EXPECT_EQ(second->documents().size(), 1u);
  owned.reset();
  EXPECT_EQ(init(nullptr, &frame, 0), 0) << "no place for the template";
  auto term = host.Export<TermDLLFn>(shell::kTermDLLExport);
  ASSERT_NE(term, nullptr);

  // The data: opened, saved, saved and reloaded around a Vexlink operation.
  const QString data = env.path(QStringLiteral("Tester/Calbook/DATE.DAT"));
  EXPECT_TRUE(host.OpenData(data));
  host.Activate();
  EXPECT_EQ(frame.GetActiveView(), host.View());
  EXPECT_NE(frame.commandPosition(frame.subMenu(1), 6697), -1) << "the module's Edit items are merged";
  EXPECT_TRUE(host.VexlinkSave());
  EXPECT_TRUE(QFile::exists(data));
  EXPECT_TRUE(host.VexlinkReload());
  host.Unload();
  for (const char* name : {"DateHeader", "FolderControl", "DayWnd", "WeekWnd", "MonthWnd"})
    EXPECT_FALSE(deskcore::ui::IsWindowClassRegistered(QString::fromLatin1(name))) << name;
}

TEST_F(PluginTest, LoadsAgainAfterItWasUnloaded) {
  for (int round = 0; round < 2; ++round) {
    modulehost::HostFrame frame;
    modulehost::ModuleHost host(frame);
    ASSERT_TRUE(host.Load(library)) << round;
    EXPECT_TRUE(deskcore::ui::IsWindowClassRegistered(QStringLiteral("DateHeader")));
    QWidget parent;
    EXPECT_NE(deskcore::ui::CreateWindowOfClass(QStringLiteral("DateHeader"), &parent), nullptr);
  }
}

// The commands that need the calendar's dialogs open them in the loaded module: none of
// them beeps for a missing dialog.
TEST_F(PluginTest, CommandsOpenTheCalendarsDialogs) {
  modulehost::HostFrame frame;
  modulehost::ModuleHost host(frame);
  ASSERT_TRUE(host.Load(library)) << host.errorString().toStdString();
  ASSERT_TRUE(host.OpenData(env.path(QStringLiteral("Tester/Calbook/DATE.DAT"))));
  host.Activate();
  frame.resize(900, 700);
  frame.show();
  QCoreApplication::sendPostedEvents();
  struct Case {
    uint32_t command;
    const char* title;
  };
  // New Event (6697) and Purge Events (6685) are modal: each opens and is cancelled.
  const Case modal[] = {{6697, "Edit Event"}, {6685, "Purge Events"}};
  for (const Case& c : modal) {
    QString seen;
    testsupport::onNextModal([&seen](QWidget* m) {
      seen = m->windowTitle();
      m->close();
    });
    EXPECT_TRUE(frame.ExecuteCommand(c.command)) << c.title;
    EXPECT_EQ(seen, QString::fromLatin1(c.title));
  }
  // Find (57636) opens the modeless find dialog.
  EXPECT_TRUE(frame.ExecuteCommand(57636));
  QWidget* find = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == QStringLiteral("Zizu Vore Find")) find = w;
  ASSERT_NE(find, nullptr);
  find->close();
  host.Unload();
}
