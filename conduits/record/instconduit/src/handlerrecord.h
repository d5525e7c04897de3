#pragma once
// The install conduit's handler record as the install queue keeps it: the install
// folder's name, the file filter and the area code passed back when the files are done.
#include <QString>
#include <cstdint>

namespace instconduit {

struct HandlerRecord {
  QString folder;  // empty when the record could not be read
  QString filter;  // lower case
  uint32_t areaCode = 1;
};

// The queue's record of the install conduit (creator 0), or the default filter with
// area code 1 when it cannot be read.
HandlerRecord readHandlerRecord();

}  // namespace instconduit
