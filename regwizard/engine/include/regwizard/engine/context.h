#pragma once
// What the wizard shares across its windows and readings: one object that the
// application owns and hands to the builder and the windows by reference.
#include <QColor>
#include <QPoint>
#include <cstdint>
#include <functional>

#include "regwizard/data/clock.h"

#include "regwizard/engine/fields.h"
#include "regwizard/engine/fonts.h"
#include "regwizard/engine/script.h"
#include "regwizard/engine/strings.h"

namespace regwizard::engine {

struct WizardContext {
  StringTableMgr stringTables;                // STRINGTABLE; emptied when the builder resets
  ConstraintRegistry constraints;             // CONSTRAINT; emptied with the wizard's pages
  WzFontMgr fonts;                            // FONT; kept for the program's life
  ResourceTexts resourceTexts;                // multi-line string resources, registered by their owners
  RectState rects;                            // the last rectangle and the relative switch
  uint32_t defaultFlags = 0;                  // DEFAULTFLAG, for later EDIT and COMBO controls
  QColor fontColour = Qt::black;              // SETFONTCOLOR, for later FONT definitions
  QPoint clearButtonClick;                    // where the last clear button was clicked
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
