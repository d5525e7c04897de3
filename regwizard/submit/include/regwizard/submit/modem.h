#pragma once
// The modem method: the wizard dials the registration service (through an X.25 network
// when the number is one of its access numbers: regwizard/submitcore/x25.h), sends the
// type, header and record packets, receives the service's answer, hangs up and hands the
// answer's commands to the wizard window.
#include <regwizard/engine/fields.h>

#include "regwizard/submit/regwizard_submit_export.h"

namespace regwizard::wizard {
class RegWind;
}

namespace regwizard::submit {

class Packet;

// Runs the modem method with the record's user fields; true when the exchange completed.
// `header` is the header packet the dispatch built (sent after the type packet).
REGWIZARD_SUBMIT_EXPORT bool submitByModem(wizard::RegWind& wizard, const engine::FieldList& fields,
                                           const Packet* header);

}  // namespace regwizard::submit
