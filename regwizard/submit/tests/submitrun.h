#pragma once
// The English wizard made for a submission test, on a pinned zone and clock, with the
// registration state and the mail switch at hand.
#include <platform/settings.h>
#include <regwizard/data/regstate.h>

#include "testsupport/zoneguard.h"
#include "wizardrun.h"

namespace regwizard::submit::test {

using wizard::test::WizardRun;

inline QString registrationState(const char* product = "KXRW") {
  return platform::SettingsStore::instance().readString(QString::fromLatin1(data::places::kRegStatusKey),
                                                        product);
}

inline void setMailSwitch(const QString& value) {
  platform::SettingsStore::instance().writeString(QStringLiteral("Mail"), QStringLiteral("MAPI"), value);
}

struct SubmitRun {
  testsupport::ZoneGuard zone{"UTC"};
  WizardRun run{"PAGESEN"};
  wizard::RegWind& wizard() { return run.wizard(); }
  engine::RecordLists& record() { return run.wizard().record(); }
};

}  // namespace regwizard::submit::test
