#pragma once
// libfilelinker.so: the file-link store. One list of links (read from and written to the
// Subsc.dat of one user and application) and one record log (the ids of the records that
// came from one link) per process, shared by every caller in it, with flat exports by
// name. Nothing is loaded or saved implicitly.
//
// Results: 0 success, 1 error or no such link, 2 empty or at the end; the find
// operations give an index into the link list, or -1. Category names compare exactly
// (case counts).
//
// Thread rule: the state belongs to one thread at a time (the caller's UI thread); the
// exports take no lock.
#include <QString>
#include <cstdint>

#include "filelinker/filelinker_export.h"
#include "filelinker/subinfo.h"

extern "C" {

// Empties the list, then reads the links of the Subsc.dat at `path`. 0 every link read;
// 1 the file is damaged (the links read before the damage stay, in file order); 2 no
// links: no file, a file that cannot be read, one that ends before its count or holds a
// count of 0.
FILELINKER_EXPORT int SubLoadInfo(const QString& path);
// Writes the list to `path` atomically; an empty list deletes the file. 0, or 1 when the
// file cannot be written (or, for an empty list, deleted, a missing file included).
FILELINKER_EXPORT int SubSaveInfo(const QString& path);

// The first link (the first active one unless includeRemoved), copied into the record
// with its index in m_nIndex: 0, or 2 when there is none.
FILELINKER_EXPORT int SubGetFirstSubscription(CSubInfo* record, int includeRemoved);
// The same from the position after record->m_nIndex. With none left, 2, and the record
// holds the last link looked at (unchanged when there was none).
FILELINKER_EXPORT int SubGetNextSubscription(CSubInfo* record, int includeRemoved);
// Appends a copy (position field 0) and gives the record its new index: that index, or
// -1 when no copy could be made.
FILELINKER_EXPORT int SubAppendInfo(CSubInfo* record);
// Copies the record (all but m_nIndex) over the link at the index: 0, or 1 for no link.
FILELINKER_EXPORT int SubUpdateInfo(int index, CSubInfo* record);
// Marks the link removed (switched off, not forced, the given removal mode): 0, or 1.
FILELINKER_EXPORT int SubRemoveInfo(int index, int removeMode);
// Takes the link out of the list (the later ones move up) and deletes its record log,
// folder + its log name, when that name is a plain file name: 0, or 1 for no link.
FILELINKER_EXPORT int SubDeleteSubsc(int index, const QString& folder);

// The first active link of the category (or with the link id), copied into the record
// with its index: that index, or -1 (the record untouched).
FILELINKER_EXPORT int SubFindInfo(const QString& category, CSubInfo* record);
FILELINKER_EXPORT int SubFindInfoById(int linkId, CSubInfo* record);
// 1 when an active link fills that category, else 0.
FILELINKER_EXPORT int SubDupSubscCategory(const QString& category);
// 1 when an active link fills that category; else 2 when the application's category
// list holds the name; else 0.
FILELINKER_EXPORT int SubDuplicateCategory(const QString& category);

// The record log.
FILELINKER_EXPORT void SubLogReset(void);
// Position of the id, or -1.
FILELINKER_EXPORT int SubFindInLog(uint32_t recordId);
// Position of the id, appended first when absent.
FILELINKER_EXPORT int SubLogMarkRecord(uint32_t recordId);
// 0 removed, 1 absent.
FILELINKER_EXPORT int SubLogRemoveRecord(uint32_t recordId);
FILELINKER_EXPORT int SubLogGetRecordCount(void);
// Replaces the log with the file folder + link->m_strLogFileName (no separator is
// added). 0 ids read; 1 damaged after some ids (those stay in the log), or a log name
// that is not a plain file name (empty, ".", "..", or with a separator: never read);
// 2 no file, or no ids (a log damaged before its first id included).
FILELINKER_EXPORT int SubLogLoadRecordList(CSubInfo* link, const QString& folder);
// Writes the log to that file atomically; an empty log deletes it. 0, or 1 when it
// cannot be written or deleted (a missing file included) or the name is not plain.
FILELINKER_EXPORT int SubLogSaveRecordList(CSubInfo* link, const QString& folder);

// The update schedule. A link is due when it is switched on and forced, or when its
// frequency says so: automatic when its file was modified after m_timeLastUpdate, daily
// when the year, the month or the day of the month is now greater than that of the last
// update (each compared on its own, so a clock put back can make a link due), weekly once
// the Sunday that begins the week after the last update has passed, plus the desktop's
// week start in days (Calbook\WorkWeekBegins, read at every evaluation), monthly once the
// year or the month is greater. Calendar fields are local time.
//
// 1 when the link is due now, else 0 (also for no link).
FILELINKER_EXPORT int SubIsPending(CSubInfo* link);
// The first active link that is due, copied into the record with its index: 0, or 2 when
// none is due.
FILELINKER_EXPORT int SubGetFirstPending(CSubInfo* record);
// The same from the position after record->m_nIndex.
FILELINKER_EXPORT int SubGetNextPending(CSubInfo* record);
// When the link will next be updated, for the user: the date (" Sunday, January 09,
// 2000" in the system's locale) for daily, weekly and monthly links; a sentence for an
// automatic link; "Link disabled " for other frequencies. The switched-off and force
// flags are not consulted.
FILELINKER_EXPORT void SubGetNextUpdate(CSubInfo* link, QString& text);

// Runs the File Link wizard (libfilelinkerwizard.so, from this library's folder) modally
// for the desktop user of that name (UTF-8). 0 when the wizard was shown; 1 when there
// was nothing to show or it could not be loaded (the user has then been told why).
FILELINKER_EXPORT int SubConfigOptions(const char* userName);

// Makes filelinker's texts reachable from the caller's resource search (its language
// library "filelinkerlang" is loaded at first use) and gives its resource module, a
// platform::ResourceModule.
FILELINKER_EXPORT void* InitFLnk5DLL(void);

}  // extern "C"

namespace filelinker {
// Why the last load or save of Subsc.dat or of a record log failed, naming the file (an
// English diagnostic for the log, or for a message of the caller's); empty after success.
FILELINKER_EXPORT QString lastErrorString();
}  // namespace filelinker
