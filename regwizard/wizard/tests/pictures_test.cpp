// Pictures of every page in every language, and of the cancel and status dialogs, into
// the test artefact folder (people look at them; the tests check what they can).
#include <gtest/gtest.h>

#include <QImage>

#include <regwizard/wizard/cancelreg.h>
#include <regwizard/wizard/displayer.h>
#include <regwizard/wizard/pages.h>
#include <regwizard/wizard/status.h>

#include "testsupport/render.h"
#include "wizardrun.h"

namespace regwizard::wizard {
namespace {

// The share of pixels that are not the picture's most common colour.
double inkedShare(const QImage& image) {
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) ++counts[image.pixel(x, y)];
  int most = 0, all = 0;
  for (const auto& [colour, n] : counts) {
    most = std::max(most, n);
    all += n;
  }
  return all ? 1.0 - double(most) / all : 0;
}

TEST(Pictures, EveryPageInEveryLanguage) {
  const QByteArray names[] = {"-WEL", "-PER", "-CON", "-MK1", "-MK2", "-MOD", "-BYB", "-WLR", "-BYR"};
  for (const char* code : {"EN", "DE", "ES", "FR", "IT"}) {
    test::WizardRun run(QByteArray("PAGES") + code, {}, code);
    RegWind& wizard = run.wizard();
    ASSERT_EQ(wizard.pageCount(), 9) << code;
    for (int i = 0; i < wizard.pageCount(); ++i) {
      WzRegPage* page = wizard.page(i);
      EXPECT_EQ(page->name(), names[i]) << code;
      for (int j = 0; j < wizard.pageCount(); ++j) wizard.page(j)->setVisible(j == i);
      page->pageShown();
      if (names[i] == "-MOD") {
        // Calling from elsewhere: the access-number chooser shows.
        run.find<engine::WzControl>("LOCA").setState(1);
        static_cast<ModemPage*>(page)->update();
      }
      wizard.setWindowTitle(QString::fromLatin1(page->windowText()).isEmpty() ? wizard.windowTitle()
                                                                              : page->windowTitle());
      const QImage image = testsupport::renderWidget(
          &wizard,
          QStringLiteral("regwizard-%1-%2-%3").arg(code).arg(i).arg(QString::fromLatin1(names[i].mid(1))));
      ASSERT_EQ(image.size(), QSize(480, 360)) << code << i;
      EXPECT_GT(inkedShare(image), 0.03) << code << " page " << i << " is nearly empty";
    }
  }
}

TEST(Pictures, TheCancelDialogInEveryLanguageAndTheStatusDialog) {
  testsupport::TestEnvironment env;
  data::ManualClock clock;
  for (const char* code : {"EN", "DE", "ES", "FR", "IT"}) {
    CancelRegMgr::Setup setup;
    setup.dialogId = 2100 + 200 * LanguageSetter::indexOf(code);
    setup.productCode = "KXRW";
    CancelRegMgr dialog(setup, clock);
    ASSERT_TRUE(dialog.Create());
    const QImage image = testsupport::renderWidget(&dialog, QStringLiteral("regwizard-cancel-%1").arg(code));
    EXPECT_FALSE(image.isNull());
    EXPECT_GT(inkedShare(image), 0.02) << code;
  }
  engine::WizardContext context;
  context.clock = &clock;
  StatusDialog status(context, nullptr, "EN");
  status.statusSink(StatusDialog::kStatusId)->writeText("Dialing Call", false);
  status.setIcon(StatusDialog::kPictureId, 2016);
  const QImage image = testsupport::renderWidget(&status, "regwizard-status");
  EXPECT_GT(inkedShare(image), 0.02);
}

}  // namespace
}  // namespace regwizard::wizard
