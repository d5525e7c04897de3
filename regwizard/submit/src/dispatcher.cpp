/*
 * Carries one submission from the record's chosen method to a recorded outcome. The ;MTH user
 * field selects the method, the matching channel does the work and answers whether it succeeded,
 * and dispatch turns that answer into a one-letter state that is saved and announced. The mailer
 * and the print view belong to the dispatcher and are kept between submissions. Marking the
 * product as registered and writing the preference file are separate steps, each called on its
 * own.
 */
#include "regwizard/submit/dispatcher.h"

#include <array>

#include <platform/messagebox.h>
#include <regwizard/data/regstate.h>
#include <regwizard/data/smartfile.h>
#include <regwizard/submitcore/logging.h>
#include <regwizard/submitcore/packet.h>
#include <regwizard/wizard/regwind.h>

#include "regwizard/submit/email.h"
#include "regwizard/submit/internet.h"
#include "regwizard/submit/mailer.h"
#include "regwizard/submit/modem.h"
#include "regwizard/submit/printform.h"
#include "submittexts.h"

namespace regwizard::submit {
namespace {

// The position in this table is the Method value, because methodOf casts the index: a match at
// index 4 becomes the Method with value 4. The names and the enumerators must keep the same order.
constexpr std::array<const char*, 7> kMethodNames = {";MDR", ";EMR", ";BRR", ";FMR", ";INT", ";FTP", ";LID"};
constexpr uint32_t kTopmostFlag = 0x10000;

// The preference file's name must name a file in the data folder, nothing else.
bool isBareFileName(const QByteArray& name) {
  // Both separators are refused on every platform: "a.ini" passes, while "x/a.ini" and "..\a.ini"
  // do not.
  return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\\');
}

}  // namespace

Dispatcher::Dispatcher(std::unique_ptr<MAPIMailer> mailer)
    : mailer_(mailer ? std::move(mailer) : std::make_unique<MAPIMailer>()) {}

Dispatcher::~Dispatcher() = default;

Dispatcher::Method Dispatcher::methodOf(QByteArrayView value) {
  for (std::size_t i = 0; i < kMethodNames.size(); ++i)
    if (value == QByteArrayView(kMethodNames[i])) return static_cast<Method>(i);
  // An unmatched value, an empty one included, is treated as Modem.
  return Modem;
}

char Dispatcher::letterOf(Method method) {
  switch (method) {
    case Modem:
      return data::stateLetter::kModem;
    case Email:
      return data::stateLetter::kEmail;
    case PrintPost:
    case PrintFax:
      return data::stateLetter::kPrinted;
    case Internet:
      return data::stateLetter::kInternet;
    default:
      return data::stateLetter::kFailed;
  }
}

bool Dispatcher::run(Method method, wizard::RegWind& wizard) {
  switch (method) {
    case Email:
      return submitByEmail(wizard, *mailer_);
    case PrintPost:
    case PrintFax:
      // The view is made at the first print and reused by later ones, for post and fax alike.
      if (!printView_) printView_ = std::make_unique<CPrintMeView>(wizard.context());
      return submitByPrint(wizard, *printView_, method == PrintPost ? PrintMode::Post : PrintMode::Fax);
    case Internet:
      return submitByInternet(wizard);
    case Modem:
      return runModem(wizard);
    // Nothing is sent for these two, yet the answer is true. The dispatch then skips the success
    // page and records the failed letter.
    case NoneInt:
    case NoneLid:
      break;
  }
  return true;
}

bool Dispatcher::runModem(wizard::RegWind& wizard) {
  const engine::RecordLists& record = wizard.record();
  Packet header;
  writeFields(header, record.headerFields, 0);
  header.finish();
  // The modem sends the user fields as they come back from their packet.
  Packet user;
  writeFields(user, record.userFields, 0);
  user.finish();
  engine::FieldList fields;
  readFields(user, wizard.logSink(), &fields, 0);
  // Cleared before the call because dispatch reads it afterwards: a value left from an earlier
  // submission would turn a success into a failure.
  wizard.setPageChangedDuringSubmission(false);
  wizard.setShowSuccessFlag(true);
  return submitByModem(wizard, fields, &header);
}

bool Dispatcher::dispatch(wizard::RegWind& wizard) {
  const Method method = methodOf(wizard.record().userFields.get(";MTH"));
  // The failed letter stands while the method runs and is replaced at the end.
  wizard.setSubmissionLetter(data::stateLetter::kFailed);
  wizard.setTopmost(false);
  bool sent = run(method, wizard);
  char letter = data::stateLetter::kFailed;
  // A service that moved the wizard to another page during the exchange has the last
  // word: no success page, and the submission counts as failed.
  if (method == Modem && wizard.pageChangedDuringSubmission()) sent = false;
  if (sent && method != NoneInt && method != NoneLid) {
    letter = letterOf(method);
    wizard.showSuccessPage();
  }
  // Topmost was dropped for the run; it comes back only if the window's flags ask for it.
  if (wizard.windFlags() & kTopmostFlag) wizard.setTopmost(true);
  const engine::RecordLists& record = wizard.record();
  // Values and state are recorded after a failure too; the letter is what tells the outcomes
  // apart.
  wizard.dataFile().remember(record.pageValues, record.headerFields);
  wizard.recordState(letter);
  wizard.setSubmissionLetter(letter);
  engine::CommandArg recorded;
  recorded.text = QByteArray("R") + letter;
  wizard.notify(engine::command::kRegistrationRecorded, recorded);
  return sent;
}

void Dispatcher::markRegistered(wizard::RegWind& wizard) {
  const QByteArray code = wizard.record().headerFields.get("itcd");
  // find tells a missing itcd from an empty one: a missing field ends here, while an empty code is
  // still stored.
  if (!wizard.record().headerFields.find("itcd").field) return;
  data::FieldList* product = wizard.productFields();
  // A product that already has an rgit keeps it, and nothing is saved.
  if (!product || product->find("rgit").field) return;
  product->set("rgit", code);
  wizard.dataFile().save();
}

void Dispatcher::writePreferenceFile(wizard::RegWind& wizard) {
  const QByteArray name = wizard.record().headerFields.get("pvPR");
  if (name.isEmpty()) return;
  if (!isBareFileName(name)) {
    qCWarning(lcSubmit) << "The preference file name" << name
                        << "is not a bare file name: nothing is written";
    return;
  }
  data::WzPrefFile file(QString::fromLatin1(name), true);
  if (!file.opened()) {
    qCInfo(lcSubmit).noquote() << "The preference file cannot be created:" << file.errorString();
    return;
  }
  // A failed write skips the commit. Either failure ends in the same warning, and the caller is
  // not told.
  if (!file.write("SRNM:" + wizard.record().userFields.get("SRNM") + "\r\n") || !file.commit())
    qCWarning(lcSubmit).noquote() << "The preference file was not written:" << file.errorString();
}

}  // namespace regwizard::submit
