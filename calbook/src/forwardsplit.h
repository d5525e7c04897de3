#pragma once
// The forward split of a repeating event, shared by the flows that end a series before
// an occurrence and continue it from there (Edit Event, the alarm, a drag).
#include <QString>
#include <cstdint>

#include "eventitem.h"

// The new event of a forward split and what the old series becomes.
struct CEventItem::ForwardSplit {
  bool fromCopy = false;  // the alarm flow: a copy of the occurrence, then the new alarm
  QString description;
  QString note;
  int isPrivate = 0;
  int alarm = 0;
  int alarmUnit = 0;
  int alarmAdvance = 0;
  bool untimed = false;
  TimeValue start = 0;
  TimeValue end = 0;
  int kind = 0;
  int interval = 1;
  TimeValue repeatEnd = 0;
  TimeValue ruleDate = 0;  // weekday, day of month and month come from it
  uint8_t mask = 0;
  int weekIndex = 0;
  TimeValue oldSeriesEnd = 0;
  bool markOldModified = false;
};
