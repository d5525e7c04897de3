#pragma once
// Results of the conduit monitor framework, returned through OpenConduit.

namespace conduitmonitor {

// Results of the framework (returned through OpenConduit).
enum : long {
  kErrHandheldTable = 4100,        // the handheld-record table cannot be made
  kErrDesktopTable = 4101,         // a desktop table cannot be made, or the desktop file read
  kErrAppend = 4103,               // a record cannot be appended to a desktop table
  kErrNewRecordBuffer = 4104,      // no buffer to write a new record
  kErrChangedRecordBuffer = 4105,  // no buffer to write a changed record
  kErrRecordBuffer = 4106,         // no record buffer
  kErrSort = 4107,                 // the desktop records cannot be sorted by state
  kErrAppInfoMemory = 4108,        // no memory for the application info block or a list
  kErrNoAppInfoToWrite = 4109,
  kErrNoAppInfoToRead = 4110,
  kErrToHandheld = 4111,    // a desktop record cannot be put into handheld form
  kErrFromHandheld = 4112,  // a handheld record cannot be made a desktop record
  kErrDeleteAll = 4113,     // the handheld records cannot be deleted before a copy
  kErrSyncType = 4114,      // the sync type is not handled
};

// A communication error: the link is gone, the conduit ends at once.
constexpr bool isCommError(long result) { return result != -1 && (result & 0x2000) != 0; }

// Largest record the link carries.
constexpr int kLargestRecord = 65520;

}  // namespace conduitmonitor
