#pragma once
// What the wizard shares across its windows and readings: one object that the
// application owns and hands to the builder and the windows by reference. Its Core part
// (texts, clock, cancel flag, idle callback) is CoreContext.
#include <QColor>
#include <QPoint>
#include <cstdint>

#include <regwizard/enginecore/context.h>
#include <regwizard/enginecore/script.h>

#include "regwizard/engine/fields.h"
#include "regwizard/engine/fonts.h"

namespace regwizard::engine {

struct WizardContext : CoreContext {
  ConstraintRegistry constraints;  // CONSTRAINT; emptied with the wizard's pages
  WzFontMgr fonts;                 // FONT; kept for the program's life
  RectState rects;                 // the last rectangle and the relative switch
  uint32_t defaultFlags = 0;       // DEFAULTFLAG, for later EDIT and COMBO controls
  QColor fontColour = Qt::black;   // SETFONTCOLOR, for later FONT definitions
  QPoint clearButtonClick;         // where the last clear button was clicked
};

}  // namespace regwizard::engine
