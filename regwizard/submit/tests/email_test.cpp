// The e-mail method: through a recording mail library, and the saved file when mail is
// off or missing.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>

#include <mapi32/mapi.h>
#include <platform/library.h>
#include <regwizard/submit/email.h>
#include <regwizard/submit/mailer.h>
#include <regwizard/submit/recordtext.h>

#include "submitrun.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"

namespace regwizard::submit {
namespace {

using test::setMailSwitch;

// The recording library, loaded a second time by the test to read what it kept (the
// loader hands out the one copy).
struct Recorded {
  Recorded() {
    library.load(QStringLiteral(MAPI_RECORDER));
    field = library.function<const char* (*)(int)>("RecorderField");
    count = library.function<int (*)()>("RecorderCount");
    answer = library.function<void (*)(unsigned)>("RecorderSetAnswer");
    clear = library.function<void (*)()>("RecorderClear");
    if (clear) clear();
    if (answer) answer(0);
  }
  std::string operator[](int i) const { return field(i); }
  platform::Library library;
  const char* (*field)(int) = nullptr;
  int (*count)() = nullptr;
  void (*answer)(unsigned) = nullptr;
  void (*clear)() = nullptr;
};

class Email : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(recorded.field, nullptr) << recorded.library.errorString().toStdString();
    s.record().userFields.set("LNAM", "Smith");
    s.record().userFields.set(";MTH", ";EMR");
    setMailSwitch("1");
  }
  // Answers the Save As dialog with a file (or cancels it with an empty path).
  void saveAs(const QString& path) {
    testsupport::onNextModal([this, path](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      offeredName = QFileInfo(dialog->selectedFiles().value(0)).fileName();
      if (path.isEmpty()) {
        dialog->reject();
        return;
      }
      dialog->selectFile(path);
      // selectFile leaves the name field alone while it has the focus, and whether it has it
      // yet depends on when the window manager activated the dialog: type the path as well.
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      name->setText(path);
      static_cast<QDialog*>(dialog)->accept();
    });
  }

  test::SubmitRun s;
  Recorded recorded;
  MAPIMailer mailer{QStringLiteral(MAPI_RECORDER), s.run.clock};
  QString offeredName;
};

TEST_F(Email, TheMailCarriesSubjectRecipientDateAndTheRecord) {
  ASSERT_TRUE(submitByEmail(s.wizard(), mailer));
  ASSERT_EQ(recorded.count(), 1);
  EXPECT_EQ(recorded[0], "Smith KXRW Registration");
  const std::string body = recorded[1];
  EXPECT_EQ(body, recordText(RecordForm::Email, s.record(), s.wizard().context()).toStdString());
  EXPECT_EQ(body.rfind("\n>BeginFields\nMFGR:TRED\nPROD:KXRW\n", 0), 0u) << body;
  EXPECT_NE(body.find("LNAM:Smith\n"), std::string::npos);
  EXPECT_EQ(body.find(";MTH"), std::string::npos);
  EXPECT_EQ(body.find("_CAL"), std::string::npos);
  EXPECT_EQ(recorded[2], "IPM.Note");
  EXPECT_EQ(recorded[3], "2024/03/15 12:30") << "the current local time";
  EXPECT_EQ(recorded[4], "Smith");
  EXPECT_EQ(recorded[5], "Registration Program");
  EXPECT_EQ(recorded[6], "SMTP:register@enrolmaster.example");
  EXPECT_EQ(recorded[7], "1");   // to
  EXPECT_EQ(recorded[8], "1");   // one recipient
  EXPECT_EQ(recorded[9], "0");   // no attachment
  EXPECT_EQ(recorded[10], "1");  // the logon dialog allowed
  EXPECT_TRUE(s.wizard().isEnabled());

  s.record().userFields.set("LNAM", "");
  ASSERT_TRUE(submitByEmail(s.wizard(), mailer));
  EXPECT_EQ(recorded[0], "Unknown KXRW Registration");
  EXPECT_EQ(recorded[4], "Unknown");
}

TEST_F(Email, AMailNotSentSaysSo) {
  const struct {
    unsigned answer;
    std::vector<QString> boxes;
  } cases[] = {
      {mapi32::MAPI_USER_ABORT, {"Your registration was not sent"}},
      {mapi32::MAPI_E_LOGIN_FAILURE, {"Your registration was not sent"}},
      {mapi32::MAPI_E_FAILURE, {"Send Mail failed to send message.", "Your registration was not sent"}}};
  for (const auto& c : cases) {
    recorded.answer(c.answer);
    testsupport::MessageBoxScript boxes;
    for (const QString& box : c.boxes) boxes.expect(box);
    EXPECT_FALSE(submitByEmail(s.wizard(), mailer)) << c.answer;
  }
  EXPECT_EQ(recorded.count(), 3);
}

// The mail system's own failure is told in the wizard's language too.
TEST_F(Email, AMailSystemFailureSpeaksTheWizardsLanguage) {
  engine::StringTableMgr& tables = s.wizard().context().stringTables;
  tables.clear();
  engine::readStringTables(engine::textResource("PAGESDE"), tables);
  recorded.answer(mapi32::MAPI_E_FAILURE);
  testsupport::MessageBoxScript boxes;
  boxes.expect("Das E-Mail-System konnte die Nachricht nicht senden.");
  boxes.expect("Ihre Registrierung wurde nicht gesendet");
  EXPECT_FALSE(submitByEmail(s.wizard(), mailer));
}

TEST_F(Email, WithoutAMailSystemTheOwnerSavesTheFileForm) {
  MAPIMailer missing(s.run.env.path("lib/libmapi32.so"), s.run.clock);
  const QString path = s.run.env.path("saved/registration.txt");
  saveAs(path);
  testsupport::MessageBoxScript boxes;
  boxes.expect("The file " + path +
               " has been saved.\n\nPlease attach this file to an email and send the "
               "email to register@enrolmaster.example");
  ASSERT_TRUE(submitByEmail(s.wizard(), missing));
  EXPECT_EQ(offeredName, "EMail to register@enrolmaster.example.txt");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_EQ(bytes, withCrLf(recordText(RecordForm::File, s.record(), s.wizard().context())));
  EXPECT_TRUE(bytes.startsWith("Please do not edit this file. \r\nDo not remove >BeginFields"));
  EXPECT_TRUE(bytes.contains("\r\n\r\n\r\n>BeginFields\r\nMFGR:TRED\r\n"));
  EXPECT_TRUE(bytes.endsWith("LNAM:Smith\r\n>EndFields\r\n"));
}

TEST_F(Email, MailSwitchedOffAskForAFileAndACancelledSaveAsSendsNothing) {
  s.wizard().setMailLetters("N");
  saveAs({});
  EXPECT_FALSE(submitByEmail(s.wizard(), mailer));
  EXPECT_EQ(recorded.count(), 0);
  // The setting off: the same.
  MAPIMailer off(QStringLiteral(MAPI_RECORDER), s.run.clock);
  setMailSwitch("0");
  EXPECT_FALSE(off.isMailAvailable());
}

TEST_F(Email, AFileThatCannotBeWrittenSaysSoAndFails) {
  MAPIMailer missing(s.run.env.path("lib/libmapi32.so"), s.run.clock);
  saveAs(s.run.env.root() + "/no such folder/registration.txt");
  testsupport::MessageBoxScript boxes;
  boxes.expect("could not be written");
  EXPECT_FALSE(submitByEmail(s.wizard(), missing));
}

}  // namespace
}  // namespace regwizard::submit
