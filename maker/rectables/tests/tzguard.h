#pragma once
// Zones the record-table tests pin (testsupport::ZoneGuard), with their daylight-saving
// rules written out so the tests do not depend on the machine's zone database.
#include "testsupport/zoneguard.h"

using TzGuard = testsupport::ZoneGuard;

// Central Europe: summer time from the last Sunday of March (02:00) to the last Sunday of
// October (03:00).
inline constexpr const char* kBerlinLikeZone = "CET-1CEST,M3.5.0,M10.5.0/3";
inline constexpr const char* kNewYorkLikeZone = "EST5EDT,M3.2.0,M11.1.0";
