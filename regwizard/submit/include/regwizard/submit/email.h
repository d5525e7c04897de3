#pragma once
// The e-mail method: the record goes to the registration service through the desktop's
// mail system; when mail is off (the script's SETMAIL, or no mail system) the owner saves
// it as a text file to attach to a mail of his own.
#include "regwizard/submit/regwizard_submit_export.h"

namespace regwizard::wizard {
class RegWind;
}

namespace regwizard::submit {

class MAPIMailer;

// True when the mail was sent or the file saved. A cancelled Save As gives false without
// a message; a mail that was not sent says so.
REGWIZARD_SUBMIT_EXPORT bool submitByEmail(wizard::RegWind& wizard, MAPIMailer& mailer);

}  // namespace regwizard::submit
