#pragma once
// The part of the wizard's shared state that needs no windows: its texts, its clock and
// what keeps a long operation answering (the cancel flag and the idle callback). The
// wizard's full context (regwizard/engine/context.h) builds on it; the communication
// devices and the console peers need only this part.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

#include <regwizard/data/clock.h>

#include "regwizard/enginecore/strings.h"

namespace regwizard::engine {

struct CoreContext {
  StringTableMgr stringTables;                // STRINGTABLE; emptied when the builder resets
  ResourceTexts resourceTexts;                // multi-line string resources, registered by their owners
  data::Clock* clock = &data::systemClock();  // the one clock of the wizard (tests set their own)
  int cancelFlag = 0;                         // set by the status dialog's Cancel, cleared by a submission
  std::function<void()> idle;                 // called at every pump (the Backgrounder's callback)

  // lookupText against this context's string tables.
  QString text(const WizardText& text) const { return lookupText(stringTables, text); }
  // Line n of a registered multi-line string resource (ResourceTexts::line).
  QByteArray resourceTextLine(uint32_t id, int n, int maxLength = 255) const {
    return resourceTexts.line(id, n, maxLength);
  }
};

}  // namespace regwizard::engine
