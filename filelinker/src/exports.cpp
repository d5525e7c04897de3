// The exports over the one link list and the one record log of the process.
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <limits>
#include <new>

#include "filelinker/filelinker.h"
#include "platform/atomicfile.h"
#include "platform/paths.h"
#include "state.h"

using filelinker::LinkList;
using filelinker::state;

namespace {

// The list keeps ownership. The pointer survives appends, since the list holds the links by
// unique_ptr, but not the erasing of that link or a reload.
CSubInfo* linkAt(int index) {
  LinkList& links = state().links;
  if (index < 0 || static_cast<size_t>(index) >= links.size()) return nullptr;
  return links[static_cast<size_t>(index)].get();
}

// A null record is allowed, for callers that only want the position. Otherwise the index must be
// in range, as it is not checked here. m_nIndex is set after the copy so that it names this
// position, where SubGetNextSubscription goes on.
void copyOut(CSubInfo* record, int index) {
  if (!record) return;
  record->Copy(*state().links[static_cast<size_t>(index)]);
  record->m_nIndex = index;
}

// Reads a whole file; false (with the reason kept) when it is missing or unreadable.
bool readFile(const QString& path, QByteArray* bytes) {
  QString why;
  if (!QFileInfo::exists(path)) {
    state().lastError = QStringLiteral("%1 does not exist").arg(path);
    return false;
  }
  if (!platform::readWholeFile(path, bytes, &why)) {
    state().lastError = why;
    return false;
  }
  return true;
}

int writeFile(const QString& path, const QByteArray& bytes) {
  QString why;
  if (!platform::writeFileAtomically(path, bytes, &why)) {
    state().lastError = why;
    return 1;
  }
  return 0;
}

int removeFile(const QString& path) {
  QFile file(path);
  if (!file.remove()) {
    state().lastError = QStringLiteral("%1 could not be deleted: %2").arg(path, file.errorString());
    return 1;
  }
  return 0;
}

// The path of a link's record log; empty (with the reason kept) when its name could
// reach outside the folder.
QString recordLogPath(const CSubInfo* link, const QString& folder) {
  if (!link) {
    state().lastError = QStringLiteral("No link was given for the record log.");
    return {};
  }
  if (!platform::isPlainName(link->m_strLogFileName)) {
    state().lastError =
        QStringLiteral("The record log name '%1' of the link of category '%2' is not a plain file name.")
            .arg(link->m_strLogFileName, link->m_strCategory);
    return {};
  }
  // The folder is used as given and must bring its own closing separator.
  return folder + link->m_strLogFileName;
}

}  // namespace

extern "C" {

int SubLoadInfo(const QString& path) {
  filelinker::State& s = state();
  // The old links go before the file is looked at, so a failed load leaves an empty list, not the
  // previous one. Answer 2 covers a missing file as well as a count of 0; only the first sets
  // lastError. After answer 1 the list holds just the links before the damage, and saving it would
  // write only those.
  s.links.clear();
  s.lastError.clear();
  QByteArray bytes;
  if (!readFile(path, &bytes)) return filelinker::ReadEmpty;
  QString why;
  const filelinker::ReadResult result = filelinker::decodeLinks(bytes, &s.links, &why);
  if (!why.isEmpty()) s.lastError = QStringLiteral("%1 is damaged: %2").arg(path, why);
  return result;
}

int SubSaveInfo(const QString& path) {
  filelinker::State& s = state();
  s.lastError.clear();
  // An empty list is stored as no file at all, which SubLoadInfo then answers with ReadEmpty.
  if (s.links.empty()) return removeFile(path);
  return writeFile(path, filelinker::encodeLinks(s.links));
}

int SubGetFirstSubscription(CSubInfo* record, int includeRemoved) {
  if (!record || state().links.empty()) return 2;
  copyOut(record, 0);
  // The copy above has set the cursor to 0, so the search for an active link goes on at position
  // 1.
  if (!includeRemoved && !state().links.front()->IsActive()) return SubGetNextSubscription(record, 0);
  return 0;
}

int SubGetNextSubscription(CSubInfo* record, int includeRemoved) {
  if (!record) return 2;
  const LinkList& links = state().links;
  // The record's position is the cursor; one before the list starts at its beginning.
  const long long from = std::max<long long>(static_cast<long long>(record->m_nIndex) + 1, 0);
  // Each link visited is copied before it is tested, because the record is also the cursor. With
  // positions 0 active, 1 inactive and 2 active, a record at 0 passes through 1 and returns
  // holding 2. When the answer is 2, the record may therefore hold an inactive link.
  for (long long i = from; i < static_cast<long long>(links.size()); ++i) {
    copyOut(record, static_cast<int>(i));
    if (includeRemoved || links[static_cast<size_t>(i)]->IsActive()) return 0;
  }
  return 2;
}

int SubAppendInfo(CSubInfo* record) {
  LinkList& links = state().links;
  // The limit keeps every position within int, the type in which it is returned.
  if (!record || links.size() >= static_cast<size_t>(std::numeric_limits<int>::max())) return -1;
  try {
    // The store gets a copy of its own and the caller keeps the record. The link is complete
    // before it joins the list, so running out of memory leaves the list as it was, and the
    // exception does not cross the C interface.
    auto link = std::make_unique<CSubInfo>();
    link->Copy(*record);
    link->m_nIndex = 0;
    links.push_back(std::move(link));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  record->m_nIndex = static_cast<int>(links.size()) - 1;
  return record->m_nIndex;
}

int SubUpdateInfo(int index, CSubInfo* record) {
  CSubInfo* link = linkAt(index);
  if (!link || !record) return 1;
  if (link != record) link->Copy(*record);
  return 0;
}

int SubRemoveInfo(int index, int removeMode) {
  CSubInfo* link = linkAt(index);
  if (!link) return 1;
  // The link is only marked and keeps its place, so other positions stay valid; SubDeleteSubsc is
  // what takes it out. isPendingAt answers false while m_bDisabled is 1, and clearing
  // m_bForceUpdate keeps an old force from taking effect if the link is enabled again.
  link->m_bDisabled = 1;
  link->m_bForceUpdate = 0;
  link->m_nRemoveMode = removeMode;
  return 0;
}

int SubDeleteSubsc(int index, const QString& folder) {
  CSubInfo* link = linkAt(index);
  if (!link) return 1;
  // A link may never have had a log (its name is empty): the link goes all the same, but
  // only a plain file name is ever deleted.
  if (platform::isPlainName(link->m_strLogFileName)) QFile::remove(folder + link->m_strLogFileName);
  LinkList& links = state().links;
  // Later links move down by one. After position 2 is deleted, the former link 3 is at 2, and a
  // walk continued with a record at 2 would pass over it.
  links.erase(links.begin() + index);
  return 0;
}

int SubFindInfo(const QString& category, CSubInfo* record) {
  const LinkList& links = state().links;
  for (size_t i = 0; i < links.size(); ++i) {
    // The comparison is exact, case included, and the first active match wins.
    if (links[i]->IsActive() && links[i]->m_strCategory == category) {
      copyOut(record, static_cast<int>(i));
      return static_cast<int>(i);
    }
  }
  return -1;
}

int SubFindInfoById(int linkId, CSubInfo* record) {
  const LinkList& links = state().links;
  for (size_t i = 0; i < links.size(); ++i) {
    if (links[i]->IsActive() && links[i]->m_nLinkId == linkId) {
      copyOut(record, static_cast<int>(i));
      return static_cast<int>(i);
    }
  }
  return -1;
}

int SubDupSubscCategory(const QString& category) { return SubFindInfo(category, nullptr) >= 0 ? 1 : 0; }

int SubDuplicateCategory(const QString& category) {
  // Links are asked first, so a name that is both a link's category and one of the application's
  // answers 1, not 2.
  if (SubDupSubscCategory(category)) return 1;
  return state().appCategories.contains(category, Qt::CaseSensitive) ? 2 : 0;
}

void SubLogReset(void) { state().log.clear(); }

int SubFindInLog(uint32_t recordId) {
  const std::vector<uint32_t>& log = state().log;
  const auto it = std::find(log.begin(), log.end(), recordId);
  return it == log.end() ? -1 : static_cast<int>(it - log.begin());
}

int SubLogMarkRecord(uint32_t recordId) {
  // An id already logged keeps its position, so marking it twice does not lengthen the log.
  const int found = SubFindInLog(recordId);
  if (found >= 0) return found;
  std::vector<uint32_t>& log = state().log;
  log.push_back(recordId);
  return static_cast<int>(log.size()) - 1;
}

int SubLogRemoveRecord(uint32_t recordId) {
  const int found = SubFindInLog(recordId);
  if (found < 0) return 1;
  std::vector<uint32_t>& log = state().log;
  // Only the first occurrence goes, and later ids move down: removing 9 from 7, 9, 12 brings 12
  // from position 2 to 1, so positions returned earlier no longer hold.
  log.erase(log.begin() + found);
  return 0;
}

int SubLogGetRecordCount(void) { return static_cast<int>(state().log.size()); }

int SubLogLoadRecordList(CSubInfo* link, const QString& folder) {
  filelinker::State& s = state();
  // The old ids are dropped even when the load then fails. Answer 1 has two sources: no usable log
  // name, which leaves the log empty, or damage after at least one id, where the ids read so far
  // are kept.
  s.log.clear();
  s.lastError.clear();
  const QString path = recordLogPath(link, folder);
  if (path.isEmpty()) return 1;
  QByteArray bytes;
  if (!readFile(path, &bytes)) return 2;
  QString why;
  const filelinker::ReadResult result = filelinker::decodeRecordLog(bytes, &s.log, &why);
  if (!why.isEmpty()) s.lastError = QStringLiteral("%1 is damaged: %2").arg(path, why);
  // However it ended, a log without ids answers "no ids".
  return s.log.empty() ? filelinker::ReadEmpty : result;
}

int SubLogSaveRecordList(CSubInfo* link, const QString& folder) {
  filelinker::State& s = state();
  s.lastError.clear();
  const QString path = recordLogPath(link, folder);
  if (path.isEmpty()) return 1;
  // As with the links, an empty log is stored as no file. The name has been checked by now, so a
  // rejected one leads to neither a write nor a deletion.
  if (s.log.empty()) return removeFile(path);
  return writeFile(path, filelinker::encodeRecordLog(s.log));
}

}  // extern "C"
