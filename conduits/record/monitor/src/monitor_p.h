#pragma once
// What the monitor's source files share.
#include <QLoggingCategory>
#include <vector>

#include "conduitmonitor/conduitmonitor.h"
#include "idset.h"

namespace conduitmonitor {

Q_DECLARE_LOGGING_CATEGORY(lcMonitor)

// The state of a synchronising pass: the tables are ordered by record id once, and a
// handheld record object on a blank row of the handheld-record table.
struct ConduitMonitor::Pass {
  Pass(rectables::CBaseTable& desktopTable, rectables::CBaseTable& baselineTable)
      : desktopIt(desktopTable), baselineIt(baselineTable) {}
  rectables::CBaseIterator desktopIt;
  rectables::CBaseIterator baselineIt;
  std::unique_ptr<rectables::CBaseRecord> handheld;
  std::unique_ptr<rectables::CBaseRecord> desktop;
  std::unique_ptr<rectables::CBaseRecord> baseline;
  bool slow = false;
  bool baselineHolds = false;
  IdSet seen;  // handheld ids met in this pass
  // In a run that repeats one cut short: the rows of desktop records still marked new,
  // which the cut run may have written to the handheld already.
  std::vector<long> newRows;
};

}  // namespace conduitmonitor
