/*
 * Checks how message boxes are described, answered and refused without a window on screen. The
 * first test covers the functions that turn a type word into buttons, default answer and escape
 * answer. The script tests then place a MessageBoxScript behind MessageBox, which supplies answers
 * in turn and records what was asked. The last two tests look at processes without a script: a
 * helper program whose environment decides between the default, a listed answer and a stop, and a
 * plug-in that installs a presenter while it is loaded. Caption and presenter are shared by the
 * whole process, so the tests put back what they replace.
 */
#include "platform/messagebox.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <dlfcn.h>
#include "platform/library.h"
#include "platform/resources.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/testenv.h"

namespace {

using namespace platform;

TEST(MessageBoxTypes, ButtonsDefaultsAndEscape) {
  struct Case {
    unsigned type;
    std::vector<int> buttons;
    int defaultAnswer;
    // 0 where Escape has no answer: the button sets without Cancel, unless OK is the sole button.
    int escapeAnswer;
  };
  const Case cases[] = {
      {MB_OK, {IDOK}, IDOK, IDOK},
      {MB_OK | MB_ICONINFORMATION, {IDOK}, IDOK, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE, 0},
      {MB_YESNOCANCEL | MB_ICONQUESTION, {IDYES, IDNO, IDCANCEL}, IDYES, IDCANCEL},
      {MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO, 0},
      {MB_YESNO | MB_DEFBUTTON3, {IDYES, IDNO}, IDYES, 0},  // no third button: the first
      {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(messageBoxButtons(c.type), c.buttons);
    EXPECT_EQ(messageBoxDefaultAnswer(c.type), c.defaultAnswer);
    EXPECT_EQ(messageBoxEscapeAnswer(c.type), c.escapeAnswer);
    // Goes through the ids between IDOK and IDNO, so that a button the type lacks must be refused
    // too: for MB_YESNO, IDYES and IDNO pass while IDOK does not.
    for (int id = IDOK; id <= IDNO; ++id) {
      const bool present = std::find(c.buttons.begin(), c.buttons.end(), id) != c.buttons.end();
      EXPECT_EQ(isMessageBoxAnswer(c.type, id), present) << id;
    }
  }
}

TEST(MessageBoxScript, AnswersInTurnAndRecordsTheBoxes) {
  const StringEntry table[] = {{20138, "The Orvo Desktop was unable to save all of your data. Exit?"}};
  // AfxMessageBox is given just the number 20138; the text that the first expectation matches
  // comes from this table.
  ResourceModule shell("shell", table);
  // Returns the caption it replaces, which the last line of the test puts back while checking that
  // this one was still set.
  const QString previous = setApplicationCaption("Orvo Desktop");
  testsupport::MessageBoxScript script;
  // An expectation names a part of the box's text, and the expectations are used up in the order
  // given.
  script.expect("unable to save", IDNO).expect("Export failed", IDOK);

  // No caption is passed here, so the box must carry the application's; the last argument comes
  // back as the recorded help id.
  EXPECT_EQ(AfxMessageBox(20138, MB_YESNO, 0xFFFF0001u), IDNO);
  EXPECT_EQ(MessageBox(nullptr, "Export failed: CON.csv is an invalid filename.", "Export", MB_OK), IDOK);
  MessageBeep(MB_ICONEXCLAMATION);
  MessageBeep(0xFFFFFFFFu);

  ASSERT_EQ(script.shown().size(), 2u);
  EXPECT_EQ(script.shown()[0].caption, "Orvo Desktop");
  EXPECT_EQ(script.shown()[0].helpId, 0xFFFF0001u);
  EXPECT_EQ(script.shown()[0].type, MB_YESNO);
  EXPECT_EQ(script.shown()[1].caption, "Export");
  EXPECT_EQ(script.beeps(), (std::vector<unsigned>{MB_ICONEXCLAMATION, 0xFFFFFFFFu}));
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(setApplicationCaption(previous), "Orvo Desktop");
}

TEST(MessageBoxScript, UnexpectedWrongOrMissingBoxesFailTheTest) {
  // No script: the test main's answerer fails the test with the box's text.
  EXPECT_NONFATAL_FAILURE(MessageBox(nullptr, "You cannot close now.", "Orvo", MB_OK),
                          "You cannot close now.");
  // The first box uses up the one expectation, so the second finds none left. The macro accepts
  // exactly one failure, which also proves that the first box raised none.
  EXPECT_NONFATAL_FAILURE(
      {
        testsupport::MessageBoxScript script;
        script.expect("first", IDOK);
        MessageBox(nullptr, "first", "c", MB_OK);
        MessageBox(nullptr, "second, not expected", "c", MB_OK);
      },
      "second, not expected");
  // The refused answer falls back to the box's default, the second button, IDNO. The inner check
  // must hold, as a second failure would break the macro's count of one.
  EXPECT_NONFATAL_FAILURE(
      {
        testsupport::MessageBoxScript script;
        script.expect("question", IDOK);  // a Yes/No box has no OK
        EXPECT_EQ(MessageBox(nullptr, "a question?", "c", MB_YESNO | MB_DEFBUTTON2), IDNO);
      },
      "no such button");
  // The failure comes from the script's destructor, so the script has to live and end inside the
  // statement that the macro watches.
  EXPECT_NONFATAL_FAILURE(
      {
        testsupport::MessageBoxScript script;
        script.expect("never shown", IDOK);
      },
      "never shown");
  // The text differs from the expected one. As just one failure is accepted, the unmet "Saving"
  // must not be reported again when the script ends.
  EXPECT_NONFATAL_FAILURE(
      {
        testsupport::MessageBoxScript script;
        script.expect("Saving", IDOK);
        MessageBox(nullptr, "Loading", "c", MB_OK);
      },
      "Loading");
}

TEST(MessageBoxFallback, ConsoleProgramGetsTheDefaultAndTheTextOnStderr) {
  // The helper is a console program without a presenter or answerer.
  QProcess helper;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // This variable is the sole difference from the guarded run below: without it the helper takes
  // the default answer, here IDNO for the second of two buttons, and returns it as its exit code.
  env.remove("ORVO_UNEXPECTED_MESSAGEBOX_FATAL");
  helper.setProcessEnvironment(env);
  helper.start(QCoreApplication::applicationDirPath() + "/messagebox_helper", {"yesno-default2"});
  ASSERT_TRUE(helper.waitForFinished(10000));
  EXPECT_EQ(helper.exitCode(), IDNO);
  EXPECT_TRUE(helper.readAllStandardError().contains("Caption: Delete it?"));

  // Started by a test, the same program stops with the box's text instead.
  QProcess guarded;
  guarded.start(QCoreApplication::applicationDirPath() + "/messagebox_helper", {"yesno-default2"});
  ASSERT_TRUE(guarded.waitForFinished(10000));
  EXPECT_EQ(guarded.exitCode(), kUnexpectedMessageBoxExit);
  EXPECT_TRUE(guarded.readAllStandardError().contains("Unexpected message box \"Caption\": Delete it?"));

  // A test that expects the box answers it by the list; an answer the box does not offer
  // stops the program as an unexpected box does.
  struct Case {
    // Names separated by commas, taken in turn without regard to case: "no,ok" answers the single
    // box with No and leaves "ok" over.
    const char* answers;
    int exitCode;
    const char* stderrPart;
  };
  const Case cases[] = {
      {"Yes", IDYES, "Message box \"Caption\": Delete it? -> Yes"},
      {"no,ok", IDNO, "Message box \"Caption\": Delete it? -> no"},
      {"ok", kUnexpectedMessageBoxExit, "Unexpected message box \"Caption\": Delete it?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    QProcess scripted;
    QProcessEnvironment scriptedEnv = QProcessEnvironment::systemEnvironment();
    // Added to the same environment in which the guarded run stopped, so an answer from the list
    // comes before that stop.
    scriptedEnv.insert("ORVO_MESSAGEBOX_ANSWERS", c.answers);
    scripted.setProcessEnvironment(scriptedEnv);
    scripted.start(QCoreApplication::applicationDirPath() + "/messagebox_helper", {"yesno-default2"});
    ASSERT_TRUE(scripted.waitForFinished(10000));
    EXPECT_EQ(scripted.exitCode(), c.exitCode);
    EXPECT_TRUE(scripted.readAllStandardError().contains(c.stderrPart));
  }
}

}  // namespace

TEST(MessageBoxFallback, AFreedWidgetPlugInLeavesNoPresenterBehind) {
  // A host without widgets loads and frees a plug-in that shows boxes; the presenter that
  // plug-in installed must not outlive its code.
  ASSERT_FALSE(platform::setMessageBoxPresenter(nullptr));
  {
    platform::Library plugin(testsupport::builtLibrary("libplatformuiplugin.so"));
    ASSERT_TRUE(plugin.isLoaded()) << plugin.errorString().toStdString();
    // Setting a presenter returns the former one, so the test looks at the plug-in's presenter by
    // swapping it out. The hook is declared after the plug-in and is therefore destroyed while the
    // plug-in's code is still loaded.
    platform::MessageBoxHook installed = platform::setMessageBoxPresenter(nullptr);
    EXPECT_TRUE(installed);
    // Put back before the plug-in is freed; otherwise the final check would find no presenter
    // whether or not the unloading removed it.
    platform::setMessageBoxPresenter(std::move(installed));
  }
  // RTLD_NOLOAD loads nothing: it gives a handle just when the library is still mapped, and then
  // the case of freed code cannot be tested.
  if (dlopen("liborvo_platform_ui.so", RTLD_NOW | RTLD_NOLOAD)) {
    GTEST_SKIP() << "the widget library stays mapped in this build";
  }
  EXPECT_FALSE(platform::setMessageBoxPresenter(nullptr));
}
