// Text sinks, the dump, the status dialog with its Cancel and the pump.
#include <gtest/gtest.h>

#include <platform/ui/dialog.h>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cerrno>

#include <regwizard/enginecore/pump.h>
#include <regwizard/enginecore/sinks.h>
#include <regwizard/wizard/displayer.h>
#include <regwizard/wizard/status.h>

#include "testsupport/messageboxscript.h"
#include "testsupport/testenv.h"

namespace regwizard::wizard {
namespace {

// Keeps every raw write.
class CollectingSink : public engine::Displayer {
 public:
  using engine::Displayer::Displayer;
  // Leaves a marker instead of emptying the text, so that a clear would show in its place among
  // the writes.
  void clear() override { text += "<clear>"; }
  QByteArray text;

 protected:
  void rawWrite(QByteArrayView bytes) override { text += bytes.toByteArray(); }
};

TEST(Displayer, AGapKeepsEachStatusTextUpLongEnough) {
  data::ManualClock clock(1000);
  QPlainTextEdit edit;
  TextDisplayer status(&edit, clock);
  // Both setters return the value they replace, so these checks also pin the defaults: no clearing
  // and no gap.
  EXPECT_FALSE(status.setClearBeforeWrite(true));
  EXPECT_EQ(status.setMinimumGap(15), 0);
  status.writeText("Dialing");
  EXPECT_EQ(clock.sleptMs(), 0) << "no wait before the first write";
  clock.advance(400);
  status.writeText("Connected");
  // The gap is in tenths of a second: 15 is 1500 ms, of which the clock has moved 400, so the
  // second write sleeps for the other 1100.
  EXPECT_EQ(clock.sleptMs(), 1100) << "1.5 s after the first write";
  EXPECT_EQ(edit.toPlainText(), "Connected");
  // 2000 ms is more than the gap of 1500. sleptMs is a running total, so an unchanged 1100 means
  // that the third write did not wait.
  clock.advance(2000);
  status.writeText("Sending");
  EXPECT_EQ(clock.sleptMs(), 1100) << "the gap had passed";
}

TEST(Displayer, LinesNumbersSwitchesAndFiles) {
  data::ManualClock clock;
  CollectingSink sink(clock);
  sink.writeText("a");
  // False leaves out the line end, so "b", the character and the number share one line, which
  // writeNumber then ends. "hidden" is dropped, not kept for later, because the sink is off.
  sink.writeText("b", false);
  sink.writeChar('c');
  sink.writeNumber(-42);
  EXPECT_TRUE(sink.setEnabled(false));
  sink.writeText("hidden");
  sink.setEnabled(true);
  EXPECT_EQ(sink.text, "a\r\nbc-42\r\n");
  // The call reads errno, so nothing that could change it may come between these two lines.
  errno = ENOENT;
  EXPECT_EQ(sink.showLastSystemError(), ENOENT);
  EXPECT_TRUE(sink.text.endsWith("No such file or directory\r\n")) << sink.text.toStdString();

  testsupport::TestEnvironment env;
  const QString path = env.path("logs/dump.txt");
  {
    // The inner block destroys the sink before the file is read back, so the check does not depend
    // on when the sink flushes.
    engine::FileDisplayer file(path, clock);
    ASSERT_TRUE(file.isOpen());
    file.writeText("line");
  }
  QFile written(path);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), "line\r\n");
  EXPECT_EQ(testsupport::permissionsOf(path), 0600);
  // The sink does not make the missing folder. It reports that it is not open, and a write to it
  // is dropped.
  engine::FileDisplayer nowhere(env.path("logs") + "/missing/x.txt", clock);
  EXPECT_FALSE(nowhere.isOpen());
  nowhere.writeText("nothing happens");
}

TEST(Dumper, TwelveBytesAreARowOfTenAndARowOfTwo) {
  data::ManualClock clock;
  CollectingSink sink(clock);
  engine::Dumper dumper(&sink);
  // The literal is split after \x7f because the C that follows is a hex digit and would be read as
  // part of the escape. The length is given so that the array holds exactly 12 bytes.
  dumper.dump("Sent",
              QByteArray("AB\x01\x7f"
                         "CDEFGH\xffZ",
                         12),
              3);
  // Offsets are decimal and bytes are hex without a leading zero, with a wider space after the
  // fifth. In the text column 01 and 7f become dots, while ff passes through unchanged.
  EXPECT_EQ(sink.text,
            "\r\nSent 12  @ 3\r\n"
            "   0    41 42  1 7f 43    44 45 46 47 48     ||  AB..C   DEFGH\r\n"
            "  10    ff 5a     ||  \xffZ\r\n");
  engine::Dumper none;
  none.dump("Rcvd", "x", 0);  // without a sink nothing happens
}

TEST(StatusDialog, CancelSaysSoAndTheNextPumpReportsIt) {
  engine::WizardContext context;
  data::ManualClock clock(100);
  context.clock = &clock;
  QWidget owner;
  // A widget starts enabled, so without this the last check would pass even if the dialog did
  // nothing to its owner.
  owner.setEnabled(false);
  {
    StatusDialog dialog(context, &owner, "EN");
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.item<QPushButton>(StatusDialog::kCancelId)->text(), "Cancel");
    engine::Displayer* status = dialog.statusSink(StatusDialog::kStatusId);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(dialog.statusSink(0), nullptr);
    status->writeText("Dialing", false);
    EXPECT_EQ(dialog.item<QLabel>(StatusDialog::kStatusId)->text(), "Dialing");
    EXPECT_EQ(dialog.currentIcon(), StatusDialog::kFirstIcon);
    EXPECT_FALSE(engine::pump(context));
    // click() runs the handler before it returns, so the label and the flag can be checked before
    // the next pump.
    dialog.item<QPushButton>(StatusDialog::kCancelId)->click();
    EXPECT_EQ(dialog.item<QLabel>(StatusDialog::kStatusId)->text(), "Cancelled");
    EXPECT_EQ(context.cancelFlag, 1);
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays until its owner ends it";
    EXPECT_TRUE(engine::pump(context));
  }
  EXPECT_TRUE(owner.isEnabled()) << "the owner comes back with the dialog's end";
}

TEST(StatusDialog, ThePictureChangesEveryTwoSecondsWhileTicking) {
  engine::WizardContext context;
  data::ManualClock clock(100);
  context.clock = &clock;
  StatusDialog dialog(context, nullptr, "EN");
  engine::Backgrounder background(context);
  // The backgrounder is declared after the dialog and so is destroyed first; the captured
  // reference never outlives the dialog.
  background.set([&dialog] { dialog.tick(); });
  dialog.animate(StatusDialog::kPictureId, 2017, 2018);
  EXPECT_EQ(dialog.currentIcon(), 2017);
  std::vector<int> seen;
  for (int second = 0; second < 7; ++second) {
    clock.advance(1000);
    engine::pump(context);
    seen.push_back(dialog.currentIcon());
  }
  // The picture changes at seconds 2, 4 and 6 and holds in between, starting from 2017.
  EXPECT_EQ(seen, (std::vector<int>{2017, 2018, 2018, 2017, 2017, 2018, 2018}));
  // After stop the pump still calls tick, but five more seconds no longer change the picture.
  dialog.stop(2014);
  clock.advance(5000);
  engine::pump(context);
  EXPECT_EQ(dialog.currentIcon(), 2014);
  EXPECT_FALSE(iconPicture(2042).isNull());
  EXPECT_TRUE(iconPicture(1).isNull());
}

TEST(StatusDialog, TheBackgrounderAndTheTimerFollowTheContext) {
  engine::WizardContext context;
  data::ManualClock clock(0);
  context.clock = &clock;
  int calls = 0;
  {
    engine::Backgrounder background(context);
    background.set([&calls] { ++calls; });
    engine::pump(context);
    // The pump before this makes one call and the cancelled one below makes the second. The pump
    // after the block adds none.
    context.cancelFlag = 1;
    EXPECT_TRUE(engine::pump(context));
  }
  engine::pump(context);
  EXPECT_EQ(calls, 2) << "called at every pump, cancelled or not, until the backgrounder goes";
  data::Timer timer(clock);
  clock.advance(61500);
  // Each figure is the whole elapsed time cut down to its unit, not a remainder: 61.5 s gives 61
  // seconds, not 1.
  EXPECT_EQ(timer.tenths(), 615);
  EXPECT_EQ(timer.seconds(), 61);
  EXPECT_EQ(timer.minutes(), 1);
}

TEST(ErrorBox, ShowsTheSystemsTextOfTheLastError) {
  testsupport::MessageBoxScript boxes;
  boxes.expect("Permission denied");
  // Set after the script is prepared, so that the preparation cannot disturb the value errorBox
  // reads.
  errno = EACCES;
  EXPECT_EQ(errorBox(), EACCES);
  EXPECT_EQ(boxes.shown().at(0).caption, "An Error Occurred");
  EXPECT_TRUE(boxes.shown().at(0).type & platform::MB_TOPMOST);
}

}  // namespace
}  // namespace regwizard::wizard
