// The uninstall hook loaded by path as the uninstaller loads it, its warning dialog
// driven with key presses and clicks, and the driver program run as its own process.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/library.h"
#include "platform/settings.h"
#include "platform/ui/dialog.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"
#include "testsupport/testenv.h"
#include "values.h"
#include "warningdialog.h"
#include "webuninst/webuninst.h"

namespace {

using webuninst::WarningDialog;

// Loads the built library and calls its exports through function pointers, with a real window as
// owner. Tests put values in the settings store first and then call run, which answers the dialog
// from inside its modal loop.
class HookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test environment, a member, already exists when SetUp runs and still exists in TearDown,
    // so both resets of the shared store happen within its lifetime.
    platform::SettingsStore::resetInstance();
    ASSERT_TRUE(hook.load(testsupport::builtLibrary("libwebuninst.so"))) << hook.errorString().toStdString();
    initialize = hook.function<UninstInitializeFn>("UninstInitialize");
    uninitialize = hook.function<UninstUnInitializeFn>("UninstUnInitialize");
    // A fatal failure in SetUp skips the test body, so the tests can call both pointers without
    // checking them.
    ASSERT_TRUE(initialize && uninitialize);
    owner.setWindowTitle("Uninstaller");
    owner.resize(400, 300);
    owner.show();
  }
  void TearDown() override { platform::SettingsStore::resetInstance(); }

  static void store(const char* name, const QString& value) {
    ASSERT_TRUE(platform::SettingsStore::instance().writeString(webuninst::kKey, name, value));
  }

  // Runs UninstInitialize; `act` gets the dialog it shows.
  int32_t run(std::function<void(QDialog*)> act) {
    // Registered before the call because UninstInitialize does not return until the dialog is
    // answered; act therefore has to close the dialog, or the test would hang here.
    testsupport::onNextModal([act](QWidget* modal) {
      auto* dialog = qobject_cast<QDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      act(dialog);
    });
    return initialize(&owner, 0, 0);
  }

  // Members are destroyed in reverse order, so the owner window goes first, then the library, and
  // the environment last.
  testsupport::TestEnvironment env;
  platform::Library hook;
  UninstInitializeFn initialize = nullptr;
  UninstUnInitializeFn uninitialize = nullptr;
  QMainWindow owner;
};

// A missing control yields a text naming its id, so a comparison fails with a readable message
// instead of a null pointer crash.
QString labelText(QDialog* d, int id) {
  auto* label = platform::findControl<QLabel>(d, id);
  return label ? label->text() : QStringLiteral("<no control %1>").arg(id);
}

TEST_F(HookTest, OkGoesOnAndShowsTheWarningOwnedByTheCaller) {
  store(webuninst::kUninstallMessage, "Web clips on your handheld\nThe Skeinlink channel list");
  // The findings are copied out of the callback because the dialog is a local of UninstInitialize
  // and is gone once run returns.
  QString title, heading, warning;
  QWidget* parent = nullptr;
  bool okIsDefault = false;
  const int32_t answer = run([&](QDialog* d) {
    title = d->windowTitle();
    heading = labelText(d, WarningDialog::kHeading);
    warning = labelText(d, WarningDialog::kWarning);
    parent = d->parentWidget();
    // The buttons are looked up by the bare numbers 1 and 2, which pins the ids; the text checks
    // below confirm which is which.
    auto* ok = platform::findControl<QPushButton>(d, 1);
    auto* cancel = platform::findControl<QPushButton>(d, 2);
    ASSERT_TRUE(ok && cancel);
    okIsDefault = ok->isDefault();
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_EQ(cancel->text(), "Cancel");
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(title, "Skeinlink Uninstall - Warning");
  EXPECT_EQ(heading, "Removing Skeinlink will disable:");
  EXPECT_EQ(warning, "Web clips on your handheld\nThe Skeinlink channel list");
  EXPECT_EQ(parent, &owner);
  EXPECT_TRUE(okIsDefault);
  EXPECT_EQ(uninitialize(1, 2, 3), 0);
}

TEST_F(HookTest, CancelEscapeAndClosingStopTheUninstall) {
  store(webuninst::kUninstallMessage, "Web clips");
  // Each entry closes the dialog in its own way, and the name is printed when that way gives the
  // wrong answer. The message stays stored, so every call of run opens a fresh dialog.
  const std::vector<std::pair<const char*, std::function<void(QDialog*)>>> ways = {
      {"Cancel",
       [](QDialog* d) { QTest::mouseClick(platform::findControl<QPushButton>(d, 2), Qt::LeftButton); }},
      {"Escape", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
      {"close", [](QDialog* d) { d->close(); }},
  };
  for (const auto& [name, act] : ways) EXPECT_EQ(run(act), -1) << name;
  // The counter-check: Return, sent to the dialog and not to a button, reaches the default button
  // OK and so answers 0.
  EXPECT_EQ(run([](QDialog* d) { QTest::keyClick(d, Qt::Key_Return); }), 0) << "Enter";
}

TEST_F(HookTest, NoMessageMeansNoDialogAndTheUninstallGoesOn) {
  auto noDialog = [&] {
    bool sawDialog = false;
    // If a dialog did open, its modal loop would fire this timer, which notes the dialog and
    // closes it, so that the test fails instead of hanging.
    QTimer::singleShot(0, [&] {
      if (QWidget* m = QApplication::activeModalWidget()) {
        sawDialog = true;
        m->close();
      }
    });
    const int32_t answer = initialize(&owner, 0, 0);
    // With no dialog no event loop has run, so the timer is still pending. It has to fire here,
    // while the sawDialog it refers to is alive.
    QApplication::processEvents();
    EXPECT_FALSE(sawDialog);
    return answer;
  };
  // This check must come before the store call below, which creates the key.
  EXPECT_EQ(noDialog(), 0);  // no key at all
  store(webuninst::kBitmapFileName, "/nowhere/frame%d.bmp");
  EXPECT_EQ(noDialog(), 0);  // the key, but not the message
}

TEST_F(HookTest, ValuesAreShownWholeAndNothingPastTheirEnd) {
  // 300 times 8 characters plus 3 makes 2403, long enough to show up a fixed-size buffer on the
  // way from the store to the label.
  const QString longText = QString("Channel ").repeated(300) + "end";
  store(webuninst::kUninstallMessage, longText);
  QString shown;
  run([&](QDialog* d) {
    shown = labelText(d, WarningDialog::kWarning);
    d->accept();
  });
  EXPECT_EQ(shown, longText);
  // A value stored with its terminating zero shows without it.
  store(webuninst::kUninstallMessage, QString("Web clips") + QChar(0));
  run([&](QDialog* d) {
    shown = labelText(d, WarningDialog::kWarning);
    d->accept();
  });
  EXPECT_EQ(shown, "Web clips");
}

TEST(BitmapFileName, TheIntegerPlaceholderReceivesZero) {
  struct Case {
    const char* pattern;
    const char* file;
  };
  // The rows cover each way through the scan. %03d pads the 0 with two zeros and %-3d with two
  // spaces behind it; %%, %s, %n and %x are passed over; only the first integer placeholder is
  // replaced, so %d_%d becomes 0_%d; and a per cent sign at the very end leaves the pattern
  // unchanged.
  const Case cases[] = {
      {"/pictures/frame%d.bmp", "/pictures/frame0.bmp"},
      {"/pictures/frame.bmp", "/pictures/frame.bmp"},
      {"/pictures/frame%i.bmp", "/pictures/frame0.bmp"},
      {"/pictures/frame%u.bmp", "/pictures/frame0.bmp"},
      {"/pictures/frame%03d.bmp", "/pictures/frame000.bmp"},
      {"/pictures/frame%-3d.bmp", "/pictures/frame0  .bmp"},
      {"/pictures/100%%_%s_%d.bmp", "/pictures/100%%_%s_0.bmp"},
      {"/pictures/%d_%d.bmp", "/pictures/0_%d.bmp"},
      {"/pictures/50%", "/pictures/50%"},
      {"/pictures/%n%x%d", "/pictures/%n%x0"},
  };
  for (const auto& c : cases) EXPECT_EQ(webuninst::bitmapFileName(c.pattern), c.file) << c.pattern;
}

class PictureTest : public HookTest {
 protected:
  // A 40 x 30 picture: magenta corner (shows as the background), a grey band, a blue box.
  QString makePicture(const QString& name) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 255));
    for (int x = 0; x < 40; ++x) image.setPixel(x, 29, qRgb(192, 192, 192));
    // The box covers x 10 to 29 and y 8 to 21, clear of the corner and of the grey band in row 29.
    // Its blue is none of the colours loadPicture replaces, so it must come through unchanged.
    for (int y = 8; y < 22; ++y) {
      for (int x = 10; x < 30; ++x) image.setPixel(x, y, qRgb(20, 60, 200));
    }
    const QString path = env.path(name);
    EXPECT_TRUE(image.save(path, "BMP"));
    return path;
  }
  // Stores a message as well as the pattern, since without a message no dialog opens. The result
  // is a null pixmap when the dialog has no picture to show.
  QPixmap shownPicture(const QString& pattern) {
    store(webuninst::kUninstallMessage, "Web clips");
    store(webuninst::kBitmapFileName, pattern);
    QPixmap shown;
    run([&](QDialog* d) {
      auto* label = platform::findControl<QLabel>(d, WarningDialog::kPicture);
      if (label) shown = label->pixmap();
      d->accept();
    });
    return shown;
  }
};

TEST_F(PictureTest, PatternsNameTheFileThatIsShown) {
  makePicture("frame0.bmp");
  const QString folder = env.root();
  EXPECT_EQ(shownPicture(folder + "/frame%d.bmp").size(), QSize(40, 30));
  makePicture("still.bmp");
  EXPECT_EQ(shownPicture(folder + "/still.bmp").size(), QSize(40, 30));
  // The file name itself holds per cent signs. In the pattern %_ and %s are kept and only %d
  // becomes 0, so the dialog finds this file only if the others are left alone.
  makePicture("100%_%s_0.bmp");
  EXPECT_EQ(shownPicture(folder + "/100%_%s_%d.bmp").size(), QSize(40, 30));
  // A file that does not load: the dialog shows without a picture.
  EXPECT_TRUE(shownPicture(folder + "/missing%d.bmp").isNull());
}

TEST_F(PictureTest, CornerColourBecomesTheBackgroundAndGreysTheShades) {
  const QString path = makePicture("frame0.bmp");
  // An unshown dialog supplies the palette, and the same palette gives the expected colours, so
  // the test does not depend on the desktop's theme.
  QDialog probe;
  const QImage shown = webuninst::loadPicture(path, probe.palette()).toImage();
  ASSERT_FALSE(shown.isNull());
  EXPECT_EQ(shown.pixel(0, 0), probe.palette().color(QPalette::Window).rgb());
  // Row 29 is the band of 192 grey, which maps to the Button colour; the next point lies inside
  // the blue box.
  EXPECT_EQ(shown.pixel(5, 29), probe.palette().color(QPalette::Button).rgb());
  EXPECT_EQ(shown.pixel(20, 15), qRgb(20, 60, 200));
}

TEST_F(PictureTest, RenderedWarning) {
  makePicture("frame0.bmp");
  store(webuninst::kUninstallMessage, "Web clips on your handheld and the Skeinlink channel guide.");
  store(webuninst::kBitmapFileName, env.root() + "/frame%d.bmp");
  QImage image;
  QString saved;
  run([&](QDialog* d) {
    // Rendered inside the callback, while the dialog is still open and laid out.
    image = testsupport::renderWidget(d, "webuninst_warning", &saved);
    d->accept();
  });
  ASSERT_FALSE(image.isNull());
  EXPECT_FALSE(saved.isEmpty());
  EXPECT_GE(image.width(), 100);
  // The blue box of the picture is there in the rendering.
  bool blue = false;
  // Both loops end at the first pixel of exactly this blue. An exact match is enough because the
  // picture is shown at its natural size, without blending from scaling.
  for (int y = 0; y < image.height() && !blue; ++y) {
    for (int x = 0; x < image.width() && !blue; ++x) blue = image.pixel(x, y) == qRgb(20, 60, 200);
  }
  EXPECT_TRUE(blue);
}

// The driver as its own process: with no warning stored it removes at once; a library
// without the exports is refused.
TEST(Driver, PlaysTheUninstallerAroundTheHook) {
  testsupport::TestEnvironment env;
  QProcess driver;
  driver.start(testsupport::builtProgram("webuninst_driver"), {testsupport::builtLibrary("libwebuninst.so")});
  ASSERT_TRUE(driver.waitForFinished(30000));
  EXPECT_EQ(driver.exitCode(), 0) << driver.readAllStandardError().toStdString();
  EXPECT_EQ(driver.readAllStandardOutput().trimmed(), "Skeinlink removed");

  // Two ways to fail: a library that is there but lacks the exports, and a path with no file. Both
  // must give exit code 2 and print nothing, so a removal is never reported.
  for (const QString& library :
       {testsupport::builtLibrary("liborvo_platform_core.so"), env.path("none.so")}) {
    QProcess wrong;
    wrong.start(testsupport::builtProgram("webuninst_driver"), {library});
    ASSERT_TRUE(wrong.waitForFinished(30000));
    EXPECT_EQ(wrong.exitCode(), 2) << library.toStdString();
    EXPECT_TRUE(wrong.readAllStandardOutput().isEmpty());
  }
}

}  // namespace
