// Pictures of every page in every language, and of the cancel and status dialogs, into
// the test artefact folder (people look at them; the tests check what they can).
#include <gtest/gtest.h>

#include <QImage>

#include <QFontMetrics>
#include <QGroupBox>

#include <regwizard/wizard/buttons.h>
#include <regwizard/wizard/cancelreg.h>
#include <regwizard/wizard/displayer.h>
#include <regwizard/wizard/pages.h>
#include <regwizard/wizard/statics.h>
#include <regwizard/wizard/status.h>

#include "testsupport/render.h"
#include "wizardrun.h"

namespace regwizard::wizard {
namespace {

// The share of pixels that are not the picture's most common colour.
double inkedShare(const QImage& image) {
  // Samples every second pixel in both directions, so a 480 by 360 picture gives 240 x 180 = 43200
  // samples. A limit of 0.03 then asks for more than 1296 samples outside the most common colour.
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) ++counts[image.pixel(x, y)];
  int most = 0, all = 0;
  for (const auto& [colour, n] : counts) {
    most = std::max(most, n);
    all += n;
  }
  // A null or zero-sized image gives no samples. Returning 0 avoids the division by zero and makes
  // the callers' "greater than" checks fail for such an image.
  return all ? 1.0 - double(most) / all : 0;
}

TEST(Pictures, EveryPageInEveryLanguage) {
  // In page order, because the loop below uses the page index to look up the name.
  const QByteArray names[] = {"-WEL", "-PER", "-CON", "-MK1", "-MK2", "-MOD", "-BYB", "-WLR", "-BYR"};
  for (const char* code : {"EN", "DE", "ES", "FR", "IT"}) {
    test::WizardRun run(QByteArray("PAGES") + code, {}, code);
    RegWind& wizard = run.wizard();
    // Has to stop the test when it fails: with more than nine pages, names[i] would read past the
    // end of the array.
    ASSERT_EQ(wizard.pageCount(), 9) << code;
    for (int i = 0; i < wizard.pageCount(); ++i) {
      WzRegPage* page = wizard.page(i);
      EXPECT_EQ(page->name(), names[i]) << code;
      // Shows page i by hand instead of pressing Next, so no field has to be filled in to reach
      // it. That is also why pageShown() is called here directly.
      for (int j = 0; j < wizard.pageCount(); ++j) wizard.page(j)->setVisible(j == i);
      page->pageShown();
      if (names[i] == "-MOD") {
        // Calling from elsewhere: the access-number chooser shows.
        run.find<engine::WzControl>("LOCA").setState(1);
        static_cast<ModemPage*>(page)->update();
      }
      // A page without a title text of its own leaves the window title as the previous page set
      // it.
      wizard.setWindowTitle(QString::fromLatin1(page->windowText()).isEmpty() ? wizard.windowTitle()
                                                                              : page->windowTitle());
      // The file name holds language, page index and page name without its dash, for instance
      // regwizard-EN-5-MOD, so pictures do not overwrite one another.
      const QImage image = testsupport::renderWidget(
          &wizard,
          QStringLiteral("regwizard-%1-%2-%3").arg(code).arg(i).arg(QString::fromLatin1(names[i].mid(1))));
      ASSERT_EQ(image.size(), QSize(480, 360)) << code << i;
      EXPECT_GT(inkedShare(image), 0.03) << code << " page " << i << " is nearly empty";
    }
  }
}

// What a text needs drawn wrapped into a width.
QSize wrapped(const QWidget& widget, int width, const QString& text) {
  // The height of 100000 is there so that it does not limit the layout. Wrapping breaks between
  // words, so a word wider than the given width makes the result wider than asked, and the
  // callers' width checks catch that.
  return widget.fontMetrics()
      .boundingRect(QRect(0, 0, width, 100000), Qt::AlignLeft | Qt::TextWordWrap, text)
      .size();
}

// Every label of every page, in every language, fits its control: a wrapped text's lines
// (and its longest word) fit the control, a button's or a frame's text its width.
TEST(Pictures, EveryLabelFitsItsControlInEveryLanguage) {
  // Misfits are collected and reported together at the end, so one run lists them for the whole
  // set of languages.
  QStringList clipped;
  for (const char* code : {"EN", "DE", "ES", "FR", "IT"}) {
    test::WizardRun run(QByteArray("PAGES") + code, {}, code);
    RegWind& wizard = run.wizard();
    for (int i = 0; i < wizard.pageCount(); ++i) {
      WzRegPage* page = wizard.page(i);
      // Adds one line with language, page, control name, text and both sizes. The cast to a
      // reference throws if the control is not also an engine::WzWind.
      auto note = [&](const QWidget& control, const QString& text, QSize needs) {
        clipped << QStringLiteral("%1 %2 %3 \"%4\": needs %5x%6, has %7x%8")
                       .arg(QString::fromLatin1(code), QString::fromLatin1(page->name()),
                            QString::fromLatin1(dynamic_cast<const engine::WzWind&>(control).name()), text)
                       .arg(needs.width())
                       .arg(needs.height())
                       .arg(control.width())
                       .arg(control.height());
      };
      for (const WzStateButton* button : page->findChildren<WzStateButton*>()) {
        // The text is measured against textArea() and not against the whole control.
        const QRect area = button->textArea();
        const QSize needs = wrapped(*button, area.width(), button->text());
        if (needs.width() > area.width() || needs.height() > area.height())
          note(*button, button->text(), needs);
      }
      for (const WzCaption* caption : page->findChildren<WzCaption*>()) {
        const QSize needs = wrapped(*caption, caption->width(), caption->text());
        if (needs.width() > caption->width() || needs.height() > caption->height())
          note(*caption, caption->text(), needs);
      }
      for (const WzPushButton* button : page->findChildren<WzPushButton*>()) {
        // One line of text plus 8 pixels, so a text 70 wide needs a button of 78. The height is
        // the button's own and serves just to fill in the message.
        const QSize needs(button->fontMetrics().horizontalAdvance(button->text()) + 8, button->height());
        if (needs.width() > button->width()) note(*button, button->text(), needs);
      }
      for (const WzBox* box : page->findChildren<WzBox*>()) {
        // The same one-line measure for a frame's title, with 16 pixels added.
        const QSize needs(box->fontMetrics().horizontalAdvance(box->title()) + 16, box->height());
        if (needs.width() > box->width()) note(*box, box->title(), needs);
      }
    }
  }
  EXPECT_TRUE(clipped.isEmpty()) << clipped.join('\n').toStdString();
}

TEST(Pictures, TheCancelDialogInEveryLanguageAndTheStatusDialog) {
  testsupport::TestEnvironment env;
  data::ManualClock clock;
  for (const char* code : {"EN", "DE", "ES", "FR", "IT"}) {
    CancelRegMgr::Setup setup;
    // The dialog numbers lie 200 apart per language, starting from 2100 for English.
    setup.dialogId = 2100 + 200 * LanguageSetter::indexOf(code);
    setup.productCode = "KXRW";
    CancelRegMgr dialog(setup, clock);
    ASSERT_TRUE(dialog.Create());
    const QImage image = testsupport::renderWidget(&dialog, QStringLiteral("regwizard-cancel-%1").arg(code));
    EXPECT_FALSE(image.isNull());
    EXPECT_GT(inkedShare(image), 0.02) << code;
  }
  // The context and the dialog work with a pointer to the clock, which is declared before them and
  // so outlives them.
  engine::WizardContext context;
  context.clock = &clock;
  StatusDialog status(context, nullptr, "EN");
  // Text and picture are set before rendering, so the picture shows the dialog in use and not
  // blank.
  status.statusSink(StatusDialog::kStatusId)->writeText("Dialing Call", false);
  status.setIcon(StatusDialog::kPictureId, 2016);
  const QImage image = testsupport::renderWidget(&status, "regwizard-status");
  EXPECT_GT(inkedShare(image), 0.02);
}

}  // namespace
}  // namespace regwizard::wizard
