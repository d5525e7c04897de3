#pragma once
// One hit of the shell's find across modules.
#include <QString>

#include "deskcore/deskcore_core_export.h"

struct DESKCORE_CORE_EXPORT CGlobalFindInfo {
  int m_nModule = 0;    // the module's index, set by the shell
  long m_lItemId = 0;   // what the module finds the record again by
  QString m_strText;    // what was found
  QString m_strDetail;  // a second line, such as a date
};
