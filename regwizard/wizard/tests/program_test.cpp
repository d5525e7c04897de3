// The program: its command line, a language without a script, and the program itself
// started as the owner starts it.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>

#include <regwizard/data/regfile.h>
#include <regwizard/wizard/app.h>
#include <regwizard/wizard/commandline.h>
#include <regwizard/wizard/regwind.h>

#include "testsupport/messageboxscript.h"
#include "testsupport/testenv.h"

namespace regwizard::wizard {
namespace {

// One command line and what parsing it must give. An empty language or flags value means that the
// parameters set none.
struct CommandLineCase {
  QStringList parameters;
  QByteArray language;
  QByteArray flags;
  QList<QByteArray> pairs;  // "TAG=value"
};

class CommandLines : public ::testing::TestWithParam<CommandLineCase> {};

// Runs once for each case in the list below, with a fresh WzCommandLineInfo, so nothing carries
// over from one case to the next.
TEST_P(CommandLines, LanguageFlagsAndPairs) {
  const CommandLineCase& c = GetParam();
  WzCommandLineInfo info;
  info.parse(c.parameters);
  EXPECT_EQ(info.languageCode(), c.language) << c.parameters.join(' ').toStdString();
  EXPECT_EQ(info.flags(), c.flags);
  // The fields are joined back into "TAG=value" so that one comparison covers number, order, tags
  // and values.
  QList<QByteArray> pairs;
  for (const engine::Field& field : info.fields()) pairs << field.tag() + "=" + field.value();
  EXPECT_EQ(pairs, c.pairs);
}

// The cases fix these rules: a language is cut to two characters ("German" gives "Ge"), and a
// leading slash or dash before a tag is dropped. A three-letter tag, an empty tag and a word
// without an equals sign are ignored. A value keeps at most 250 bytes and the flags 249, so 300
// characters are cut and not refused. Text becomes one byte per character, as the u with umlaut in
// the last case shows.
INSTANTIATE_TEST_SUITE_P(
    Parameters, CommandLines,
    ::testing::Values(
        CommandLineCase{{}, "", "", {}}, CommandLineCase{{"language=DE"}, "DE", "", {}},
        CommandLineCase{{"/language=German"}, "Ge", "", {}}, CommandLineCase{{"-Language=DE"}, "", "", {}},
        CommandLineCase{{"/FLAGS=R", "language=IT"}, "IT", "R", {}}, CommandLineCase{{"FLAGS="}, "", "", {}},
        CommandLineCase{{"/SRNM=12345", "-SRCE=shop"}, "", "", {"SRNM=12345", "SRCE=shop"}},
        CommandLineCase{{"SRN=5", "=ABCD", "word"}, "", "", {}},
        CommandLineCase{{"LNAM=" + QString(300, 'x')}, "", "", {"LNAM=" + QByteArray(250, 'x')}},
        CommandLineCase{{"FLAGS=" + QString(300, 'R')}, "", QByteArray(249, 'R'), {}},
        CommandLineCase{{"CITY=Zürich"}, "", "", {"CITY=Z\xfcrich"}}));

TEST(Program, ALanguageWithoutAScriptSaysSoAndEndsWithOne) {
  testsupport::TestEnvironment env;
  testsupport::MessageBoxScript boxes;
  // The expected box is set up before Run(), because the box appears inside that call. It names
  // "Ge" because the parameter was already cut to two characters.
  boxes.expect("There is no page script for the language \"Ge\".");
  RegWizardApp app({"language=German"});
  EXPECT_EQ(app.Run(), 1);
  EXPECT_EQ(app.wizard(), nullptr);
}

// The program as a French user starts it with a language it has no script for: the box
// speaks French, from the French script's tables (a box ends the program under test with
// code 70 and its text on stderr).
TEST(Program, TheBoxNamingALanguageWithoutAScriptSpeaksTheSystemsLanguage) {
  testsupport::TestEnvironment env;
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The offscreen platform lets the program start on a machine without a display.
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  // LC_ALL takes precedence over LANG and the other locale variables, so the test does not depend
  // on the locale of the machine it runs on.
  environment.insert("LC_ALL", "fr_FR.UTF-8");
  environment.insert("LANG", "fr_FR.UTF-8");
  program.setProcessEnvironment(environment);
  program.start(testsupport::builtProgram("regwizard"), {"language=NL"});
  // start() returns at once, so the exit code and the output can be read only after this wait. It
  // gives up after 60 seconds.
  ASSERT_TRUE(program.waitForFinished(60000));
  EXPECT_EQ(program.exitCode(), 70);
  const QString said = QString::fromUtf8(program.readAllStandardError());
  EXPECT_TRUE(
      said.contains(QStringLiteral("Il n'existe pas de script de pages pour la langue \u00ab NL \u00bb.")))
      << said.toStdString();
}

TEST(Program, StartsInTheLanguageAsked) {
  testsupport::TestEnvironment env;
  RegWizardApp app({"/language=IT", "SRCE=box"});
  ASSERT_TRUE(app.InitInstance());
  ASSERT_NE(app.wizard(), nullptr);
  EXPECT_EQ(app.wizard()->language().code(), "IT");
  // The English number 2100 is moved to the Italian dialog: 2100 + 4 x 200 = 2900.
  EXPECT_EQ(app.wizard()->dialogId(2100), 2900);
  EXPECT_EQ(app.wizard()->windowTitle(), "Benvenuti");
  // A pair from the command line ends up among the header fields of the wizard's record.
  EXPECT_EQ(app.wizard()->record().headerFields.get("SRCE"), "box");
  EXPECT_EQ(app.wizard()->findByName("-Lng")->value(), "Italiano IT");
  EXPECT_EQ(app.ExitInstance(0), 0);
  // No language: English.
  RegWizardApp english({});
  // The first program has gone through ExitInstance before this one starts, though both objects
  // live until the end of the test.
  ASSERT_TRUE(english.InitInstance());
  EXPECT_EQ(english.wizard()->language().code(), "EN");
  english.ExitInstance(0);
}

// Runs the built program with a picture path in its environment. It must save the welcome page's
// picture and the data file and then end without anyone pressing a button.
TEST(Program, ASnapshotRunSavesThePictureAndTheAnswers) {
  testsupport::TestEnvironment env;
  const QString picture = env.path("pictures/welcome.png");
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("ORVO_SNAPSHOT", picture);
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  program.setProcessEnvironment(environment);
  program.start(testsupport::builtProgram("regwizard"), {"language=DE", "SRCE=shop"});
  ASSERT_TRUE(program.waitForFinished(60000));
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
  // The whole output is compared, so any further line on standard output makes this fail.
  EXPECT_EQ(program.readAllStandardOutput(), "regwizard: picture saved to " + picture.toLocal8Bit() + "\n");
  const QImage image(picture);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(480, 360));
  // The test reads the file through its own RegFile, so it checks what the other process really
  // left on disk.
  data::RegFile file;
  ASSERT_TRUE(file.load());
  ASSERT_EQ(file.productLists().size(), 1u);
  EXPECT_EQ(file.productLists()[0]->get("SRCE"), "shop");
  EXPECT_EQ(file.productLists()[0]->get("VRST"), "3.0 Deutsch");
  EXPECT_EQ(file.storedProductCode(), QByteArray("KXRW"));
  // Octal 0600: the owner may read and write the file, while group and others have no access.
  EXPECT_EQ(testsupport::permissionsOf(data::RegFile::defaultPath()), 0600);
}

}  // namespace
}  // namespace regwizard::wizard
