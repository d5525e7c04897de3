// The Update Frequency dialog on its own: the next update for each frequency, the
// switched-off box and the forced-update notice; the Modify dialog's Change Mapping rule;
// the open-file dialog of a link's file; the list of links when it is empty.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "controls.h"
#include "frequencydlg.h"
#include "ids.h"
#include "linkfile.h"
#include "listbox.h"
#include "modifydlg.h"
#include "platform/localtime.h"
#include "platform/ui/dialog.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"
#include "testsupport/testenv.h"
#include "testsupport/zoneguard.h"

using namespace filelinker::wizard;

using wizardtest::control;
using wizardtest::tick;

namespace {

// Holds a dialog whose members are filled before DoModal(), as the dialog takes its starting state
// from them. Tests read the same members afterwards to see what OK or Cancel left.
struct FrequencyDialog {
  explicit FrequencyDialog(int frequency, int force = 0, int disabled = 0) {
    dialog.m_nFrequency = frequency;
    dialog.m_bForceUpdate = force;
    dialog.m_bDisabled = disabled;
    dialog.m_strCategory = "Phones";
    // The expected dates count from this day: daily gives Thursday the 6th, weekly the coming
    // Sunday the 9th rather than the 12th, and monthly the first of February rather than the 5th.
    dialog.m_timeLastUpdate = platform::makeLocal(2000, 1, 5, 15);  // a Wednesday
  }
  // Runs it; `act` works on the open dialog.
  int run(const std::function<void(QWidget*)>& act) {
    // DoModal() blocks until the dialog closes, so the handler must be waiting beforehand.
    testsupport::onNextModal([&act](QWidget* window) { act(window); });
    return dialog.DoModal();
  }
  CFLnkFrequencyDlg dialog{nullptr};
};

}  // namespace

// The label follows each click at once, while the members change only with OK; the two dialogs
// show Cancel and OK in turn.
TEST(FrequencyDialog, ShowsTheNextUpdateOfTheFrequencyClicked) {
  testsupport::TestEnvironment env;
  // A fixed zone keeps the local dates the same on every machine.
  testsupport::ZoneGuard zone("Europe/Berlin");
  FrequencyDialog f(SubFreqMonthly);
  const int result = f.run([](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Update Frequency");
    EXPECT_EQ(control<QLabel>(dialog, IDC_CATEGORY_NAME)->text(), "Phones");
    EXPECT_TRUE(control<QRadioButton>(dialog, IDC_MONTHLY)->isChecked());
    auto* next = control<QLabel>(dialog, IDC_NEXT_UPDATE);
    // A date is shown with a leading blank; the sentence for automatic updates below has none.
    EXPECT_EQ(next->text(), " Tuesday, February 01, 2000");
    testsupport::renderWidget(dialog, "filelink_dialog131");
    const struct {
      int id;
      const char* text;
    } clicks[] = {{IDC_DAILY, " Thursday, January 06, 2000"},
                  {IDC_WEEKLY, " Sunday, January 09, 2000"},
                  {IDC_AUTOMATIC, "When the external file is modified."}};
    for (const auto& click : clicks) {
      tick(control<QRadioButton>(dialog, click.id));
      EXPECT_EQ(next->text(), click.text);
    }
    static_cast<platform::Dialog*>(dialog)->reject();
  });
  // Cancel leaves the members as they were given.
  EXPECT_EQ(result, platform::IDCANCEL);
  // Automatic was the last button clicked, so finding Monthly here shows that Cancel drops the
  // clicks.
  EXPECT_EQ(f.dialog.m_nFrequency, SubFreqMonthly);

  FrequencyDialog daily(SubFreqMonthly);
  daily.run([](QWidget* dialog) {
    tick(control<QRadioButton>(dialog, IDC_DAILY));
    static_cast<platform::Dialog*>(dialog)->accept();
  });
  EXPECT_EQ(daily.dialog.m_nFrequency, SubFreqDaily);
}

TEST(FrequencyDialog, TheSwitchedOffBoxTakesTheScheduleWithIt) {
  testsupport::TestEnvironment env;
  // The last argument opens the dialog switched off.
  FrequencyDialog f(SubFreqDaily, 0, 1);
  f.run([](QWidget* dialog) {
    // Counting the enabled controls shows that they switch together: the result has to be 0 or all
    // 8, nothing between.
    const int schedule[] = {
        IDC_FORCE,           IDC_AUTOMATIC,         IDC_DAILY,      IDC_WEEKLY, IDC_MONTHLY,
        IDC_FREQUENCY_GROUP, IDC_NEXT_UPDATE_LABEL, IDC_NEXT_UPDATE};
    auto enabled = [&] {
      int count = 0;
      for (int id : schedule) count += platform::findControl(dialog, id)->isEnabled() ? 1 : 0;
      return count;
    };
    EXPECT_EQ(enabled(), 0);
    auto* disable = control<QCheckBox>(dialog, IDC_DISABLE);
    tick(disable);
    EXPECT_EQ(enabled(), 8);
    tick(disable);
    EXPECT_EQ(enabled(), 0);
    // The box opened ticked, so this third click leaves it clear, and OK must store 0.
    tick(disable);
    static_cast<platform::Dialog*>(dialog)->accept();
  });
  EXPECT_EQ(f.dialog.m_bDisabled, 0);
}

// The notice needs three things at OK: the force box is ticked, the link was not forced when the
// dialog opened, and the link is switched on. Each case without a notice lacks at least one of
// them.
TEST(FrequencyDialog, ForcingAnUpdateIsAnnouncedOnlyWhenTheLinkWasNotForcedBefore) {
  testsupport::TestEnvironment env;
  struct Case {
    const char* name;
    int forcedBefore;
    int disabled;
    // Two clicks bring the box back to its starting state: still ticked for a link forced before,
    // still clear for one that was not.
    int clicks;  // on the force box
    bool notice;
  } cases[] = {
      {"forced now", 0, 0, 1, true},
      {"forced already", 1, 0, 0, false},
      {"forced already, cleared and set again", 1, 0, 2, false},
      {"forced now, but switched off", 0, 1, 0, false},
      {"not forced", 0, 0, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrequencyDialog f(SubFreqAutomatic, c.forcedBefore, c.disabled);
    testsupport::MessageBoxScript boxes;
    if (c.notice) boxes.expect("the data\n in ' Phones ' will be updated with the external data.");
    f.run([&c](QWidget* dialog) {
      auto* force = control<QCheckBox>(dialog, IDC_FORCE);
      if (c.disabled) {
        // Forced while switched on, then switched off.
        tick(control<QCheckBox>(dialog, IDC_DISABLE));
        // The force box is disabled while the link is switched off, so it can be ticked only
        // between the two clicks on the other box.
        tick(force);
        tick(control<QCheckBox>(dialog, IDC_DISABLE));
      }
      for (int i = 0; i < c.clicks; ++i) tick(force);
      static_cast<platform::Dialog*>(dialog)->accept();
    });
    if (c.notice) {
      EXPECT_EQ(boxes.shown().at(0).type, platform::MB_OK | platform::MB_ICONINFORMATION);
    }
  }
}

TEST(ModifyDialog, ChangeMappingIsForCommaSeparatedFilesOnly) {
  testsupport::TestEnvironment env;
  CFLnkModifyDlg dialog(nullptr);
  dialog.m_link.m_strCategory = "Phones";
  // No such file is made; the button goes by the text of the path alone.
  dialog.m_link.m_strFilePath = "/lists/phones.txt";
  dialog.m_strFilter = "Comma Separated (*.csv)|*.csv|Text (*.txt)|*.txt|";
  dialog.m_strAppName = "Memo Pad";
  testsupport::onNextModal([](QWidget* window) {
    auto* mapping = control<QPushButton>(window, IDC_CHANGE_MAPPING);
    auto* file = control<QLineEdit>(window, IDC_FILE_EDIT);
    EXPECT_FALSE(mapping->isEnabled());
    // Upper case counts as well, and the button follows the text without leaving the field.
    file->setText("/lists/phones.CSV");
    EXPECT_TRUE(mapping->isEnabled());
    // Only the last ending counts.
    file->setText("/lists/phones.csv.txt");
    EXPECT_FALSE(mapping->isEnabled());
    // Without a file, OK names the category.
    file->clear();
    // Set up inside the handler, because the box appears during accept() while the dialog is still
    // open.
    testsupport::MessageBoxScript boxes;
    boxes.expect("'Phones' is not linked to a data file.");
    static_cast<platform::Dialog*>(window)->accept();
    EXPECT_EQ(window->focusWidget(), file);
    // The refused OK left the dialog open, so it has to be closed here for DoModal() to return.
    static_cast<platform::Dialog*>(window)->reject();
  });
  EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
}

TEST(LinkFile, BrowseOffersTheApplicationsFilterAndAnExistingFile) {
  testsupport::TestEnvironment env;
  const QString chosen = env.path("lists/phones.csv");
  QFile file(chosen);
  // The file must exist, since a dialog in ExistingFile mode does not accept a missing one.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  testsupport::onNextModal([&chosen](QWidget* window) {
    auto* dialog = qobject_cast<QFileDialog*>(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Select File");
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    // Labels and patterns alternate between the bars, so the two pairs become two entries and the
    // closing bar adds no third.
    EXPECT_EQ(dialog->nameFilters(), QStringList({"Comma Separated (*.csv)", "Text (*.txt)"}));
    dialog->selectFile(chosen);
    // accept() is protected in QFileDialog but public in QDialog; the cast makes it callable, and
    // the override still runs.
    static_cast<QDialog*>(dialog)->accept();
  });
  EXPECT_EQ(BrowseForLinkFile(nullptr, "Comma Separated (*.csv)|*.csv|Text (*.txt)|*.txt|", QString()),
            chosen);
  testsupport::onNextModal([](QWidget* window) { qobject_cast<QDialog*>(window)->reject(); });
  // Cancel gives an empty string and not the path passed in, which is how the page's browse()
  // knows to leave its field alone.
  EXPECT_EQ(BrowseForLinkFile(nullptr, "Comma Separated (*.csv)|*.csv|", chosen), QString());
}

TEST(LinkList, AnEmptyListDrawsOnlyItsFocus) {
  CFLnkListBox list(nullptr);
  list.resize(300, 120);
  list.show();
  const QImage blank = testsupport::renderWidget(&list, "filelink_listbox_empty");
  list.InsertRow(0, "Phones", "Memo Pad", "Daily");
  list.setCurrentRow(0);
  const QImage row = testsupport::renderWidget(&list, "filelink_listbox_row");
  // Makes sure a row shows in the picture at all; otherwise the comparison of the two empty lists
  // would prove nothing.
  EXPECT_NE(blank, row);
  list.RemoveRow(0);
  EXPECT_EQ(list.count(), 0);
  // Compared as whole pictures, so a removed row may leave no highlight or text behind.
  EXPECT_EQ(testsupport::renderWidget(&list, "filelink_listbox_empty_again"), blank);
}
